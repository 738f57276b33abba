#pragma once
// OpenSSH's programs as child processes: started from an argument vector (never through a shell),
// with no terminal, no standard input, and an end tied to this process (PR_SET_PDEATHSIG), so
// that no prompt can wait forever and no child outlives the app.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace shell::ssh {

// A started child. Its own session (and process group) has the id `pid`, so ending it ends what
// it started too (a ProxyCommand, a jump host's ssh).
struct StartedChild {
  pid_t pid = -1;
  int stdout_fd = -1;  // -1 unless asked for; the caller closes it
  int stderr_fd = -1;  // the caller closes it
  int error = 0;       // errno of a child that could not start (pid is then -1)
};

// Starts `argv` (argv[0] an absolute path) with this process's environment. The child is sent
// SIGTERM when the thread that started it ends, so start long-lived children on the main thread.
StartedChild start_child(const std::vector<std::string>& argv, bool capture_stdout);

// Ends the child's whole process group with `signal`.
void signal_child(pid_t pid, int signal);

struct ChildLimits {
  std::chrono::milliseconds time{20000};
  std::size_t stdout_bytes = std::size_t{64} * 1024;
  std::size_t stderr_bytes = std::size_t{16} * 1024;
};

struct ChildRun {
  int start_error = 0;  // errno when the program could not be run at all
  bool timed_out = false;
  int exit_status = -1;  // the exit code, or 128 + the signal that ended it
  std::string out;       // the first `stdout_bytes` of the standard output
  bool out_cut = false;  // whether the output went on beyond that
  std::string err;       // the last `stderr_bytes` of the standard error
};

// Runs `argv` to its end, or kills it at the time limit. Blocks: call it off the main loop.
ChildRun run_child(const std::vector<std::string>& argv, const ChildLimits& limits);

// Keeps the last `limit` bytes of `text` after appending `more`.
void append_tail(std::string& text, std::string_view more, std::size_t limit);

}  // namespace shell::ssh
