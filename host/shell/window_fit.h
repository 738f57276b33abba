#pragma once
// Window geometry and titles as the pages ask for them, brought within what the screen and the
// window system can take: a page asking for a million pixels square once took the web process
// to gigabytes, and a title of megabytes ended the host with an X error. Nor does a window get
// too small to use: a page once shrank one to a single pixel.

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

// The smallest a window or its minimum size gets, whatever a page asks; a page may still ask for
// less than a window's own minimum, down to this.
inline constexpr Area kSmallestWindow{320, 240};

// The work area (the screen without panels) of the monitor that shows `window`, or of the
// primary monitor when `window` is null or not shown yet.
Area work_area(GtkWindow* window);

// Clamps a requested extent into `smallest` .. `available`; into `available` alone where the
// screen is smaller than `smallest`.
int fit_extent(int requested, int smallest, int available);

// `spec` with its size and minimum size clamped into kSmallestWindow .. `area` and its title made
// sane.
WindowSpec fit_to_area(WindowSpec spec, Area area);

// At most kMaxTitleCharacters characters, control characters shown as spaces.
std::string sane_title(std::string_view title);

}  // namespace shell
