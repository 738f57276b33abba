#pragma once
// One native window holding one web view that shows a route of the embedded UI.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "gobject_ptr.h"

namespace shell {

class Application;

struct WindowSpec {
  std::string label;
  std::string route = "/";  // path of the UI, e.g. "/main/examplecode/train"
  std::string title;
  int width = 800;
  int height = 600;
  int min_width = 0;
  int min_height = 0;
};

class Window {
 public:
  // The size, minimum size and title of `spec` are first brought within the screen's work area
  // and a sane length (window_fit.h).
  Window(Application& app, std::uint64_t id, const WindowSpec& spec);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  const std::string& label() const { return label_; }
  std::uint64_t id() const { return id_; }
  GtkWindow* gtk() const { return window_; }
  WebKitWebView* view() const { return view_; }
  // Whether the window has the keyboard focus.
  bool is_active() const { return gtk_window_is_active(window_) != FALSE; }

  // Sends a message to the page, or keeps it until the page's bridge says it is ready.
  void post(const nlohmann::json& message);
  // The page's bridge is ready: deliver what was kept.
  void mark_ready();

  // Shows the window where it was when it was hidden.
  void show();
  void show_and_focus();
  void hide();
  void request_close();  // as if the user clicked the close button
  // Closes at once, without asking the close handler. The Window object is gone on return.
  void destroy();
  // Takes this inner size, clamped to the work area of the window's screen. A size below the
  // minimum is taken as asked (the minimum then follows it down, as a programmatic resize does on
  // macOS); a later resize at or above the minimum puts the minimum back.
  void resize(int width, int height);

 private:
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static void on_active_changed(GObject*, GParamSpec*, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                                   gpointer self);
  static gboolean on_script_message(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*,
                                    gpointer self);

  void deliver(const std::string& script);
  void paint_behind_view(const GdkRGBA& colour);
  void disconnect_signals();
  void set_minimum(int width, int height);

  Application& app_;
  std::uint64_t id_;
  std::string label_;
  GtkWindow* window_ = nullptr;  // owned by GTK as a toplevel; destroyed through close
  WebKitWebView* view_ = nullptr;
  GObjectPtr<WebKitUserContentManager> content_manager_;
  struct Position {
    int x = 0;
    int y = 0;
  };

  int min_width_ = 0;
  int min_height_ = 0;
  std::optional<Position> hidden_at_;
  bool ready_ = false;
  std::vector<std::string> kept_;
};

}  // namespace shell
