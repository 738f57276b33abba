/*
 * Runs downloads on one thread of their own around a libcurl multi handle. start() queues a job
 * under the mutex and wakes that thread; the loop in run() turns queued jobs into transfers, lets
 * libcurl feed their bodies to the job's write callback and ends each one through complete(). Only
 * the queue and the stop flag are shared between threads, both under the mutex. The destructor
 * raises the flag and joins the thread, which answers whatever is left in stop_all() before the
 * multi handle goes.
 */
#include "downloader.h"

#include <libsoup/soup.h>

#include <cstring>
#include <memory>
#include <set>
#include <utility>

#include "curl_certificate_check.h"

namespace shell {

// State of one download. libcurl holds its address as callback data and private pointer, so it
// must stay in place until its easy handle is cleaned up.
struct Downloader::Transfer {
  explicit Transfer(DownloadJob j) : job(std::move(j)), throttle(job.progress_interval) {}
  // libcurl does not copy a header list, so it is freed here, after complete() or stop_all() has
  // cleaned up the easy handle.
  ~Transfer() { curl_slist_free_all(header_list); }
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  DownloadJob job;
  CURL* easy = nullptr;
  curl_slist* header_list = nullptr;
  std::string reason;
  int write_error = 0;
  std::uint64_t received = 0;
  ProgressThrottle throttle;
  std::optional<CurlCertificateCheck> certificate;
  // Starts empty, so complete() can tell whether libcurl wrote any detail.
  char error_text[CURL_ERROR_SIZE] = {};

  long status() const {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    return status;
  }

  // The length the 2xx answer announced, if it did.
  std::optional<std::uint64_t> total() const {
    // libcurl reports -1 for an unknown length, which becomes no total rather than a huge unsigned
    // number.
    curl_off_t length = -1;
    if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK ||
        length < 0 || !(status() >= 200 && status() <= 299)) {
      return std::nullopt;
    }
    return static_cast<std::uint64_t>(length);
  }

  void report(bool final) {
    if (!job.progress) return;
    // The final report skips the throttle, so the last count is not lost to the interval.
    if (!final && !throttle.due(ProgressThrottle::Clock::now())) return;
    job.progress({received, total(), final});
  }
};

namespace {

bool is_success(long status) { return status >= 200 && status <= 299; }

}  // namespace

// Keeps the reason phrase of the latest status line ("HTTP/1.1 404 Not Found"): a redirect or
// an interim answer is followed by the final one.
size_t Downloader::on_header(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    // In "HTTP/1.1 404 Not Found" the spaces at 8 and 12 enclose the code, so the phrase starts at
    // 13. A line without a second space gives an empty phrase.
    const auto code = line.find(' ');
    const auto phrase = code == std::string_view::npos ? code : line.find(' ', code + 1);
    std::string_view reason =
        phrase == std::string_view::npos ? std::string_view() : line.substr(phrase + 1);
    while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n')) {
      reason.remove_suffix(1);
    }
    // The server chooses this text, so at most 200 bytes are kept.
    transfer->reason = std::string(reason.substr(0, 200));
  }
  return size * count;
}

size_t Downloader::on_body(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  // The body of an error answer is not the file asked for: stop before a byte of it is kept.
  if (!is_success(transfer->status())) return 0;
  // libcurl would report only a generic write error, so the errno is kept for complete().
  transfer->write_error = transfer->job.write(std::string_view(data, size * count));
  if (transfer->write_error) return 0;
  // Counted after the write succeeded, so a refused piece is never included.
  transfer->received += size * count;
  transfer->report(false);
  return size * count;
}

// The thread starts last because run() uses the multi handle at once.
Downloader::Downloader(NetLimits limits, std::shared_ptr<const CertificatePins> pins)
    : limits_(limits), pins_(pins ? std::move(pins) : std::make_shared<CertificatePins>()) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  multi_ = curl_multi_init();
  thread_ = std::thread([this] { run(); });
}

Downloader::~Downloader() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // Without the wakeup the join could wait for the current poll to run out.
  curl_multi_wakeup(multi_);
  thread_.join();
  curl_multi_cleanup(multi_);
  curl_global_cleanup();
}

void Downloader::start(DownloadJob job) {
  {
    std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(job));
  }
  curl_multi_wakeup(multi_);
}

