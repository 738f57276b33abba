#include "save_file.h"

#include <fcntl.h>
#include <glib.h>
#include <libsoup/soup.h>
#include <unistd.h>

#include <cerrno>

#include "shell/error.h"
#include "shell/file_io.h"
#include "shell/gobject_ptr.h"

namespace halyard {
namespace {

std::string valid_text(const std::string& part) {
  return g_utf8_validate(part.data(), static_cast<gssize>(part.size()), nullptr) ? part : "";
}

}  // namespace

std::filesystem::path numbered_candidate(const std::filesystem::path& filename, int n) {
  const std::filesystem::path name = filename.filename();
  const std::string stem = valid_text(name.stem().string());
  std::string extension = valid_text(name.extension().string());  // with its dot, or empty
  std::string numbered = stem + "_" + std::to_string(n);
  numbered += extension;
  return filename.parent_path() / numbered;
}

std::filesystem::path write_new_file(const std::filesystem::path& filename, std::string_view body) {
  std::filesystem::path path = filename;
  int opened = -1;
  for (int n = 1;; ++n) {
    opened = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (opened >= 0) break;
    if (errno != EEXIST) shell::write_failed(path, errno);
    path = numbered_candidate(filename, n);
  }

  shell::Fd fd(opened);
  auto discard = [&](int error) {
    ::unlink(path.c_str());
    shell::write_failed(path, error);
  };
  if (const int error = shell::write_all(fd.get(), body)) discard(error);
  if (::close(fd.release()) != 0) discard(errno);
  return path;
}

std::string save_file(const std::string& url, const std::string& filename) {
  auto session = shell::adopt(soup_session_new_with_options("timeout", 0u, nullptr));
  SoupMessage* raw = soup_message_new("GET", url.c_str());
  if (!raw) throw shell::HostError("Invalid address: " + url);
  auto message = shell::adopt(raw);
  shell::GErrorHolder error;
  shell::GBytesPtr body(soup_session_send_and_read(session.get(), raw, nullptr, error.out()));
  if (error) throw shell::HostError(error.message());
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(body.get(), &size));
  return write_new_file(filename, std::string_view(data, size)).string();
}

}  // namespace halyard
