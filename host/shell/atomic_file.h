#pragma once

#include <filesystem>
#include <string_view>

namespace shell {

// Replaces `path` with `content` so that a reader (or a crash) sees either the old file or the
// whole new one, never a torn mix: temporary file in the same folder, fsync, rename, fsync of the
// folder. Creates missing parent folders. Throws HostError naming the path and the reason.
void write_file_atomically(const std::filesystem::path& path, std::string_view content);

// For files the host writes out again at every start (the tray's icon): left alone when they
// already hold `content`, else replaced as above but without the fsyncs, which only make a write
// survive a crash of the machine, and which cost a start tens of milliseconds on a busy disk.
// Returns whether the file was written. Throws HostError as above.
bool replace_file_if_changed(const std::filesystem::path& path, std::string_view content);

}  // namespace shell
