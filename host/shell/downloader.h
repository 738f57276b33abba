#pragma once
// Downloads of large bodies, streamed piece by piece to whoever receives them, on one thread of
// their own: however many run or stall, they never hold the event loop or the worker pool.
//
// It uses libcurl rather than libsoup: libsoup 3.2 ends a chunked body that the connection cuts
// between two chunks as if it were complete, and a cut-off download must never pass for a whole
// file. libcurl reports every early end, chunked or of fixed length.

#include <curl/curl.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "certificate_pins.h"
#include "net.h"

namespace shell {

struct DownloadOutcome {
  // The answer's status and reason phrase; 0 and empty when no answer arrived.
  long status = 0;
  std::string reason;
  // Empty when a 2xx answer's whole body was received and written. Otherwise why not: the
  // answer's status, a cut-off body, a time limit, the connection's failure or `write_error`.
  std::string error;
  // The errno with which the receiver refused a piece, or 0.
  int write_error = 0;
};

// How far a download has come.
struct DownloadProgress {
  // Bytes of the 2xx answer's body received and written so far.
  std::uint64_t received = 0;
  // The length the answer announced; none without one (a chunked answer) or before the answer.
  std::optional<std::uint64_t> total;
  // The last report of the download, sent just before `done`.
  bool final = false;
};

// Lets a report through when none has been let through for `interval`; the first one always
// passes. Used on one thread only.
class ProgressThrottle {
 public:
  using Clock = std::chrono::steady_clock;
  explicit ProgressThrottle(std::chrono::milliseconds interval) : interval_(interval) {}
  bool due(Clock::time_point now) {
    if (last_ && now - *last_ < interval_) return false;
    last_ = now;
    return true;
  }

 private:
  std::chrono::milliseconds interval_;
  std::optional<Clock::time_point> last_;
};

struct DownloadJob {
  std::string url;
  // Sent with the request (checked by the caller, see check_headers); an Authorization header
  // is not sent on to another host when the server redirects.
  HeaderList headers;
  // Called on the downloader's thread with each piece of a 2xx answer's body, in order. Returns
  // 0, or an errno that stops the download.
  std::function<int(std::string_view piece)> write;
  // Called once, on the downloader's thread, when the download has ended.
  std::function<void(const DownloadOutcome&)> done;
  // Optional. Called on the downloader's thread while the body arrives, at most once per
  // `progress_interval`, and once more (marked final) right before `done`, whatever the outcome.
  std::function<void(const DownloadProgress&)> progress;
  std::chrono::milliseconds progress_interval{100};
};

class Downloader {
 public:
  // Uses the limits' idle time for connecting and for every silence of the server; a download
  // that keeps receiving may take as long as it needs. A download to an origin pinned in `pins`
  // (looked up when it starts) accepts the pinned certificate only.
  explicit Downloader(NetLimits limits, std::shared_ptr<const CertificatePins> pins = nullptr);
  // Stops the downloads under way; each reports an error.
  ~Downloader();
  Downloader(const Downloader&) = delete;
  Downloader& operator=(const Downloader&) = delete;

  // Starts `job` (address checked by the caller) and returns at once.
  void start(DownloadJob job);

 private:
  struct Transfer;
  static size_t on_header(char* data, size_t size, size_t count, void* user);
  static size_t on_body(char* data, size_t size, size_t count, void* user);
  void run();
  void add_waiting();
  void complete(CURL* easy, CURLcode code);
  void stop_all();

  NetLimits limits_;
  std::shared_ptr<const CertificatePins> pins_;
  CURLM* multi_ = nullptr;
  std::mutex mutex_;
  std::deque<DownloadJob> waiting_;
  bool stopping_ = false;
  // Transfers under way; touched only by the downloader's thread.
  std::set<Transfer*> active_;
  std::thread thread_;
};

}  // namespace shell
