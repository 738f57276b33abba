#pragma once
// A server's host key as ssh sees it, shown for a person to trust before any connection uses it.
// The key is fetched by ssh itself into a probe file of its own, so that what is shown and what
// is written are what ssh would have written; the user's known hosts are written only on trust,
// only with the key shown, and never over a key they already hold for that host.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "ssh_command.h"
#include "ssh_problem.h"
#include "ssh_run.h"

namespace shell::ssh {

struct HostKey {
  std::string host;               // as known-hosts files name it
  std::string key_type;           // "ED25519", "RSA", ...
  std::string fingerprint;        // "SHA256:..."
  std::string known_hosts_lines;  // what ssh wrote for it, ready to append
};

struct HostKeyProbe {
  std::optional<HostKey> key;
  SshFailure failure;  // when there is no key
};

// Connects to `destination` offering no user key, and reads the key its server shows.
HostKeyProbe probe_host_key(const SshCommand& ssh, const std::string& destination,
                            const Deadline& deadline);

// `{ host, keyType, fingerprint }` for the page.
nlohmann::json host_key_json(const HostKey& key);

// Appends the server's key to the user's known hosts if it still has `fingerprint` and the host
// has no other key there. Throws HostError with a text for the user otherwise. A host already
// trusted is left as it is.
void trust_host_key(const SshCommand& ssh, const std::string& destination,
                    const std::string& fingerprint, const Deadline& deadline);

}  // namespace shell::ssh
