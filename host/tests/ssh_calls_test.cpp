#include "shell/ssh/ssh_calls.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "shell/error.h"
#include "shell/ssh/server_finder.h"

namespace fs = std::filesystem;
using nlohmann::json;
using shell::ssh::SshCalls;

namespace {

// What ssh runs instead of connecting to a host that never answers: a marked sleep, found in /proc.
const std::string kSilentProxy = "sleep 9876";
const std::string kMark = std::string("sleep\0009876\000", 11);

int marked_processes() {
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    const std::string cmdline((std::istreambuf_iterator<char>(in)), {});
    if (cmdline == kMark) ++count;
  }
  return count;
}

// Runs the main loop until `done` holds; the limit only turns a hang into a failure.
template <typename Done>
bool run_until(Done done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done() && std::chrono::steady_clock::now() < end) {
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(10000);
  }
  return done();
}

}  // namespace

TEST(SshCalls, CallsBeyondTheBoundAreRefusedAtOnceAndLeaveNothingBehindThem) {
  const fs::path config =
      fs::temp_directory_path() / ("silent-ssh-config-" + std::to_string(::getpid()));
  std::ofstream(config) << "Host silent\n  ProxyCommand " << kSilentProxy << "\n";
  const shell::ssh::SshCommand ssh("/usr/bin/ssh", "/usr/bin/ssh-keygen", config.string());
  constexpr unsigned kBound = 3;
  SshCalls calls(kBound);
  std::vector<std::optional<json>> answers(kBound);
  for (unsigned i = 0; i < kBound; ++i) {
    calls.start([&ssh] { return find_servers(ssh, "silent", std::chrono::seconds(3)); },
                [&answers, i](std::optional<json> answer, const std::string& error) {
                  answers[i] = answer.value_or(json(error));
                });
  }
  for (int extra = 0; extra < 2; ++extra) {
    try {
      calls.start([] { return json("ran"); }, [](std::optional<json>, const std::string&) {});
      ADD_FAILURE() << "a call beyond the bound was started";
    } catch (const shell::HostError& e) {
      EXPECT_STREQ(e.what(), shell::ssh::kTooManySshCalls);
    }
  }
  // The calls let in run side by side, each with its ssh, and nothing else was started.
  EXPECT_TRUE(run_until([] { return marked_processes() == static_cast<int>(kBound); }));

  ASSERT_TRUE(run_until([&] {
    return std::all_of(answers.begin(), answers.end(), [](const auto& a) { return a.has_value(); });
  }));
  for (const auto& answer : answers) {
    EXPECT_EQ((*answer)["kind"], "failed") << answer->dump();
    EXPECT_EQ((*answer)["problem"], "timedOut") << answer->dump();
  }
  EXPECT_EQ(marked_processes(), 0) << "a timed-out call left its ssh's command running";

  // Every place came free: a full set of calls runs again, a failing one answered in words.
  std::vector<std::optional<std::string>> again(kBound);
  for (unsigned i = 0; i < kBound; ++i) {
    calls.start(
        [i]() -> json {
          if (i == 0) throw shell::HostError("refused in words");
          return "ran";
        },
        [&again, i](std::optional<json> answer, const std::string& error) {
          again[i] = answer ? answer->get<std::string>() : error;
        });
  }
  ASSERT_TRUE(run_until([&] {
    return std::all_of(again.begin(), again.end(), [](const auto& a) { return a.has_value(); });
  }));
  EXPECT_EQ(again[0], "refused in words");
  for (unsigned i = 1; i < kBound; ++i) EXPECT_EQ(again[i], "ran");
  fs::remove(config);
}
