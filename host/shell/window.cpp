/*
 * Puts a WebKit view in a GTK window and carries JSON between the page in it and the window's
 * owner. Calls from the page arrive in on_script_message(), which checks them and hands them to
 * the owner with a reply object; post() goes the other way and holds messages back until
 * mark_ready(). Each new page load clears that readiness again. GTK and WebKit callbacks get the
 * Window as a raw pointer, so they must be disconnected before it goes, whether GTK or the
 * destructor ends the window first.
 */
#include "window.h"

#include <gdk/gdkx.h>

#include <algorithm>

#include "assets.h"
#include "json_limits.h"
#include "opener.h"
#include "window_fit.h"

namespace shell {
namespace {

// Far above any call the pages make (the largest are request bodies of a few kilobytes).
constexpr std::size_t kMaxCallBytes = std::size_t{64} << 20;

}  // namespace

Window::Window(WindowOwner& owner, WebKitWebContext* context, const ViewSettings& view,
               std::uint64_t id, const WindowSpec& spec, const std::string& bridge_script)
    : owner_(owner), id_(id), label_(spec.label) {
  // Only size and title come from the fitted spec; label and route are taken from `spec` itself.
  const WindowSpec fitted = fit_to_area(spec, work_area(nullptr));
  content_manager_ = adopt(webkit_user_content_manager_new());
  const std::string app_pages = std::string(kAppOrigin) + "*";
  const gchar* allow[] = {app_pages.c_str(), nullptr};
  // Injected at document start, so the bridge exists before the page's own scripts run, and only
  // in the top frame of pages under the app's origin.
  WebKitUserScript* user_script =
      webkit_user_script_new(bridge_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content_manager_.get(), user_script);
  webkit_user_script_unref(user_script);
  // The name registered here must equal the detail after "::" in the signal below, or calls from
  // the page reach no handler.
  webkit_user_content_manager_register_script_message_handler_with_reply(content_manager_.get(),
                                                                         "host", nullptr);
  g_signal_connect(content_manager_.get(), "script-message-with-reply-received::host",
                   G_CALLBACK(on_script_message), this);

  // The context, the content manager and the automation flag can be set only while the view is
  // constructed, hence g_object_new with properties.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                       "user-content-manager", content_manager_.get(),
                                       "is-controlled-by-automation", view.automation, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  if (view.drawing.mode == DrawingMode::software) {
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, view.console_to_stdout);
  GdkRGBA background;
  // A colour that does not parse leaves both the view and the window with their default
  // backgrounds.
  const bool has_background = gdk_rgba_parse(&background, view.background.c_str());
  if (has_background) webkit_web_view_set_background_color(view_, &background);
  // Returning TRUE suppresses WebKit's own context menu. The handler needs no Window, so it is
  // connected without one.
  g_signal_connect(view_, "context-menu", G_CALLBACK(+[]() { return TRUE; }), nullptr);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);

  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  if (has_background) paint_behind_view(background);
  gtk_window_set_title(window_, fitted.title.c_str());
  gtk_window_set_default_size(window_, fitted.width, fitted.height);
  min_width_ = fitted.min_width;
  min_height_ = fitted.min_height;
  set_minimum(min_width_, min_height_);
  gtk_window_set_role(window_, label_.c_str());
  // The container takes over the view's floating reference: `view_` is only borrowed and ends with
  // the window.
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window_, "notify::is-active", G_CALLBACK(on_active_changed), this);

  if (!spec.route.empty()) {
    // One leading slash is dropped, so "/settings" and "settings" lead to the same address. With
    // an empty route the window opens without loading a page.
    const std::string uri =
        std::string(kAppOrigin) + (spec.route.front() == '/' ? spec.route.substr(1) : spec.route);
    webkit_web_view_load_uri(view_, uri.c_str());
  }
  gtk_widget_show_all(GTK_WIDGET(window_));
  gtk_window_present(window_);
}

