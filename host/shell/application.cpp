/*
 * Builds the host process around one web context and a map of windows keyed by id. Page calls come
 * in from a window, pass to answer_page_call, and answers or notices go back by window id, so a
 * late one for a closed window is dropped. Every opening or closing of a window is followed by a
 * broadcast of the current labels. The pages themselves are served from memory through the app:
 * scheme. The context and its scheme must be set up before the first window is created, which the
 * constructor sees to.
 */
#include "application.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>

#include "bridge.h"
#include "bridge_script.h"
#include "error.h"
#include "main_thread.h"
#include "opener.h"
#include "outside_input.h"
#include "paths.h"
#include "window_fit.h"

namespace shell {

// Members are built in the order the header declares them, not the order written here: config_
// comes first because the others read it, pins_ before net_ and downloads_, which share it, and
// ssh_ before tunnel_. Moving a declaration can hand a constructor an unbuilt member.
Application::Application(AppConfig config)
    : config_(std::move(config)),
      events_([this](const nlohmann::json& message) { broadcast(message); },
              [this](std::uint64_t window_id, const nlohmann::json& message) {
                post_to_window(window_id, message);
              }),
      store_(config_dir(config_.bundle_identifier)),
      net_(config_.net_limits, config_.http_methods, pins_),
      downloads_(config_.net_limits, pins_),
      workers_(4),
      credentials_(config_.credential_schema.empty() ? config_.bundle_identifier + ".Credential"
                                                     : config_.credential_schema),
      notifier_(g_get_application_name() ? g_get_application_name() : config_.bundle_identifier),
      tunnel_(ssh_, [this](const nlohmann::json& state) {
        broadcast({{"kind", "ssh"}, {"state", state}});
      }) {
  // Over a file-size limit the kernel would end the process at the first write past it; ignored,
  // that write fails with EFBIG and the command that made it reports "File too large".
  std::signal(SIGXFSZ, SIG_IGN);
  // Saves cut short by a crash or a kill leave their temporary files; only this instance writes
  // the store from here on.
  store_.remove_stale_temporaries();
  // A click on a notification brings back the window whose page posted it, and tells that page.
  notifier_.on_clicked([this](std::uint64_t window_id, const std::string& tag) {
    // The click may come long after the post, when the window has closed; then nothing happens.
    auto it = windows_.find(window_id);
    if (it == windows_.end()) return;
    // The label is taken from a window that exists, as show_application ends the process for an
    // unknown one.
    if (application_hidden()) show_application(it->second->label());
    // Needed even when the application is not hidden: a window hidden on its own is not in
    // hidden_by_app_.
    it->second->show_and_focus();
    post_to_window(window_id, {{"kind", "notification"}, {"tag", tag}});
  });
  context_ = adopt(webkit_web_context_new());
  // The raw this pointer is handed over without a destroy function, so this object has to outlive
  // any request the context serves.
  webkit_web_context_register_uri_scheme(context_.get(), "app", serve_asset, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, "app");
  // Lets CORS requests be made to app: addresses; module scripts, for one, are fetched that way.
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "app");
  if (config_.views.automation) {
    webkit_web_context_set_automation_allowed(context_.get(), TRUE);
    g_signal_connect(context_.get(), "automation-started", G_CALLBACK(on_automation_started), this);
  }
}

Application::~Application() {
  // hidden_by_app_ is declared after windows_ and so would be destroyed before it. Clearing here
  // lets the windows go while every member they may report to still exists.
  windows_.clear();
  if (loop_) g_main_loop_unref(loop_);
}

