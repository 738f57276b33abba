/*
 * Splits each line at its first space into keyword and value and keeps them in a map, from which
 * the host's known-hosts name is worked out. Lines without a space are dropped.
 */
#include "ssh_settings.h"

namespace shell::ssh {

SshSettings::SshSettings(std::string_view output) {
  while (!output.empty()) {
    const auto end = output.find('\n');
    const std::string_view line = output.substr(0, end);
    const auto space = line.find(' ');
    if (space != std::string_view::npos) {
      // emplace does not replace an entry, so the first line of a repeated keyword wins.
      values_.emplace(std::string(line.substr(0, space)), std::string(line.substr(space + 1)));
    }
    if (end == std::string_view::npos) break;
    output.remove_prefix(end + 1);
  }
}

std::string SshSettings::first(const std::string& keyword) const {
  auto it = values_.find(keyword);
  if (it == values_.end()) return {};
  const std::string& value = it->second;
  // A quoted value may contain spaces: `"/a b/hosts" /c` gives `/a b/hosts`. Without a closing
  // quote the rest of the line is taken.
  if (value.starts_with('"')) {
    const auto close = value.find('"', 1);
    return value.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  }
  return value.substr(0, value.find(' '));
}

std::string SshSettings::known_hosts_name() const {
  // ssh files a key under the alias exactly as written, port and all.
  std::string alias = first("hostkeyalias");
  if (!alias.empty() && alias != "none") return alias;
  const std::string host = first("hostname");
  const std::string port = first("port");
  // Host example.org with port 2222 becomes "[example.org]:2222".
  return port.empty() || port == "22" ? host : "[" + host + "]:" + port;
}

}  // namespace shell::ssh
