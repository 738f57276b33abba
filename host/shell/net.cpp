/*
 * Runs HTTP requests and WebSockets for their owners with libsoup's asynchronous calls. request()
 * creates a Request that goes through start() and repeated read_more() to succeed() or fail();
 * both end in finish(), which answers once and deletes it. open_socket() puts a Socket into a
 * table and tells its sink what happens until forget() takes it out. Stopping a request only
 * records a reason and cancels the step under way, whose callback then delivers the failure. The
 * tables are used without locks, so calls belong on the thread that runs the loop.
 */
#include "net.h"

#include <algorithm>
#include <cctype>

#include "args.h"
#include "error.h"
#include "main_thread.h"
#include "outside_input.h"
#include "soup_certificate_check.h"

namespace shell {

// One WebSocket from handshake to close, owned by the net's table until forget(). Its callbacks
// hold a plain pointer to it, so end() has to cut them off before it is deleted.
struct Net::Socket {
  std::uint64_t owner = 0;
  std::string origin;
  SocketNoticeSink sink;
  GObjectPtr<GCancellable> cancellable = adopt(g_cancellable_new());
  GObjectPtr<SoupWebsocketConnection> connection;
  // The opening handshake's message, which knows whether the certificate was refused.
  GObjectPtr<SoupMessage> handshake;
  // 0 when no timer is pending. The timer's own callback resets it, because GLib drops the source
  // on return and its id must not be removed again.
  guint handshake_timer = 0;
  Net* net = nullptr;
  int id = 0;

  ~Socket() { end(); }

  // Stops the handshake and the notices, and closes an open connection. May be called again.
  void end() {
    if (handshake_timer) g_source_remove(handshake_timer);
    handshake_timer = 0;
    g_cancellable_cancel(cancellable.get());
    if (connection) {
      // Disconnected before closing, so the "closed" handler does not run for a socket that is
      // being given up.
      g_signal_handlers_disconnect_by_data(connection.get(), this);
      if (soup_websocket_connection_get_state(connection.get()) == SOUP_WEBSOCKET_STATE_OPEN) {
        soup_websocket_connection_close(connection.get(), SOUP_WEBSOCKET_CLOSE_GOING_AWAY, nullptr);
      }
    }
  }
};

// One request under way. Its asynchronous steps own it; the net's table only points at it, so
// that it can be cancelled.
struct Net::Request {
  // Why the host itself stopped the request; `none` leaves the explanation to the certificate
  // check or the error libsoup reported.
  enum class Ending { none, cancelled, too_slow, too_large, trust_changed };

  Net* net = nullptr;  // null once the net is gone
  std::uint64_t id = 0;
  std::uint64_t owner = 0;
  std::string origin;
  // The owner's handle for cancel(); 0 means the request has none.
  std::uint64_t ticket = 0;
  // A copy, because fail() may still word its text from it after the net is gone.
  NetLimits limits;
  GObjectPtr<SoupMessage> message;
  GObjectPtr<GCancellable> cancellable = adopt(g_cancellable_new());
  GObjectPtr<GInputStream> stream;
  HttpDone done;
  guint total_timer = 0;
  Ending ending = Ending::none;
  std::string body;

  void start(SoupSession* session);
  // Stops the step under way; it then fails with the text for `why`.
  void end(Ending why);

 private:
  void read_more();
  void fail(const GError* error);
  void succeed();
  // Answers the caller once and deletes the request.
  void finish(HttpAnswer answer, std::string error);
};

namespace {

constexpr gsize kReadPiece = gsize{64} * 1024;
constexpr std::size_t kMaxHeaders = 64;
constexpr std::size_t kMaxHeaderName = 256;
constexpr std::size_t kMaxHeaderValue = 8192;

std::string lower(std::string text) {
  // The characters go through unsigned char because tolower() is undefined for negative values.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Valid UTF-8 passes unchanged. Broken sequences and embedded zero bytes become replacement
// characters, so the result can be put into JSON.
std::string as_text(GBytes* bytes) {
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  if (g_utf8_validate(data, static_cast<gssize>(size), nullptr)) return std::string(data, size);
  GCharPtr valid(g_utf8_make_valid(data, static_cast<gssize>(size)));
  return valid.get();
}

std::string as_text(const std::string& bytes) {
  if (g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr)) return bytes;
  GCharPtr valid(g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size())));
  return valid.get();
}

