#pragma once
// Window geometry and titles as the pages ask for them, brought within what the screen and the
// window system can take: a page asking for a million pixels square once took the web process
// to gigabytes, and a title of megabytes ended the host with an X error.

#include <gtk/gtk.h>

#include <string>
#include <string_view>

#include "window.h"

namespace shell {

inline constexpr std::size_t kMaxTitleCharacters = 256;
inline constexpr std::size_t kMaxLabelLength = 128;

struct Area {
  int width = 0;
  int height = 0;
};

// The work area (the screen without panels) of the monitor that shows `window`, or of the
// primary monitor when `window` is null or not shown yet.
Area work_area(GtkWindow* window);

// Clamps a requested size into 1 .. the area, in each dimension.
int fit_extent(int requested, int available);

// `spec` with its size and minimum size clamped into `area` and its title made sane.
WindowSpec fit_to_area(WindowSpec spec, Area area);

// At most kMaxTitleCharacters characters, control characters shown as spaces.
std::string sane_title(std::string_view title);

}  // namespace shell
