#pragma once

#include <filesystem>
#include <string_view>

namespace shell {

// Replaces `path` with `content` so that a reader (or a crash) sees either the old file or the
// whole new one, never a torn mix: temporary file in the same folder, fsync, rename, fsync of the
// folder. Creates missing parent folders. Throws HostError naming the path and the reason.
void write_file_atomically(const std::filesystem::path& path, std::string_view content);

}  // namespace shell
