#pragma once
// The shell's application object: the one owner of windows, the web context, the event bus, the
// store files, the network client, the downloader, the worker pool and the SSH tunnel. Everything
// here runs on the main thread unless a member says otherwise.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "assets.h"
#include "commands.h"
#include "credentials.h"
#include "downloader.h"
#include "event_bus.h"
#include "gobject_ptr.h"
#include "net.h"
#include "notifier.h"
#include "ssh/ssh_calls.h"
#include "ssh/ssh_command.h"
#include "ssh/tunnel_keeper.h"
#include "store.h"
#include "window.h"
#include "worker_pool.h"

namespace shell {

struct AppConfig {
  std::string bundle_identifier;
  AssetTable assets;
  ViewSettings views;
  // Deployment settings the pages may read (addresses of outside services and the like).
  nlohmann::json page_settings = nlohmann::json::object();
  // The name under which the credential store files this app's entries (the bundle identifier
  // followed by ".Credential" when empty). Entries are found by it, so it never changes once
  // released.
  std::string credential_schema{};
  // Time limits, size bounds and connection pools of the pages' HTTP requests, sockets and
  // downloads.
  NetLimits net_limits;
  // The HTTP methods the pages may use; any other is refused.
  std::vector<std::string> http_methods = {"GET"};
};

// What a close request on a window (its close button, or a page asking) leads to.
enum class CloseAction {
  close,             // the window closes
  hide_application,  // every window hides; `show_application` brings them back
  quit,              // the process ends with status 0
};
using CloseRequestHandler = std::function<CloseAction(Window& window)>;

class Application : private WindowOwner {
 public:
  explicit Application(AppConfig config);
  ~Application() override;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  const AppConfig& config() const { return config_; }
  EventBus& events() { return events_; }
  StoreFiles& store() { return store_; }
  Net& net() { return net_; }
  // Replaces the certificates pinned per server, which the net and the downloads both apply;
  // connections made under pins that changed are not used again. Throws HostError for a table
  // that is not one (CertificatePins::replace).
  void set_certificate_pins(const nlohmann::json& pins);
  // Downloads run on their own thread, never on the worker pool.
  Downloader& downloads() { return downloads_; }
  WorkerPool& workers() { return workers_; }
  Credentials& credentials() { return credentials_; }
  Notifier& notifier() { return notifier_; }
  // How ssh is run (HALYARD_SSH_CONFIG read once, at start).
  const ssh::SshCommand& ssh() const { return ssh_; }
  // Where the pages' blocking ssh calls run, a few at a time.
  ssh::SshCalls& ssh_calls() { return ssh_calls_; }
  // Its state changes go to every window as `{kind: 'ssh', state}`; it ends with the app.
  ssh::TunnelKeeper& tunnel() { return tunnel_; }

  void set_commands(CommandTable commands) { commands_ = std::move(commands); }
  void set_close_request_handler(CloseRequestHandler handler) {
    close_handler_ = std::move(handler);
  }

  // Creates and shows a window. Throws HostError when the label is taken or empty.
  Window& create_window(const WindowSpec& spec);
  Window* find_window(std::string_view label);
  std::vector<std::string> labels() const;
  // Sends a message to the page of the window with this id, if it is still open.
  void post_to_window(std::uint64_t window_id, const nlohmann::json& message);

  // Hides every window; `show_application` brings back those it hid, each where it was, then
  // fronts `front_label`.
  void hide_application();
  void show_application(std::string_view front_label);
  bool application_hidden() const { return !hidden_by_app_.empty(); }

  // Runs the main loop until `quit`; returns the exit status.
  int run();
  void quit(int status);

  // Runs the command `name`; `answer` is called on the main loop. An unknown name fails with
  // "command <name> not found".
  void run_command(const std::string& name, const nlohmann::json& args, const CommandCaller& caller,
                   CommandDone answer);
  // Opens `url` with the user's default handler, in the environment as the user had it; throws
  // HostError when refused or failed (open_in_default_browser).
  void open_in_browser(std::string_view url) const;

 private:
  // A person looks for servers or trusts a key one at a time; a few more cover several windows.
  static constexpr unsigned kMostSshCallsAtOnce = 4;

  // What the windows report.
  void page_called(Window& window, const std::string& op, const nlohmann::json& args,
                   Reply reply) override;
  void page_replaced(Window& window) override;
  void external_link_clicked(Window& window, std::string_view uri) override;
  // Carries out the close handler's answer.
  CloseAnswer close_requested(Window& window) override;
  void window_destroyed(Window& window) override;

  std::string bridge_script_for(const std::string& label) const;
  void broadcast(const nlohmann::json& message);
  void broadcast_labels();
  static void serve_asset(WebKitURISchemeRequest* request, gpointer self);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession*, gpointer self);

  AppConfig config_;
  GObjectPtr<WebKitWebContext> context_;
  EventBus events_;
  StoreFiles store_;
  std::shared_ptr<CertificatePins> pins_ = std::make_shared<CertificatePins>();
  Net net_;
  Downloader downloads_;
  WorkerPool workers_;
  Credentials credentials_;
  Notifier notifier_;
  ssh::SshCommand ssh_ = ssh::SshCommand::from_environment();
  ssh::SshCalls ssh_calls_{kMostSshCallsAtOnce};
  ssh::TunnelKeeper tunnel_;
  CommandTable commands_;
  CloseRequestHandler close_handler_;
  std::map<std::uint64_t, std::unique_ptr<Window>> windows_;
  std::vector<std::uint64_t> hidden_by_app_;
  std::uint64_t next_window_id_ = 1;
  int automation_windows_ = 0;
  bool automation_gave_first_view_ = false;
  GMainLoop* loop_ = nullptr;
  int exit_status_ = 0;
};

}  // namespace shell
