#pragma once

#include <vector>

#include "shell/tray.h"

namespace halyard {

// The tray menu for the signed-in flag: Open, Logout (only when signed in), Quit.
std::vector<shell::TrayItem> build_tray_menu(bool signed_in);

}  // namespace halyard
