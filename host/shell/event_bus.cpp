/*
 * Hands each event to pages through the delivery callbacks and then, for emit() alone, to the host
 * listeners of that name; both paths number events from one counter.
 */
#include "event_bus.h"

namespace shell {

void EventBus::listen(const std::string& name, HostListener listener) {
  listeners_[name].push_back(std::move(listener));
}

void EventBus::emit(const std::string& name, const std::optional<nlohmann::json>& payload) {
  nlohmann::json message = {{"kind", "event"}, {"name", name}, {"id", next_id_++}};
  if (payload) message["payload"] = *payload;
  deliver_(message);

  auto it = listeners_.find(name);
  if (it == listeners_.end()) return;
  // Left empty without a payload, so listeners can tell that from a JSON null, which arrives as
  // "null".
  std::optional<std::string> text;
  if (payload) text = payload->dump();
  // Copy: a listener may add listeners.
  auto listeners = it->second;
  for (const auto& listener : listeners) listener(text);
}

void EventBus::emit_to(std::uint64_t window_id, const std::string& name,
                       const nlohmann::json& payload) {
  deliver_to_(window_id,
              {{"kind", "event"}, {"name", name}, {"id", next_id_++}, {"payload", payload}});
}

}  // namespace shell
