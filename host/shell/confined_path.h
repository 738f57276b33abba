#pragma once
// Paths that the pages name, held inside the one folder the host lets them use.

#include <filesystem>
#include <string>
#include <string_view>

namespace shell {

// Resolves `requested` to a file path inside `root`: a bare file name names a file directly in
// `root`, an absolute path must lie below it. Refuses (HostError "<what> ...: <reason>") an empty
// or over-long text, control characters (a NUL would name another file than the one reported),
// relative paths with folders, "." and ".." parts, a folder name (trailing separator), `root`
// itself, and a path that leaves `root` through a symbolic link.
std::filesystem::path confined_path(const std::filesystem::path& root, const std::string& requested,
                                    std::string_view what);

}  // namespace shell
