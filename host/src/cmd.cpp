#include "cmd.h"

#include <functional>

#include "identity.h"
#include "save_file.h"
#include "shell/application.h"
#include "shell/args.h"
#include "shell/error.h"
#include "shell/main_thread.h"
#include "shell/outside_input.h"
#include "shell/paths.h"

namespace halyard::cmd {
namespace {

using json = nlohmann::json;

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

void save_file_command(shell::CommandCall& call) {
  const std::string url = shell::string_arg(call.args, "url", call.name);
  const std::string filename = shell::string_arg(call.args, "filename", call.name);
  const std::string progress_id = progress_id_arg(call.args);
  const shell::HeaderList headers = shell::headers_arg(call.args, call.name);
  shell::Application& app = call.app;
  std::function<void(const shell::DownloadProgress&)> progress;
  if (!progress_id.empty()) {
    // Reported from the downloader's thread; the event bus is used on the event loop only. The
    // final report is posted before the answer, so the page sees it first.
    progress = [&app, window = call.caller.window_id,
                progress_id](const shell::DownloadProgress& p) {
      shell::post_to_main([&app, window, payload = progress_payload(progress_id, p)] {
        app.events().emit_to(window, std::string(kDownloadProgressEvent), payload);
      });
    };
  }
  save_file(
      app.downloads(), shell::download_dir(), url, headers, filename,
      [done = call.done](const SaveOutcome& outcome) {
        if (outcome.error.empty()) {
          done({outcome.path, std::nullopt});
        } else {
          done({nullptr, outcome.error});
        }
      },
      std::move(progress));
}

// Runs on the event loop itself, so that no download or other work can ever keep it waiting.
void change_main_window_size(shell::CommandCall& call) {
  const int width = shell::int_arg(call.args, "width", call.name);
  const int height = shell::int_arg(call.args, "height", call.name);
  shell::Window* main = call.app.find_window(kMainLabel);
  if (!main) g_error("change_main_window_size: the main window is missing");
  main->resize(width, height);
  call.done({nullptr, std::nullopt});
}

}  // namespace

const shell::CommandTable& commands() {
  static const shell::CommandTable table = {
      {"save_file", save_file_command},
      {"change_main_window_size", change_main_window_size},
  };
  return table;
}

}  // namespace halyard::cmd
