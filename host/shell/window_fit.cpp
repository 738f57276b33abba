/*
 * Turns a requested window size and title into values the screen can hold: the caller passes the
 * area from work_area to fit_to_area, which clamps each extent on its own and cleans the title.
 */
#include "window_fit.h"

#include <algorithm>

namespace shell {

Area work_area(GtkWindow* window) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return {1024, 768};
  GdkMonitor* monitor = nullptr;
  GdkWindow* shown = window ? gtk_widget_get_window(GTK_WIDGET(window)) : nullptr;
  if (shown) monitor = gdk_display_get_monitor_at_window(display, shown);
  // The primary monitor can be null too, as on Wayland, hence the further step to the first
  // monitor.
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0) {
    monitor = gdk_display_get_monitor(display, 0);
  }
  if (!monitor) return {1024, 768};
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  return {std::max(area.width, 1), std::max(area.height, 1)};
}

int fit_extent(int requested, int smallest, int available) {
  // std::clamp needs its lower bound no greater than its upper: with 320 smallest and 200
  // available, both become 200.
  return std::clamp(requested, std::min(smallest, available), available);
}

WindowSpec fit_to_area(WindowSpec spec, Area area) {
  spec.width = fit_extent(spec.width, kSmallestWindow.width, area.width);
  spec.height = fit_extent(spec.height, kSmallestWindow.height, area.height);
  // Without a minimum the user could drag the window smaller than any page asks.
  spec.min_width = fit_extent(spec.min_width, kSmallestWindow.width, area.width);
  spec.min_height = fit_extent(spec.min_height, kSmallestWindow.height, area.height);
  spec.title = sane_title(spec.title);
  return spec;
}

std::string sane_title(std::string_view title) {
  std::string out;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < title.size() && characters < kMaxTitleCharacters; ++characters) {
    const auto lead = static_cast<unsigned char>(title[i]);
    // The lead byte gives the UTF-8 sequence length, so the limit counts characters, not bytes,
    // and never cuts inside a well-formed one.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (lead < 0x20 || lead == 0x7F) {
      out += ' ';
    } else {
      out.append(title.substr(i, length));
    }
    i += length;
  }
  return out;
}

}  // namespace shell
