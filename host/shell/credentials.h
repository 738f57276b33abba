#pragma once
// The platform credential store (Secret Service on Linux). Where none can be used (no keyring
// service, no default keyring, an unlock prompt refused) the host's memory stands in for it: such
// a value lasts until the process ends and is written nowhere. Calls are asynchronous and
// complete on the main loop.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace shell {

struct CredentialResult {
  std::optional<std::string> secret;  // get: empty when no entry exists
  bool persisted = false;             // set: true when the credential store holds the value
  std::string error;                  // empty on success
};

// Whether values set now would survive a restart; if not, why, in plain words.
struct CredentialStoreState {
  bool persistent = false;
  std::string reason;
};

using CredentialDone = std::function<void(CredentialResult)>;
using CredentialProbeDone = std::function<void(CredentialStoreState)>;

class Credentials {
 public:
  // `schema_name` files the entries in the store; entries are found by it.
  explicit Credentials(const std::string& schema_name);
  ~Credentials();
  Credentials(const Credentials&) = delete;
  Credentials& operator=(const Credentials&) = delete;

  // The value held in memory if there is one, else the store's.
  void get(const std::string& service, const std::string& account, CredentialDone done);
  // Into the store where it can be used, else into memory; never fails for want of a store.
  void set(const std::string& service, const std::string& account, const std::string& secret,
           CredentialDone done);
  // From memory and from the store.
  void erase(const std::string& service, const std::string& account, CredentialDone done);
  void probe(CredentialProbeDone done);

 private:
  using Key = std::pair<std::string, std::string>;
  struct Schema;

  void keep_in_memory(const Key& key, const std::string& secret, const std::string& reason);
  void forget(const Key& key);

  std::unique_ptr<Schema> schema_;
  std::map<Key, std::string> in_memory_;
};

}  // namespace shell
