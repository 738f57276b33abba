#pragma once
// Downloads of large bodies, streamed piece by piece to whoever receives them, on one thread of
// their own: however many run or stall, they never hold the event loop or the worker pool.
//
// It uses libcurl rather than libsoup: libsoup 3.2 ends a chunked body that the connection cuts
// between two chunks as if it were complete, and a cut-off download must never pass for a whole
// file. libcurl reports every early end, chunked or of fixed length.

#include <curl/curl.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>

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

struct DownloadJob {
  std::string url;
  // Called on the downloader's thread with each piece of a 2xx answer's body, in order. Returns
  // 0, or an errno that stops the download.
  std::function<int(std::string_view piece)> write;
  // Called once, on the downloader's thread, when the download has ended.
  std::function<void(const DownloadOutcome&)> done;
};

class Downloader {
 public:
  // Uses the limits' idle time for connecting and for every silence of the server; a download
  // that keeps receiving may take as long as it needs.
  explicit Downloader(NetLimits limits);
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
  CURLM* multi_ = nullptr;
  std::mutex mutex_;
  std::deque<DownloadJob> waiting_;
  bool stopping_ = false;
  // Transfers under way; touched only by the downloader's thread.
  std::set<Transfer*> active_;
  std::thread thread_;
};

}  // namespace shell
