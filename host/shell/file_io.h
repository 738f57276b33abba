#pragma once

#include <filesystem>
#include <string_view>

namespace shell {

// Owns a file descriptor and closes it unless released.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd();
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Writes all of `data`, retrying interrupted writes. Returns 0, or the errno of the failure.
int write_all(int fd, std::string_view data);

// Throws HostError "Cannot write <path>: <reason of errno `error`>".
[[noreturn]] void write_failed(const std::filesystem::path& path, int error);

}  // namespace shell
