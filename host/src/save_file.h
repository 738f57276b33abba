#pragma once
// The `save_file` host command: download an address into a new file that never replaces another.

#include <filesystem>
#include <string>
#include <string_view>

namespace halyard {

// The name tried after `n` clashes: "model.onnx" gives "model_1.onnx", "README" gives "README_1",
// "archive.tar.gz" gives "archive.tar_1.gz". Always derived from the original name.
std::filesystem::path numbered_candidate(const std::filesystem::path& filename, int n);

// Writes `body` to a newly created file at `filename` or, when that name is taken by a file or
// folder, at the first free numbered candidate. Choosing the name and creating the file are one
// step (exclusive create), so concurrent calls never share a file. A failed write removes the
// file. Returns the path written; throws shell::HostError with the system's reason.
std::filesystem::path write_new_file(const std::filesystem::path& filename, std::string_view body);

// Fetches `url` with a fresh HTTP client (blocking: call it on a worker thread) and writes the
// body, whatever the status, with `write_new_file`. Throws shell::HostError.
std::string save_file(const std::string& url, const std::string& filename);

}  // namespace halyard
