/*
 * Pins down how ssh's error text and exit status become an outcome, a one-line detail and a name
 * for the page. A table of messages goes through classify_failure, which must get both outcome and
 * detail right for each entry. Separate tests then cover the choice and cleaning of the detail
 * line by last_meaningful_line and the mapping from outcomes to names by problem_name.
 */
#include "shell/ssh/ssh_problem.h"

#include <gtest/gtest.h>

#include <string>

using shell::ssh::classify_failure;
using shell::ssh::SshOutcome;

namespace {

// Ends with the same line as the message for an unknown key, so the last line alone cannot tell
// the two apart; the outcome has to come from the earlier text.
constexpr const char* kChangedKey =
    "@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@\n"
    "@    WARNING: REMOTE HOST IDENTIFICATION HAS CHANGED!     @\n"
    "@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@\n"
    "IT IS POSSIBLE THAT SOMEONE IS DOING SOMETHING NASTY!\n"
    "Someone could be eavesdropping on you right now (man-in-the-middle attack)!\n"
    "It is also possible that a host key has just been changed.\n"
    "The fingerprint for the ED25519 key sent by the remote host is\n"
    "SHA256:3FOC1FLLYO6XP8MuAvZRQXHEwGp061kX6/QY6aa+uKU.\n"
    "Please contact your system administrator.\n"
    "Add correct host key in /home/u/.ssh/known_hosts to get rid of this message.\n"
    "Offending ED25519 key in /home/u/.ssh/known_hosts:1\n"
    "  remove with:\n"
    "  ssh-keygen -f \"/home/u/.ssh/known_hosts\" -R \"[127.0.0.1]:54319\"\n"
    "Host key for [127.0.0.1]:54319 has changed and you have requested strict checking.\n"
    "Host key verification failed.\n";

// What OpenSSH 9.2 says (ssh exits 255 for its own failures), and what that is.
struct Case {
  const char* stderr_text;
  // 255 covers many different outcomes here, so the status alone decides little. A missing jupyter
  // appears with 127 and also with 1, which is what the csh-style message comes with.
  int exit_status;
  SshOutcome outcome;
  // The exact line expected for display, without its newline; empty when the text holds nothing
  // worth showing.
  const char* detail;
};

// Several entries differ only in context. "Connection refused" means an unreachable host after
// "connect to host" but a refused forward after "open failed". The csh warnings about the tty and
// job control are noise: alone they give failed with an empty detail, and before "jupyter: Command
// not found." they are passed over. For fish the detail is the first line, not the last, since the
// lines after it only repeat the command and underline it. A jupyter that lacks its server command
// counts as no_jupyter too.
const Case kCases[] = {
    {"root@127.0.0.1: Permission denied (publickey).\n", 255, SshOutcome::authentication_refused,
     "root@127.0.0.1: Permission denied (publickey)."},
    {"Received disconnect from 10.0.0.5 port 22:2: Too many authentication failures\n"
     "Disconnected from 10.0.0.5 port 22\n",
     255, SshOutcome::authentication_refused, "Disconnected from 10.0.0.5 port 22"},
    {kChangedKey, 255, SshOutcome::host_key_changed, "Host key verification failed."},
    {"No ED25519 host key is known for [127.0.0.1]:34359 and you have requested strict "
     "checking.\nHost key verification failed.\n",
     255, SshOutcome::host_key_unknown, "Host key verification failed."},
    {"ssh: connect to host 127.0.0.1 port 1: Connection refused\n", 255,
     SshOutcome::host_unreachable, "ssh: connect to host 127.0.0.1 port 1: Connection refused"},
    {"ssh: Could not resolve hostname gpu-box: Name or service not known\n", 255,
     SshOutcome::host_unreachable,
     "ssh: Could not resolve hostname gpu-box: Name or service not known"},
    {"ssh: connect to host 10.255.255.1 port 22: No route to host\n", 255,
     SshOutcome::host_unreachable, "ssh: connect to host 10.255.255.1 port 22: No route to host"},
    {"kex_exchange_identification: Connection closed by remote host\n"
     "Connection closed by 127.0.0.1 port 2222\n",
     255, SshOutcome::host_unreachable, "Connection closed by 127.0.0.1 port 2222"},
    {"ssh: connect to host 10.1.2.3 port 22: Connection timed out\n", 255, SshOutcome::timed_out,
     "ssh: connect to host 10.1.2.3 port 22: Connection timed out"},
    {"Timeout, server gpu-box not responding.\n", 255, SshOutcome::timed_out,
     "Timeout, server gpu-box not responding."},
    {"bind [127.0.0.1]:34359: Address already in use\n"
     "channel_setup_fwd_listener_tcpip: cannot listen to port: 34359\n"
     "Could not request local forwarding.\n",
     255, SshOutcome::forward_refused, "Could not request local forwarding."},
    {"Error: remote port forwarding failed for listen port 8888\n", 255,
     SshOutcome::forward_refused, "Error: remote port forwarding failed for listen port 8888"},
    {"channel 2: open failed: connect failed: Connection refused\n", 255,
     SshOutcome::forward_refused, "channel 2: open failed: connect failed: Connection refused"},
    {"/bin/bash: line 1: jupyter: command not found\n", 127, SshOutcome::no_jupyter,
     "/bin/bash: line 1: jupyter: command not found"},
    {"zsh:1: command not found: jupyter\n", 127, SshOutcome::no_jupyter,
     "zsh:1: command not found: jupyter"},
    {"sh: 1: jupyter: not found\n", 127, SshOutcome::no_jupyter, "sh: 1: jupyter: not found"},
    {"Warning: no access to tty (Bad file descriptor).\nThus no job control in this shell.\n"
     "jupyter: Command not found.\n",
     1, SshOutcome::no_jupyter, "jupyter: Command not found."},
    {"fish: Unknown command: jupyter\nfish: \njupyter server list --json\n^~~~~~^\n", 127,
     SshOutcome::no_jupyter, "fish: Unknown command: jupyter"},
    {"Warning: no access to tty (Bad file descriptor).\nThus no job control in this shell.\n", 1,
     SshOutcome::failed, ""},
    {"Jupyter command `jupyter-server` not found.\n"
     "jupyter: 'server' is not a Jupyter command\n",
     1, SshOutcome::no_jupyter, "jupyter: 'server' is not a Jupyter command"},
    {"Traceback (most recent call last):\nPermissionError: [Errno 13] denied: '/run/x'\n", 1,
     SshOutcome::failed, "PermissionError: [Errno 13] denied: '/run/x'"},
    {"", 255, SshOutcome::failed, ""},
};

TEST(SshProblem, RealOpenSshMessagesAreToldApart) {
  // The message text is attached to both checks, because a loop over a table would otherwise not
  // show which entry failed.
  for (const auto& c : kCases) {
    const auto failure = classify_failure(c.stderr_text, c.exit_status);
    EXPECT_EQ(failure.outcome, c.outcome) << c.stderr_text;
    EXPECT_EQ(failure.detail, c.detail) << c.stderr_text;
  }
}

// Blank lines and lines of spaces at the end are skipped, so the search runs back to the last line
// with content, and the earlier notice about an added host key does not become the detail.
TEST(SshProblem, TheDetailIsTheLastLineThatSaysSomethingBoundedAndPlain) {
  EXPECT_EQ(shell::ssh::last_meaningful_line(
                "Warning: Permanently added '[127.0.0.1]:22' (ED25519) to the list of known "
                "hosts.\nroot@127.0.0.1: Permission denied (publickey).\n\n  \n"),
            "root@127.0.0.1: Permission denied (publickey).");
  // The escape character and the carriage return each become one space, so terminal control
  // sequences reach the reader as harmless text: "[31m" stays visible but no longer changes a
  // colour. The final newline only ends the line and leaves no space behind.
  EXPECT_EQ(shell::ssh::last_meaningful_line("a\x1b[31mred\rline\n"), "a [31mred line");
  // The input is longer than the limit, and the result must have exactly the limit's length: the
  // line is cut, not dropped, and any mark of the cut would have to fit within it.
  const std::string long_line(1000, 'x');
  EXPECT_EQ(shell::ssh::last_meaningful_line(long_line).size(), shell::ssh::kMaxDetailLength);
}

// The strings are compared exactly, so renaming one breaks this test. host_key_unknown shares
// "failed" with the general failure, so the name alone does not distinguish them; code that needs
// the difference must look at the outcome itself.
TEST(SshProblem, PageNamesAreTheContractsAndAnUnknownKeyReadsAsFailed) {
  const std::pair<SshOutcome, const char*> names[] = {
      {SshOutcome::authentication_refused, "authenticationRefused"},
      {SshOutcome::host_unreachable, "hostUnreachable"},
      {SshOutcome::host_key_changed, "hostKeyChanged"},
      {SshOutcome::forward_refused, "forwardRefused"},
      {SshOutcome::timed_out, "timedOut"},
      {SshOutcome::no_jupyter, "noJupyter"},
      {SshOutcome::no_ssh_client, "noSshClient"},
      {SshOutcome::failed, "failed"},
      {SshOutcome::host_key_unknown, "failed"},
  };
  for (const auto& [outcome, name] : names) EXPECT_EQ(shell::ssh::problem_name(outcome), name);
}

}  // namespace
