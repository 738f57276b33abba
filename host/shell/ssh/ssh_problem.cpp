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
constexpr std::array<std::pair<std::string_view, SshOutcome>, 25> kPhrases = {{
    {"REMOTE HOST IDENTIFICATION HAS CHANGED", SshOutcome::host_key_changed},
    {"has changed and you have requested strict checking", SshOutcome::host_key_changed},
    {"host key is known for", SshOutcome::host_key_unknown},
    {"Host key verification failed", SshOutcome::host_key_unknown},
    {"jupyter: command not found", SshOutcome::no_jupyter},
    {"jupyter: Command not found", SshOutcome::no_jupyter},  // csh, which exits 1 for it
    {"Unknown command: jupyter", SshOutcome::no_jupyter},    // fish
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

// Lines ssh, or a csh reading its commands from a pipe, prints on the way that never explain a
// failure.
constexpr std::array<std::string_view, 6> kNoise = {"Warning: Permanently added",
                                                    "Pseudo-terminal will not be allocated",
                                                    "@@@@@@@",
                                                    "  remove with:",
                                                    "Warning: no access to tty",
                                                    "Thus no job control in this shell"};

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
    const auto found = stderr_text.find(phrase);
    if (found == std::string_view::npos) continue;
    failure.outcome = outcome;
    // A shell may go on after naming the missing command (fish points at it in the command
    // line): the line that names it says what is wrong.
    if (outcome == SshOutcome::no_jupyter) {
      const auto start = stderr_text.rfind('\n', found);
      const auto line = stderr_text.substr(start == std::string_view::npos ? 0 : start + 1);
      failure.detail = last_meaningful_line(line.substr(0, line.find('\n')));
    }
    return failure;
  }
  // The login shell's own word for a missing command varies; its exit status does not.
  if (exit_status == 127) failure.outcome = SshOutcome::no_jupyter;
  return failure;
}

}  // namespace shell::ssh
