/*
 * Adds text to the end of a file, making its folder and the file when needed, and syncs it to disk
 * before returning. Once the file is open, the steps are chained through `ok`: the first failure
 * skips the rest, and the descriptor is still closed before the throw.
 */
#include "known_hosts_file.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "error.h"

namespace shell::ssh {
namespace {

bool write_all(int fd, std::string_view text) {
  // A write may take fewer bytes than asked, so the loop goes on with what is left.
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

void append_known_hosts(const std::string& path, const std::string& lines) {
  const auto fail = [&path](const char* what) {
    throw HostError(std::string("Cannot ") + what + " the known hosts file " + path + ": " +
                    std::strerror(errno));
  };
  gchar* folder = g_path_get_dirname(path.c_str());
  const int made = g_mkdir_with_parents(folder, 0700);
  g_free(folder);
  if (made != 0) fail("make the folder of");
  const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) fail("open");
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0;
  if (ok && info.st_size > 0) {
    // A last line without its newline would run into ours.
    char last = '\n';
    ok = ::pread(fd, &last, 1, info.st_size - 1) == 1 && (last == '\n' || write_all(fd, "\n"));
  }
  ok = ok && write_all(fd, lines) && ::fsync(fd) == 0;
  // close can overwrite errno, which `fail` reads for its message.
  const int error = errno;
  ::close(fd);
  errno = error;
  if (!ok) fail("write");
}

}  // namespace shell::ssh
