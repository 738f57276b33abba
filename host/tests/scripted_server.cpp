/*
 * Runs a small HTTP server on a free loopback port and gives each connection to the script its
 * path selects. The constructor starts an acceptor thread; accept_loop starts one thread per
 * accepted socket in serve, which reads the head, runs the script and closes the socket. The
 * threads share a stop pipe: the destructor writes one byte that nobody reads back, so the pipe
 * stays readable and wakes every wait_readable call. The free functions build raw answers for
 * scripts to send.
 */
#include "scripted_server.h"

#include <arpa/inet.h>
#include <glib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace testing_support {
namespace {

// Waits until `fd` is readable or the server stops; false when stopping.
bool wait_readable(int fd, int stop_fd) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {stop_fd, POLLIN, 0}};
  while (::poll(fds, 2, -1) < 0) {
  }
  return (fds[1].revents & POLLIN) == 0;
}

}  // namespace

bool ScriptedServer::Connection::send(std::string_view bytes) {
  // The zero timeout only looks at the stop pipe, so a script that sends in a loop gets false once
  // the destructor has written its byte.
  pollfd stop = {stop_fd_, POLLIN, 0};
  if (::poll(&stop, 1, 0) > 0) return false;
  while (!bytes.empty()) {
    // Without MSG_NOSIGNAL, writing to a closed peer would raise SIGPIPE and end the test process.
    // A call may take only part of the bytes, hence the loop.
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

void ScriptedServer::Connection::wait_until_closed() {
  char buffer[4096];
  while (wait_readable(fd_, stop_fd_)) {
    if (::recv(fd_, buffer, sizeof buffer, 0) <= 0) return;
  }
}

ScriptedServer::ScriptedServer(std::map<std::string, Script> routes) : routes_(std::move(routes)) {
  if (::pipe(stop_pipe_) != 0) throw std::runtime_error("pipe");
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays zero, so the kernel picks a free one and getsockname reads it back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listen_fd_, 64) != 0 ||
      ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("cannot listen on loopback");
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { accept_loop(); });
}

// The acceptor is joined first so that connections_ can no longer grow, then the connection
// threads, and only then are the descriptors they use closed. A script must return by itself or
// through send or wait_until_closed, or the join never ends.
ScriptedServer::~ScriptedServer() {
  (void)!::write(stop_pipe_[1], "x", 1);
  acceptor_.join();
  std::vector<std::thread> connections;
  {
    std::lock_guard lock(mutex_);
    connections.swap(connections_);
  }
  for (auto& t : connections) t.join();
  ::close(listen_fd_);
  ::close(stop_pipe_[0]);
  ::close(stop_pipe_[1]);
}

std::string ScriptedServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void ScriptedServer::accept_loop() {
  while (wait_readable(listen_fd_, stop_pipe_[0])) {
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Counted before the thread exists, so that the decrement in serve cannot come first.
    ++open_;
    std::lock_guard lock(mutex_);
    connections_.emplace_back([this, fd] { serve(fd); });
  }
}

void ScriptedServer::serve(int fd) {
  std::string head;
  char buffer[4096];
  while (head.find("\r\n\r\n") == std::string::npos && wait_readable(fd, stop_pipe_[0])) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    head.append(buffer, static_cast<size_t>(n));
  }
  if (head.find("\r\n\r\n") != std::string::npos) {
    ++requests_;
    // "GET /path?query HTTP/1.1"
    const auto start = head.find(' ') + 1;
    // For "GET /a?x=1 HTTP/1.1" start is 4 and end is 6, which gives "/a".
    const auto end = head.find_first_of(" ?", start);
    const std::string path = head.substr(start, end - start);
    Connection connection(fd, stop_pipe_[0], head);
    auto route = routes_.find(path);
    if (route != routes_.end()) {
      route->second(connection);
    } else {
      connection.send(answer("404 Not Found", "no such path", "text/plain"));
    }
  }
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
  --open_;
}

// Needs the key header in exactly this spelling, as the search is case-sensitive. The key and the
// fixed suffix are hashed with SHA-1, and the 20 digest bytes become 28 base64 characters.
std::string accept_socket(const std::string& head) {
  const std::string name = "Sec-WebSocket-Key: ";
  const auto start = head.find(name) + name.size();
  const std::string key =
      head.substr(start, head.find("\r\n", start) - start) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  GChecksum* sha1 = g_checksum_new(G_CHECKSUM_SHA1);
  g_checksum_update(sha1, reinterpret_cast<const guchar*>(key.data()),
                    static_cast<gssize>(key.size()));
  guint8 digest[20];
  gsize length = sizeof digest;
  g_checksum_get_digest(sha1, digest, &length);
  g_checksum_free(sha1);
  gchar* accept = g_base64_encode(digest, length);
  std::string answer =
      "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Accept: " +
      std::string(accept) + "\r\n\r\n";
  g_free(accept);
  return answer;
}

std::string answer(std::string_view status, std::string_view body, std::string_view type) {
  return "HTTP/1.1 " + std::string(status) + "\r\nContent-Type: " + std::string(type) +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
         std::string(body);
}

std::string chunked_head(std::string_view status) {
  return "HTTP/1.1 " + std::string(status) +
         "\r\nContent-Type: application/octet-stream\r\nTransfer-Encoding: chunked\r\n"
         "Connection: close\r\n\r\n";
}

// The size is in hexadecimal: 26 bytes start with "1a". Empty data gives the same bytes as
// kLastChunk and so ends the body.
std::string chunk(std::string_view data) {
  char size[32];
  std::snprintf(size, sizeof size, "%zx\r\n", data.size());
  return size + std::string(data) + "\r\n";
}

}  // namespace testing_support
