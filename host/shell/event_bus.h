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

  // `deliver` sends a page message to every open window.
  explicit EventBus(Deliver deliver) : deliver_(std::move(deliver)) {}

  void listen(const std::string& name, HostListener listener);
  void emit(const std::string& name, const std::optional<nlohmann::json>& payload);

 private:
  Deliver deliver_;
  std::map<std::string, std::vector<HostListener>> listeners_;
  std::uint64_t next_id_ = 1;
};

}  // namespace shell
