#include "cmd.h"

#include <functional>
#include <map>

namespace halyard::cmd {
namespace {

using Command = std::function<void(shell::Application&, const nlohmann::json&, shell::CommandDone)>;

const std::map<std::string, Command>& commands() {
  static const std::map<std::string, Command> table = {};
  return table;
}

}  // namespace

shell::CommandHandler make_dispatcher(shell::Application& app) {
  return [&app](const std::string& name, const nlohmann::json& args, shell::CommandDone done) {
    auto it = commands().find(name);
    if (it == commands().end()) {
      done({nullptr, "command " + name + " not found"});
      return;
    }
    it->second(app, args, std::move(done));
  };
}

}  // namespace halyard::cmd
