#pragma once
// The app's one SSH tunnel: a local port on 127.0.0.1 forwarded to the Jupyter server's port on
// the far side by an ssh child. The keeper restarts the child with back-off when it ends, on the
// same local port, so that addresses the pages hold stay valid; it ends the child on close, on a
// new destination and when it is destroyed. Main thread only.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ssh_command.h"
#include "ssh_problem.h"

namespace shell::ssh {

struct TunnelTarget {
  std::string destination;
  std::string remote_host = "localhost";
  int remote_port = 0;
  bool operator==(const TunnelTarget&) const = default;
};

class TunnelKeeper {
 public:
  // Called with the new `TunnelState` whenever it changes.
  using StateChanged = std::function<void(const nlohmann::json& state)>;
  // The local port once the forward accepts connections, or the failure's text.
  using Opened = std::function<void(int local_port, const std::string& error)>;

  TunnelKeeper(SshCommand ssh, StateChanged changed);
  ~TunnelKeeper();
  TunnelKeeper(const TunnelKeeper&) = delete;
  TunnelKeeper& operator=(const TunnelKeeper&) = delete;

  // Throws HostError for a target that is not one (see check_destination, forward_host).
  void open(const TunnelTarget& target, Opened opened);
  void close();
  nlohmann::json state() const;
  // The running ssh child; -1 when none runs.
  pid_t child() const;

  static constexpr std::chrono::seconds kReadyLimit{20};
  static constexpr int kLongestRetrySeconds = 30;
  // A tunnel up this long before it ended starts again from the shortest wait.
  static constexpr std::chrono::seconds kSteadyAfter{30};

 private:
  struct Child;
  enum class Status { none, connecting, up, down };

  void start();
  void check_ready();
  void became_up();
  void child_ended(const std::string& stderr_tail);
  void forward_complained(const std::string& text);
  void failed(const SshFailure& failure);
  void end_child();
  void end_timers();
  void settle_openers(int port, const std::string& error);
  void publish();

  SshCommand ssh_;
  StateChanged changed_;
  std::optional<TunnelTarget> target_;
  int local_port_ = 0;
  Status status_ = Status::none;
  std::optional<SshFailure> problem_;
  int retry_in_ = 0;
  int next_retry_ = 1;
  bool ever_up_ = false;
  std::chrono::steady_clock::time_point attempt_started_;
  std::chrono::steady_clock::time_point up_since_;
  Child* child_ = nullptr;
  unsigned ready_timer_ = 0;
  unsigned retry_timer_ = 0;
  std::vector<Opened> openers_;
  nlohmann::json published_;
};

}  // namespace shell::ssh
