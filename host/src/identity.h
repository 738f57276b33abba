#pragma once
// Who the application is, and the record of its main window.

#include <string_view>

#include "shell/window.h"

namespace halyard {

inline constexpr std::string_view kProductName = "Halyard-beta";
inline constexpr std::string_view kVersion = HALYARD_VERSION;  // from ui/package.json
inline constexpr std::string_view kBundleIdentifier = "com.halyard.onprem";
// The X11 window class of every window; the desktop entry's StartupWMClass.
inline constexpr std::string_view kWindowClass = "Halyard";
inline constexpr std::string_view kMainLabel = "main";
// The credential store finds the saved password by this name; the first releases filed it so.
inline constexpr std::string_view kCredentialSchema = "org.halyard.shell.Credential";

inline shell::WindowSpec main_window_spec() {
  shell::WindowSpec spec;
  spec.label = std::string(kMainLabel);
  spec.route = "/";
  spec.title = "Halyard";
  spec.width = 1200;
  spec.height = 800;
  spec.min_width = 1200;
  spec.min_height = 600;
  return spec;
}

}  // namespace halyard
