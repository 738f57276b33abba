#pragma once
// A status-area icon with a menu (StatusNotifierItem + dbusmenu on Linux). Where the desktop has
// no tray host the icon is simply not shown; the menu is still published on the session bus.

#include <gtk/gtk.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "gobject_ptr.h"

namespace shell {

struct TrayItem {
  std::string id;  // empty for a separator
  std::string title;
  bool enabled = true;

  static TrayItem separator() { return {}; }
  bool is_separator() const { return id.empty(); }
  bool operator==(const TrayItem&) const = default;
};

class Tray {
 public:
  // `icon_png` is the icon's PNG file content; `on_item` gets the id of a chosen item.
  Tray(const std::string& id, std::span<const unsigned char> icon_png,
       std::function<void(const std::string&)> on_item);
  ~Tray();
  Tray(const Tray&) = delete;
  Tray& operator=(const Tray&) = delete;

  // Replaces the menu. Main thread only.
  void set_menu(const std::vector<TrayItem>& items);

 private:
  struct Indicator;
  std::unique_ptr<Indicator> indicator_;
  std::function<void(const std::string&)> on_item_;
};

}  // namespace shell
