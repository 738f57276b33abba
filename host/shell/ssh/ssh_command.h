#pragma once
// The argument vectors of every ssh run of the app. Destinations and options go to ssh as
// separate arguments, never through a shell, and always after checks that keep a destination
// from being read as an option.

#include <optional>
#include <string>
#include <vector>

namespace shell::ssh {

// Throws HostError unless `destination` is 1-255 characters without a leading '-', whitespace or
// control characters.
void check_destination(const std::string& destination);

// Throws HostError unless `host` is a host name, an IPv4 address or an IPv6 address; returns it
// as a forward names it (an IPv6 address in brackets).
std::string forward_host(const std::string& host);

// How ssh treats a host key that is not in the known hosts.
enum class UnknownKeys { refuse, accept_into_probe_file };

class SshCommand {
 public:
  // `config_file`: passed as `-F` to every run (HALYARD_SSH_CONFIG); none means the user's own.
  SshCommand(std::string ssh_program, std::string keygen_program,
             std::optional<std::string> config_file);
  // From the programs on PATH and HALYARD_SSH_CONFIG; a program not found is left empty.
  static SshCommand from_environment();

  bool has_client() const { return !ssh_.empty(); }

  // Lists the Jupyter servers on the far side through the user's login shell.
  std::vector<std::string> list_servers(const std::string& destination) const;
  // Connects without offering any of the user's keys and runs nothing; with accept_into_probe_file
  // the server's key is written to `probe_known_hosts` (and nowhere else).
  std::vector<std::string> check_host_key(const std::string& destination, UnknownKeys unknown,
                                          const std::string& probe_known_hosts = {}) const;
  // The settings ssh would use for `destination` (`ssh -G`).
  std::vector<std::string> settings(const std::string& destination) const;
  // Forwards 127.0.0.1:<local_port> to <remote_host>:<remote_port> on the far side until ended.
  std::vector<std::string> forward(const std::string& destination, int local_port,
                                   const std::string& remote_host, int remote_port) const;
  // The fingerprints of the keys in a known-hosts file.
  std::vector<std::string> fingerprints(const std::string& known_hosts_file) const;

  // The remote command that lists the servers; fixed, whatever the destination.
  static const char* const kListCommand;

 private:
  std::vector<std::string> base(UnknownKeys unknown) const;

  std::string ssh_;
  std::string keygen_;
  std::optional<std::string> config_file_;
};

}  // namespace shell::ssh
