#include "save_file.h"

#include <fcntl.h>
#include <glib.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "shell/confined_path.h"
#include "shell/error.h"
#include "shell/file_io.h"
#include "shell/outside_input.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPartMarker = ".part-";
// Set on every part file this app creates; the start-up sweep removes only files that carry it,
// so a user's own file of a look-alike name is never touched. Where the file system keeps no such
// attributes, an abandoned part file stays rather than risk another's.
constexpr const char* kPartAttribute = "user.halyard.download";
constexpr std::string_view kPartAttributeValue = "part";

// Beyond this many taken names the folder is not one a person keeps downloads in.
constexpr int kMaxCandidates = 10000;

std::string valid_text(const std::string& part) {
  return g_utf8_validate(part.data(), static_cast<gssize>(part.size()), nullptr) ? part : "";
}

// Renames without ever replacing: EEXIST when `to` is taken. Falls back to a hard link where the
// file system has no such rename.
int rename_new(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

// The file a download is written to until it is complete: hidden, beside its target, and
// named so that nothing else is mistaken for it.
struct PartFile {
  fs::path path;
  int fd = -1;
};

PartFile create_part_file(const fs::path& target) {
  std::string name = (target.parent_path() /
                      ("." + target.filename().string() + std::string(kPartMarker) + "XXXXXX"))
                         .string();
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) shell::write_failed(target, errno);
  ::fchmod(fd, 0644);
  ::fsetxattr(fd, kPartAttribute, kPartAttributeValue.data(), kPartAttributeValue.size(), 0);
  return {name, fd};
}

bool is_marked_part_file(const fs::path& path) {
  char value[16];
  const ssize_t size = ::lgetxattr(path.c_str(), kPartAttribute, value, sizeof value);
  return size >= 0 &&
         std::string_view(value, static_cast<std::size_t>(size)) == kPartAttributeValue;
}

void create_folder(const fs::path& folder) {
  if (::g_mkdir_with_parents(folder.c_str(), 0755) != 0) {
    throw shell::HostError("Cannot create the folder " + folder.string() + ": " +
                           std::strerror(errno));
  }
}

}  // namespace

int remove_stale_part_files(const fs::path& folder) {
  int removed = 0;
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const auto marker = name.rfind(kPartMarker);
    const bool named_like_ours = name.starts_with('.') && marker != std::string::npos &&
                                 name.size() == marker + kPartMarker.size() + 6;
    if (named_like_ours && it->symlink_status(ec).type() == fs::file_type::regular &&
        is_marked_part_file(it->path()) && ::unlink(it->path().c_str()) == 0) {
      ++removed;
    }
  }
  return removed;
}

fs::path numbered_candidate(const fs::path& filename, int n) {
  const fs::path name = filename.filename();
  const std::string stem = valid_text(name.stem().string());
  std::string extension = valid_text(name.extension().string());  // with its dot, or empty
  std::string numbered = stem + "_" + std::to_string(n);
  numbered += extension;
  return filename.parent_path() / numbered;
}

fs::path place_under_free_name(const fs::path& temporary, const fs::path& filename) {
  fs::path path = filename;
  for (int n = 1; n <= kMaxCandidates; ++n) {
    const int error = rename_new(temporary, path);
    if (error == 0) return path;
    if (error != EEXIST) shell::write_failed(path, error);
    path = numbered_candidate(filename, n);
  }
  throw shell::HostError("Cannot write " + filename.string() + ": " +
                         std::to_string(kMaxCandidates) + " numbered names are taken");
}

void save_file(shell::Downloader& downloader, const fs::path& folder, const std::string& url,
               const shell::HeaderList& headers, const std::string& filename,
               std::function<void(const SaveOutcome&)> done,
               std::function<void(const shell::DownloadProgress&)> progress) {
  shell::check_address(url, {"http", "https"}, "Cannot download");
  shell::check_headers(headers);
  const fs::path target = shell::confined_path(folder, filename, "The file name");
  // A new account has no downloads folder until something is saved into it.
  create_folder(folder);
  PartFile part = create_part_file(target);

  auto fd = std::make_shared<shell::Fd>(part.fd);
  shell::DownloadJob job;
  job.url = url;
  job.headers = headers;
  job.progress = std::move(progress);
  job.write = [fd](std::string_view piece) { return shell::write_all(fd->get(), piece); };
  job.done = [fd, part = part.path, target, url,
              done = std::move(done)](const shell::DownloadOutcome& outcome) {
    auto fail = [&](const std::string& error) {
      ::unlink(part.c_str());
      done({{}, error});
    };
    if (outcome.write_error) return fail("Cannot write " + target.string() + ": " + outcome.error);
    if (!outcome.error.empty()) return fail("Cannot download " + url + ": " + outcome.error);
    // The whole file is on disk before it takes its name, so a crash never leaves a short file
    // under the name the user sees.
    if (::fsync(fd->get()) != 0 || ::close(fd->release()) != 0) {
      return fail("Cannot write " + target.string() + ": " + std::strerror(errno));
    }
    try {
      done({place_under_free_name(part, target).string(), {}});
    } catch (const shell::HostError& e) {
      fail(e.what());
    }
  };
  downloader.start(std::move(job));
}

}  // namespace halyard
