/*
 * Shows desktop notifications over the session bus and reports clicks back to the window that
 * posted them. The first post asks the service for its capabilities, and the answer, kept in the
 * shared state, decides whether bodies are escaped; later posts skip that step. Each post travels
 * through the asynchronous calls as one heap object, which every callback takes back into a
 * unique_ptr. The id in the service's reply is remembered with window and tag, so that a later
 * click signal can be matched to them.
 */
#include "notifier.h"

#include <deque>
#include <optional>
#include <utility>

#include "error.h"
#include "gobject_ptr.h"
#include "main_thread.h"

namespace shell {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kObject = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
// The action a service reports when the notification itself is clicked.
constexpr const char* kDefaultAction = "default";

// The limit counts bytes, not characters: 100 two-byte characters fill a title of 200, one more is
// refused. It is tested first, so the scans below run over bounded text.
void check_text(const std::string& text, const char* field, std::size_t limit, bool lines) {
  if (text.size() > limit) {
    throw HostError("the notification " + std::string(field) + " is longer than " +
                    std::to_string(limit) + " bytes");
  }
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    throw HostError("the notification " + std::string(field) + " is not UTF-8 text");
  }
  // Unsigned, because a signed char would make the bytes of multi-byte characters negative and so
  // below 0x20. A tab is refused even where line breaks are allowed.
  for (unsigned char c : text) {
    if ((c < 0x20 && !(lines && c == '\n')) || c == 0x7F) {
      throw HostError("the notification " + std::string(field) + " holds a control character");
    }
  }
}

struct Open {
  std::uint32_t id;
  std::uint64_t window_id;
  std::string tag;
};

}  // namespace

// post does not call this, so a caller has to do it first: the texts go into D-Bus strings, which
// must be UTF-8.
void check_notification(const NotificationSpec& spec) {
  if (spec.title.empty()) throw HostError("a notification needs a title");
  check_text(spec.title, "title", kMaxNotificationTitle, false);
  check_text(spec.body, "body", kMaxNotificationBody, true);
  check_text(spec.tag, "tag", kMaxNotificationTag, false);
}

// The result can be longer than the input: "a<b" grows from 3 bytes to 6. The length bounds
// therefore apply to the text before escaping.
std::string escape_markup(const std::string& text) {
  GCharPtr escaped(g_markup_escape_text(text.data(), static_cast<gssize>(text.size())));
  return escaped.get();
}

struct Notifier::State {
  std::string app_name;
  GObjectPtr<GDBusConnection> bus;
  guint clicks = 0;
  guint closes = 0;
  // Whether the service reads markup in bodies; unknown until it has been asked once.
  std::optional<bool> body_markup;
  std::deque<Open> open;
  Clicked clicked;

  // Runs before the members are destroyed, so the bus reference is still held here. An id of 0
  // means that nothing was subscribed.
  ~State() {
    if (bus && clicks) g_dbus_connection_signal_unsubscribe(bus.get(), clicks);
    if (bus && closes) g_dbus_connection_signal_unsubscribe(bus.get(), closes);
  }

  void forget(std::uint32_t id) {
    std::erase_if(open, [id](const Open& entry) { return entry.id == id; });
  }

  // Forgetting first keeps one entry per id, even if the service hands out an id again, and moves
  // it to the young end. With 64 held, a 65th pushes out the oldest, whose click is then ignored.
  void remember(Open entry) {
    forget(entry.id);
    open.push_back(std::move(entry));
    while (open.size() > kMaxOpenNotifications) open.pop_front();
  }
};

namespace {

using Weak = std::weak_ptr<Notifier::State>;

// Holds the state weakly, so a call under way does not keep it alive after the Notifier is gone.
struct PostCall {
  Weak state;
  std::uint64_t window_id;
  NotificationSpec spec;
  Notifier::Posted done;
};

void finish(PostCall& call, const std::string& error) {
  if (!error.empty()) g_message("A desktop notification was not shown: %s", error.c_str());
  call.done(error);
}

// The reply of a call to the service; null when it failed, after telling the caller why.
GVariant* reply_of(GObject* source, GAsyncResult* result, PostCall& call) {
  GErrorHolder error;
  // The caller owns the returned reply and must unref it.
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out());
  if (!reply) finish(call, error.message());
  return reply;
}

void on_notified(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PostCall> call(static_cast<PostCall*>(data));
  GVariant* reply = reply_of(source, result, *call);
  if (!reply) return;
  guint32 id = 0;
  // Needs no type check: the call named "(u)" as its reply type, so any other reply has already
  // failed.
  g_variant_get(reply, "(u)", &id);
  g_variant_unref(reply);
  // If the state is gone the notification was still shown, so success is reported, but no click on
  // it will be.
  if (auto state = call->state.lock()) state->remember({id, call->window_id, call->spec.tag});
  finish(*call, "");
}

