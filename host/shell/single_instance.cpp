/*
 * Decides by an exclusive file lock which process is the first instance. claim tries the lock
 * without waiting: the winner hands the descriptor to a SingleInstance, which listens on the
 * socket until it is destroyed, while a loser connects to that socket and returns nullptr. The
 * lock has to be held before the socket path is touched, because the constructor deletes whatever
 * socket file it finds there.
 */
#include "single_instance.h"

#include <fcntl.h>
#include <gio/gunixsocketaddress.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "error.h"

namespace shell {
namespace {

// Asks the running instance to come forward. The lock may be held by an instance that is still
// starting, so give its socket a few seconds to appear.
bool notify_running(const std::string& socket_path) {
  auto client = adopt(g_socket_client_new());
  auto address = adopt(g_unix_socket_address_new(socket_path.c_str()));
  // Fifty attempts with pauses of 100 ms give the other instance about five seconds.
  for (int attempt = 0; attempt < 50; ++attempt) {
    GErrorHolder error;
    GSocketConnection* connection = g_socket_client_connect(
        client.get(), G_SOCKET_CONNECTABLE(address.get()), nullptr, error.out());
    if (connection) {
      // The connection itself is the request; the running instance answers it by coming forward.
      auto closed_on_return = adopt(connection);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

}  // namespace

std::unique_ptr<SingleInstance> SingleInstance::claim(const std::string& folder,
                                                      const std::string& id,
                                                      std::function<void()> on_second_launch) {
  std::error_code ec;
  // A failure is not reported here; a folder that is still missing makes the open below fail, and
  // that throws.
  std::filesystem::create_directories(folder, ec);
  const std::string lock_path = folder + "/" + id + ".lock";
  const std::string socket_path = folder + "/" + id + ".sock";

  // The lock lasts as long as any copy of this descriptor is open, so O_CLOEXEC keeps a program
  // started later from holding it after this process has ended.
  int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) throw HostError("Cannot open " + lock_path + ": " + std::strerror(errno));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    // EWOULDBLOCK alone means that someone else holds the lock; other errors say nothing about a
    // running instance.
    if (error != EWOULDBLOCK) {
      throw HostError("Cannot lock " + lock_path + ": " + std::strerror(error));
    }
    if (!notify_running(socket_path)) {
      throw HostError("Another instance holds " + lock_path + " but does not answer");
    }
    return nullptr;
  }
  return std::unique_ptr<SingleInstance>(
      new SingleInstance(fd, socket_path, std::move(on_second_launch)));
}

SingleInstance::SingleInstance(int lock_fd, std::string socket_path,
                               std::function<void()> on_second_launch)
    : lock_fd_(lock_fd),
      socket_path_(std::move(socket_path)),
      on_second_launch_(std::move(on_second_launch)),
      service_(adopt(g_socket_service_new())) {
  ::unlink(socket_path_.c_str());  // left by an instance that crashed; we hold the lock now
  auto address = adopt(g_unix_socket_address_new(socket_path_.c_str()));
  GErrorHolder error;
  // A constructor that throws gets no destructor call, so the failure branch closes the descriptor
  // itself, which also gives up the lock.
  if (!g_socket_listener_add_address(G_SOCKET_LISTENER(service_.get()), address.get(),
                                     G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_DEFAULT, nullptr,
                                     nullptr, error.out())) {
    ::close(lock_fd_);
    throw HostError("Cannot listen on " + socket_path_ + ": " + error.message());
  }
  // The handler holds a bare pointer to this object, which is why the destructor disconnects it.
  g_signal_connect(service_.get(), "incoming",
                   G_CALLBACK(+[](GSocketService*, GSocketConnection*, GObject*, gpointer self) {
                     static_cast<SingleInstance*>(self)->on_second_launch_();
                     return TRUE;
                   }),
                   this);
  g_socket_service_start(service_.get());
}

// The socket file is removed while the lock is still held. With the lock released first, a new
// instance could already have created its own socket at this path, and the unlink would delete
// that one.
SingleInstance::~SingleInstance() {
  g_socket_service_stop(service_.get());
  g_signal_handlers_disconnect_by_data(service_.get(), this);
  ::unlink(socket_path_.c_str());
  ::close(lock_fd_);
}

}  // namespace shell
