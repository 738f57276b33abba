#pragma once
// A loopback HTTPS server for tests, with a self-signed certificate made by openssl. It keeps
// connections alive as servers do, so that a client's pool holds on to them, and counts the TLS
// handshakes it completed. GET /stall is never answered, GET /ws opens a WebSocket that stays open
// and silent; any other path gets 200 "{}".

#include <gio/gio.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class TlsServer {
 public:
  TlsServer();
  ~TlsServer();
  TlsServer(const TlsServer&) = delete;
  TlsServer& operator=(const TlsServer&) = delete;

  std::string url(const std::string& path) const;
  std::string origin() const;
  // The certificate's SHA-256 fingerprint as the pins write it.
  const std::string& fingerprint() const { return fingerprint_; }
  int handshakes() const { return handshakes_; }
  // Requests whose head was read, whatever their path.
  int requests() const { return requests_; }

 private:
  void accept_loop();
  void serve(GSocketConnection* connection);

  GTlsCertificate* certificate_ = nullptr;
  std::string fingerprint_;
  GSocketListener* listener_ = nullptr;
  GCancellable* stop_ = nullptr;
  int port_ = 0;
  std::atomic<int> handshakes_{0};
  std::atomic<int> requests_{0};
  std::mutex mutex_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

}  // namespace testing_support
