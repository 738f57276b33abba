#pragma once
// Host commands: the app's own operations, which its pages call by name through the bridge's
// `invoke`. The app hands the application one table of them.

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "dispatch_table.h"

namespace shell {

class Application;

// The outcome of a host command: a JSON value, or an error text.
struct CommandOutcome {
  nlohmann::json value;
  std::optional<std::string> error;
};
// May be called from any thread, exactly once.
using CommandDone = std::function<void(CommandOutcome)>;

// Who called a command: the window whose page did, so that a command can report to it alone
// (EventBus::emit_to) while it runs.
struct CommandCaller {
  std::uint64_t window_id = 0;
};

// One call of a command. A command answers through `done`, once, from any thread. Commands run on
// the event loop and must not block it: network and disk work goes to the downloader or the
// worker pool.
struct CommandCall {
  Application& app;
  const std::string& name;
  const nlohmann::json& args;
  CommandCaller caller;
  CommandDone done;

  void fail(std::string error) const { done({nullptr, std::move(error)}); }
};

using CommandTable = DispatchTable<CommandCall>;

}  // namespace shell
