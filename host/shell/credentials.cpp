#include "credentials.h"

#include <libsecret/secret.h>

#include "gobject_ptr.h"

namespace shell {
namespace {

const SecretSchema* schema() {
  static const SecretSchema s = {"org.halyard.shell.Credential",
                                 SECRET_SCHEMA_NONE,
                                 {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                 0,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr};
  return &s;
}

std::string unavailable(const GErrorHolder& error) {
  return "The credential store is unavailable: " + error.message();
}

CredentialDone* box(CredentialDone done) { return new CredentialDone(std::move(done)); }

// Completes a call whose only outcome is success or an error.
template <gboolean (*Finish)(GAsyncResult*, GError**)>
void finish_without_value(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<CredentialDone> done(static_cast<CredentialDone*>(data));
  GErrorHolder error;
  Finish(result, error.out());
  CredentialResult out;
  if (error) out.error = unavailable(error);
  (*done)(std::move(out));
}

}  // namespace

void credential_get(const std::string& service, const std::string& account, CredentialDone done) {
  secret_password_lookup(
      schema(), nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<CredentialDone> done(static_cast<CredentialDone*>(data));
        GErrorHolder error;
        gchar* secret = secret_password_lookup_finish(result, error.out());
        CredentialResult out;
        if (error) {
          out.error = unavailable(error);
        } else if (secret) {
          out.secret = secret;
          secret_password_free(secret);
        }
        (*done)(std::move(out));
      },
      box(std::move(done)), "service", service.c_str(), "account", account.c_str(), nullptr);
}

void credential_set(const std::string& service, const std::string& account,
                    const std::string& secret, CredentialDone done) {
  const std::string label = service + " (" + account + ")";
  secret_password_store(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr,
                        finish_without_value<secret_password_store_finish>, box(std::move(done)),
                        "service", service.c_str(), "account", account.c_str(), nullptr);
}

void credential_delete(const std::string& service, const std::string& account,
                       CredentialDone done) {
  secret_password_clear(schema(), nullptr, finish_without_value<secret_password_clear_finish>,
                        box(std::move(done)), "service", service.c_str(), "account",
                        account.c_str(), nullptr);
}

}  // namespace shell
