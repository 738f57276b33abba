#include "net.h"

#include <algorithm>
#include <cctype>

#include "error.h"
#include "main_thread.h"

namespace shell {

struct Net::Socket {
  std::uint64_t owner = 0;
  SocketNoticeSink sink;
  GObjectPtr<GCancellable> cancellable = adopt(g_cancellable_new());
  GObjectPtr<SoupWebsocketConnection> connection;
  Net* net = nullptr;
  int id = 0;

  ~Socket() {
    g_cancellable_cancel(cancellable.get());
    if (connection) {
      g_signal_handlers_disconnect_by_data(connection.get(), this);
      if (soup_websocket_connection_get_state(connection.get()) == SOUP_WEBSOCKET_STATE_OPEN) {
        soup_websocket_connection_close(connection.get(), SOUP_WEBSOCKET_CLOSE_GOING_AWAY, nullptr);
      }
    }
  }
};

namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string as_text(GBytes* bytes) {
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  if (g_utf8_validate(data, static_cast<gssize>(size), nullptr)) return std::string(data, size);
  GCharPtr valid(g_utf8_make_valid(data, static_cast<gssize>(size)));
  return valid.get();
}

struct PendingRequest {
  GObjectPtr<SoupMessage> message;
  HttpDone done;
};

}  // namespace

// The project fetch issues a whole folder level at once; libsoup's default of two connections
// per host would queue nearly all of it.
Net::Net()
    : session_(adopt(soup_session_new_with_options("timeout", 0u, "idle-timeout", 0u, "max-conns",
                                                   64, "max-conns-per-host", 16, nullptr))) {}

Net::~Net() { sockets_.clear(); }

void Net::request(const HttpRequestSpec& spec, HttpDone done) {
  SoupMessage* raw = soup_message_new(spec.method.c_str(), spec.url.c_str());
  if (!raw) throw HostError("Invalid request address: " + spec.url);
  auto pending = std::make_unique<PendingRequest>(PendingRequest{adopt(raw), std::move(done)});

  SoupMessageHeaders* headers = soup_message_get_request_headers(raw);
  std::string content_type;
  for (const auto& [name, value] : spec.headers) {
    if (lower(name) == "content-type") content_type = value;
    soup_message_headers_replace(headers, name.c_str(), value.c_str());
  }
  if (spec.body) {
    GBytesPtr body(g_bytes_new(spec.body->data(), spec.body->size()));
    soup_message_set_request_body_from_bytes(
        raw, content_type.empty() ? nullptr : content_type.c_str(), body.get());
  }

  soup_session_send_and_read_async(
      session_.get(), raw, G_PRIORITY_DEFAULT, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<PendingRequest> pending(static_cast<PendingRequest*>(data));
        GErrorHolder error;
        GBytesPtr body(
            soup_session_send_and_read_finish(SOUP_SESSION(source), result, error.out()));
        HttpAnswer answer;
        if (error) {
          pending->done(std::move(answer), error.message());
          return;
        }
        answer.status = static_cast<int>(soup_message_get_status(pending->message.get()));
        soup_message_headers_foreach(
            soup_message_get_response_headers(pending->message.get()),
            [](const char* name, const char* value, gpointer out) {
              static_cast<HttpAnswer*>(out)->headers.emplace_back(lower(name), value);
            },
            &answer);
        answer.body = as_text(body.get());
        pending->done(std::move(answer), {});
      },
      pending.release());
}

int Net::open_socket(const std::string& url, std::uint64_t owner, SocketNoticeSink sink) {
  SoupMessage* raw = soup_message_new("GET", url.c_str());
  if (!raw) throw HostError("Invalid WebSocket address: " + url);
  auto message = adopt(raw);

  const int id = next_id_++;
  auto socket = std::make_unique<Socket>();
  socket->owner = owner;
  socket->sink = std::move(sink);
  socket->net = this;
  socket->id = id;
  Socket* s = socket.get();
  sockets_[id] = std::move(socket);

  soup_session_websocket_connect_async(
      session_.get(), message.get(), nullptr, nullptr, G_PRIORITY_DEFAULT, s->cancellable.get(),
      [](GObject* source, GAsyncResult* result, gpointer data) {
        GErrorHolder error;
        SoupWebsocketConnection* connection =
            soup_session_websocket_connect_finish(SOUP_SESSION(source), result, error.out());
        if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
        auto* s = static_cast<Socket*>(data);
        if (!connection) {
          auto sink = s->sink;
          s->net->forget(s->id);
          sink({{"type", "error"}, {"message", error.message()}});
          sink({{"type", "close"}, {"code", 1006}, {"reason", error.message()}});
          return;
        }
        s->connection = adopt(connection);
        soup_websocket_connection_set_max_incoming_payload_size(connection, 0);
        g_signal_connect(
            connection, "message",
            G_CALLBACK(+[](SoupWebsocketConnection*, gint, GBytes* bytes, gpointer data) {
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
              const char* reason = soup_websocket_connection_get_close_data(c);
              auto sink = s->sink;
              int code = soup_websocket_connection_get_close_code(c);
              s->net->forget(s->id);
              sink({{"type", "close"}, {"code", code}, {"reason", reason ? reason : ""}});
            }),
            s);
        s->sink({{"type", "open"}});
      },
      s);
  return id;
}

Net::Socket& Net::owned(int id, std::uint64_t owner) {
  auto it = sockets_.find(id);
  if (it == sockets_.end() || it->second->owner != owner) {
    throw HostError("No open socket " + std::to_string(id));
  }
  return *it->second;
}

void Net::send(int id, std::uint64_t owner, const std::string& text) {
  Socket& s = owned(id, owner);
  if (!s.connection ||
      soup_websocket_connection_get_state(s.connection.get()) != SOUP_WEBSOCKET_STATE_OPEN) {
    throw HostError("Socket " + std::to_string(id) + " is not open");
  }
  soup_websocket_connection_send_text(s.connection.get(), text.c_str());
}

void Net::close(int id, std::uint64_t owner) {
  Socket& s = owned(id, owner);
  if (s.connection &&
      soup_websocket_connection_get_state(s.connection.get()) == SOUP_WEBSOCKET_STATE_OPEN) {
    soup_websocket_connection_close(s.connection.get(), SOUP_WEBSOCKET_CLOSE_NORMAL, nullptr);
  } else {
    forget(id);
  }
}

void Net::drop_owner(std::uint64_t owner) {
  std::erase_if(sockets_, [owner](const auto& entry) { return entry.second->owner == owner; });
}

void Net::forget(int id) {
  // Called from the socket's own signal handlers: keep it alive until they have returned.
  auto it = sockets_.find(id);
  if (it == sockets_.end()) return;
  auto* doomed = it->second.release();
  sockets_.erase(it);
  post_to_main([doomed] { delete doomed; });
}

}  // namespace shell
