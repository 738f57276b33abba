/*
 * Drives a tunnel keeper through opens that must fail, with no real SSH server involved. Malformed
 * targets have to throw from the open call itself, while a client that cannot connect or cannot be
 * started reports through the callback once the GLib main loop has run. States published to the
 * listener are collected so they can be compared with what the keeper says of itself.
 */
#include "shell/ssh/tunnel_keeper.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "shell/error.h"

namespace fs = std::filesystem;
using nlohmann::json;
using shell::ssh::SshCommand;
using shell::ssh::TunnelKeeper;
using shell::ssh::TunnelTarget;

namespace {

// The keeper's answer to one open, after running the main loop for it.
std::string open_and_wait(TunnelKeeper& keeper, const TunnelTarget& target) {
  std::optional<std::string> error;
  keeper.open(target, [&](int, const std::string& e) { error = e; });
  // Iterations do not block, so the deadline is checked even when no event arrives; a callback
  // that never fires yields "no answer" after 30 seconds.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!error && std::chrono::steady_clock::now() < end) g_main_context_iteration(nullptr, FALSE);
  return error.value_or("no answer");
}

TEST(TunnelKeeper, TargetsThatAreNotOnesAreRefusedBeforeAnythingRuns) {
  std::vector<json> states;
  TunnelKeeper keeper(SshCommand("/usr/bin/ssh", "/usr/bin/ssh-keygen", std::nullopt),
                      [&](const json& s) { states.push_back(s); });
  // A leading dash would be read by ssh as an option, and ports must fit 1 to 65535, so 0 and
  // 65536 sit just outside either end.
  const TunnelTarget bad[] = {
      {"-oProxyCommand=sh", "localhost", 8888},
      {"gpu box", "localhost", 8888},
      {"gpu-box", "localhost", 0},
      {"gpu-box", "localhost", 65536},
      {"gpu-box", "a:b:zz", 8888},
      {"gpu-box", "", 8888},
  };
  for (const auto& target : bad) {
    EXPECT_THROW(keeper.open(target, [](int, const std::string&) {}), shell::HostError)
        << target.destination << " " << target.remote_host << " " << target.remote_port;
  }
  // Refusal leaves no trace: no child process, and no state sent to the listener.
  EXPECT_EQ(keeper.child(), -1);
  EXPECT_TRUE(states.empty());
}

TEST(TunnelKeeper, AFirstFailureIsAnsweredInWordsAndNotRetried) {
  const fs::path fake = fs::temp_directory_path() / ("refusing-ssh-" + std::to_string(::getpid()));
  // The temporary stream closes at the end of this statement, so the script is complete and no
  // longer open for writing when it is executed.
  std::ofstream(fake) << "#!/bin/sh\n"
                         "echo 'ssh: connect to host gpu-box port 22: Connection refused' >&2\n"
                         "exit 255\n";
  fs::permissions(fake, fs::perms(0700));
  // The answer is a code, a colon and the detail: the script's stderr line without its newline, or
  // the reason no client could be started.
  const std::pair<std::string, std::string> cases[] = {
      {fake.string(), "hostUnreachable: ssh: connect to host gpu-box port 22: Connection refused"},
      {"", "noSshClient: ssh was not found on the PATH"},
      {"/nonexistent/ssh", "noSshClient: OpenSSH cannot be run: No such file or directory"},
  };
  for (const auto& [program, answer] : cases) {
    std::vector<json> states;
    TunnelKeeper keeper(SshCommand(program, "", std::nullopt),
                        [&](const json& s) { states.push_back(s); });
    EXPECT_EQ(open_and_wait(keeper, {"gpu-box", "localhost", 8888}), answer);
    const json state = keeper.state();
    EXPECT_EQ(state["status"], "down");
    EXPECT_EQ(state["destination"], "gpu-box");
    EXPECT_FALSE(state.contains("retryInSeconds"));
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back(), state) << "every window heard the last state";
  }
  fs::remove(fake);
}

}  // namespace
