/*
 * Keeps secrets in the desktop keyring through libsecret and falls back to a map in memory when
 * the keyring cannot take them. The operations check the store first, then start the libsecret
 * call, and answer through `done`; only a secret found in memory is answered at once. Each
 * asynchronous step travels as a heap-allocated continuation that `resume` runs and frees. Pending
 * continuations hold `this`, so the Credentials object must outlive the calls it has started.
 */
#include "credentials.h"

#include <libsecret/secret.h>

#include <cstring>

#include "gobject_ptr.h"

namespace shell {

// Owns one reference to the libsecret schema, hence no copying: a copy would release it twice. The
// attribute names "service" and "account" must match those passed to the lookup, store and clear
// calls below.
struct Credentials::Schema {
  SecretSchema* handle;
  explicit Schema(const std::string& name)
      : handle(secret_schema_new(name.c_str(), SECRET_SCHEMA_NONE, "service",
                                 SECRET_SCHEMA_ATTRIBUTE_STRING, "account",
                                 SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr)) {}
  ~Schema() { secret_schema_unref(handle); }
  Schema(const Schema&) = delete;
  Schema& operator=(const Schema&) = delete;
};

namespace {

using Continuation = std::function<void(GAsyncResult*)>;

// Carries a continuation through a GAsyncReadyCallback's user data.
gpointer continue_with(Continuation next) { return new Continuation(std::move(next)); }

void resume(GObject*, GAsyncResult* result, gpointer data) {
  // Takes back ownership of what continue_with allocated, so the continuation is freed after its
  // single run, even if it throws.
  std::unique_ptr<Continuation> next(static_cast<Continuation*>(data));
  (*next)(result);
}

// Overwrites a secret before its memory is given back.
void wipe(std::string& secret) {
  // Unlike a plain memset, this write is not optimized away although the contents are not read
  // again; clear alone would leave the bytes in place.
  explicit_bzero(secret.data(), secret.size());
  secret.clear();
}

// Whether the store can take a value now without asking the user to create a keyring first.
void check_store(CredentialProbeDone done) {
  secret_service_get(
      SECRET_SERVICE_NONE, nullptr, resume,
      continue_with([done = std::move(done)](GAsyncResult* result) mutable {
        GErrorHolder error;
        auto service = adopt(secret_service_get_finish(result, error.out()));
        if (!service) {
          g_debug("No Secret Service: %s", error.message().c_str());
          done({false, "No keyring service is running on this desktop."});
          return;
        }
        // A second step is needed because a running service may still lack a default keyring.
        // `done` is moved into it, which is possible because the outer lambda is mutable and its
        // failure path has already returned.
        secret_collection_for_alias(
            service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, resume,
            continue_with([done = std::move(done)](GAsyncResult* result) {
              GErrorHolder error;
              auto collection = adopt(secret_collection_for_alias_finish(result, error.out()));
              // The finish call returns null both on failure and when there is no such collection,
              // so the error has to be tested first.
              if (error) {
                done({false, "The desktop's keyring cannot be read: " + error.message()});
              } else if (!collection) {
                done(
                    {false,
                     "The desktop's keyring service has no default keyring to keep passwords in."});
              } else {
                done({true, ""});
              }
            }));
      }));
}

}  // namespace

Credentials::Credentials(const std::string& schema_name)
    : schema_(std::make_unique<Schema>(schema_name)) {}

Credentials::~Credentials() {
  for (auto& [key, secret] : in_memory_) wipe(secret);
}

void Credentials::keep_in_memory(const Key& key, const std::string& secret,
                                 const std::string& reason) {
  g_message("%s The secret of %s (%s) is kept in memory until the app ends.", reason.c_str(),
            key.first.c_str(), key.second.c_str());
  // An existing entry must go first: emplace would leave the old secret in place, and the old
  // value has to be wiped.
  forget(key);
  in_memory_.emplace(key, secret);
}

void Credentials::forget(const Key& key) {
  auto it = in_memory_.find(key);
  if (it == in_memory_.end()) return;
  wipe(it->second);
  in_memory_.erase(it);
}

void Credentials::get(const std::string& service, const std::string& account, CredentialDone done) {
  // Memory comes before the keyring because an entry here stems from a set that the keyring did
  // not take, so a value still in the keyring may be older. The answer is given before this call
  // returns.
  if (auto it = in_memory_.find({service, account}); it != in_memory_.end()) {
    done({it->second, false, ""});
    return;
  }
  check_store([this, service, account, done = std::move(done)](const CredentialStoreState& state) {
    // Nothing this app could have stored is in a store it cannot use.
    if (!state.persistent) {
      done({});
      return;
    }
    secret_password_lookup(
        schema_->handle, nullptr, resume, continue_with([done](GAsyncResult* result) {
          GErrorHolder error;
          gchar* secret = secret_password_lookup_finish(result, error.out());
          CredentialResult out;
          // There are three outcomes: an error, a secret, or neither, which means that nothing is
          // stored under this key and leaves the result empty.
          if (error) {
            out.error = "The credential store is unavailable: " + error.message();
          } else if (secret) {
            out.secret = secret;
            // libsecret's own buffer is released with its matching call, after the text has been
            // copied into the result.
            secret_password_free(secret);
          }
          done(std::move(out));
        }),
        "service", service.c_str(), "account", account.c_str(), nullptr);
  });
}

void Credentials::set(const std::string& service, const std::string& account,
                      const std::string& secret, CredentialDone done) {
  check_store([this, key = Key{service, account}, secret,
               done = std::move(done)](const CredentialStoreState& state) {
    // Falling back to memory is answered without an error; the false flag tells the caller that
    // the secret will not outlast the app.
    if (!state.persistent) {
      keep_in_memory(key, secret, state.reason);
      done({std::nullopt, false, ""});
      return;
    }
    // The keyring shows this label for the item: service "mail" and account "ann" give "mail
    // (ann)". Lookups go by the attributes, not by the label.
    const std::string label = key.first + " (" + key.second + ")";
    secret_password_store(
        schema_->handle, SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr, resume,
        continue_with([this, key, secret, done](GAsyncResult* result) {
          GErrorHolder error;
          if (secret_password_store_finish(result, error.out())) {
            // Drops a copy left by an earlier fallback. If "a" was kept in memory and "b" is now
            // stored, get would otherwise go on returning "a".
            forget(key);
            done({std::nullopt, true, ""});
            return;
          }
          // A refused unlock prompt may end without an error.
          keep_in_memory(key, secret,
                         "The keyring did not take the secret: " +
                             (error ? error.message() : std::string("the prompt was dismissed")) +
                             ".");
          done({std::nullopt, false, ""});
        }),
        "service", key.first.c_str(), "account", key.second.c_str(), nullptr);
  });
}

void Credentials::erase(const std::string& service, const std::string& account,
                        CredentialDone done) {
  // The copy in memory goes first, whatever the state of the keyring, since get would otherwise
  // still find it. If clearing the keyring then fails, the error is reported but this copy is
  // already gone.
  forget({service, account});
  check_store([this, service, account, done = std::move(done)](const CredentialStoreState& state) {
    if (!state.persistent) {
      done({});
      return;
    }
    secret_password_clear(schema_->handle, nullptr, resume,
                          continue_with([done](GAsyncResult* result) {
                            GErrorHolder error;
                            // False without an error only says that there was nothing to remove.
                            secret_password_clear_finish(result, error.out());
                            CredentialResult out;
                            if (error)
                              out.error = "The credential store is unavailable: " + error.message();
                            done(std::move(out));
                          }),
                          "service", service.c_str(), "account", account.c_str(), nullptr);
  });
}

// Runs the same check that set starts with and writes nothing. A set can still end in memory after
// a positive answer, for instance when the user dismisses the unlock prompt.
void Credentials::probe(CredentialProbeDone done) { check_store(std::move(done)); }

}  // namespace shell
