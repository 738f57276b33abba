#include "atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "file_io.h"

namespace shell {

void write_file_atomically(const std::filesystem::path& path, std::string_view content) {
  const auto folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) write_failed(path, ec.value());

  std::string temp = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  Fd fd(::mkstemp(temp.data()));
  if (fd.get() < 0) write_failed(path, errno);

  auto discard = [&](int error) {
    ::unlink(temp.c_str());
    write_failed(path, error);
  };
  ::fchmod(fd.get(), 0600);
  if (const int error = write_all(fd.get(), content)) discard(error);
  if (::fsync(fd.get()) != 0) discard(errno);
  if (::close(fd.release()) != 0) discard(errno);
  if (::rename(temp.c_str(), path.c_str()) != 0) discard(errno);

  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY));
  if (dir.get() >= 0) ::fsync(dir.get());
}

}  // namespace shell
