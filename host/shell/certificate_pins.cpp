/*
 * Keeps one table from origin to SHA-256 fingerprint and produces the texts that its lookups and
 * comparisons rest on. Both replace and pin_for pass addresses through origin_of, so a stored key
 * and a looked-up address agree on one spelling. The mutex is held just for comparing and swapping
 * tables or for a lookup, not while input is parsed. The functions around the class hold no state:
 * they turn a GTlsCertificate into a fingerprint, a JSON record or a refusal message.
 */
#include "certificate_pins.h"

#include <regex>

#include "error.h"
#include "gobject_ptr.h"
#include "outside_input.h"

namespace shell {
namespace {

constexpr std::size_t kMaxPins = 256;

// Exactly 32 upper-case hex pairs joined by colons, 95 characters, the form fingerprint_text
// writes. Lower case is refused because fingerprints are compared as plain text.
bool is_fingerprint(const std::string& text) {
  static const std::regex form("([0-9A-F]{2}:){31}[0-9A-F]{2}");
  return std::regex_match(text, form);
}

// Takes over the reference to `time` and releases it here, so the caller must not use it
// afterwards. A null time gives an empty text.
std::string date_text(GDateTime* time) {
  if (!time) return {};
  GCharPtr text(g_date_time_format_iso8601(time));
  g_date_time_unref(time);
  return text ? text.get() : "";
}

std::string owned_text(gchar* text) {
  GCharPtr owned(text);
  return owned ? owned.get() : "";
}

}  // namespace

std::optional<std::string> origin_of(const std::string& url) {
  GUri* parsed = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!parsed) return std::nullopt;
  std::string scheme = g_uri_get_scheme(parsed);
  const char* host = g_uri_get_host(parsed);
  int port = g_uri_get_port(parsed);
  // The host pointer belongs to `parsed`, so it is copied before the release below; an address
  // without a host becomes an empty text and is rejected further down.
  std::string host_text = host ? host : "";
  g_uri_unref(parsed);
  for (auto& c : scheme) c = static_cast<char>(g_ascii_tolower(c));
  if (scheme == "ws") scheme = "http";
  if (scheme == "wss") scheme = "https";
  if ((scheme != "http" && scheme != "https") || host_text.empty()) return std::nullopt;
  GCharPtr lower_host(g_ascii_strdown(host_text.c_str(), -1));
  if (port < 0) port = scheme == "https" ? 443 : 80;
  // GUri returns an IPv6 host without its brackets. They are put back, since otherwise the port
  // could not be told from the last group of the address.
  const bool ipv6 = host_text.find(':') != std::string::npos;
  return scheme + "://" + (ipv6 ? "[" : "") + lower_host.get() + (ipv6 ? "]" : "") + ":" +
         std::to_string(port);
}

std::set<std::string> CertificatePins::replace(const nlohmann::json& pins) {
  if (!pins.is_object()) throw HostError("The certificate pins must be an object");
  if (pins.size() > kMaxPins) {
    throw HostError("At most " + std::to_string(kMaxPins) + " certificates can be pinned");
  }
  // Built apart from pins_ and before the lock, so a throw at a bad entry leaves the current table
  // untouched.
  std::map<std::string, std::string> table;
  for (const auto& [origin, fingerprint] : pins.items()) {
    if (origin_of(origin) != origin) throw HostError("Not an origin: " + excerpt(origin));
    if (!fingerprint.is_string() || !is_fingerprint(fingerprint.get<std::string>())) {
      throw HostError("Not a SHA-256 fingerprint for " + origin);
    }
    table[origin] = fingerprint.get<std::string>();
  }
  // With {A: 1, B: 2} replaced by {A: 1, B: 3, C: 4}, this pass collects B and C; the next pass
  // adds origins that only the old table holds.
  std::set<std::string> changed;
  std::lock_guard lock(mutex_);
  for (const auto& [origin, fingerprint] : table) {
    auto old = pins_.find(origin);
    if (old == pins_.end() || old->second != fingerprint) changed.insert(origin);
  }
  for (const auto& [origin, fingerprint] : pins_) {
    if (!table.contains(origin)) changed.insert(origin);
  }
  pins_ = std::move(table);
  return changed;
}

std::optional<std::string> CertificatePins::pin_for(const std::string& url) const {
  const auto origin = origin_of(url);
  if (!origin) return std::nullopt;
  std::lock_guard lock(mutex_);
  auto it = pins_.find(*origin);
  if (it == pins_.end()) return std::nullopt;
  // The text is copied while the lock is held, so a later replace cannot affect the caller's
  // value.
  return it->second;
}

std::string fingerprint_text(const unsigned char* der, std::size_t size) {
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, der, static_cast<gssize>(size));
  std::string hex = g_checksum_get_string(checksum);
  g_checksum_free(checksum);
  std::string text;
  // The checksum text is 64 lower-case digits, so i + 1 stays in range. The bytes ab 0c come out
  // as "AB:0C".
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    if (i) text += ':';
    text += static_cast<char>(g_ascii_toupper(hex[i]));
    text += static_cast<char>(g_ascii_toupper(hex[i + 1]));
  }
  return text;
}

// Reading the property yields a reference of our own to the DER bytes, released after hashing. A
// certificate without DER data gives an empty text.
std::string fingerprint_of(GTlsCertificate* certificate) {
  GByteArray* der = nullptr;
  g_object_get(certificate, "certificate", &der, nullptr);
  if (!der) return {};
  std::string text = fingerprint_text(der->data, der->len);
  g_byte_array_unref(der);
  return text;
}

nlohmann::json describe_certificate(GTlsCertificate* certificate, GTlsCertificateFlags problems) {
  static const std::pair<GTlsCertificateFlags, const char*> kProblems[] = {
      {G_TLS_CERTIFICATE_UNKNOWN_CA, "unknown-issuer"},
      {G_TLS_CERTIFICATE_BAD_IDENTITY, "bad-identity"},
      {G_TLS_CERTIFICATE_EXPIRED, "expired"},
      {G_TLS_CERTIFICATE_NOT_ACTIVATED, "not-yet-valid"},
      {G_TLS_CERTIFICATE_REVOKED, "revoked"},
      {G_TLS_CERTIFICATE_INSECURE, "insecure"},
      {G_TLS_CERTIFICATE_GENERIC_ERROR, "generic-error"},
  };
  nlohmann::json named = nlohmann::json::array();
  // `problems` is a set of bits, so several names can apply; they are listed in the table's order,
  // and no bits give an empty array.
  for (const auto& [flag, name] : kProblems) {
    if (problems & flag) named.push_back(name);
  }
  return {{"fingerprint", fingerprint_of(certificate)},
          {"subject", owned_text(g_tls_certificate_get_subject_name(certificate))},
          {"issuer", owned_text(g_tls_certificate_get_issuer_name(certificate))},
          {"validFrom", date_text(g_tls_certificate_get_not_valid_before(certificate))},
          {"validUntil", date_text(g_tls_certificate_get_not_valid_after(certificate))},
          {"problems", named}};
}

std::string untrusted_certificate_text(const std::string& fingerprint) {
  return "The server's certificate is not trusted (SHA-256 " + fingerprint +
         "); nothing was sent to it";
}

std::string changed_certificate_text(const std::string& pinned, const std::string& shown) {
  return "The server's certificate has changed: the trusted one is SHA-256 " + pinned +
         ", the server now shows SHA-256 " + shown + "; nothing was sent to it";
}

}  // namespace shell
