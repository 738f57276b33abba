// The page side of the bridge, compiled in from bridge_script.js.
#include "bridge_script.h"

#include "embed.h"

SHELL_EMBED_FILE(shell_bridge_script, SHELL_BRIDGE_SCRIPT_PATH);

namespace shell {

std::string_view bridge_script() {
  return {reinterpret_cast<const char*>(shell_bridge_script_begin),
          static_cast<std::size_t>(shell_bridge_script_end - shell_bridge_script_begin)};
}

}  // namespace shell
