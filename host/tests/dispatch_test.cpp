#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "cmd.h"
#include "shell/args.h"

TEST(Dispatch, UnknownCommandsFailWithTheirName) {
  if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "needs a display";
  shell::AppConfig config;
  config.bundle_identifier = "com.example.test";
  shell::Application app(config);
  auto dispatch = halyard::cmd::make_dispatcher(app);
  std::optional<std::string> error;
  dispatch("format_disk", nlohmann::json::object(),
           [&](shell::CommandOutcome outcome) { error = outcome.error; });
  EXPECT_EQ(error, "command format_disk not found");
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
}