Window& Application::create_window(const WindowSpec& spec) {
  if (spec.label.empty()) throw HostError("a window needs a label");
  if (spec.label.size() > kMaxLabelLength || has_control_character(spec.label)) {
    throw HostError("a window label is at most " + std::to_string(kMaxLabelLength) +
                    " characters without control characters: " + excerpt(spec.label));
  }
  if (spec.route.size() > kMaxAddressLength || has_control_character(spec.route)) {
    throw HostError("not a route of the app: " + excerpt(spec.route));
  }
  // Labels are unique because pages address windows by them and find_window stops at the first
  // match.
  if (find_window(spec.label)) throw HostError("a window labelled " + spec.label + " exists");
  // Ids start at 1 and are not reused, so a message meant for a closed window cannot reach a newer
  // one.
  const std::uint64_t id = next_window_id_++;
  // WindowOwner is a private base, so the conversion has to happen inside a member;
  // std::make_unique could not do it.
  WindowOwner& owner = *this;
  // The script is made before the window enters the map, so its label list lacks the new window.
  // With "main" open, "settings" starts with ["main"], and the broadcast below then sends
  // ["main","settings"].
  auto window = std::make_unique<Window>(owner, context_.get(), config_.views, id, spec,
                                         bridge_script_for(spec.label));
  Window& created = *window;
  windows_.emplace(id, std::move(window));
  broadcast_labels();
  return created;
}

Window* Application::find_window(std::string_view label) {
  for (auto& [id, window] : windows_) {
    if (window->label() == label) return window.get();
  }
  return nullptr;
}

std::vector<std::string> Application::labels() const {
  std::vector<std::string> out;
  for (const auto& [id, window] : windows_) out.push_back(window->label());
  return out;
}

void Application::post_to_window(std::uint64_t window_id, const nlohmann::json& message) {
  auto it = windows_.find(window_id);
  if (it != windows_.end()) it->second->post(message);
}

// The table is replaced first, and the result tells net_ which connections to drop. If the
// replacement throws, none are dropped.
void Application::set_certificate_pins(const nlohmann::json& pins) {
  // The downloads need nothing more: a pinned transfer never shares its connection.
  net_.drop_connections_to(pins_->replace(pins));
}

void Application::broadcast(const nlohmann::json& message) {
  // Posting must not close a window, as erasing the current entry would invalidate the iteration.
  for (auto& [id, window] : windows_) window->post(message);
}

void Application::broadcast_labels() { broadcast({{"kind", "labels"}, {"labels", labels()}}); }

void Application::page_called(Window& window, const std::string& op, const nlohmann::json& args,
                              Reply reply) {
  answer_page_call(*this, window, op, args, std::move(reply));
}

// The window keeps its id across pages, so without this, notices for the old page's sockets would
// be posted to the new page.
void Application::page_replaced(Window& window) {
  // The old page's sockets and requests go with it.
  net_.drop_owner(window.id());
}

// No page call waits for an answer here, so a refused or failed address is only logged.
void Application::external_link_clicked(Window& /*window*/, std::string_view uri) {
  try {
    open_in_browser(uri);
  } catch (const HostError& e) {
    g_warning("%s", e.what());
  }
}

void Application::open_in_browser(std::string_view url) const {
  open_in_default_browser(url, config_.views.drawing.variables_set);
}

void Application::window_destroyed(Window& window) {
  // The id is read first because the erase below destroys the object that window refers to; it
  // must not be touched after that.
  const std::uint64_t id = window.id();
  net_.drop_owner(id);
  // A stale id left here would keep application_hidden() true after the last hidden window had
  // gone.
  std::erase(hidden_by_app_, id);
  windows_.erase(id);
  broadcast_labels();
}

CloseAnswer Application::close_requested(Window& window) {
  // Without a handler, a close request simply closes the window.
  switch (close_handler_ ? close_handler_(window) : CloseAction::close) {
    case CloseAction::close:
      return CloseAnswer::close;
    case CloseAction::hide_application:
      hide_application();
      return CloseAnswer::keep_open;
    case CloseAction::quit:
      // Does not return, so nothing falls through to the code below.
      quit(0);
  }
  return CloseAnswer::keep_open;
}

void Application::hide_application() {
  for (auto& [id, window] : windows_) {
    // Windows already hidden are not recorded, so show_application leaves hidden what a page hid
    // itself.
    if (gtk_widget_get_visible(GTK_WIDGET(window->gtk()))) {
      window->hide();
      // A listed window may have been brought up alone since. With ids 1 and 2 hidden, showing 2
      // and hiding again finds 2 still listed and must not add it twice.
      if (std::find(hidden_by_app_.begin(), hidden_by_app_.end(), id) == hidden_by_app_.end()) {
        hidden_by_app_.push_back(id);
      }
    }
  }
}

