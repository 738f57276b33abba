#pragma once
// The `save_file` host command: download an address into a new file of the downloads folder that
// never replaces another, or fail and leave nothing behind.

#include <filesystem>
#include <functional>
#include <string>

#include "shell/downloader.h"

namespace halyard {

// The name tried after `n` clashes: "model.onnx" gives "model_1.onnx", "README" gives "README_1",
// "archive.tar.gz" gives "archive.tar_1.gz". Always derived from the original name.
std::filesystem::path numbered_candidate(const std::filesystem::path& filename, int n);

// Moves the finished file `temporary` to `filename` or, when that name is taken by a file or
// folder, to the first free numbered candidate. Taking the name and moving are one step (a
// rename that never replaces), so concurrent calls never share a name. Returns the path taken;
// throws shell::HostError with the system's reason (`temporary` is then still in place).
std::filesystem::path place_under_free_name(const std::filesystem::path& temporary,
                                            const std::filesystem::path& filename);

// Removes the temporary files of downloads that never completed (the process was killed
// mid-download) from `folder`: only files this app created as such, never another file of a
// look-alike name. Call at start, before any download; returns how many.
int remove_stale_part_files(const std::filesystem::path& folder);

// Either the path of the saved file or the error text.
struct SaveOutcome {
  std::string path;
  std::string error;
};

// Downloads `url` (sending `headers`) into `folder`, created when missing: `filename` is a bare
// file name or a path inside `folder` (shell/confined_path.h). The body is streamed into a
// temporary file beside the target and put under its free name only when it is complete and came
// with a 2xx answer; any failure (answer outside 2xx, cut-off body, time limit, write error)
// removes it. Checks its arguments at once (shell::HostError); `done` is then called once, on the
// downloader's thread. `progress`, when given, is called on that thread as the downloader reports
// (shell/downloader.h), its final report before `done`.
void save_file(shell::Downloader& downloader, const std::filesystem::path& folder,
               const std::string& url, const shell::HeaderList& headers,
               const std::string& filename, std::function<void(const SaveOutcome&)> done,
               std::function<void(const shell::DownloadProgress&)> progress = nullptr);

}  // namespace halyard
