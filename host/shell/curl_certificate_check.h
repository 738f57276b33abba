#pragma once
// The same certificate check as soup_certificate_check.h, for a libcurl transfer (OpenSSL
// backend): a pinned origin's transfer accepts its pinned certificate and no other.

#include <curl/curl.h>

#include <string>

namespace shell {

struct CurlCertificateCheck {
  std::string pin;
  // The fingerprint of the certificate the server showed, once it has shown one.
  std::string shown;
};

// Applies the check to `easy` for a pinned origin; `check` must outlive the transfer. Unpinned
// transfers need no call: libcurl's own verification is the system's verdict.
void check_certificate_of(CURL* easy, CurlCertificateCheck& check);

// Why the transfer was refused for its certificate (empty when it was not), given its result.
std::string certificate_refusal(const CurlCertificateCheck& check, CURLcode code);

}  // namespace shell
