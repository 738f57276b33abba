#include "cmd.h"

#include <functional>
#include <map>

#include "identity.h"
#include "save_file.h"
#include "shell/args.h"
#include "shell/main_thread.h"

namespace halyard::cmd {
namespace {

using json = nlohmann::json;
using Command = std::function<json(shell::Application&, const json&)>;

json save_file_command(shell::Application&, const json& args) {
  const std::string url = shell::string_arg(args, "url", "save_file");
  const std::string filename = shell::string_arg(args, "filename", "save_file");
  return save_file(url, filename);
}

json change_main_window_size(shell::Application& app, const json& args) {
  const int width = static_cast<int>(shell::number_arg(args, "width", "change_main_window_size"));
  const int height = static_cast<int>(shell::number_arg(args, "height", "change_main_window_size"));
  shell::post_to_main([&app, width, height] {
    shell::Window* main = app.find_window(kMainLabel);
    if (!main) g_error("change_main_window_size: the main window is missing");
    main->resize(width, height);
  });
  return nullptr;
}

const std::map<std::string, Command>& commands() {
  static const std::map<std::string, Command> table = {
      {"save_file", save_file_command},
      {"change_main_window_size", change_main_window_size},
  };
  return table;
}

}  // namespace

shell::CommandHandler make_dispatcher(shell::Application& app) {
  return [&app](const std::string& name, const json& args, shell::CommandDone done) {
    auto it = commands().find(name);
    if (it == commands().end()) {
      done({nullptr, "command " + name + " not found"});
      return;
    }
    // Every call is its own task on the pool, so a slow download never blocks the windows.
    app.workers().submit([&app, command = it->second, args, done = std::move(done)] {
      try {
        done({command(app, args), std::nullopt});
      } catch (const std::exception& e) {
        done({nullptr, e.what()});
      }
    });
  };
}

}  // namespace halyard::cmd
