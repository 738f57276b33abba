#pragma once
// Asks a server over SSH which Jupyter servers run there.

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

#include "ssh_command.h"

namespace shell::ssh {

// The answer of `ssh.findServers`: `{kind: 'servers', servers}`, `{kind: 'unknownHostKey',
// hostKey}` or `{kind: 'failed', problem, detail}`. Blocks for up to `limit`: call it off the
// main loop. The answer holds the servers' tokens: it goes to the page and nowhere else.
nlohmann::json find_servers(const SshCommand& ssh, const std::string& destination,
                            std::chrono::milliseconds limit);

}  // namespace shell::ssh
