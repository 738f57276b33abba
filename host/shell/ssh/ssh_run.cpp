/*
 * Runs a child within a deadline and explains how it failed. A run that could not begin is
 * reported through the same ChildRun fields as one that did, so failure_of handles both alike.
 */
#include "ssh_run.h"

#include <cerrno>
#include <cstring>

namespace shell::ssh {

std::chrono::milliseconds Deadline::left() const {
  // Never negative once the end has passed. The cast drops fractions, so 0.9 ms left counts as 0
  // and run_ssh reports a timeout without starting anything.
  return std::max(std::chrono::milliseconds(0),
                  std::chrono::duration_cast<std::chrono::milliseconds>(
                      end_ - std::chrono::steady_clock::now()));
}

ChildRun run_ssh(const std::vector<std::string>& argv, const Deadline& deadline) {
  ChildRun not_run;
  if (argv.empty() || argv.front().empty()) {
    not_run.start_error = ENOENT;
    return not_run;
  }
  if (deadline.left().count() == 0) {
    not_run.timed_out = true;
    return not_run;
  }
  return run_child(argv, ChildLimits{.time = deadline.left()});
}

SshFailure failure_of(const ChildRun& run) {
  if (run.start_error) {
    return {SshOutcome::no_ssh_client,
            "OpenSSH cannot be run: " + std::string(std::strerror(run.start_error))};
  }
  if (run.timed_out) {
    // Only the detail is taken from the classification: the outcome stays timed_out whatever
    // phrase stderr holds.
    SshFailure failure = classify_failure(run.err, run.exit_status);
    return {SshOutcome::timed_out, failure.detail.empty() ? "No answer in time" : failure.detail};
  }
  return classify_failure(run.err, run.exit_status);
}

std::string failure_text(const SshFailure& failure) {
  std::string text(problem_name(failure.outcome));
  if (!failure.detail.empty()) text += ": " + failure.detail;
  return text;
}

}  // namespace shell::ssh
