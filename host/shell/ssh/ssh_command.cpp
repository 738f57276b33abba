/*
 * Builds argument vectors and runs nothing itself. Every ssh vector starts from `base`, which sets
 * the options common to all runs, and each builder then adds its own, with `--` before the
 * destination to end option parsing. The builders take the destination as given, so
 * check_destination has to come before them; the remote host of a forward is checked while its
 * vector is built.
 */
#include "ssh_command.h"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "error.h"
#include "gobject_ptr.h"
#include "outside_input.h"

namespace shell::ssh {
namespace {

constexpr std::size_t kMaxDestinationLength = 255;

// A program that is not found becomes an empty string, which has_client and run_ssh both read as
// missing.
std::string program_on_path(const char* name) {
  GCharPtr path(g_find_program_in_path(name));
  return path ? std::string(path.get()) : std::string();
}

}  // namespace

// sshd hands the command to the user's login shell, which may be sh-like, csh-like or fish: the
// one form all of them read alike is a program with a single-quoted argument (no newline, no
// backslash, no '!'), so /bin/sh picks the form the user's shell takes. That shell is then run
// as a login shell (`-l`) for the PATH the user has in a terminal; csh and tcsh accept -l only as
// their sole argument, so they read the command from their standard input.
const char* const SshCommand::kListCommand =
    "exec /bin/sh -c 'case \"${SHELL##*/}\" in"
    " *csh) echo \"jupyter server list --json\" | \"$SHELL\" -l ;;"
    " *) exec \"${SHELL:-/bin/sh}\" -l -c \"jupyter server list --json\" ;;"
    " esac'";

void check_destination(const std::string& destination) {
  // The empty case has to be settled first, because front() below needs at least one character.
  if (destination.empty() || destination.size() > kMaxDestinationLength) {
    throw HostError("An SSH destination has 1 to 255 characters: " + excerpt(destination));
  }
  if (destination.front() == '-') {
    throw HostError("An SSH destination cannot start with '-': " + excerpt(destination));
  }
  const bool blank = std::any_of(destination.begin(), destination.end(),
                                 [](unsigned char c) { return std::isspace(c) != 0; });
  if (blank || has_control_character(destination)) {
    throw HostError("An SSH destination has no spaces or control characters: " +
                    excerpt(destination));
  }
}

// Colons separate the parts of a forward, so an address that contains them must stand in brackets.
// "::1" fails the name test on its colons, passes the second test and returns as "[::1]"; "[::1]"
// is stripped first and ends up the same. Both tests look at length and characters only, not at
// the full grammar of an address.
std::string forward_host(const std::string& host) {
  const bool name = !host.empty() && host.size() <= kMaxDestinationLength && host.front() != '-' &&
                    std::all_of(host.begin(), host.end(), [](unsigned char c) {
                      return std::isalnum(c) || c == '.' || c == '-' || c == '_';
                    });
  if (name) return host;
  std::string bare = host;
  if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']') {
    bare = bare.substr(1, bare.size() - 2);
  }
  const bool ipv6 = bare.size() >= 2 && bare.size() <= 45 && bare.find(':') != std::string::npos &&
                    std::all_of(bare.begin(), bare.end(), [](unsigned char c) {
                      return std::isxdigit(c) || c == ':' || c == '.';
                    });
  if (ipv6) return "[" + bare + "]";
  throw HostError("Not a host name or address on the server: " + excerpt(host));
}

SshCommand::SshCommand(std::string ssh_program, std::string keygen_program,
                       std::optional<std::string> config_file)
    : ssh_(std::move(ssh_program)),
      keygen_(std::move(keygen_program)),
      config_file_(std::move(config_file)) {}

SshCommand SshCommand::from_environment() {
  std::optional<std::string> config;
  // A variable that is set but empty counts as unset, so no empty path is passed to `-F`.
  if (const char* file = std::getenv("HALYARD_SSH_CONFIG"); file && *file) config = file;
  return SshCommand(program_on_path("ssh"), program_on_path("ssh-keygen"), config);
}

// BatchMode makes ssh fail instead of asking for a password or passphrase, since nobody is there
// to answer a prompt. `accept-new` records a key for an unknown host but still refuses one that
// differs from a recorded key.
std::vector<std::string> SshCommand::base(UnknownKeys unknown) const {
  std::vector<std::string> args = {ssh_,
                                   "-o",
                                   "BatchMode=yes",
                                   "-o",
                                   unknown == UnknownKeys::refuse
                                       ? "StrictHostKeyChecking=yes"
                                       : "StrictHostKeyChecking=accept-new",
                                   "-o",
                                   "ConnectTimeout=10"};
  if (config_file_) {
    args.emplace_back("-F");
    args.push_back(*config_file_);
  }
  return args;
}

std::vector<std::string> SshCommand::list_servers(const std::string& destination) const {
  auto args = base(UnknownKeys::refuse);
  args.insert(args.end(), {"-T", "--", destination, kListCommand});
  return args;
}

std::vector<std::string> SshCommand::check_host_key(const std::string& destination,
                                                    UnknownKeys unknown,
                                                    const std::string& probe_known_hosts) const {
  auto args = base(unknown);
  // With both known-hosts files replaced, a host the user already knows still counts as new and
  // its key lands in the probe file. UpdateHostKeys=no keeps the server from adding further keys
  // there. With `refuse`, the configured files stay in force and `probe_known_hosts` is unused.
  if (unknown == UnknownKeys::accept_into_probe_file) {
    args.insert(args.end(), {"-o", "UserKnownHostsFile=" + probe_known_hosts, "-o",
                             "GlobalKnownHostsFile=/dev/null", "-o", "UpdateHostKeys=no"});
  }
  // Authentication "none" only: no key of the user's is offered to a host not yet trusted.
  args.insert(args.end(), {"-o", "PreferredAuthentications=none", "-T", "--", destination, "true"});
  return args;
}

std::vector<std::string> SshCommand::settings(const std::string& destination) const {
  // `-G` prints the resolved settings and exits without connecting.
  auto args = base(UnknownKeys::refuse);
  args.insert(args.end(), {"-G", "--", destination});
  return args;
}

std::vector<std::string> SshCommand::forward(const std::string& destination, int local_port,
                                             const std::string& remote_host,
                                             int remote_port) const {
  auto args = base(UnknownKeys::refuse);
  const std::string spec = "127.0.0.1:" + std::to_string(local_port) + ":" +
                           forward_host(remote_host) + ":" + std::to_string(remote_port);
  // ExitOnForwardFailure ends ssh when it cannot listen on the local port, rather than leaving a
  // connection without a forward. A server that stops answering is given up after three unanswered
  // checks 10 seconds apart, about 30 seconds, so a dead link shows as a child that ended.
  args.insert(args.end(), {"-N", "-o", "ExitOnForwardFailure=yes", "-o", "ServerAliveInterval=10",
                           "-o", "ServerAliveCountMax=3", "-L", spec, "--", destination});
  return args;
}

std::vector<std::string> SshCommand::fingerprints(const std::string& known_hosts_file) const {
  return {keygen_, "-l", "-E", "sha256", "-f", known_hosts_file};
}

}  // namespace shell::ssh
