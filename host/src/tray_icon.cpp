#include "tray_icon.h"

asm(".section .rodata\n"
    ".global halyard_tray_icon_begin\n"
    ".type halyard_tray_icon_begin, @object\n"
    "halyard_tray_icon_begin:\n"
    ".incbin \"" HALYARD_TRAY_ICON_PATH
    "\"\n"
    ".global halyard_tray_icon_end\n"
    "halyard_tray_icon_end:\n"
    ".previous\n");

extern "C" const unsigned char halyard_tray_icon_begin[];
extern "C" const unsigned char halyard_tray_icon_end[];

namespace halyard {

std::span<const unsigned char> tray_icon_png() {
  return {halyard_tray_icon_begin, halyard_tray_icon_end};
}

}  // namespace halyard
