#pragma once
// The host's reactions to the sign-in state that the UI reports.

#include <optional>
#include <string>

#include "shell/application.h"
#include "shell/tray.h"

namespace halyard {

// Signed in exactly when the payload's JSON text is "true"; nullopt for an event without payload,
// which changes nothing.
std::optional<bool> signed_in_from_payload(const std::optional<std::string>& payload);

// Replaces the tray menu for the flag off the event loop; for false also closes the extra
// windows. Window and tray work is handed back to the event loop.
void update_tray_menu(shell::Application& app, shell::Tray& tray, bool signed_in);

// Closes every window but "main", then shows and focuses "main".
void close_additional_windows(shell::Application& app);

}  // namespace halyard
