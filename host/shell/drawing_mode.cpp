#include "drawing_mode.h"

#include <cstdlib>

namespace shell {

DrawingSetup prepare_drawing(DrawingMode mode) {
  DrawingSetup setup{mode, {}};
  if (mode != DrawingMode::software) return setup;
  // GDK: no GL contexts or GL visuals for the windows. WebKit: no compositing, so no GL display.
  const struct {
    const char* name;
    const char* value;
  } variables[] = {{"GDK_GL", "disable"}, {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}};
  for (const auto& variable : variables) {
    if (std::getenv(variable.name) != nullptr) continue;
    if (::setenv(variable.name, variable.value, 0) == 0) {
      setup.variables_set.emplace_back(variable.name);
    }
  }
  return setup;
}

}  // namespace shell
