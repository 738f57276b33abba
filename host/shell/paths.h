#pragma once

#include <string>
#include <vector>

namespace shell {

// The per-user configuration folder named after the bundle identifier (XDG on Linux).
std::string config_dir(const std::string& bundle_identifier);
// The user's downloads folder, always ending in a path separator.
std::string download_dir();
std::string join_path(const std::vector<std::string>& parts);

}  // namespace shell
