#pragma once
// A loopback HTTP server for tests that misbehaves on purpose: the path of each request picks a
// script that writes raw bytes to the connection (a body cut short, an answer that never comes).
// One thread per connection; the server closes a connection when its script returns.

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testing_support {

class ScriptedServer {
 public:
  class Connection {
   public:
    Connection(int fd, int stop_fd, std::string head)
        : fd_(fd), stop_fd_(stop_fd), head_(std::move(head)) {}
    // The request line and headers the client sent.
    const std::string& head() const { return head_; }
    // Writes all of `bytes`; false once the client has gone or the server stops.
    bool send(std::string_view bytes);
    // Returns when the client closes the connection (or the server stops).
    void wait_until_closed();

   private:
    int fd_;
    int stop_fd_;
    std::string head_;
  };
  using Script = std::function<void(Connection&)>;

  // `routes` maps request paths (without the query) to scripts; other paths get a 404.
  explicit ScriptedServer(std::map<std::string, Script> routes);
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  std::string url(std::string_view path) const;
  // Connections accepted whose script has not yet returned.
  int open_connections() const { return open_; }
  // Requests received, whatever their path.
  int requests() const { return requests_; }

 private:
  void accept_loop();
  void serve(int fd);

  std::map<std::string, Script> routes_;
  int listen_fd_ = -1;
  int stop_pipe_[2] = {-1, -1};
  int port_ = 0;
  std::atomic<int> open_{0};
  std::atomic<int> requests_{0};
  std::mutex mutex_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

// "HTTP/1.1 <status>" with a fixed-length body and "Connection: close".
std::string answer(std::string_view status, std::string_view body,
                   std::string_view type = "application/octet-stream");
// The answer that accepts the WebSocket handshake in the request head `head` (RFC 6455, 4.2.2).
std::string accept_socket(const std::string& head);
// The head of a chunked answer, then chunks; the terminating chunk is separate so that a script
// can leave it out.
std::string chunked_head(std::string_view status = "200 OK");
std::string chunk(std::string_view data);
inline constexpr std::string_view kLastChunk = "0\r\n\r\n";

}  // namespace testing_support