void Application::show_application(std::string_view front_label) {
  auto hidden = std::move(hidden_by_app_);
  // A moved-from vector has no specified content, and application_hidden() relies on it being
  // empty from here on.
  hidden_by_app_.clear();
  for (auto id : hidden) {
    auto it = windows_.find(id);
    if (it != windows_.end()) it->second->show();
  }
  Window* front = find_window(front_label);
  if (!front) {
    // g_error ends the process, so callers must pass the label of an open window. The length is
    // given because a string_view need not end in a NUL.
    g_error("no window labelled %.*s to bring back", static_cast<int>(front_label.size()),
            front_label.data());
  }
  front->show_and_focus();
}

void Application::run_command(const std::string& name, const nlohmann::json& args,
                              const CommandCaller& caller, CommandDone answer) {
  // Handlers finish on any thread; the page is answered on the main loop.
  CommandDone done = [answer = std::move(answer)](CommandOutcome outcome) {
    // The outcome moves into the posted function, since the handler's thread may have left its
    // frame before the main loop runs it.
    post_to_main([answer, outcome = std::move(outcome)] { answer(outcome); });
  };
  CommandCall call{*this, name, args, caller, std::move(done)};
  if (!commands_.dispatch(name, call)) call.fail("command " + name + " not found");
}

std::string Application::bridge_script_for(const std::string& label) const {
  // The configuration folder comes with the page, so that opening the settings file, the first
  // thing every page does, does not wait for an answer from this side.
  nlohmann::json init = {
      {"label", label}, {"labels", labels()}, {"configDir", config_dir(config_.bundle_identifier)}};
  // The braces keep INIT in a block of its own, out of reach of the page's scripts. The JSON dump
  // doubles as a JavaScript literal, so a quote in a label arrives escaped.
  std::string script = "{\nconst INIT = " + init.dump() + ";\n";
  script += bridge_script();
  script += "\n}\n";
  return script;
}

int Application::run() {
  loop_ = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(loop_);
  return exit_status_;
}

void Application::quit(int status) {
  // Ends at once: every persistent write has completed before its call returned, and tearing
  // down web views only delays the exit.
  std::fflush(nullptr);
  // _exit runs no destructors, so the tunnel has to be closed by hand.
  tunnel_.close();
  ::_exit(status);
}

void Application::serve_asset(WebKitURISchemeRequest* request, gpointer self) {
  auto* app = static_cast<Application*>(self);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (!is_app_address(uri)) {
    GError* error =
        g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Unknown address %s", uri ? uri : "");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const Asset* asset =
      resolve_asset(app->config_.assets, webkit_uri_scheme_request_get_path(request));
  if (!asset) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "The UI is not built in");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // The stream reads the asset's bytes in place and frees nothing, so they must stay valid for as
  // long as it is read.
  auto stream = adopt(g_memory_input_stream_new_from_data(
      asset->begin, static_cast<gssize>(asset->size()), nullptr));
  auto response =
      adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(asset->size())));
  // The type follows the asset found, not the path asked for: a route such as /settings is
  // answered with /index.html and must be sent as HTML.
  const std::string type(mime_type_for(asset->path));
  webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void Application::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                        gpointer self) {
  auto* info = webkit_application_info_new();
  webkit_application_info_set_name(info, g_get_prgname() ? g_get_prgname() : "app");
  webkit_automation_session_set_application_info(session, info);
  // The session holds its own reference by now, so this gives up only ours.
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view",
                   G_CALLBACK(+[](WebKitAutomationSession*, gpointer self) -> WebKitWebView* {
                     auto* app = static_cast<Application*>(self);
                     // The driver's first browsing context is the window the app opened at start.
                     if (!app->automation_gave_first_view_ && !app->windows_.empty()) {
                       app->automation_gave_first_view_ = true;
                       return app->windows_.begin()->second->view();
                     }
                     WindowSpec spec;
                     spec.label = "webdriver-" + std::to_string(++app->automation_windows_);
                     spec.title = spec.label;
                     spec.route.clear();
                     return app->create_window(spec).view();
                   }),
                   self);
}

}  // namespace shell
