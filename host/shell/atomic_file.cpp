/*
 * Writes files by filling a temporary one and renaming it over the target, so a failure before the
 * rename leaves the old file in place. One entry point also syncs to disk; the other first
 * compares contents and skips the write when they match.
 */
#include "atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "file_io.h"

namespace shell {

namespace {

void replace_file(const std::filesystem::path& path, std::string_view content, bool durable) {
  // A bare name such as "a.json" has an empty parent, which stands for the current folder.
  const auto folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) write_failed(path, ec.value());

  // Same folder means same file system, which rename requires.
  std::string temp = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  Fd fd(::mkstemp(temp.data()));
  if (fd.get() < 0) write_failed(path, errno);

  // The error is passed by value, so unlink cannot overwrite it through errno.
  auto discard = [&](int error) {
    ::unlink(temp.c_str());
    write_failed(path, error);
  };
  ::fchmod(fd.get(), 0600);
  if (const int error = write_all(fd.get(), content)) discard(error);
  if (durable && ::fsync(fd.get()) != 0) discard(errno);
  // Closed by hand to see its error; release() prevents a second close.
  if (::close(fd.release()) != 0) discard(errno);
  if (::rename(temp.c_str(), path.c_str()) != 0) discard(errno);
  if (!durable) return;

  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY));
  // The new file is already in place, so a failure here is not reported.
  if (dir.get() >= 0) ::fsync(dir.get());
}

// Whether `path` is a regular file of exactly `content`; reads no more than that many bytes.
bool holds(const std::filesystem::path& path, std::string_view content) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec) ||
      std::filesystem::file_size(path, ec) != content.size() || ec) {
    return false;
  }
  // A read that fails part way gives a shorter text, so the file is written anew.
  std::ifstream in(path, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return text == content;
}

}  // namespace

void write_file_atomically(const std::filesystem::path& path, std::string_view content) {
  replace_file(path, content, true);
}

bool replace_file_if_changed(const std::filesystem::path& path, std::string_view content) {
  if (holds(path, content)) return false;
  replace_file(path, content, false);
  return true;
}

}  // namespace shell
