/*
 * Answers HTTPS requests from test clients on a loopback port, under a certificate made at
 * construction. The constructor binds before it starts the accept thread, so port and fingerprint
 * are settled once it returns. Each accepted connection gets a thread that does the handshake and
 * then answers request after request until the client closes, a write fails or the server stops.
 * One shared cancellable wakes the blocked accept and reads, which is what lets the destructor
 * join the threads.
 */
#include "tls_server.h"

#include <glib/gstdio.h>

#include <stdexcept>

#include "scripted_server.h"
#include "shell/certificate_pins.h"

namespace testing_support {
namespace {

void run(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  // g_spawn_sync takes non-const strings but does not change them, and argv outlives the call, so
  // the borrowed pointers stay valid.
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  gint status = 0;
  if (!g_spawn_sync(nullptr, args.data(), nullptr,
                    static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                             G_SPAWN_STDERR_TO_DEV_NULL),
                    nullptr, nullptr, nullptr, nullptr, &status, nullptr) ||
      !g_spawn_check_wait_status(status, nullptr)) {
    throw std::runtime_error("openssl could not make the test certificate");
  }
}

GTlsCertificate* self_signed_certificate() {
  gchar* dir = g_dir_make_tmp("halyard-tls-XXXXXX", nullptr);
  if (!dir) throw std::runtime_error("no temporary folder");
  const std::string key = std::string(dir) + "/key.pem";
  const std::string cert = std::string(dir) + "/cert.pem";
  run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
       "/CN=halyard-test-server", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out",
       cert});
  GTlsCertificate* certificate =
      g_tls_certificate_new_from_files(cert.c_str(), key.c_str(), nullptr);
  // The certificate and key have been read by now, so the files are removed before the check for
  // failure and go either way.
  g_remove(key.c_str());
  g_remove(cert.c_str());
  g_rmdir(dir);
  g_free(dir);
  if (!certificate) throw std::runtime_error("cannot read the test certificate");
  return certificate;
}

// Reads one request head; false when the client closed the connection or the server stops.
bool read_head(GInputStream* in, GCancellable* stop, std::string& head) {
  head.clear();
  char c = 0;
  while (!head.ends_with("\r\n\r\n")) {
    // Reading byte by byte stops exactly after the blank line, so the next request's head is left
    // whole in the stream.
    if (g_input_stream_read(in, &c, 1, stop, nullptr) != 1) return false;
    head += c;
  }
  return true;
}

}  // namespace

TlsServer::TlsServer()
    : certificate_(self_signed_certificate()),
      fingerprint_(shell::fingerprint_of(certificate_)),
      listener_(g_socket_listener_new()),
      stop_(g_cancellable_new()) {
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  // Port 0 lets the system choose a free port, which is read back from `bound`.
  GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
  GSocketAddress* bound = nullptr;
  const bool listening = g_socket_listener_add_address(
      listener_, address, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr, &bound, nullptr);
  g_object_unref(address);
  g_object_unref(loopback);
  if (!listening) throw std::runtime_error("cannot listen on loopback");
  port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
  g_object_unref(bound);
  acceptor_ = std::thread([this] { accept_loop(); });
}

TlsServer::~TlsServer() {
  // The order matters: once the cancelled acceptor has ended, no thread can be added to
  // connections_, and the serving threads are joined before the certificate and cancellable they
  // use are released.
  g_cancellable_cancel(stop_);
  acceptor_.join();
  std::vector<std::thread> connections;
  {
    std::lock_guard lock(mutex_);
    connections.swap(connections_);
  }
  for (auto& t : connections) t.join();
  g_socket_listener_close(listener_);
  g_object_unref(listener_);
  g_object_unref(stop_);
  g_object_unref(certificate_);
}

std::string TlsServer::origin() const { return "https://127.0.0.1:" + std::to_string(port_); }

std::string TlsServer::url(const std::string& path) const { return origin() + path; }

void TlsServer::accept_loop() {
  for (;;) {
    GSocketConnection* connection = g_socket_listener_accept(listener_, nullptr, stop_, nullptr);
    if (!connection) return;
    std::lock_guard lock(mutex_);
    connections_.emplace_back([this, connection] { serve(connection); });
  }
}

void TlsServer::serve(GSocketConnection* connection) {
  GIOStream* tls = g_tls_server_connection_new(G_IO_STREAM(connection), certificate_, nullptr);
  if (tls && g_tls_connection_handshake(G_TLS_CONNECTION(tls), stop_, nullptr)) {
    ++handshakes_;
    GInputStream* in = g_io_stream_get_input_stream(tls);
    GOutputStream* out = g_io_stream_get_output_stream(tls);
    std::string head;
    while (read_head(in, stop_, head)) {
      ++requests_;
      // Counted but unanswered: the loop goes back to waiting for a head, so the connection stays
      // open.
      if (head.starts_with("GET /stall ")) continue;
      // After the WebSocket answer the loop is back in read_head, which holds the socket open
      // without sending a frame.
      const std::string answer =
          head.starts_with("GET /ws ")
              ? accept_socket(head)
              : "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}";
      if (!g_output_stream_write_all(out, answer.data(), answer.size(), nullptr, stop_, nullptr)) {
        break;
      }
    }
    g_io_stream_close(tls, nullptr, nullptr);
  }
  if (tls) g_object_unref(tls);
  g_object_unref(connection);
}

}  // namespace testing_support
