#pragma once

#include <string_view>

namespace shell {

// Source of the script that defines `window.__host` in every page.
std::string_view bridge_script();

}  // namespace shell
