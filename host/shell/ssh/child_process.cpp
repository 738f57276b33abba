/*
 * Starts programs with fork and exec, and in run_child collects their output within limits of time
 * and size. start_child returns only when exec has succeeded or failed, which it learns through a
 * close-on-exec pipe. The child leads a session and process group of its own, so signal_child
 * reaches the whole group through the negated pid. That number stays reserved only until the child
 * is reaped, so run_child waits without reaping, signals the group, and reaps last.
 */
#include "child_process.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

extern char** environ;

namespace shell::ssh {
namespace {

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Only async-signal-safe calls from here on: the parent has other threads.
[[noreturn]] void become_child(const std::vector<char*>& argv, pid_t parent, int null_fd,
                               int out_fd, int err_fd, int report_fd) {
  ::setsid();
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  // If the parent ended before prctl took effect, no death signal would ever come; a different
  // parent id reveals that case.
  if (::getppid() != parent) ::_exit(127);
  // The signal mask survives exec, so signals blocked in the calling thread would stay blocked in
  // the new program.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::signal(SIGPIPE, SIG_DFL);
  ::dup2(null_fd, STDIN_FILENO);
  ::dup2(out_fd >= 0 ? out_fd : null_fd, STDOUT_FILENO);
  ::dup2(err_fd, STDERR_FILENO);
  // Nothing else of the app's (sockets, files) reaches the child.
  ::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
  ::execve(argv[0], argv.data(), environ);
  // Reached only when execve failed; the parent reads this number from the report pipe.
  const int error = errno;
  [[maybe_unused]] auto written = ::write(report_fd, &error, sizeof error);
  ::_exit(127);
}

// Whether the child has ended, leaving it unreaped.
bool has_ended(pid_t pid, bool wait) {
  // With WNOHANG, waitid also returns 0 for a child that is still running; si_pid then stays 0,
  // which tells the two cases apart.
  siginfo_t info{};
  int done;
  do {
    done = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | (wait ? 0 : WNOHANG));
  } while (done < 0 && errno == EINTR);
  return done == 0 && info.si_pid == pid;
}

}  // namespace

StartedChild start_child(const std::vector<std::string>& argv, bool capture_stdout) {
  StartedChild started;
  // Built before the fork, since allocating memory in the child would not be async-signal-safe.
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  int out_pipe[2] = {-1, -1};
  int err_pipe[2] = {-1, -1};
  int report[2] = {-1, -1};
  const bool ready = null_fd >= 0 && (!capture_stdout || ::pipe2(out_pipe, O_CLOEXEC) == 0) &&
                     ::pipe2(err_pipe, O_CLOEXEC) == 0 && ::pipe2(report, O_CLOEXEC) == 0;
  const pid_t parent = ::getpid();
  const pid_t pid = ready ? ::fork() : -1;
  if (pid == 0) become_child(args, parent, null_fd, out_pipe[1], err_pipe[1], report[1]);
  // Kept before the closes below can change errno; it comes from open, pipe2 or fork, whichever
  // failed.
  const int fork_error = errno;
  close_fd(null_fd);
  close_fd(out_pipe[1]);
  close_fd(err_pipe[1]);
  // The parent gives up its write ends too: while it held this one, the read below would never see
  // the end of the pipe.
  close_fd(report[1]);
  if (pid < 0) {
    started.error = fork_error;
    close_fd(out_pipe[0]);
    close_fd(err_pipe[0]);
    close_fd(report[0]);
    return started;
  }
  // The report pipe closes unread on a successful exec.
  int exec_error = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &exec_error, sizeof exec_error);
  } while (got < 0 && errno == EINTR);
  close_fd(report[0]);
  if (got == sizeof exec_error) {
    ::waitpid(pid, nullptr, 0);
    close_fd(out_pipe[0]);
    close_fd(err_pipe[0]);
    started.error = exec_error;
    return started;
  }
  started.pid = pid;
  started.stdout_fd = out_pipe[0];
  started.stderr_fd = err_pipe[0];
  return started;
}

void signal_child(pid_t pid, int signal) {
  // Without the test, a pid of 0 would signal this process's own group.
  if (pid > 0) ::kill(-pid, signal);
}

void append_tail(std::string& text, std::string_view more, std::size_t limit) {
  text.append(more);
  // With a limit of 4, "abc" and "def" make "abcdef", which loses its first 2 bytes and leaves
  // "cdef".
  if (text.size() > limit) text.erase(0, text.size() - limit);
}

ChildRun run_child(const std::vector<std::string>& argv, const ChildLimits& limits) {
  ChildRun run;
  StartedChild child = start_child(argv, true);
  if (child.pid < 0) {
    run.start_error = child.error;
    return run;
  }
  const auto deadline = std::chrono::steady_clock::now() + limits.time;
  std::array<int*, 2> fds = {&child.stdout_fd, &child.stderr_fd};
  std::array<char, 8192> buffer;
  bool exited = false;
  // A grandchild may keep the pipes open after ssh has ended: the end of ssh ends the reading.
  while (child.stdout_fd >= 0 || child.stderr_fd >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      run.timed_out = true;
      break;
    }
    std::array<pollfd, 2> polled{};
    // poll ignores negative descriptors and leaves their revents at 0, so a closed stream can keep
    // its place.
    for (std::size_t i = 0; i < fds.size(); ++i) polled[i] = {*fds[i], POLLIN, 0};
    // Waiting at most 100 ms lets the loop notice the child's end even when the pipes stay silent;
    // after that end it only drains what is already there.
    const int waited = exited ? 0 : static_cast<int>(std::min<long>(left.count(), 100));
    if (::poll(polled.data(), polled.size(), waited) < 0 && errno != EINTR) break;
    bool read_any = false;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (*fds[i] < 0 || !(polled[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = ::read(*fds[i], buffer.data(), buffer.size());
      if (n <= 0) {
        if (n < 0 && errno == EINTR) continue;
        close_fd(*fds[i]);
        continue;
      }
      read_any = true;
      const std::string_view data(buffer.data(), static_cast<std::size_t>(n));
      if (i == 1) {
        append_tail(run.err, data, limits.stderr_bytes);
      } else if (run.out.size() < limits.stdout_bytes) {
        // With a limit of 65536 and 65000 bytes held, a block of 1000 adds 536 and sets out_cut.
        const std::size_t room = limits.stdout_bytes - run.out.size();
        run.out.append(data.substr(0, room));
        run.out_cut = run.out_cut || data.size() > room;
      } else {
        // Output beyond the limit is still read and dropped, because a full pipe would block the
        // child.
        run.out_cut = true;
      }
    }
    if (exited && !read_any) break;
    exited = exited || has_ended(child.pid, false);
  }
  close_fd(child.stdout_fd);
  close_fd(child.stderr_fd);
  if (run.timed_out) signal_child(child.pid, SIGKILL);
  // A child may close both streams before it ends, so its end is awaited here, still without
  // reaping it.
  has_ended(child.pid, true);
  // Whatever the child left running in its session goes with it; the child is reaped only now,
  // so that its id, which names the session, cannot have been given to another process.
  signal_child(child.pid, SIGKILL);
  int status = 0;
  while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by SIGKILL, signal 9, gives 137.
  run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

}  // namespace shell::ssh
