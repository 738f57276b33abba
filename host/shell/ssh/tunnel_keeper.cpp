/*
 * Keeps one ssh child forwarding a local port and publishes its state as JSON. `open` starts the
 * child, and a timer then tries the local port until it accepts, which marks the tunnel up. A
 * child that ends or takes too long goes through `failed`, which restarts it after a growing delay
 * if the tunnel was ever up for this target and otherwise gives up. Callers of `open` wait in
 * `openers_` until an attempt is settled. The GLib callbacks hold raw pointers, so timers must be
 * removed and the child let go before the keeper is destroyed.
 */
#include "tunnel_keeper.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "child_process.h"
#include "error.h"
#include "loopback_port.h"

namespace shell::ssh {

// One ssh child. It outlives the keeper's interest in it: once abandoned (keeper null) it is
// only reaped when it ends, then deleted.
struct TunnelKeeper::Child {
  TunnelKeeper* keeper = nullptr;
  pid_t pid = -1;
  int stderr_fd = -1;
  guint stderr_source = 0;
  std::string stderr_tail;

  static constexpr std::size_t kTailBytes = std::size_t{16} * 1024;

  // Reads what ssh said so far; false once it will say no more.
  bool read_stderr() {
    // Drains the pipe until it is empty, which relies on the descriptor being non-blocking. EAGAIN
    // means that more may come; end of file or another error means the end.
    std::array<char, 4096> buffer;
    for (;;) {
      const ssize_t n = ::read(stderr_fd, buffer.data(), buffer.size());
      if (n > 0) {
        const std::string said(buffer.data(), static_cast<std::size_t>(n));
        append_tail(stderr_tail, said, kTailBytes);
        if (keeper && said.find("open failed") != std::string::npos) {
          keeper->forward_complained(said);
        }
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      return n < 0 && errno == EAGAIN;
    }
  }

  void stop_reading() {
    if (stderr_source) g_source_remove(stderr_source);
    stderr_source = 0;
    if (stderr_fd >= 0) ::close(stderr_fd);
    stderr_fd = -1;
  }

  static gboolean on_stderr(gint, GIOCondition, gpointer data) {
    auto* child = static_cast<Child*>(data);
    if (child->read_stderr()) return G_SOURCE_CONTINUE;
    // Returning G_SOURCE_REMOVE already removes this source, so the id is cleared first to keep
    // stop_reading from removing it a second time.
    child->stderr_source = 0;
    child->stop_reading();
    return G_SOURCE_REMOVE;
  }

  static void on_exit(GPid, gint, gpointer data) {
    auto* child = static_cast<Child*>(data);
    // This can run before the stderr callback has seen the last output, so the pipe is read once
    // more to give child_ended the reason ssh left.
    if (child->stderr_fd >= 0) child->read_stderr();
    child->stop_reading();
    if (child->keeper) child->keeper->child_ended(child->stderr_tail);
    g_spawn_close_pid(child->pid);
    // The only place a Child is freed, whether or not a keeper still holds it.
    delete child;
  }
};

// state() runs inside the initializer list, so the members it reads have to be declared before
// `published_`.
TunnelKeeper::TunnelKeeper(SshCommand ssh, StateChanged changed)
    : ssh_(std::move(ssh)), changed_(std::move(changed)), published_(state()) {}

TunnelKeeper::~TunnelKeeper() {
  end_timers();
  end_child();
}

void TunnelKeeper::open(const TunnelTarget& target, Opened opened) {
  check_destination(target.destination);
  if (target.remote_port < 1 || target.remote_port > 65535) {
    throw HostError("A remote port is a number from 1 to 65535");
  }
  // Called only for its throw: a bad host is refused here, before the current tunnel is closed.
  forward_host(target.remote_host);
  const bool same = target_ && *target_ == target;
  if (same && status_ == Status::up) {
    opened(local_port_, {});
    return;
  }
  if (same && status_ == Status::connecting) {
    openers_.push_back(std::move(opened));
    return;
  }
  if (same && status_ == Status::down && ever_up_) {
    // Waiting to restart: the page asking again is reason enough to try now.
    end_timers();
    openers_.push_back(std::move(opened));
    start();
    return;
  }
  // Settles the openers of the previous target with an error, so the new one must be added after
  // it.
  close();
  target_ = target;
  local_port_ = free_loopback_port();
  ever_up_ = false;
  next_retry_ = 1;
  openers_.push_back(std::move(opened));
  if (local_port_ == 0) {
    failed({SshOutcome::failed, "No free local port for the tunnel"});
    return;
  }
  start();
}

void TunnelKeeper::close() {
  end_timers();
  end_child();
  settle_openers(0, "The tunnel was closed");
  target_.reset();
  local_port_ = 0;
  status_ = Status::none;
  problem_.reset();
  retry_in_ = 0;
  publish();
}

pid_t TunnelKeeper::child() const { return child_ ? child_->pid : -1; }

nlohmann::json TunnelKeeper::state() const {
  // Indexed by the numeric value of Status, so the order must follow that enum.
  static constexpr std::array<const char*, 4> kNames = {"none", "connecting", "up", "down"};
  nlohmann::json state = {{"status", kNames[static_cast<std::size_t>(status_)]},
                          {"destination", target_ ? target_->destination : ""},
                          {"localPort", local_port_}};
  if (problem_) {
    state["problem"] = std::string(problem_name(problem_->outcome));
    state["detail"] = problem_->detail;
  }
  if (status_ == Status::down && retry_in_ > 0) state["retryInSeconds"] = retry_in_;
  return state;
}

void TunnelKeeper::start() {
  retry_in_ = 0;
  if (!ssh_.has_client()) {
    failed({SshOutcome::no_ssh_client, "ssh was not found on the PATH"});
    return;
  }
  StartedChild started = start_child(
      ssh_.forward(target_->destination, local_port_, target_->remote_host, target_->remote_port),
      false);
  if (started.pid < 0) {
    failed({SshOutcome::no_ssh_client,
            "OpenSSH cannot be run: " + std::string(std::strerror(started.error))});
    return;
  }
  auto* child = new Child{this, started.pid, started.stderr_fd, 0, {}};
  ::fcntl(child->stderr_fd, F_SETFL, ::fcntl(child->stderr_fd, F_GETFL) | O_NONBLOCK);
  child->stderr_source =
      g_unix_fd_add(child->stderr_fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                    &Child::on_stderr, child);
  // From here the exit callback owns the Child; `child_` only borrows it.
  g_child_watch_add(child->pid, &Child::on_exit, child);
  child_ = child;
  status_ = Status::connecting;
  attempt_started_ = std::chrono::steady_clock::now();
  // The forward is found ready by trying its port every 100 ms. check_ready may remove this very
  // timer, and G_SOURCE_CONTINUE does not bring a removed source back.
  ready_timer_ = g_timeout_add(
      100,
      [](gpointer self) -> gboolean {
        static_cast<TunnelKeeper*>(self)->check_ready();
        return G_SOURCE_CONTINUE;
      },
      this);
  publish();
}

void TunnelKeeper::check_ready() {
  if (accepts_connections(local_port_)) {
    became_up();
    return;
  }
  if (std::chrono::steady_clock::now() - attempt_started_ < kReadyLimit) return;
  // Copied first, because end_child gives up the pointer to the Child.
  std::string said = child_ ? child_->stderr_tail : std::string();
  end_child();
  // The -1 stands for no known exit status: it never matches 127, so the stderr text alone
  // decides.
  SshFailure failure = classify_failure(said, -1);
  failed({SshOutcome::timed_out,
          failure.detail.empty() ? "The tunnel did not open in time" : failure.detail});
}

// `next_retry_` is left alone here, so a tunnel that comes up and soon drops again keeps its
// growing delay; `failed` resets it after a long enough time up.
void TunnelKeeper::became_up() {
  end_timers();
  status_ = Status::up;
  problem_.reset();
  ever_up_ = true;
  up_since_ = std::chrono::steady_clock::now();
  publish();
  settle_openers(local_port_, {});
}

void TunnelKeeper::forward_complained(const std::string& text) {
  if (status_ != Status::up) return;
  // The far side refused a connection through the forward: the tunnel stands, its target not.
  problem_ = SshFailure{SshOutcome::forward_refused, last_meaningful_line(text)};
  publish();
}

void TunnelKeeper::child_ended(const std::string& stderr_tail) {
  // Cleared before `failed` runs, whose end_child would otherwise signal a process that has
  // already been reaped.
  child_ = nullptr;
  end_timers();
  // Refusals of single connections through the forward do not explain why ssh ended.
  std::string said;
  std::string_view rest = stderr_tail;
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    const auto line = rest.substr(0, end);
    if (line.find("open failed") == std::string_view::npos) said.append(line).append("\n");
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  SshFailure failure = classify_failure(said, -1);
  if (failure.detail.empty()) failure.detail = "The SSH connection ended";
  failed(failure);
}

void TunnelKeeper::failed(const SshFailure& failure) {
  end_timers();
  end_child();
  status_ = Status::down;
  problem_ = failure;
  const std::string text = std::string(problem_name(failure.outcome)) + ": " + failure.detail;
  if (!ever_up_) {
    // Never up since the page asked: the page hears why and decides; nothing restarts.
    retry_in_ = 0;
    publish();
    settle_openers(0, text);
    return;
  }
  if (std::chrono::steady_clock::now() - up_since_ >= kSteadyAfter) next_retry_ = 1;
  // The delay doubles with each failure, 1, 2, 4 seconds and so on, up to kLongestRetrySeconds.
  retry_in_ = next_retry_;
  next_retry_ = std::min(next_retry_ * 2, kLongestRetrySeconds);
  retry_timer_ = g_timeout_add_seconds(
      static_cast<guint>(retry_in_),
      [](gpointer self) -> gboolean {
        auto* keeper = static_cast<TunnelKeeper*>(self);
        // The source removes itself on return, so its id must not stay behind for end_timers.
        keeper->retry_timer_ = 0;
        keeper->start();
        return G_SOURCE_REMOVE;
      },
      this);
  publish();
  // Whoever asked meanwhile hears of this attempt, not of one that may never succeed.
  settle_openers(0, text);
}

void TunnelKeeper::end_child() {
  if (!child_) return;
  // With the keeper null, later callbacks no longer reach this object, which may be gone by then.
  // The Child itself stays until its exit is seen.
  child_->keeper = nullptr;
  child_->stop_reading();
  signal_child(child_->pid, SIGTERM);
  child_ = nullptr;
}

void TunnelKeeper::end_timers() {
  if (ready_timer_) g_source_remove(ready_timer_);
  if (retry_timer_) g_source_remove(retry_timer_);
  ready_timer_ = retry_timer_ = 0;
}

void TunnelKeeper::settle_openers(int port, const std::string& error) {
  // The list is moved out first, so a callback that calls `open` again joins a fresh list instead
  // of changing the one being walked.
  auto waiting = std::move(openers_);
  openers_.clear();
  for (auto& opened : waiting) opened(port, error);
}

void TunnelKeeper::publish() {
  nlohmann::json now = state();
  // An unchanged state is not announced again, so callers can publish after any step.
  if (now == published_) return;
  published_ = now;
  if (changed_) changed_(now);
}

}  // namespace shell::ssh
