/*
 * Closes owned descriptors, finishes partial writes and turns an errno into a HostError.
 */
#include "file_io.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "error.h"

namespace shell {

Fd::~Fd() {
  if (fd_ >= 0) ::close(fd_);
}

int write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A write may take only a part: if 4 of 10 bytes went out, the next round offers the other 6.
    data.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

void write_failed(const std::filesystem::path& path, int error) {
  throw HostError("Cannot write " + path.string() + ": " + std::strerror(error));
}

}  // namespace shell
