#include "shell/drawing_mode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "shell/opener.h"

namespace {

bool launch_environment_has(GAppLaunchContext* launch, const std::string& entry) {
  gchar** environment = g_app_launch_context_get_environment(launch);
  bool found = false;
  for (gchar** it = environment; it && *it; ++it) found = found || entry == *it;
  g_strfreev(environment);
  return found;
}

}  // namespace

// The settings go to GDK and WebKit in this process only: a value the user set stays, and the
// default browser starts with the environment as the user had it.
TEST(DrawingMode, SoftwareSkipsGlWithoutOverridingTheUserOrLeakingIntoLaunchedPrograms) {
  ::setenv("GDK_GL", "always", 1);
  ::unsetenv("WEBKIT_DISABLE_COMPOSITING_MODE");

  const shell::DrawingSetup setup = shell::prepare_drawing(shell::DrawingMode::software);
  EXPECT_EQ(setup.mode, shell::DrawingMode::software);
  EXPECT_STREQ(std::getenv("GDK_GL"), "always");
  EXPECT_STREQ(std::getenv("WEBKIT_DISABLE_COMPOSITING_MODE"), "1");

  auto launch = shell::user_launch_context(setup.variables_set);
  EXPECT_TRUE(launch_environment_has(launch.get(), "GDK_GL=always"));
  EXPECT_FALSE(launch_environment_has(launch.get(), "WEBKIT_DISABLE_COMPOSITING_MODE=1"));

  ::unsetenv("GDK_GL");
  ::unsetenv("WEBKIT_DISABLE_COMPOSITING_MODE");
}

TEST(DrawingMode, AutomaticLeavesTheEnvironmentToTheUser) {
  ::unsetenv("GDK_GL");
  ::unsetenv("WEBKIT_DISABLE_COMPOSITING_MODE");
  const shell::DrawingSetup setup = shell::prepare_drawing(shell::DrawingMode::automatic);
  EXPECT_EQ(std::getenv("GDK_GL"), nullptr);
  EXPECT_EQ(std::getenv("WEBKIT_DISABLE_COMPOSITING_MODE"), nullptr);
  EXPECT_TRUE(setup.variables_set.empty());
}