// `window_` is null when GTK has already destroyed the window. Otherwise the signals go first, so
// that destroying the widget here does not call on_destroy() and report back to the owner.
Window::~Window() {
  if (window_) {
    disconnect_signals();
    gtk_widget_destroy(GTK_WIDGET(window_));
  }
}

void Window::paint_behind_view(const GdkRGBA& colour) {
  // The window's own background shows until the view's first frame and wherever a resize is ahead
  // of the view, so it takes the page's colour as well.
  GCharPtr css_colour(gdk_rgba_to_string(&colour));
  const std::string rule = std::string("window { background-color: ") + css_colour.get() + "; }";
  auto provider = adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(provider.get(), rule.c_str(), -1, nullptr);
  // The provider is added to this window's style context alone, so other windows and the child
  // widgets are not styled by it.
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window_)),
                                 GTK_STYLE_PROVIDER(provider.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// Matches handlers by their data pointer, so a new signal connected with `this` on one of these
// three objects is covered, while one on another object needs its own line.
void Window::disconnect_signals() {
  g_signal_handlers_disconnect_by_data(window_, this);
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(content_manager_.get(), this);
}

void Window::post(const nlohmann::json& message) {
  // JSON text is also a valid JavaScript expression, so the dump can stand as the argument without
  // further quoting.
  std::string script = "window.__hostReceive(" + message.dump() + ");";
  if (ready_) {
    deliver(script);
  } else {
    kept_.push_back(std::move(script));
  }
}

// Sends the kept scripts in the order they were posted. They are moved out first, so the loop does
// not depend on `kept_` while it runs.
void Window::mark_ready() {
  ready_ = true;
  auto kept = std::move(kept_);
  kept_.clear();
  for (const auto& script : kept) deliver(script);
}

void Window::deliver(const std::string& script) {
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

void Window::show() {
  // A window manager places a window that maps again as if it were new; put it back instead.
  if (hidden_at_) gtk_window_move(window_, hidden_at_->x, hidden_at_->y);
  // Forgotten once used, so a second show() does not pull back a window the user has moved since.
  hidden_at_.reset();
  gtk_widget_show(GTK_WIDGET(window_));
}

void Window::show_and_focus() {
  // Must come before presenting, which would itself map a hidden window without restoring its
  // place.
  show();
  gtk_window_present_with_time(window_, GDK_CURRENT_TIME);
}

void Window::set_title(std::string_view title) {
  gtk_window_set_title(window_, sane_title(title).c_str());
}

void Window::hide() {
  // Only X11 lets a window learn and choose its place; a Wayland compositor places it itself.
  if (GDK_IS_X11_DISPLAY(gtk_widget_get_display(GTK_WIDGET(window_))) &&
      gtk_widget_get_visible(GTK_WIDGET(window_))) {
    // Recorded only while the window is visible, so hiding it twice keeps the first position.
    Position at;
    gtk_window_get_position(window_, &at.x, &at.y);
    hidden_at_ = at;
  }
  gtk_widget_hide(GTK_WIDGET(window_));
}

// Goes through "delete-event", so the owner is asked in on_delete() and may refuse; destroy()
// below skips that question.
void Window::request_close() { gtk_window_close(window_); }

void Window::destroy() { gtk_widget_destroy(GTK_WIDGET(window_)); }

void Window::set_minimum(int width, int height) {
  GdkGeometry hints{};
  hints.min_width = width;
  hints.min_height = height;
  gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
}

void Window::resize(int requested_width, int requested_height) {
  const Area area = work_area(window_);
  const int width = fit_extent(requested_width, kSmallestWindow.width, area.width);
  const int height = fit_extent(requested_height, kSmallestWindow.height, area.height);
  // The minimum must give way first, or GTK would hold the window at it. With a minimum width of
  // 800, a fitted width of 500 lowers it to 500; a later resize to 1000 brings back 800, never
  // more.
  set_minimum(std::min(width, min_width_), std::min(height, min_height_));
  gtk_window_resize(window_, width, height);
}

gboolean Window::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* w = static_cast<Window*>(self);
  // FALSE lets GTK go on to destroy the window, which leads to on_destroy(); TRUE keeps it open.
  return w->owner_.close_requested(*w) == CloseAnswer::close ? FALSE : TRUE;
}

void Window::on_destroy(GtkWidget*, gpointer self) {
  auto* w = static_cast<Window*>(self);
  w->disconnect_signals();
  // Cleared so that the destructor does not destroy the widget again. The owner is told last, as
  // nothing here touches `w` after that call.
  w->window_ = nullptr;
  w->owner_.window_destroyed(*w);
}

void Window::on_active_changed(GObject*, GParamSpec*, gpointer self) {
  auto* w = static_cast<Window*>(self);
  // A page that is not ready yet learns the state of that moment from the answer to its "ready",
  // so a notice kept for it would only arrive stale.
  if (w->ready_) w->post({{"kind", "focus"}, {"focused", w->is_active()}});
}

void Window::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* w = static_cast<Window*>(self);
  // From here post() queues again until the next mark_ready(). Scripts still waiting in `kept_`
  // are not dropped: they go to the new document.
  if (event == WEBKIT_LOAD_STARTED) {
    // A new document: its bridge announces itself again.
    w->ready_ = false;
    w->owner_.page_replaced(*w);
  }
}

