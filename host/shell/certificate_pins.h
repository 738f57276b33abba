#pragma once
// Server certificates the user chose to trust although the system does not: one pinned
// certificate per origin (scheme, host and port). Every connection to a pinned origin, by libsoup
// or by libcurl, accepts that certificate and no other, whether or not the system trusts it; an
// origin without a pin gets the system's verdict. The table is read from any thread.

#include <gio/gio.h>

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

namespace shell {

class CertificatePins {
 public:
  // Replaces the whole table: origin ("https://host:port") → SHA-256 fingerprint as
  // fingerprint_text writes it. Throws HostError for an origin or fingerprint not in that form,
  // leaving the table as it was. Returns the origins whose pin was added, changed or removed:
  // connections to them were accepted under a trust that no longer holds.
  std::set<std::string> replace(const nlohmann::json& pins);
  // The pin of the origin `url` belongs to (ws and wss count as http and https).
  std::optional<std::string> pin_for(const std::string& url) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string> pins_;
};

// "https://host:port" for an http(s) or ws(s) address, with the scheme's port when none is
// given; nullopt for anything else.
std::optional<std::string> origin_of(const std::string& url);

// The SHA-256 of the DER bytes, as upper-case hex pairs joined by ":".
std::string fingerprint_text(const unsigned char* der, std::size_t size);
std::string fingerprint_of(GTlsCertificate* certificate);

// What a person needs to decide about a certificate: subject, issuer, validity, fingerprint,
// and the system's objections ("unknown-issuer", "bad-identity", "expired", "not-yet-valid",
// "revoked", "insecure", "generic-error"), none for a certificate the system trusts.
nlohmann::json describe_certificate(GTlsCertificate* certificate, GTlsCertificateFlags problems);

// Why a connection was refused for its certificate, in words, naming the fingerprint(s).
std::string untrusted_certificate_text(const std::string& fingerprint);
std::string changed_certificate_text(const std::string& pinned, const std::string& shown);

}  // namespace shell
