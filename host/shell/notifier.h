#pragma once
// Desktop notifications through the freedesktop Notifications service on the session bus, with
// a click on one reported back. Without a bus or a service a notification is simply not shown:
// the caller hears why, and the app goes on.

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace shell {

struct NotificationSpec {
  // Plain text; the body is escaped where the service reads markup.
  std::string title;
  std::string body;
  // The page's name for the notification, handed back when it is clicked.
  std::string tag;
};

// Bounds of what a page may post; longer texts are refused, not cut.
constexpr std::size_t kMaxNotificationTitle = 200;
constexpr std::size_t kMaxNotificationBody = 1000;
constexpr std::size_t kMaxNotificationTag = 1024;
// Notifications remembered for their clicks; the oldest is forgotten first.
constexpr std::size_t kMaxOpenNotifications = 64;
// How long a call to the service may take before it counts as failed.
constexpr int kNotificationCallTimeoutMs = 5000;

// Throws HostError naming the field when a spec breaks the bounds above: empty title, text over
// its length, text that is not UTF-8, control characters (a line break is allowed in the body).
void check_notification(const NotificationSpec& spec);

// Escapes what a markup-reading service would take for markup.
std::string escape_markup(const std::string& text);

class Notifier {
 public:
  // Runs on the main thread when a notification posted by `window_id` is clicked.
  using Clicked = std::function<void(std::uint64_t window_id, const std::string& tag)>;
  // Gets an empty text when the notification was shown, else why not.
  using Posted = std::function<void(const std::string& error)>;

  explicit Notifier(std::string app_name);
  ~Notifier();
  Notifier(const Notifier&) = delete;
  Notifier& operator=(const Notifier&) = delete;

  void on_clicked(Clicked clicked);
  // Never blocks; `done` runs later on the main thread, exactly once.
  void post(std::uint64_t window_id, NotificationSpec spec, Posted done);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace shell
