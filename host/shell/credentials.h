#pragma once
// The platform credential store (Secret Service on Linux). Calls are asynchronous and complete on
// the main loop; `done` receives either the value or an error text.

#include <functional>
#include <optional>
#include <string>

namespace shell {

struct CredentialResult {
  std::optional<std::string> secret;  // empty when no entry exists, or on error
  std::string error;                  // empty on success
};

using CredentialDone = std::function<void(CredentialResult)>;

void credential_get(const std::string& service, const std::string& account, CredentialDone done);
void credential_set(const std::string& service, const std::string& account,
                    const std::string& secret, CredentialDone done);
void credential_delete(const std::string& service, const std::string& account, CredentialDone done);

}  // namespace shell
