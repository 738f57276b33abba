#include "curl_certificate_check.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "certificate_pins.h"

namespace shell {
namespace {

// Replaces OpenSSL's chain verification: the leaf certificate must be the pinned one.
int matches_pin(X509_STORE_CTX* context, void* data) {
  auto* check = static_cast<CurlCertificateCheck*>(data);
  X509* leaf = X509_STORE_CTX_get0_cert(context);
  unsigned char* der = nullptr;
  const int size = leaf ? i2d_X509(leaf, &der) : -1;
  if (size <= 0) return 0;
  check->shown = fingerprint_text(der, static_cast<std::size_t>(size));
  OPENSSL_free(der);
  const bool same = check->shown == check->pin;
  if (!same) X509_STORE_CTX_set_error(context, X509_V_ERR_CERT_REJECTED);
  return same ? 1 : 0;
}

CURLcode install_check(CURL*, void* ssl_context, void* check) {
  SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX*>(ssl_context), matches_pin, check);
  return CURLE_OK;
}

}  // namespace

void check_certificate_of(CURL* easy, CurlCertificateCheck& check) {
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  // The user trusted this very certificate, whatever host name it was made out to.
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);
  curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, install_check);
  curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &check);
  // A connection or TLS session made earlier skipped this check or made it against another pin.
  curl_easy_setopt(easy, CURLOPT_SSL_SESSIONID_CACHE, 0L);
  curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
}

std::string certificate_refusal(const CurlCertificateCheck& check, CURLcode code) {
  const bool refused = code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CONNECT_ERROR;
  if (!refused || check.shown.empty() || check.shown == check.pin) return {};
  return changed_certificate_text(check.pin, check.shown);
}

}  // namespace shell