// A header name is an HTTP token: letters, digits and a few marks, nothing that could end it.
bool is_token(std::string_view name) {
  constexpr std::string_view marks = "!#$%&'*+-.^_`|~";
  return !name.empty() && std::all_of(name.begin(), name.end(), [&](unsigned char c) {
    return std::isalnum(c) || marks.find(static_cast<char>(c)) != std::string_view::npos;
  });
}

// Line breaks are among the refused control characters, so a value cannot start another header
// line. Tab, bytes from 0x80 up and an empty value pass.
bool is_header_value(std::string_view value) {
  return std::none_of(value.begin(), value.end(),
                      [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; });
}

// Rounds down: 1572864 bytes, one and a half MiB, read "1 MiB".
std::string mib_text(std::size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

constexpr const char* kTrustChanged =
    "stopped: the certificate trusted for this server changed while the connection was open";

SoupSession* new_request_session(const NetLimits& limits, const ConnectionPool& pool) {
  // "timeout" limits silence on a connection in use, while an "idle-timeout" of 0 lets unused
  // pooled connections stay open. The options are C varargs, hence the cast to the property's
  // exact type.
  return soup_session_new_with_options("timeout", static_cast<guint>(limits.idle.count()),
                                       "idle-timeout", 0u, "max-conns", pool.total,
                                       "max-conns-per-host", pool.per_host, nullptr);
}

}  // namespace

std::string seconds_text(std::chrono::seconds limit) {
  return std::to_string(limit.count()) + " s";
}

// Throws at the first header that breaks a limit. 64 headers pass and 65 do not; a name must be a
// token of at most 256 bytes, a value at most 8192 bytes long.
void check_headers(const HeaderList& headers) {
  if (headers.size() > kMaxHeaders) {
    throw HostError("A request may carry at most " + std::to_string(kMaxHeaders) + " headers");
  }
  for (const auto& [name, value] : headers) {
    if (name.size() > kMaxHeaderName || !is_token(name)) {
      throw HostError("Invalid header name " + excerpt(name));
    }
    // The value is never quoted back: it may be a credential.
    if (value.size() > kMaxHeaderValue || !is_header_value(value)) {
      throw HostError("Invalid value of header " + name);
    }
  }
}

HeaderList headers_arg(const nlohmann::json& args, const std::string& call) {
  HeaderList list;
  // Headers are optional: without them the list is empty, which check_headers() would accept too.
  if (!args.is_object() || !args.contains("headers")) return list;
  const auto& headers = require_arg(args, "headers", call, nlohmann::json::value_t::object);
  for (const auto& [name, value] : headers.items()) {
    // Numbers and other JSON types are refused rather than converted, so {"X-Count": 3} fails and
    // {"X-Count": "3"} passes.
    if (!value.is_string()) throw HostError("invalid header '" + excerpt(name) + "' of " + call);
    list.emplace_back(name, value.get<std::string>());
  }
  check_headers(list);
  return list;
}

void Net::Request::start(SoupSession* session) {
  // Bounds the whole request, body included. The session's timeout covers silence only, so a
  // server that trickles bytes would never meet it.
  total_timer = g_timeout_add_seconds(
      static_cast<guint>(limits.total.count()),
      [](gpointer data) {
        auto* r = static_cast<Request*>(data);
        // The source ends with this return; finish() must not remove it a second time.
        r->total_timer = 0;
        r->end(Ending::too_slow);
        return G_SOURCE_REMOVE;
      },
      this);
  soup_session_send_async(
      session, message.get(), G_PRIORITY_DEFAULT, cancellable.get(),
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* r = static_cast<Request*>(data);
        GErrorHolder error;
        r->stream = adopt(soup_session_send_finish(SOUP_SESSION(source), result, error.out()));
        // fail() ends by deleting the request, so nothing may touch `r` after it. The same holds
        // for succeed().
        if (error) return r->fail(error.get());
        r->read_more();
      },
      this);
}

