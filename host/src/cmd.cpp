#include "cmd.h"

#include <functional>
#include <map>

#include "identity.h"
#include "save_file.h"
#include "shell/args.h"
#include "shell/paths.h"

namespace halyard::cmd {
namespace {

using json = nlohmann::json;
// A command answers through `done`, once, from any thread. Commands run on the event loop and
// must not block it: network and disk work goes to the downloader or the worker pool.
using Command = std::function<void(shell::Application&, const json&, const shell::CommandDone&)>;

void save_file_command(shell::Application& app, const json& args, const shell::CommandDone& done) {
  const std::string url = shell::string_arg(args, "url", "save_file");
  const std::string filename = shell::string_arg(args, "filename", "save_file");
  save_file(app.downloads(), shell::download_dir(), url, filename,
            [done](const SaveOutcome& outcome) {
              if (outcome.error.empty()) {
                done({outcome.path, std::nullopt});
              } else {
                done({nullptr, outcome.error});
              }
            });
}

// Runs on the event loop itself, so that no download or other work can ever keep it waiting.
void change_main_window_size(shell::Application& app, const json& args,
                             const shell::CommandDone& done) {
  const int width = shell::int_arg(args, "width", "change_main_window_size");
  const int height = shell::int_arg(args, "height", "change_main_window_size");
  shell::Window* main = app.find_window(kMainLabel);
  if (!main) g_error("change_main_window_size: the main window is missing");
  main->resize(width, height);
  done({nullptr, std::nullopt});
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
  return [&app](const std::string& name, const json& args, const shell::CommandDone& done) {
    auto it = commands().find(name);
    if (it == commands().end()) {
      done({nullptr, "command " + name + " not found"});
      return;
    }
    try {
      it->second(app, args, done);
    } catch (const std::exception& e) {
      done({nullptr, e.what()});
    }
  };
}

}  // namespace halyard::cmd
