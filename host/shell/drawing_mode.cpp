#include "drawing_mode.h"

#include <array>
#include <cstdlib>

namespace shell {
namespace {

struct Setting {
  const char* name;
  const char* value;
  bool set_by_app = false;
};

// GDK: no GL contexts or GL visuals for the windows. WebKit: no compositing, so no GL display.
std::array<Setting, 2> settings{{{"GDK_GL", "disable"}, {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}}};

}  // namespace

void skip_gl_setup() {
  for (Setting& setting : settings) {
    if (std::getenv(setting.name) != nullptr) continue;
    setting.set_by_app = ::setenv(setting.name, setting.value, 0) == 0;
  }
}

void restore_user_environment(GAppLaunchContext* launch) {
  for (const Setting& setting : settings) {
    if (setting.set_by_app) g_app_launch_context_unsetenv(launch, setting.name);
  }
}

}  // namespace shell
