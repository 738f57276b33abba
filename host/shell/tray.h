#pragma once
// A status-area icon with a menu (StatusNotifierItem + dbusmenu on Linux). Where the desktop has
// no tray host the icon is simply not shown; the menu is still published on the session bus. The
// tray follows whether a host is there, so that the app never relies on an icon nobody sees.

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

  // Whether a tray host shows the icon. False until the session bus has answered, and without one.
  bool has_host() const { return has_host_; }
  // Called on the main loop whenever a tray host comes or goes.
  void on_host_changed(std::function<void(bool present)> action) {
    on_host_changed_ = std::move(action);
  }

 private:
  struct Indicator;
  struct HostWatch;
  void set_has_host(bool present);

  std::unique_ptr<HostWatch> host_watch_;
  std::unique_ptr<Indicator> indicator_;
  std::function<void(const std::string&)> on_item_;
  std::function<void(bool)> on_host_changed_;
  bool has_host_ = false;
};

}  // namespace shell
