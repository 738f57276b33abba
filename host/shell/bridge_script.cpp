// The page side of the bridge, compiled in from bridge_script.js.
#include "bridge_script.h"

asm(".section .rodata\n"
    ".global shell_bridge_script_begin\n"
    ".type shell_bridge_script_begin, @object\n"
    "shell_bridge_script_begin:\n"
    ".incbin \"" SHELL_BRIDGE_SCRIPT_PATH
    "\"\n"
    ".global shell_bridge_script_end\n"
    ".type shell_bridge_script_end, @object\n"
    "shell_bridge_script_end:\n"
    ".byte 0\n"
    ".previous\n");

extern "C" const char shell_bridge_script_begin[];
extern "C" const char shell_bridge_script_end[];

namespace shell {

std::string_view bridge_script() {
  return {shell_bridge_script_begin,
          static_cast<std::size_t>(shell_bridge_script_end - shell_bridge_script_begin)};
}

}  // namespace shell
