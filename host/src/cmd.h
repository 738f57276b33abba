#pragma once
// Host commands the UI calls by name through the bridge.

#include <string_view>

#include "shell/commands.h"

namespace halyard::cmd {

// The event that `save_file` sends to the calling window alone while a download that the page
// named (its optional `progress` argument) runs: {"id": that name, "received": bytes written,
// "total": the announced length or null, "final": false}, at most about ten a second, then one
// with "final": true just before the command answers, whatever the outcome.
inline constexpr std::string_view kDownloadProgressEvent = "download-progress";

// The host commands, for Application::set_commands.
const shell::CommandTable& commands();

}  // namespace halyard::cmd
