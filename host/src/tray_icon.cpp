#include "tray_icon.h"

#include "shell/embed.h"

SHELL_EMBED_FILE(halyard_tray_icon, HALYARD_TRAY_ICON_PATH);

namespace halyard {

std::span<const unsigned char> tray_icon_png() {
  return {halyard_tray_icon_begin, halyard_tray_icon_end};
}

}  // namespace halyard