void Net::Request::end(Ending why) {
  // The first reason wins: a request that ran out of time and is then cancelled still reports the
  // timeout.
  if (ending == Ending::none) ending = why;
  g_cancellable_cancel(cancellable.get());
}

// Reads one piece of at most 64 KiB and starts the next from its callback, so a single step is
// pending at a time.
void Net::Request::read_more() {
  g_input_stream_read_bytes_async(
      stream.get(), kReadPiece, G_PRIORITY_DEFAULT, cancellable.get(),
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* r = static_cast<Request*>(data);
        GErrorHolder error;
        GBytesPtr piece(
            g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, error.out()));
        if (error) return r->fail(error.get());
        gsize size = 0;
        const auto* bytes = static_cast<const char*>(g_bytes_get_data(piece.get(), &size));
        // An empty piece marks the end of the stream.
        if (size == 0) return r->succeed();
        // Tested before appending, so the body never grows past the limit. With a limit of 100 and
        // 90 bytes held, a piece of 10 is taken and one of 11 fails.
        if (r->body.size() + size > r->limits.max_answer_bytes) {
          // Set directly instead of through end(), since no step is pending that could deliver the
          // failure.
          r->ending = Ending::too_large;
          return r->fail(nullptr);
        }
        r->body.append(bytes, size);
        r->read_more();
      },
      this);
}

void Net::Request::fail(const GError* error) {
  std::string text;
  // A reason recorded by the host goes first, because the error at hand then tells only of the
  // cancellation.
  switch (ending) {
    case Ending::cancelled:
      text = "cancelled";
      break;
    case Ending::too_slow:
      text = "timed out: no complete answer within " + seconds_text(limits.total);
      break;
    case Ending::too_large:
      text = "the answer is larger than " + mib_text(limits.max_answer_bytes);
      break;
    case Ending::trust_changed:
      text = kTrustChanged;
      break;
    case Ending::none:
      // Asked before the error is read, as the refusal explains more than a general TLS failure.
      text = certificate_refusal(message.get());
      if (!text.empty()) break;
      text = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)
                 ? "timed out: the server sent nothing for " + seconds_text(limits.idle)
                 : std::string(error ? error->message : "failed");
      break;
  }
  finish({}, std::move(text));
}

void Net::Request::succeed() {
  HttpAnswer answer;
  // Any status counts as success here, a 404 or a redirect included; the caller judges it.
  answer.status = static_cast<int>(soup_message_get_status(message.get()));
  soup_message_headers_foreach(
      soup_message_get_response_headers(message.get()),
      [](const char* name, const char* value, gpointer out) {
        // Lower-case names spare callers the server's spelling. A header sent twice gives two
        // entries.
        static_cast<HttpAnswer*>(out)->headers.emplace_back(lower(name), value);
      },
      &answer);
  // Converted as a whole, because a character may be split between two pieces.
  answer.body = as_text(body);
  finish(std::move(answer), {});
}

void Net::Request::finish(HttpAnswer answer, std::string error) {
  // Deletes the request when this method returns, after `done` has run.
  std::unique_ptr<Request> owned(this);
  if (total_timer) g_source_remove(total_timer);
  // Removed before `done` runs, so a callback that cancels requests cannot reach this one. `net`
  // is null once the net has been destroyed.
  if (net) net->requests_.erase(id);
  // A body left unread would keep its connection; dropping the stream with the step cancelled
  // closes it.
  if (!error.empty()) g_cancellable_cancel(cancellable.get());
  done(std::move(answer), std::move(error));
}

Net::Net(NetLimits limits, std::vector<std::string> methods,
         std::shared_ptr<const CertificatePins> pins)
    : limits_(limits),
      methods_(methods.begin(), methods.end()),
      pins_(pins ? std::move(pins) : std::make_shared<CertificatePins>()) {
  start_sessions();
}

