#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "shell/tray.h"

namespace halyard {

// What choosing an item of the tray menu does.
enum class TrayAction { open, logout, quit };

// The tray menu for the signed-in flag: Open, Logout (only when signed in), Quit.
std::vector<shell::TrayItem> build_tray_menu(bool signed_in);

// The action of the menu item with this id; none for an id that names no item.
std::optional<TrayAction> tray_action(std::string_view id);

}  // namespace halyard
