#pragma once
// The certificate check of every libsoup message: a pinned origin's connection accepts its pinned
// certificate and no other (the system's trust store is set aside for it); any other connection
// accepts what the system trusts. A refused certificate ends the connection during the TLS
// handshake, before a byte of the request (or its token) is sent.

#include <libsoup/soup.h>

#include <optional>
#include <string>

namespace shell {

// Applies the check to `message`, which is to go to an origin pinned to `pin` (none: unpinned).
void check_certificate_of(SoupMessage* message, std::optional<std::string> pin);

// Why the message's connection was refused for its certificate, in words naming the
// fingerprint(s); empty when it was not.
std::string certificate_refusal(SoupMessage* message);

}  // namespace shell
