#pragma once
// The pages' ssh calls (listing a server's Jupyter servers, trusting its host key). Each blocks on
// ssh children for up to its time limit, so they run on threads of their own, never on the app's
// other workers, and only a few at a time: a call beyond them is refused at once instead of
// waiting, so that no page can start ssh children without end.

#include <atomic>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "worker_pool.h"

namespace shell::ssh {

inline constexpr const char* kTooManySshCalls =
    "Too many SSH requests at once; try again when the others have finished.";

class SshCalls {
 public:
  // The answer of a call, or the text of what it threw.
  using Done = std::function<void(std::optional<nlohmann::json> answer, std::string error)>;

  explicit SshCalls(unsigned most_at_once);

  // Runs `work` off the main loop; `done` gets its outcome on the main loop. Throws HostError
  // (kTooManySshCalls) when `most_at_once` calls are under way.
  void start(std::function<nlohmann::json()> work, Done done);

 private:
  const unsigned most_at_once_;
  // Calls started and not yet answered; a call's place comes free before its answer is posted,
  // so that a page answered can always call again.
  std::atomic<unsigned> under_way_{0};
  WorkerPool threads_;
};

}  // namespace shell::ssh