// Each session has its own connection pool, so ordinary requests that fill theirs do not hold up
// interactive ones or sockets.
void Net::start_sessions() {
  session_ = adopt(new_request_session(limits_, limits_.requests));
  interactive_session_ = adopt(new_request_session(limits_, limits_.interactive_requests));
  // Sockets get no timeout, since an open one may rightly stay silent; open_socket() limits the
  // handshake with its own timer.
  socket_session_ = adopt(soup_session_new_with_options(
      "timeout", 0u, "idle-timeout", 0u, "max-conns", limits_.sockets.total, "max-conns-per-host",
      limits_.sockets.per_host, nullptr));
}

Net::~Net() {
  // Destroying a socket ends it without a notice to its sink.
  sockets_.clear();
  auto requests = std::move(requests_);
  requests_.clear();
  // Requests outlive the net until their pending step returns. Every pointer back is cleared
  // before the first cancel, so no finish() can reach the table of a dying net.
  for (auto& [id, request] : requests) request->net = nullptr;
  for (auto& [id, request] : requests) request->end(Request::Ending::cancelled);
}

// Cancelling may finish a request at once, which removes it from the table: collect first.
void Net::cancel_where(const std::function<bool(const Request&)>& match) {
  std::vector<Request*> matching;
  for (auto& [id, request] : requests_) {
    if (match(*request)) matching.push_back(request);
  }
  for (Request* request : matching) request->end(Request::Ending::cancelled);
}

void Net::check_request(const HttpRequestSpec& spec) const {
  // Only methods listed at construction pass.
  if (!methods_.contains(spec.method)) {
    throw HostError("The HTTP method " + excerpt(spec.method) + " is not allowed");
  }
  check_address(spec.url, {"http", "https"}, "Cannot request");
  check_headers(spec.headers);
}

void Net::request(const HttpRequestSpec& spec, std::uint64_t owner, std::uint64_t ticket,
                  HttpDone done) {
  // Throws before a Request exists, so a refused call leaves nothing behind and `done` is not
  // called.
  check_request(spec);
  SoupMessage* raw = soup_message_new(spec.method.c_str(), spec.url.c_str());
  if (!raw) throw HostError("Invalid request address: " + excerpt(spec.url));
  check_certificate_of(raw, pins_->pin_for(spec.url));

  // Deleted by its own finish(); the table entry below is just a pointer for cancelling.
  auto* request = new Request();
  request->net = this;
  request->id = next_request_++;
  request->owner = owner;
  // Lets drop_connections_to() find the request by server.
  request->origin = origin_of(spec.url).value_or("");
  request->ticket = ticket;
  request->limits = limits_;
  request->message = adopt(raw);
  request->done = std::move(done);
  requests_[request->id] = request;

  SoupMessageHeaders* headers = soup_message_get_request_headers(raw);
  std::string content_type;
  for (const auto& [name, value] : spec.headers) {
    if (lower(name) == "content-type") content_type = value;
    // Replaces rather than appends, so of a name given twice the last value is sent.
    soup_message_headers_replace(headers, name.c_str(), value.c_str());
  }
  // The caller sees every redirect as an answer: followed here, one would carry credentials to
  // wherever it points, and the hops (where a server sends an unknown caller, say its login
  // page) would be hidden from the page, which alone can tell what they mean.
  soup_message_add_flags(raw, SOUP_MESSAGE_NO_REDIRECT);
  if (spec.body) {
    // g_bytes_new() copies the body, so `spec` need not outlive this call.
    GBytesPtr body(g_bytes_new(spec.body->data(), spec.body->size()));
    soup_message_set_request_body_from_bytes(
        raw, content_type.empty() ? nullptr : content_type.c_str(), body.get());
  }

  request->start(spec.request_class == RequestClass::interactive ? interactive_session_.get()
                                                                 : session_.get());
}

void Net::cancel(std::uint64_t owner, std::uint64_t ticket) {
  // 0 stands for no ticket; without this test it would match all of the owner's requests that have
  // none.
  if (ticket == 0) return;
  cancel_where([&](const Request& r) { return r.owner == owner && r.ticket == ticket; });
}

