#pragma once
// One native window holding one web view that shows a route of the embedded UI.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drawing_mode.h"
#include "gobject_ptr.h"
#include "reply.h"

namespace shell {

struct WindowSpec {
  std::string label;
  std::string route = "/";  // path of the UI, e.g. "/main/examplecode/train"
  std::string title;
  int width = 800;
  int height = 600;
  int min_width = 0;
  int min_height = 0;
};

// How every web view of an application is set up.
struct ViewSettings {
  // Run under WebDriver: automation is allowed and every view is marked as controlled by it.
  bool automation = false;
  // Copy the pages' console messages to standard output (diagnostics).
  bool console_to_stdout = false;
  // What a window shows before its page has painted (a CSS colour), so it never flashes white.
  std::string background = "#FFFFFF";
  // As prepared at the start of main (prepare_drawing).
  DrawingSetup drawing;
};

class Window;

// Whether a window closes when asked to (its close button, or a page asking).
enum class CloseAnswer { close, keep_open };

// What a window reports to whoever owns it, on the main thread. The window decides nothing of the
// owner's: it asks, and does what the answer says.
class WindowOwner {
 public:
  virtual ~WindowOwner() = default;
  // The window's page called the host. The call is from a page of the app, within bounds and
  // an object with a text "op"; `reply` answers it.
  virtual void page_called(Window& window, const std::string& op, const nlohmann::json& args,
                           Reply reply) = 0;
  // A new document starts loading: what the old page had under way belongs to nobody now.
  virtual void page_replaced(Window& window) = 0;
  // A link to another site that the page meant for a new window; the window itself stays.
  virtual void external_link_clicked(Window& window, std::string_view uri) = 0;
  virtual CloseAnswer close_requested(Window& window) = 0;
  // The native window is gone; the owner deletes the Window object, here or later.
  virtual void window_destroyed(Window& window) = 0;
};

class Window {
 public:
  // The size, minimum size and title of `spec` are first brought within the screen's work area
  // and a sane length (window_fit.h). `bridge_script` is injected into every page it shows.
  Window(WindowOwner& owner, WebKitWebContext* context, const ViewSettings& view, std::uint64_t id,
         const WindowSpec& spec, const std::string& bridge_script);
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
  // Brought to a sane length as the title given at creation is.
  void set_title(std::string_view title);
  // Closes at once, without asking the owner. The Window object is gone on return when the owner
  // deletes it on `window_destroyed`.
  void destroy();
  // Takes this inner size, clamped into kSmallestWindow .. the work area of the window's screen. A
  // size below the minimum is taken as asked (the minimum then follows it down, as a programmatic
  // resize does on macOS); a later resize at or above the minimum puts the minimum back.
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

  WindowOwner& owner_;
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
