#include "tray_menu.h"

namespace halyard {

std::vector<shell::TrayItem> build_tray_menu(bool signed_in) {
  return {
      {"open", "Open", true},       shell::TrayItem::separator(), {"logout", "Logout", signed_in},
      shell::TrayItem::separator(), {"quit", "Quit", true},
  };
}

}  // namespace halyard