// Returns the id at once. The outcome reaches the sink later: "open" on success, or "error"
// followed by "close". An invalid address or header throws before a socket is registered.
int Net::open_socket(const std::string& url, const HeaderList& headers, std::uint64_t owner,
                     SocketNoticeSink sink) {
  check_address(url, {"ws", "wss"}, "Cannot open a socket to");
  check_headers(headers);
  SoupMessage* raw = soup_message_new("GET", url.c_str());
  if (!raw) throw HostError("Invalid WebSocket address: " + excerpt(url));
  auto message = adopt(raw);
  check_certificate_of(raw, pins_->pin_for(url));
  for (const auto& [name, value] : headers) {
    soup_message_headers_replace(soup_message_get_request_headers(raw), name.c_str(),
                                 value.c_str());
  }
  // A redirect is not followed, so it fails the handshake.
  soup_message_add_flags(raw, SOUP_MESSAGE_NO_REDIRECT);

  const int id = next_id_++;
  auto socket = std::make_unique<Socket>();
  socket->owner = owner;
  socket->origin = origin_of(url).value_or("");
  socket->sink = std::move(sink);
  socket->net = this;
  socket->id = id;
  Socket* s = socket.get();
  // The table owns the socket from here on, and the callbacks below use the plain pointer `s`.
  sockets_[id] = std::move(socket);

  s->handshake_timer = g_timeout_add_seconds(
      static_cast<guint>(limits_.idle.count()),
      [](gpointer data) {
        auto* s = static_cast<Socket*>(data);
        // Reset first, because forget() calls end(), which would otherwise remove the running
        // timer.
        s->handshake_timer = 0;
        const std::string reason = "timed out: no answer to the socket handshake within " +
                                   seconds_text(s->net->limits_.idle);
        // Copied, so the notices do not depend on a socket that forget() has given up.
        auto sink = s->sink;
        s->net->forget(s->id);  // cancels the handshake
        sink({{"type", "error"}, {"message", reason}});
        sink({{"type", "close"}, {"code", 1006}, {"reason", reason}});
        return G_SOURCE_REMOVE;
      },
      s);

  // A second reference keeps the message available to certificate_refusal() after the connect call
  // has finished.
  s->handshake = adopt(SOUP_MESSAGE(g_object_ref(raw)));
  soup_session_websocket_connect_async(
      socket_session_.get(), message.get(), nullptr, nullptr, G_PRIORITY_DEFAULT,
      s->cancellable.get(),
      [](GObject* source, GAsyncResult* result, gpointer data) {
        GErrorHolder error;
        SoupWebsocketConnection* connection =
            soup_session_websocket_connect_finish(SOUP_SESSION(source), result, error.out());
        // Comes before any use of `data`: a cancelled handshake means the socket was ended and may
        // be deleted already.
        if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
        auto* s = static_cast<Socket*>(data);
        if (s->handshake_timer) {
          g_source_remove(s->handshake_timer);
          s->handshake_timer = 0;
        }
        if (!connection) {
          auto sink = s->sink;
          std::string reason = certificate_refusal(s->handshake.get());
          if (reason.empty()) reason = error.message();
          s->net->forget(s->id);
          sink({{"type", "error"}, {"message", reason}});
          sink({{"type", "close"}, {"code", 1006}, {"reason", reason}});
          return;
        }
        s->connection = adopt(connection);
        // Set before control returns to the loop, so the limit is in place for the first message.
        soup_websocket_connection_set_max_incoming_payload_size(
            connection, s->net->limits_.max_socket_message_bytes);
        // All three handlers carry `s` as their data, which is what end() disconnects them by.
        g_signal_connect(
            connection, "message",
            G_CALLBACK(+[](SoupWebsocketConnection*, gint, GBytes* bytes, gpointer data) {
              // Text and binary messages are treated alike; both reach the sink as valid UTF-8.
              static_cast<Socket*>(data)->sink({{"type", "message"}, {"data", as_text(bytes)}});
            }),
            s);
        g_signal_connect(
            connection, "error",
            G_CALLBACK(+[](SoupWebsocketConnection*, GError* err, gpointer data) {
              static_cast<Socket*>(data)->sink({{"type", "error"}, {"message", err->message}});
            }),
            s);
        g_signal_connect(
            connection, "closed", G_CALLBACK(+[](SoupWebsocketConnection* c, gpointer data) {
              auto* s = static_cast<Socket*>(data);
              // This text belongs to the connection. It can still be read after forget(), which
              // puts off the deletion until the handler has returned.
              const char* reason = soup_websocket_connection_get_close_data(c);
              auto sink = s->sink;
              // libsoup says 0 for a connection that ended without a close frame, which RFC 6455
              // (7.1.5) numbers 1006.
              int code = soup_websocket_connection_get_close_code(c);
              if (code == 0) code = SOUP_WEBSOCKET_CLOSE_ABNORMAL;
              s->net->forget(s->id);
              sink({{"type", "close"}, {"code", code}, {"reason", reason ? reason : ""}});
            }),
            s);
        // Sent last, when the connection is stored and the handlers are attached, so the sink may
        // send in reply.
        s->sink({{"type", "open"}});
      },
      s);
  return id;
}

