#pragma once
// Reads the settings ssh reports for a destination (`ssh -G`): one "keyword value" a line.

#include <map>
#include <string>
#include <string_view>

namespace shell::ssh {

class SshSettings {
 public:
  explicit SshSettings(std::string_view output);
  // The first value of `keyword` (lower case), unquoted; empty when absent.
  std::string first(const std::string& keyword) const;
  // The host as known-hosts files name it: its HostKeyAlias, or the host
  // name ("[host]:port" off port 22).
  std::string known_hosts_name() const;

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace shell::ssh
