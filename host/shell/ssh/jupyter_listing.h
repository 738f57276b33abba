#pragma once
// Reads what `jupyter server list --json` printed on the far side: one JSON object a line.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

namespace shell::ssh {

inline constexpr std::size_t kMaxListedServers = 32;

// The servers as the page knows them (`JupyterOnServer`): url, port, baseUrl, rootDir, hasToken,
// token. Lines that are not such an object (a greeting of the login shell, a cut-off last line)
// are skipped; at most kMaxListedServers are kept.
nlohmann::json parse_server_list(std::string_view output);

}  // namespace shell::ssh
