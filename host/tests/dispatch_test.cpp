#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <climits>
#include <limits>

#include "cmd.h"
#include "shell/application.h"
#include "shell/args.h"
#include "shell/event_bus.h"

namespace {

// Runs a command as a page's `invoke` does and returns its error, once the answer has come back
// on the main loop.
std::optional<std::string> command_error(shell::Application& app, const std::string& name,
                                         const nlohmann::json& args) {
  std::optional<shell::CommandOutcome> outcome;
  app.run_command(name, args, shell::CommandCaller{1},
                  [&](const shell::CommandOutcome& o) { outcome = o; });
  while (!outcome) g_main_context_iteration(nullptr, TRUE);
  return outcome->error;
}

}  // namespace

TEST(Dispatch, UnknownCommandsFailWithTheirName) {
  if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "needs a display";
  shell::AppConfig config;
  config.bundle_identifier = "com.example.test";
  shell::Application app(config);
  EXPECT_EQ(command_error(app, "save_file", nlohmann::json::object()),
            "command save_file not found")
      << "an application without commands knows none";
  app.set_commands(halyard::cmd::commands());
  EXPECT_EQ(command_error(app, "format_disk", nlohmann::json::object()),
            "command format_disk not found");
}

TEST(Dispatch, ArgumentErrorsNameTheArgumentAndTheCall) {
  const nlohmann::json args = {{"url", 3}, {"width", 1200}};
  try {
    shell::string_arg(args, "url", "save_file");
    FAIL();
  } catch (const shell::HostError& e) {
    EXPECT_STREQ(e.what(), "invalid argument 'url' of save_file");
  }
  try {
    shell::string_arg(args, "filename", "save_file");
    FAIL();
  } catch (const shell::HostError& e) {
    EXPECT_STREQ(e.what(), "missing argument 'filename' of save_file");
  }
  EXPECT_EQ(shell::number_arg(args, "width", "change_main_window_size"), 1200);
  // A page's JSON holds no such numbers (the parser refuses them), but no caller may rely on it.
  const nlohmann::json beyond = {{"width", std::numeric_limits<double>::infinity()},
                                 {"height", std::numeric_limits<double>::quiet_NaN()}};
  for (const char* name : {"width", "height"}) {
    try {
      shell::int_arg(beyond, name, "change_main_window_size");
      FAIL() << name;
    } catch (const shell::HostError& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string("invalid argument '") + name + "' of change_main_window_size");
    }
  }
  EXPECT_EQ(shell::int_arg({{"width", 1e300}}, "width", "change_main_window_size"), INT_MAX);
}

TEST(Dispatch, SaveFileRefusesABadProgressName) {
  if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "needs a display";
  shell::AppConfig config;
  config.bundle_identifier = "com.example.test";
  shell::Application app(config);
  app.set_commands(halyard::cmd::commands());
  for (const nlohmann::json& progress :
       {nlohmann::json(3), nlohmann::json(""), nlohmann::json("a\nb"),
        nlohmann::json(std::string(129, 'p'))}) {
    SCOPED_TRACE(progress.dump());
    EXPECT_EQ(
        command_error(app, "save_file",
                      {{"url", "http://127.0.0.1:9/x"}, {"filename", "x"}, {"progress", progress}}),
        "invalid argument 'progress' of save_file");
  }
}

TEST(EventBus, AnEventForOneWindowReachesThatWindowAlone) {
  std::vector<nlohmann::json> broadcast;
  std::vector<std::pair<std::uint64_t, nlohmann::json>> direct;
  shell::EventBus bus([&](const nlohmann::json& message) { broadcast.push_back(message); },
                      [&](std::uint64_t window, const nlohmann::json& message) {
                        direct.emplace_back(window, message);
                      });
  int heard = 0;
  bus.listen("download-progress", [&](const auto&) { ++heard; });
  bus.emit_to(7, "download-progress", {{"id", "d1"}, {"received", 10}});
  bus.emit("other", std::nullopt);
  bus.emit_to(9, "download-progress", {{"id", "d2"}});

  ASSERT_EQ(direct.size(), 2u);
  EXPECT_EQ(direct[0].first, 7u);
  EXPECT_EQ(direct[0].second["kind"], "event");
  EXPECT_EQ(direct[0].second["name"], "download-progress");
  EXPECT_EQ(direct[0].second["payload"], (nlohmann::json{{"id", "d1"}, {"received", 10}}));
  EXPECT_EQ(direct[1].first, 9u);
  // Each event has its own id, in one sequence with the broadcast ones.
  ASSERT_EQ(broadcast.size(), 1u);
  EXPECT_LT(direct[0].second["id"], broadcast[0]["id"]);
  EXPECT_LT(broadcast[0]["id"], direct[1].second["id"]);
  EXPECT_EQ(heard, 0) << "the host's listeners hear only the events sent to every window";
}
