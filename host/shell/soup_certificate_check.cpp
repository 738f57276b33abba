/*
 * Attaches a certificate rule to a SoupMessage as a Check stored on the object, which two signal
 * handlers look up again. For a pinned message the first handler removes the trust database as the
 * handshake starts, so that the second is asked to decide. A refusal leaves its reason in the
 * Check, where certificate_refusal finds it after the request has failed. The handlers must be
 * connected before the message is sent.
 */
#include "soup_certificate_check.h"

#include "certificate_pins.h"

namespace shell {
namespace {

constexpr const char* kCheckKey = "shell-certificate-check";

struct Check {
  std::optional<std::string> pin;
  std::string refusal;
};

Check* check_of(SoupMessage* message) {
  return static_cast<Check*>(g_object_get_data(G_OBJECT(message), kCheckKey));
}

// Without a database every certificate is "of an unknown issuer", so the decision below is asked
// for even when the system would trust a certificate other than the pinned one.
void set_aside_system_trust(SoupMessage* message, GSocketClientEvent event, GIOStream* connection,
                            gpointer) {
  const Check* check = check_of(message);
  if (event == G_SOCKET_CLIENT_TLS_HANDSHAKING && check && check->pin &&
      G_IS_TLS_CONNECTION(connection)) {
    g_tls_connection_set_database(G_TLS_CONNECTION(connection), nullptr);
  }
}

gboolean decide(SoupMessage* message, GTlsCertificate* certificate, GTlsCertificateFlags,
                gpointer) {
  Check* check = check_of(message);
  if (!check) return FALSE;
  const std::string shown = fingerprint_of(certificate);
  // Without a pin the answer is FALSE: the signal is emitted only for certificates that failed
  // verification, so one the system trusts never gets here.
  if (check->pin && *check->pin == shown) return TRUE;
  check->refusal =
      check->pin ? changed_certificate_text(*check->pin, shown) : untrusted_certificate_text(shown);
  return FALSE;
}

}  // namespace

void check_certificate_of(SoupMessage* message, std::optional<std::string> pin) {
  // The message owns the Check and deletes it at its own end.
  g_object_set_data_full(G_OBJECT(message), kCheckKey, new Check{std::move(pin), {}},
                         [](gpointer data) { delete static_cast<Check*>(data); });
  g_signal_connect(message, "network-event", G_CALLBACK(set_aside_system_trust), nullptr);
  g_signal_connect(message, "accept-certificate", G_CALLBACK(decide), nullptr);
}

std::string certificate_refusal(SoupMessage* message) {
  const Check* check = check_of(message);
  return check ? check->refusal : std::string();
}

}  // namespace shell
