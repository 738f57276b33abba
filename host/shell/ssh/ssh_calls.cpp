/*
 * Takes a place under an atomic count, runs the work on the pool and posts its outcome to the main
 * loop.
 */
#include "ssh_calls.h"

#include "error.h"
#include "main_thread.h"

namespace shell::ssh {

SshCalls::SshCalls(unsigned most_at_once) : most_at_once_(most_at_once), threads_(most_at_once) {}

void SshCalls::start(std::function<nlohmann::json()> work, Done done) {
  unsigned running = under_way_.load();
  do {
    if (running >= most_at_once_) throw HostError(kTooManySshCalls);
  } while (!under_way_.compare_exchange_weak(running, running + 1));
  threads_.submit([this, work = std::move(work), done = std::move(done)] {
    std::optional<nlohmann::json> answer;
    std::string error;
    try {
      answer = work();
    } catch (const std::exception& e) {
      error = e.what();
    }
    --under_way_;
    post_to_main(
        [done, answer = std::move(answer), error = std::move(error)] { done(answer, error); });
  });
}

}  // namespace shell::ssh