void Downloader::add_waiting() {
  std::deque<DownloadJob> jobs;
  {
    std::lock_guard lock(mutex_);
    // Taken out in one swap, so the mutex is not held while the transfers are set up.
    jobs.swap(waiting_);
  }
  for (auto& job : jobs) {
    auto transfer = std::make_unique<Transfer>(std::move(job));
    CURL* easy = transfer->easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, transfer->job.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects have their own protocol list, so one cannot lead to another scheme such as file.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits_.idle.count()));
    // An idle limit, not a total one: a large file may take as long as it needs while it flows.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Less than one byte per second for this long ends the transfer as timed out.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits_.idle.count()));
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error_text);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    if (auto pin = pins_->pin_for(transfer->job.url)) {
      // Stored in the transfer before its address is handed over, since the check reads and fills
      // it during the handshake.
      transfer->certificate = CurlCertificateCheck{*pin, {}};
      check_certificate_of(easy, *transfer->certificate);
    }
    for (const auto& [name, value] : transfer->job.headers) {
      std::string line = name;
      line.append(": ").append(value);
      transfer->header_list = curl_slist_append(transfer->header_list, line.c_str());
    }
    // libcurl sends a given Authorization header to the first host only (no UNRESTRICTED_AUTH).
    if (transfer->header_list) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->header_list);
    curl_multi_add_handle(multi_, easy);
    active_.insert(transfer.release());  // owned through active_ until complete()
  }
}

// Takes ownership back from active_, words the outcome and calls the job's `done` last.
void Downloader::complete(CURL* easy, CURLcode code) {
  Transfer* raw = nullptr;
  curl_easy_getinfo(easy, CURLINFO_PRIVATE, &raw);
  std::unique_ptr<Transfer> transfer(raw);
  active_.erase(raw);
  curl_multi_remove_handle(multi_, easy);

  DownloadOutcome outcome;
  outcome.status = transfer->status();
  outcome.reason = transfer->reason;
  // HTTP/2 sends no reason phrase, so the standard one for the code stands in.
  if (outcome.reason.empty() && outcome.status) {
    outcome.reason = soup_status_get_phrase(static_cast<guint>(outcome.status));
  }
  outcome.write_error = transfer->write_error;
  const std::string refusal =
      transfer->certificate ? certificate_refusal(*transfer->certificate, code) : std::string();
  if (!refusal.empty()) {
    outcome.error = refusal;
  } else if (transfer->write_error) {
    outcome.error = std::strerror(transfer->write_error);
  } else if (outcome.status && !is_success(outcome.status) &&
             (code == CURLE_OK || code == CURLE_WRITE_ERROR)) {
    // A 404 with a body arrives here as a write error, because on_body() returned 0 without
    // setting an errno; one without a body arrives as CURLE_OK.
    outcome.error = "the server answered " + std::to_string(outcome.status) +
                    (outcome.reason.empty() ? "" : " " + outcome.reason);
  } else if (code == CURLE_OPERATION_TIMEDOUT) {
    outcome.error =
        outcome.status
            ? "timed out: the server sent nothing for " + seconds_text(limits_.idle)
            : "timed out: no answer from the server within " + seconds_text(limits_.idle);
  } else if (code == CURLE_PARTIAL_FILE) {
    outcome.error = std::string("the connection closed before the whole file arrived (") +
                    transfer->error_text + ")";
  } else if (code != CURLE_OK) {
    outcome.error = transfer->error_text[0] ? transfer->error_text : curl_easy_strerror(code);
  }
  // Must precede the cleanup, since the total is read from the easy handle.
  transfer->report(true);
  curl_easy_cleanup(easy);
  transfer->job.done(outcome);
}

void Downloader::run() {
  for (;;) {
    add_waiting();
    {
      std::lock_guard lock(mutex_);
      // Leaving the scope releases the mutex, which stop_all() locks again.
      if (stopping_) break;
    }
    int running = 0;
    curl_multi_perform(multi_, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      // The result is passed by value because removing the handle invalidates the message.
      if (message->msg == CURLMSG_DONE) complete(message->easy_handle, message->data.result);
    }
    // Sleeps until there is traffic, a wakeup or at most a second.
    curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
  }
  stop_all();
}

void Downloader::stop_all() {
  DownloadOutcome stopped;
  stopped.error = "the download was stopped: the app is ending";
  // Walks a copy while each transfer is freed; active_ is cleared afterwards.
  for (Transfer* raw : std::set<Transfer*>(active_)) {
    std::unique_ptr<Transfer> transfer(raw);
    curl_multi_remove_handle(multi_, transfer->easy);
    transfer->report(true);
    curl_easy_cleanup(transfer->easy);
    transfer->job.done(stopped);
  }
  active_.clear();
  // Jobs queued after the last add_waiting() have no transfer, but their callers still get a final
  // report and `done`.
  std::deque<DownloadJob> jobs;
  {
    std::lock_guard lock(mutex_);
    jobs.swap(waiting_);
  }
  for (auto& job : jobs) {
    if (job.progress) job.progress({0, std::nullopt, true});
    job.done(stopped);
  }
}

}  // namespace shell
