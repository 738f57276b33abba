#include "ssh_problem.h"

#include <array>
#include <utility>
#include <vector>

#include "outside_input.h"

namespace shell::ssh {
namespace {

// Checked in order: the first phrase found decides. A changed key comes before everything, as
// ssh goes on to print other complaints after it; "Permission denied" comes after the host-key
// phrases, because ssh can add one when it tried a key on a host it then refused.
constexpr std::array<std::pair<std::string_view, SshOutcome>, 23> kPhrases = {{
    {"REMOTE HOST IDENTIFICATION HAS CHANGED", SshOutcome::host_key_changed},
    {"has changed and you have requested strict checking", SshOutcome::host_key_changed},
    {"host key is known for", SshOutcome::host_key_unknown},
    {"Host key verification failed", SshOutcome::host_key_unknown},
    {"jupyter: command not found", SshOutcome::no_jupyter},
    {"jupyter: not found", SshOutcome::no_jupyter},
    {"is not a Jupyter command", SshOutcome::no_jupyter},
    {"remote port forwarding failed", SshOutcome::forward_refused},
    {"Could not request local forwarding", SshOutcome::forward_refused},
    {"cannot listen to port", SshOutcome::forward_refused},
    {"open failed", SshOutcome::forward_refused},
    {"Permission denied", SshOutcome::authentication_refused},
    {"Too many authentication failures", SshOutcome::authentication_refused},
    {"No more authentication methods", SshOutcome::authentication_refused},
    {"Connection timed out", SshOutcome::timed_out},
    {"Operation timed out", SshOutcome::timed_out},
    {"Timeout, server", SshOutcome::timed_out},
    {"Connection refused", SshOutcome::host_unreachable},
    {"Could not resolve hostname", SshOutcome::host_unreachable},
    {"No route to host", SshOutcome::host_unreachable},
    {"Network is unreachable", SshOutcome::host_unreachable},
    {"Connection closed by", SshOutcome::host_unreachable},
    {"Connection reset by", SshOutcome::host_unreachable},
}};

// Lines ssh prints on the way that never explain a failure.
constexpr std::array<std::string_view, 4> kNoise = {"Warning: Permanently added",
                                                    "Pseudo-terminal will not be allocated",
                                                    "@@@@@@@", "  remove with:"};

bool is_noise(std::string_view line) {
  if (line.find_first_not_of(" \t\r") == std::string_view::npos) return true;
  for (auto noise : kNoise) {
    if (line.starts_with(noise)) return true;
  }
  return false;
}

}  // namespace

std::string_view problem_name(SshOutcome outcome) {
  switch (outcome) {
    case SshOutcome::authentication_refused:
      return "authenticationRefused";
    case SshOutcome::host_unreachable:
      return "hostUnreachable";
    case SshOutcome::host_key_changed:
      return "hostKeyChanged";
    case SshOutcome::forward_refused:
      return "forwardRefused";
    case SshOutcome::timed_out:
      return "timedOut";
    case SshOutcome::no_jupyter:
      return "noJupyter";
    case SshOutcome::no_ssh_client:
      return "noSshClient";
    case SshOutcome::host_key_unknown:
    case SshOutcome::failed:
      break;
  }
  return "failed";
}

std::string last_meaningful_line(std::string_view stderr_text) {
  std::string_view found;
  while (!stderr_text.empty()) {
    const auto end = stderr_text.find('\n');
    const std::string_view line = stderr_text.substr(0, end);
    if (!is_noise(line)) found = line;
    if (end == std::string_view::npos) break;
    stderr_text.remove_prefix(end + 1);
  }
  std::string line;
  for (char c : found.substr(0, kMaxDetailLength)) {
    // The detail is shown as text: control characters from the far side never reach the page.
    line += has_control_character(std::string_view(&c, 1)) ? ' ' : c;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

SshFailure classify_failure(std::string_view stderr_text, int exit_status) {
  SshFailure failure{SshOutcome::failed, last_meaningful_line(stderr_text)};
  for (const auto& [phrase, outcome] : kPhrases) {
    if (stderr_text.find(phrase) != std::string_view::npos) {
      failure.outcome = outcome;
      return failure;
    }
  }
  // The login shell's own word for a missing command varies; its exit status does not.
  if (exit_status == 127) failure.outcome = SshOutcome::no_jupyter;
  return failure;
}

}  // namespace shell::ssh
