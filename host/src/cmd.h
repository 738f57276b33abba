#pragma once
// Host commands the UI calls by name through the bridge.

#include "shell/application.h"

namespace halyard::cmd {

// Dispatches a command call by name; an unknown name fails with "command <name> not found".
shell::CommandHandler make_dispatcher(shell::Application& app);

}  // namespace halyard::cmd
