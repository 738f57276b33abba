#pragma once
// One ssh run within the time left to a call, and what its failure was.

#include <chrono>
#include <string>
#include <vector>

#include "child_process.h"
#include "ssh_problem.h"

namespace shell::ssh {

// The end of a call's time: every run it makes shares it.
class Deadline {
 public:
  explicit Deadline(std::chrono::milliseconds limit)
      : end_(std::chrono::steady_clock::now() + limit) {}
  std::chrono::milliseconds left() const;

 private:
  std::chrono::steady_clock::time_point end_;
};

// Runs `argv` within what is left of `deadline`; a missing program (argv[0] empty) or one that
// cannot start reads as no_ssh_client, an expired deadline as timed_out.
ChildRun run_ssh(const std::vector<std::string>& argv, const Deadline& deadline);

// The failure a run that did not succeed stands for.
SshFailure failure_of(const ChildRun& run);

// "<problem>: <detail>" for a rejection text.
std::string failure_text(const SshFailure& failure);

}  // namespace shell::ssh
