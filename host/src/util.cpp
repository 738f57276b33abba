#include "util.h"

#include "identity.h"
#include "shell/main_thread.h"
#include "tray_menu.h"

namespace halyard {

std::optional<bool> signed_in_from_payload(const std::optional<std::string>& payload) {
  if (!payload) return std::nullopt;
  return *payload == "true";
}

void update_tray_menu(shell::Application& app, shell::Tray& tray, bool signed_in) {
  app.workers().submit([&app, &tray, signed_in] {
    auto menu = build_tray_menu(signed_in);
    shell::post_to_main([&app, &tray, signed_in, menu = std::move(menu)] {
      tray.set_menu(menu);
      if (!signed_in) close_additional_windows(app);
    });
  });
}

void close_additional_windows(shell::Application& app) {
  for (const auto& label : app.labels()) {
    if (label == kMainLabel) continue;
    if (shell::Window* window = app.find_window(label)) window->destroy();
  }
  app.show_application(kMainLabel);
}

}  // namespace halyard
