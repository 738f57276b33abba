#pragma once
// Named events between the pages of every window and the host's own listeners.

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace shell {

// A host listener gets the payload's JSON text, or nothing when the event carried none.
using HostListener = std::function<void(const std::optional<std::string>& payload)>;

class EventBus {
 public:
  using Deliver = std::function<void(const nlohmann::json& message)>;
  using DeliverTo = std::function<void(std::uint64_t window_id, const nlohmann::json& message)>;

  // `deliver` sends a page message to every open window, `deliver_to` to one window (if it is
  // still open).
  EventBus(Deliver deliver, DeliverTo deliver_to)
      : deliver_(std::move(deliver)), deliver_to_(std::move(deliver_to)) {}

  void listen(const std::string& name, HostListener listener);
  void emit(const std::string& name, const std::optional<nlohmann::json>& payload);
  // An event from the host to the page of one window only, such as a report on work that page
  // asked for; the host's own listeners do not hear it.
  void emit_to(std::uint64_t window_id, const std::string& name, const nlohmann::json& payload);

 private:
  Deliver deliver_;
  DeliverTo deliver_to_;
  std::map<std::string, std::vector<HostListener>> listeners_;
  std::uint64_t next_id_ = 1;
};

}  // namespace shell
