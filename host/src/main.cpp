// Start-up of the Halyard desktop host.
#include <gtk/gtk.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "cmd.h"
#include "deployment.h"
#include "identity.h"
#include "save_file.h"
#include "shell/application.h"
#include "shell/drawing_mode.h"
#include "shell/error.h"
#include "shell/paths.h"
#include "shell/single_instance.h"
#include "shell/tray.h"
#include "tray_icon.h"
#include "tray_menu.h"
#include "ui_assets.h"
#include "util.h"

namespace {

struct CommandLine {
  bool automation = false;
  std::optional<int> exit_status;  // set when the command line was answered without starting
};

// Reads the options before GTK opens a display, so that --help, --version and a refused option
// answer on a machine without one. GTK's own options (--display, ...) are taken here as well.
CommandLine read_command_line(int& argc, char**& argv) {
  using namespace halyard;
  gboolean automation = FALSE;
  gboolean version = FALSE;
  const std::array<GOptionEntry, 3> entries{{
      {"version", 0, 0, G_OPTION_ARG_NONE, &version, "Print the version and exit", nullptr},
      // WebKitWebDriver starts the browser with it; no user has a use for it.
      {"automation", 0, G_OPTION_FLAG_HIDDEN, G_OPTION_ARG_NONE, &automation, nullptr, nullptr},
      {},
  }};
  std::unique_ptr<GOptionContext, decltype(&g_option_context_free)> context(
      g_option_context_new(nullptr), g_option_context_free);
  g_option_context_set_summary(context.get(), "Starts the Halyard desktop app.");
  g_option_context_add_main_entries(context.get(), entries.data(), nullptr);
  g_option_context_add_group(context.get(), gtk_get_option_group(FALSE));

  CommandLine result;
  GError* error = nullptr;
  if (!g_option_context_parse(context.get(), &argc, &argv, &error)) {
    std::fprintf(stderr, "%s: %s\n", g_get_prgname(), error->message);
    g_error_free(error);
    result.exit_status = 2;
  } else if (argc > 1) {
    std::fprintf(stderr, "%s: unexpected argument \"%s\"\n", g_get_prgname(), argv[1]);
    result.exit_status = 2;
  } else if (version) {
    std::printf("%s %s\n", kProductName.data(), kVersion.data());
    result.exit_status = 0;
  }
  if (result.exit_status == 2) {
    g_autofree char* usage = g_option_context_get_help(context.get(), TRUE, nullptr);
    std::fputs(usage, stderr);
  }
  result.automation = automation;
  return result;
}

void on_tray_item(shell::Application& app, const std::string& id) {
  const auto action = halyard::tray_action(id);
  if (!action) return;
  switch (*action) {
    case halyard::TrayAction::open:
      app.show_application(halyard::kMainLabel);
      break;
    case halyard::TrayAction::logout:
      app.events().emit("logout-from-tray", nlohmann::json(""));
      break;
    case halyard::TrayAction::quit:
      app.quit(0);
  }
}

shell::CloseAction close_action(std::string_view label, bool tray_host_present) {
  using enum shell::CloseAction;
  if (label != halyard::kMainLabel) return close;
  return tray_host_present ? hide_application : quit;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace halyard;
  g_set_prgname("halyard");
  g_set_application_name(std::string(kProductName).c_str());
  const CommandLine command_line = read_command_line(argc, argv);
  if (command_line.exit_status) return *command_line.exit_status;
  const bool automation = command_line.automation;
  // The pages are forms, lists and charts drawn in SVG: nothing that needs the GPU. Composited
  // mode would give each window's process a GL context and layer buffers, about 100 MiB a window
  // under a software renderer, for animations the software path draws as well. Prepared before
  // GTK, WebKit or any thread starts: this changes the process environment.
  const shell::DrawingSetup drawing = shell::prepare_drawing(shell::DrawingMode::software);
  // Wayland compositors match a window to its desktop entry by the app id, which GTK takes from
  // the program name; X11 desktops match the WM_CLASS class, which the entry names as well. The
  // command line above still answers as "halyard", the command users type.
  g_set_prgname(std::string(kBundleIdentifier).c_str());
  gdk_set_program_class(std::string(kWindowClass).c_str());
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "%s cannot start: no display is available\n", kProductName.data());
    return 1;
  }

  try {
    shell::AppConfig config;
    config.bundle_identifier = std::string(kBundleIdentifier);
    config.credential_schema = std::string(kCredentialSchema);
    config.assets = ui_assets();
    config.views.automation = automation;
    config.views.console_to_stdout = std::getenv("HALYARD_CONSOLE") != nullptr;
    config.views.background = "#252A39";  // black 500, the surface of every screen
    config.views.drawing = drawing;
    config.page_settings = deployment_settings();
    config.net_limits = network_limits();
    // What the Jupyter and account clients send; nothing else may reach the wire.
    config.http_methods = {"GET", "POST", "PUT", "DELETE"};

    std::unique_ptr<shell::Application> app;

    // 1. Single instance: a second launch brings the running main window forward. Under
    //    WebDriver every session starts its own instance.
    std::unique_ptr<shell::SingleInstance> instance;
    if (!automation) {
      instance =
          shell::SingleInstance::claim(g_get_user_runtime_dir(), std::string(kBundleIdentifier),
                                       [&app] { app->show_application(kMainLabel); });
      if (!instance) return 0;
    }
    app = std::make_unique<shell::Application>(config);

    // 2. The main window. Its web process starts at once and loads the page while the rest is
    //    set up here; nothing it asks for is answered before the event loop runs, below.
    app->create_window(main_window_spec());
    remove_stale_part_files(shell::download_dir());

    // 3. The tray's menu is built for the signed-out state before anything can report a sign-in.
    shell::Tray tray(std::string(kBundleIdentifier), tray_icon_png(),
                     [&app](const std::string& id) { on_tray_item(*app, id); });
    tray.set_menu(build_tray_menu(false));

    // 4. Host commands; the store files are served by the shell's bridge to every window.
    app->set_commands(cmd::commands());

    // 5. The sign-in state reported by any window drives the tray menu.
    app->events().listen("transfer-login-info", [&app, &tray](const auto& payload) {
      if (auto signed_in = signed_in_from_payload(payload))
        update_tray_menu(*app, tray, *signed_in);
    });

    // 6. Tray clicks arrive through the callback given to the tray above.
    // 7. Window events: closing the main window hides the whole application where a tray host
    //    shows the icon that brings it back; without one nothing could, so closing it quits (task
    //    scripts run on the server and go on).
    app->set_close_request_handler(
        [&tray](shell::Window& window) { return close_action(window.label(), tray.has_host()); });
    // A hidden application whose tray host went away would have no way back.
    tray.on_host_changed([&app](bool present) {
      if (!present && app->application_hidden()) app->show_application(kMainLabel);
    });

    // 8. The event loop.
    return app->run();
  } catch (const shell::HostError& e) {
    std::fprintf(stderr, "%s cannot start: %s\n", kProductName.data(), e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s stopped on an unexpected error: %s\n", kProductName.data(), e.what());
    return 1;
  }
}
