#include "tray_menu.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace halyard {
namespace {

struct Entry {
  std::string_view id;
  std::string_view title;
  TrayAction action;
};

// In menu order, a separator between each two.
constexpr Entry kEntries[] = {
    {"open", "Open", TrayAction::open},
    {"logout", "Logout", TrayAction::logout},
    {"quit", "Quit", TrayAction::quit},
};

}  // namespace

std::vector<shell::TrayItem> build_tray_menu(bool signed_in) {
  std::vector<shell::TrayItem> menu;
  for (const Entry& entry : kEntries) {
    if (!menu.empty()) menu.push_back(shell::TrayItem::separator());
    menu.push_back({std::string(entry.id), std::string(entry.title),
                    entry.action != TrayAction::logout || signed_in});
  }
  return menu;
}

std::optional<TrayAction> tray_action(std::string_view id) {
  const auto* entry = std::find_if(std::begin(kEntries), std::end(kEntries),
                                   [id](const Entry& e) { return e.id == id; });
  if (entry == std::end(kEntries)) return std::nullopt;
  return entry->action;
}

}  // namespace halyard