gboolean Window::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                  WebKitPolicyDecisionType type, gpointer self) {
  // Must precede the cast below, since a response decision is not a navigation decision. FALSE
  // leaves the choice to WebKit's default; TRUE means it was settled here.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(navigation);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));

  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // The app never opens web windows; the owner may open a link to another site elsewhere.
    if (uri &&
        webkit_navigation_action_get_navigation_type(action) ==
            WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
        is_external_link(uri)) {
      auto* w = static_cast<Window*>(self);
      w->owner_.external_link_clicked(*w, uri);
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // Other addresses are ignored in place, even for a clicked link: only the new-window branch
  // above passes links to the owner.
  if (is_app_address(uri) || (uri && std::string_view(uri) == "about:blank")) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

gboolean Window::on_script_message(WebKitUserContentManager*, JSCValue* value,
                                   WebKitScriptMessageReply* reply, gpointer self) {
  auto* w = static_cast<Window*>(self);
  // Only our own pages may talk to the host.
  if (!is_app_address(webkit_web_view_get_uri(w->view_)) || !jsc_value_is_string(value)) {
    webkit_script_message_reply_return_error_message(reply, "Not allowed");
    return TRUE;
  }
  GCharPtr text(jsc_value_to_string(value));
  const std::string_view message(text.get());
  // Checked before parsing, so an oversized text is never built into a JSON value. Exactly
  // 67108864 bytes still pass.
  if (message.size() > kMaxCallBytes) {
    const std::string refusal = "Host call too large: " + std::to_string(message.size()) +
                                " bytes (at most " + std::to_string(kMaxCallBytes) + ")";
    webkit_script_message_reply_return_error_message(reply, refusal.c_str());
    return TRUE;
  }
  // Bounded nesting: a value a page nests a million levels deep would exhaust the stack when it
  // is written to a store file or passed on to the other windows.
  std::string error;
  nlohmann::json call = parse_bounded_json(message, error);
  if (!error.empty()) {
    const std::string refusal = "Malformed host call: " + error;
    webkit_script_message_reply_return_error_message(reply, refusal.c_str());
    return TRUE;
  }
  // The order matters: `contains` runs before the lookup by key, which would otherwise insert a
  // null "op".
  if (!call.is_object() || !call.contains("op") || !call["op"].is_string()) {
    webkit_script_message_reply_return_error_message(reply, "Malformed host call");
    return TRUE;
  }
  // Missing arguments become an empty object, but a given "args" of another type passes unchanged,
  // so the owner has to check its shape.
  nlohmann::json args = call.value("args", nlohmann::json::object());
  w->owner_.page_called(*w, call["op"].get<std::string>(), args, Reply(reply));
  return TRUE;
}

}  // namespace shell