void notify(Notifier::State& state, std::unique_ptr<PostCall> call) {
  const NotificationSpec& spec = call->spec;
  const std::string body = state.body_markup.value_or(true) ? escape_markup(spec.body) : spec.body;
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&actions, "s", kDefaultAction);
  g_variant_builder_add(&actions, "s", "Show");
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  // The 0 asks for a new notification instead of replacing one, and -1 leaves the display time to
  // the service. g_variant_new consumes both builders. The released call belongs to on_notified
  // from here on.
  g_dbus_connection_call(state.bus.get(), kService, kObject, kInterface, "Notify",
                         g_variant_new("(susssasa{sv}i)", state.app_name.c_str(), 0u, "",
                                       spec.title.c_str(), body.c_str(), &actions, &hints, -1),
                         G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kNotificationCallTimeoutMs,
                         nullptr, on_notified, call.release());
}

void on_capabilities(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PostCall> call(static_cast<PostCall*>(data));
  GVariant* reply = reply_of(source, result, *call);
  if (!reply) return;
  bool markup = false;
  GVariantIter* iter = nullptr;
  const gchar* capability = nullptr;
  g_variant_get(reply, "(as)", &iter);
  // "&s" borrows each string from the reply, so the comparison has to happen before the unref
  // below.
  while (g_variant_iter_loop(iter, "&s", &capability)) {
    if (g_strcmp0(capability, "body-markup") == 0) markup = true;
  }
  g_variant_iter_free(iter);
  g_variant_unref(reply);
  auto state = call->state.lock();
  if (!state) {
    finish(*call, "the application is ending");
    return;
  }
  // Set only after a successful answer: when the question fails, that post fails with it and the
  // next one asks again.
  state->body_markup = markup;
  notify(*state, std::move(call));
}

void on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* member,
               GVariant* parameters, gpointer data) {
  // Signals carry no expected type, so each branch checks the parameters before unpacking them.
  auto state = static_cast<Weak*>(data)->lock();
  if (!state) return;
  if (g_strcmp0(member, "NotificationClosed") == 0) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) return;
    guint32 id = 0;
    guint32 reason = 0;
    g_variant_get(parameters, "(uu)", &id, &reason);
    state->forget(id);
    return;
  }
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) return;
  guint32 id = 0;
  const gchar* action = nullptr;
  g_variant_get(parameters, "(u&s)", &id, &action);
  if (g_strcmp0(action, kDefaultAction) != 0) return;
  // The entry stays after a click, until the service reports it closed or newer ones push it out.
  // An id not held here is ignored.
  for (const Open& entry : state->open) {
    if (entry.id != id) continue;
    if (state->clicked) state->clicked(entry.window_id, entry.tag);
    return;
  }
}

// The handler gets a weak pointer of its own, freed with the subscription. A strong one would keep
// the state alive for good, since only its destructor unsubscribes.
guint subscribe(Notifier::State& state, const std::shared_ptr<Notifier::State>& self,
                const char* member) {
  return g_dbus_connection_signal_subscribe(
      state.bus.get(), kService, kInterface, member, kObject, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      on_signal, new Weak(self), [](gpointer data) { delete static_cast<Weak*>(data); });
}

}  // namespace

Notifier::Notifier(std::string app_name) : state_(std::make_shared<State>()) {
  state_->app_name = std::move(app_name);
  // The bus connection is shared with the rest of the process; without a session bus nothing
  // can be shown and every post says so.
  state_->bus = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  // Both signals are subscribed before any post can be made, so no early click or closing is
  // missed.
  if (state_->bus) {
    state_->clicks = subscribe(*state_, state_, "ActionInvoked");
    state_->closes = subscribe(*state_, state_, "NotificationClosed");
  }
}

// Calls under way still finish and run their done; one waiting for the capabilities then reports
// that the application is ending.
Notifier::~Notifier() = default;

// Replaces the earlier handler; an empty one makes clicks go unreported.
void Notifier::on_clicked(Clicked clicked) { state_->clicked = std::move(clicked); }

void Notifier::post(std::uint64_t window_id, NotificationSpec spec, Posted done) {
  auto call =
      std::make_unique<PostCall>(PostCall{state_, window_id, std::move(spec), std::move(done)});
  if (!state_->bus) {
    // Deferred, so the caller hears of it the same way as of every other outcome.
    post_to_main([call = std::shared_ptr<PostCall>(std::move(call))] {
      finish(*call, "no session bus is available");
    });
    return;
  }
  if (state_->body_markup.has_value()) {
    notify(*state_, std::move(call));
    return;
  }
  // Posts made before the first answer arrives each ask for themselves.
  g_dbus_connection_call(state_->bus.get(), kService, kObject, kInterface, "GetCapabilities",
                         nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE,
                         kNotificationCallTimeoutMs, nullptr, on_capabilities, call.release());
}

}  // namespace shell
