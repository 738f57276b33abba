#include "shell/ssh/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

using shell::ssh::ChildLimits;
using shell::ssh::run_child;

namespace {

using Clock = std::chrono::steady_clock;

bool gone_within(pid_t pid, std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(ChildProcess, OutputIsBoundedAtItsStartAndErrorsKeptAtTheirEnd) {
  ChildLimits limits;
  limits.stdout_bytes = 1000;
  limits.stderr_bytes = 10;
  const auto run = run_child(
      {"/bin/sh", "-c", "head -c 100000 /dev/zero | tr '\\0' a; echo 0123456789-last-words >&2"},
      limits);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.out, std::string(1000, 'a'));
  EXPECT_TRUE(run.out_cut);
  EXPECT_EQ(run.err, "ast-words\n");
}

TEST(ChildProcess, ExitStatusesAndAProgramThatCannotRunAreTold) {
  EXPECT_EQ(run_child({"/bin/sh", "-c", "exit 127"}, {}).exit_status, 127);
  EXPECT_EQ(run_child({"/bin/sh", "-c", "kill -9 $$"}, {}).exit_status, 128 + SIGKILL);
  const auto missing = run_child({"/nonexistent/ssh", "-V"}, {});
  EXPECT_EQ(missing.start_error, ENOENT);
  // Nothing reaches the child on its standard input: a prompt reads end-of-file at once.
  EXPECT_EQ(run_child({"/bin/sh", "-c", "read line; echo \"[$line]\""}, {}).out, "[]\n");
}

TEST(ChildProcess, TheTimeLimitEndsTheChildAndWhatItStarted) {
  ChildLimits limits;
  limits.time = std::chrono::milliseconds(500);
  const auto started = Clock::now();
  const auto run = run_child({"/bin/sh", "-c", "sleep 30 & echo $!; sleep 30"}, limits);
  EXPECT_TRUE(run.timed_out);
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));
  const pid_t grandchild = std::stoi(run.out);
  EXPECT_TRUE(gone_within(grandchild, std::chrono::seconds(5)));
}

TEST(ChildProcess, AGrandchildHoldingThePipesDoesNotKeepTheRunWaiting) {
  const auto started = Clock::now();
  const auto run = run_child({"/bin/sh", "-c", "sleep 30 & echo started"}, {});
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.out, "started\n");
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));
}

TEST(ChildProcess, AChildEndsWithTheThreadThatStartedIt) {
  shell::ssh::StartedChild child;
  std::thread([&child] { child = shell::ssh::start_child({"/bin/sleep", "30"}, false); }).join();
  ASSERT_GT(child.pid, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child.pid, &status, 0), child.pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  ::close(child.stderr_fd);
}

}  // namespace
