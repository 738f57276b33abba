/*
 * Opens a TLS connection to the origin of an address, notes the certificate shown and closes
 * again. If the system accepts the certificate, it is read from the finished connection; if not,
 * the handshake handler keeps it with the objections and refuses, and the failed connect is then
 * answered from what was kept. A heap-allocated Probe carries the callback and these findings
 * through the signals to the final callback, which frees it.
 */
#include "certificate_probe.h"

#include <gio/gio.h>

#include <memory>

#include "certificate_pins.h"
#include "gobject_ptr.h"

namespace shell {
namespace {

struct Probe {
  CertificateProbeDone done;
  // Stays null unless the handshake raised an objection, which is how the final callback tells a
  // refused certificate from a network failure.
  GObjectPtr<GTlsCertificate> refused;
  GTlsCertificateFlags problems = static_cast<GTlsCertificateFlags>(0);
};

// Keeps what the system objected to, then refuses: the connection ends after the handshake.
gboolean keep_refused(GTlsConnection*, GTlsCertificate* certificate, GTlsCertificateFlags problems,
                      gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  // The signal only lends the certificate, so a reference is taken to keep it until the connect
  // has failed.
  probe->refused = adopt(G_TLS_CERTIFICATE(g_object_ref(certificate)));
  probe->problems = problems;
  return FALSE;
}

void watch_handshake(GSocketClient*, GSocketClientEvent event, GSocketConnectable*,
                     GIOStream* connection, gpointer data) {
  // The client reports each stage of connecting. At this one the TLS stream exists but its
  // handshake has not begun, so the handler is in place before the certificate is judged.
  if (event == G_SOCKET_CLIENT_TLS_HANDSHAKING && G_IS_TLS_CONNECTION(connection)) {
    g_signal_connect(connection, "accept-certificate", G_CALLBACK(keep_refused), data);
  }
}

bool is_tls_address(const std::string& url) {
  const auto origin = origin_of(url);
  return origin && origin->starts_with("https://");
}

}  // namespace

void probe_certificate(const std::string& url, std::chrono::seconds limit,
                       CertificateProbeDone done) {
  if (!is_tls_address(url)) {
    // No description and no error together mean that the address has no TLS. This answer comes
    // before the function returns.
    done(nullptr, {});
    return;
  }
  const std::string origin = *origin_of(url);
  GErrorHolder error;
  auto address = adopt(g_network_address_parse_uri(origin.c_str(), 443, error.out()));
  if (!address) {
    done(nullptr, "Not a server address: " + error.message());
    return;
  }
  auto client = adopt(g_socket_client_new());
  g_socket_client_set_tls(client.get(), TRUE);
  g_socket_client_set_timeout(client.get(), static_cast<guint>(limit.count()));
  auto* probe = new Probe{std::move(done), nullptr, static_cast<GTlsCertificateFlags>(0)};
  g_signal_connect(client.get(), "event", G_CALLBACK(watch_handshake), probe);
  g_socket_client_connect_async(
      client.get(), address.get(), nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Probe> probe(static_cast<Probe*>(data));
        // The event handler holds the raw Probe pointer, so it is disconnected before the Probe is
        // freed at the end of this callback.
        g_signal_handlers_disconnect_by_data(source, data);
        GErrorHolder error;
        auto connection =
            adopt(g_socket_client_connect_finish(G_SOCKET_CLIENT(source), result, error.out()));
        if (connection) {
          // The system trusts it: nothing objected during the handshake.
          GIOStream* tls = g_tcp_wrapper_connection_get_base_io_stream(
              G_TCP_WRAPPER_CONNECTION(connection.get()));
          // Borrowed from the TLS stream, so `connection` must stay alive until the description is
          // made.
          GTlsCertificate* shown =
              G_IS_TLS_CONNECTION(tls)
                  ? g_tls_connection_get_peer_certificate(G_TLS_CONNECTION(tls))
                  : nullptr;
          g_io_stream_close(G_IO_STREAM(connection.get()), nullptr, nullptr);
          if (!shown) return probe->done(nullptr, "The server showed no certificate");
          auto description = describe_certificate(shown, static_cast<GTlsCertificateFlags>(0));
          description["trusted"] = true;
          return probe->done(description, {});
        }
        if (!probe->refused) return probe->done(nullptr, error.message());
        auto description = describe_certificate(probe->refused.get(), probe->problems);
        description["trusted"] = false;
        probe->done(description, {});
      },
      probe);
}

}  // namespace shell
