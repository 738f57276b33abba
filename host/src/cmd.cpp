#include "cmd.h"

#include <functional>
#include <map>

#include "identity.h"
#include "save_file.h"
#include "shell/args.h"
#include "shell/error.h"
#include "shell/main_thread.h"
#include "shell/outside_input.h"
#include "shell/paths.h"

namespace halyard::cmd {
namespace {

using json = nlohmann::json;
// A command answers through `done`, once, from any thread. Commands run on the event loop and
// must not block it: network and disk work goes to the downloader or the worker pool.
using Command = std::function<void(shell::Application&, const json&, const shell::CommandCaller&,
                                   const shell::CommandDone&)>;

// Longer names for a download are refused: the page picks short ones.
constexpr std::size_t kMaxProgressIdLength = 128;

// The optional `progress` argument of save_file: the page's name for the download, repeated in
// every progress event; empty when the page wants none.
std::string progress_id_arg(const json& args) {
  if (!args.contains("progress")) return {};
  std::string id = shell::string_arg(args, "progress", "save_file");
  if (id.empty() || id.size() > kMaxProgressIdLength || shell::has_control_character(id)) {
    throw shell::HostError("invalid argument 'progress' of save_file");
  }
  return id;
}

// The payload of a kDownloadProgressEvent.
json progress_payload(const std::string& id, const shell::DownloadProgress& progress) {
  return {{"id", id},
          {"received", progress.received},
          {"total", progress.total ? json(*progress.total) : json(nullptr)},
          {"final", progress.final}};
}

void save_file_command(shell::Application& app, const json& args,
                       const shell::CommandCaller& caller, const shell::CommandDone& done) {
  const std::string url = shell::string_arg(args, "url", "save_file");
  const std::string filename = shell::string_arg(args, "filename", "save_file");
  const std::string progress_id = progress_id_arg(args);
  const shell::HeaderList headers = shell::headers_arg(args, "save_file");
  std::function<void(const shell::DownloadProgress&)> progress;
  if (!progress_id.empty()) {
    // Reported from the downloader's thread; the event bus is used on the event loop only. The
    // final report is posted before the answer, so the page sees it first.
    progress = [&app, window = caller.window_id, progress_id](const shell::DownloadProgress& p) {
      shell::post_to_main([&app, window, payload = progress_payload(progress_id, p)] {
        app.events().emit_to(window, std::string(kDownloadProgressEvent), payload);
      });
    };
  }
  save_file(
      app.downloads(), shell::download_dir(), url, headers, filename,
      [done](const SaveOutcome& outcome) {
        if (outcome.error.empty()) {
          done({outcome.path, std::nullopt});
        } else {
          done({nullptr, outcome.error});
        }
      },
      std::move(progress));
}

// Runs on the event loop itself, so that no download or other work can ever keep it waiting.
void change_main_window_size(shell::Application& app, const json& args,
                             const shell::CommandCaller& /*caller*/,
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
  return [&app](const std::string& name, const json& args, const shell::CommandCaller& caller,
                const shell::CommandDone& done) {
    auto it = commands().find(name);
    if (it == commands().end()) {
      done({nullptr, "command " + name + " not found"});
      return;
    }
    try {
      it->second(app, args, caller, done);
    } catch (const std::exception& e) {
      done({nullptr, e.what()});
    }
  };
}

}  // namespace halyard::cmd