Net::Socket& Net::owned(int id, std::uint64_t owner) {
  auto it = sockets_.find(id);
  // An unknown id and another owner's id give the same error, so an owner learns nothing of
  // sockets that are not its own.
  if (it == sockets_.end() || it->second->owner != owner) {
    throw HostError("No open socket " + std::to_string(id));
  }
  return *it->second;
}

void Net::send(int id, std::uint64_t owner, const std::string& text) {
  Socket& s = owned(id, owner);
  // There is no connection while the handshake is still under way.
  if (!s.connection ||
      soup_websocket_connection_get_state(s.connection.get()) != SOUP_WEBSOCKET_STATE_OPEN) {
    throw HostError("Socket " + std::to_string(id) + " is not open");
  }
  soup_websocket_connection_send_text(s.connection.get(), text.c_str());
}

void Net::close(int id, std::uint64_t owner) {
  Socket& s = owned(id, owner);
  // Closing an open socket starts the closing handshake; the "closed" handler later sends the
  // notice and forgets the socket. In any other state it is forgotten here, without a notice.
  if (s.connection &&
      soup_websocket_connection_get_state(s.connection.get()) == SOUP_WEBSOCKET_STATE_OPEN) {
    soup_websocket_connection_close(s.connection.get(), SOUP_WEBSOCKET_CLOSE_NORMAL, nullptr);
  } else {
    forget(id);
  }
}

void Net::drop_owner(std::uint64_t owner) {
  // Sockets go at once and silently, whereas the owner's requests are still answered, as
  // cancelled.
  std::erase_if(sockets_, [owner](const auto& entry) { return entry.second->owner == owner; });
  cancel_where([owner](const Request& r) { return r.owner == owner; });
}

void Net::drop_connections_to(const std::set<std::string>& origins) {
  if (origins.empty()) return;
  // libsoup offers no way to close one server's pooled connections: new sessions start with
  // none, and the old ones close theirs once the requests still using them have ended.
  start_sessions();
  // Collected first, as in cancel_where(), because ending a request may change the table.
  std::vector<Request*> matching;
  for (auto& [id, request] : requests_) {
    if (origins.contains(request->origin)) matching.push_back(request);
  }
  for (Request* request : matching) request->end(Request::Ending::trust_changed);
  // Ids are collected rather than iterators, since forget() erases from the table being walked.
  std::vector<int> sockets;
  for (const auto& [id, socket] : sockets_) {
    if (origins.contains(socket->origin)) sockets.push_back(id);
  }
  for (int id : sockets) {
    auto sink = sockets_.at(id)->sink;
    forget(id);
    sink({{"type", "error"}, {"message", kTrustChanged}});
    sink({{"type", "close"}, {"code", SOUP_WEBSOCKET_CLOSE_ABNORMAL}, {"reason", kTrustChanged}});
  }
}

void Net::forget(int id) {
  // Called from the socket's own signal handlers: keep it alive until they have returned.
  auto it = sockets_.find(id);
  // A second call for the same id finds nothing and does no harm.
  if (it == sockets_.end()) return;
  auto* doomed = it->second.release();
  sockets_.erase(it);
  // Notices stop now, while the memory is freed on a later turn of the loop.
  doomed->end();
  post_to_main([doomed] { delete doomed; });
}

}  // namespace shell
