#pragma once

#include <span>

namespace halyard {

// "icons/tray_icon.png" (256 x 256), compiled into the program.
std::span<const unsigned char> tray_icon_png();

}  // namespace halyard
