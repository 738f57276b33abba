#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <utility>

#include "shell/application.h"
#include "shell/window_fit.h"

namespace {

using Size = std::pair<int, int>;

// Iterates the main loop until the window has taken `expected` (as the window system reports
// it), or five seconds have passed; returns the size it has then.
Size settle(shell::Window& window, Size expected) {
  bool expired = false;
  const guint guard = g_timeout_add_seconds(
      5, [](gpointer flag) { return *static_cast<bool*>(flag) = true, G_SOURCE_REMOVE; }, &expired);
  Size size;
  while (true) {
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    gtk_window_get_size(window.gtk(), &size.first, &size.second);
    if (size == expected || expired) break;
    g_main_context_iteration(nullptr, TRUE);
  }
  if (!expired) g_source_remove(guard);
  return size;
}

}  // namespace

// What a page asks through `change_main_window_size`: below the window's own minimum is allowed
// (the login page asks 860 x 640 of a main window whose minimum is 1200 x 600), below 320 x 240
// is not, however small or negative the request.
TEST(WindowSize, APageMayShrinkAWindowBelowItsMinimumButNotBelowTheFloor) {
  if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "needs a display";
  shell::AppConfig config;
  config.bundle_identifier = "com.example.test";
  shell::Application app(config);
  shell::WindowSpec spec;
  spec.label = "main";
  spec.route.clear();  // no page: the window alone
  spec.width = 1200;
  spec.height = 800;
  spec.min_width = 1200;
  spec.min_height = 600;
  shell::Window& window = app.create_window(spec);
  ASSERT_EQ(settle(window, {1200, 800}), Size(1200, 800));

  const struct {
    int width, height;
    Size taken;
  } cases[] = {
      {860, 640, {860, 640}},
      {-5, 0, {320, 240}},
      {1, 1, {320, 240}},
      {1000, 700, {1000, 700}},
      {319, 100000, {320, shell::work_area(window.gtk()).height}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    window.resize(c.width, c.height);
    EXPECT_EQ(settle(window, c.taken), c.taken);
  }
  window.destroy();
}
