#pragma once
// HTTP requests and WebSocket clients for the pages, on the main loop (libsoup 3). Pages use it
// instead of fetch/WebSocket so that a server need not allow the app's origin.

#include <libsoup/soup.h>

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gobject_ptr.h"

namespace shell {

struct HttpRequestSpec {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> body;
};

struct HttpAnswer {
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  std::string body;
};

// `error` is empty when an answer arrived (whatever its status).
using HttpDone = std::function<void(HttpAnswer answer, std::string error)>;
// Socket notices as JSON records: {type: open|message|error|close, ...}.
using SocketNoticeSink = std::function<void(const nlohmann::json& notice)>;

class Net {
 public:
  Net();
  ~Net();
  Net(const Net&) = delete;
  Net& operator=(const Net&) = delete;

  // Throws HostError for a request that cannot be built (bad URL or method).
  void request(const HttpRequestSpec& spec, HttpDone done);

  // Starts a connection and returns its id at once; `owner` names who may use and receives it.
  int open_socket(const std::string& url, std::uint64_t owner, SocketNoticeSink sink);
  void send(int id, std::uint64_t owner, const std::string& text);
  void close(int id, std::uint64_t owner);
  // Drops every socket of `owner` (its page went away) without further notices.
  void drop_owner(std::uint64_t owner);

 private:
  struct Socket;
  Socket& owned(int id, std::uint64_t owner);
  void forget(int id);

  GObjectPtr<SoupSession> session_;
  std::map<int, std::unique_ptr<Socket>> sockets_;
  int next_id_ = 1;
};

}  // namespace shell
