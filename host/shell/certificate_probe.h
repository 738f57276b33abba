#pragma once
// Looks at the certificate a server shows, so that a person can decide whether to trust it. Only
// the TLS handshake takes place: no request, and so no token, is sent.

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace shell {

// `description` is describe_certificate's record, with "trusted" telling whether the system
// trusts the certificate for this host; null for an address that is not https (or wss). `error`
// is empty unless the server could not be reached or showed no certificate.
using CertificateProbeDone = std::function<void(nlohmann::json description, std::string error)>;

// Answers on the main loop, within `limit`.
void probe_certificate(const std::string& url, std::chrono::seconds limit,
                       CertificateProbeDone done);

}  // namespace shell
