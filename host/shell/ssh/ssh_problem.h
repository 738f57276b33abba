#pragma once
// What went wrong with an ssh run, told from its exit status and the words it left on stderr.

#include <string>
#include <string_view>

namespace shell::ssh {

enum class SshOutcome {
  authentication_refused,
  host_unreachable,
  host_key_changed,
  host_key_unknown,  // not a problem shown to the user: the key is offered for trust instead
  forward_refused,
  timed_out,
  no_jupyter,
  no_ssh_client,
  failed,
};

// The page's name of the problem (`SshProblem`); host_key_unknown has none and reads "failed".
std::string_view problem_name(SshOutcome outcome);

struct SshFailure {
  SshOutcome outcome = SshOutcome::failed;
  std::string detail;  // the last meaningful line of stderr, at most kMaxDetailLength characters
};

inline constexpr std::size_t kMaxDetailLength = 300;

// `exit_status` is that of ssh: 255 for its own failures, else the remote command's.
SshFailure classify_failure(std::string_view stderr_text, int exit_status);

// The last line of `stderr_text` that says something (not a warning ssh adds on its way).
std::string last_meaningful_line(std::string_view stderr_text);

}  // namespace shell::ssh
