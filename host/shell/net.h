#pragma once
// HTTP requests and WebSocket clients for the pages, on the main loop (libsoup 3). Pages use it
// instead of fetch/WebSocket so that a server need not allow the app's origin. Every request and
// every socket handshake has a time limit: a server that stops answering costs a page an error
// after the limit, never a connection slot for ever.

#include <libsoup/soup.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "certificate_pins.h"
#include "gobject_ptr.h"

namespace shell {

// How many connections a session keeps open at once: to one server, and in all. A request beyond
// them waits for a connection to come free.
struct ConnectionPool {
  int per_host = 6;
  int total = 24;
};

struct NetLimits {
  // The longest a server may stay silent: while connecting, before its answer, within it.
  std::chrono::seconds idle{30};
  // The longest a whole request may take, however steadily the server trickles its answer.
  std::chrono::seconds total{120};
  // The largest answer body a request keeps in memory.
  std::size_t max_answer_bytes = std::size_t{64} << 20;
  // The largest WebSocket message accepted.
  std::size_t max_socket_message_bytes = std::size_t{16} << 20;
  // Connections of the HTTP requests: bulk ones, and interactive ones that someone waits for. A
  // pool each, so that however many bulk requests a slow server holds, an interactive one never
  // waits behind them.
  ConnectionPool requests;
  ConnectionPool interactive_requests{6, 24};
  // Connections of the sockets (each holds one while it is open).
  ConnectionPool sockets{16, 64};
};

// A time limit as error texts name it: "30 s".
std::string seconds_text(std::chrono::seconds limit);

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Throws HostError unless every header is one that may be sent as given: a bounded number of
// HTTP token names with values that cannot end the header early.
void check_headers(const HeaderList& headers);

// The optional argument "headers" of a page's call `call`: an object of text values, checked.
HeaderList headers_arg(const nlohmann::json& args, const std::string& call);

// Which pool of connections a request uses (NetLimits).
enum class RequestClass { bulk, interactive };

struct HttpRequestSpec {
  std::string method = "GET";
  std::string url;
  HeaderList headers;
  std::optional<std::string> body;
  RequestClass request_class = RequestClass::bulk;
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
  // `methods`: the HTTP methods requests may use. Requests and sockets to an origin pinned in
  // `pins` (looked up when each starts) accept the pinned certificate only.
  Net(NetLimits limits, std::vector<std::string> methods,
      std::shared_ptr<const CertificatePins> pins = nullptr);
  ~Net();
  Net(const Net&) = delete;
  Net& operator=(const Net&) = delete;

  // Throws HostError for a request that cannot or may not be sent (address, method or header
  // refused). `owner` names who may cancel it; a non-zero `ticket` is the name it cancels it by.
  void request(const HttpRequestSpec& spec, std::uint64_t owner, std::uint64_t ticket,
               HttpDone done);
  // Ends the request at once with the error "cancelled" and frees its connection. A ticket that
  // names no request (it has been answered) is ignored.
  void cancel(std::uint64_t owner, std::uint64_t ticket);

  // Starts a connection and returns its id at once; `owner` names who may use and receives it.
  // `headers` go with the opening handshake (a page's own WebSocket could not send any).
  int open_socket(const std::string& url, const HeaderList& headers, std::uint64_t owner,
                  SocketNoticeSink sink);
  void send(int id, std::uint64_t owner, const std::string& text);
  void close(int id, std::uint64_t owner);
  // Drops every socket of `owner` (its page went away) without further notices, and cancels its
  // requests.
  void drop_owner(std::uint64_t owner);

  // The pins of `origins` changed (CertificatePins::replace): connections to them were accepted
  // under a trust that no longer holds. Their requests and sockets under way fail with a text
  // saying so, and no connection made before is used again: every later request and socket makes
  // a new handshake, checked against the pins as they are now.
  void drop_connections_to(const std::set<std::string>& origins);

 private:
  struct Socket;
  struct Request;
  Socket& owned(int id, std::uint64_t owner);
  void forget(int id);
  void check_request(const HttpRequestSpec& spec) const;
  void cancel_where(const std::function<bool(const Request&)>& match);
  void start_sessions();

  NetLimits limits_;
  std::set<std::string> methods_;
  std::shared_ptr<const CertificatePins> pins_;
  // Requests wait at most the idle limit for any single step, handshakes included. One session
  // per request class: a session's connections are its own. A session replaced while requests
  // still use it lives on until they end, and its connections go with it.
  GObjectPtr<SoupSession> session_;
  GObjectPtr<SoupSession> interactive_session_;
  // Open sockets are quiet for as long as their terminal is: no I/O limit on their connection;
  // the handshake has a timer of its own.
  GObjectPtr<SoupSession> socket_session_;
  std::map<int, std::unique_ptr<Socket>> sockets_;
  int next_id_ = 1;
  // Requests under way, owned by their asynchronous steps.
  std::map<std::uint64_t, Request*> requests_;
  std::uint64_t next_request_ = 1;
};

}  // namespace shell
