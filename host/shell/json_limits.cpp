#include "json_limits.h"

namespace shell {

nlohmann::json parse_bounded_json(std::string_view text, std::string& error, int max_depth) {
  using json = nlohmann::json;
  bool too_deep = false;
  // The parser itself keeps its own stack (no recursion); the callback only has to notice the
  // first container that opens at the limit and drop it.
  auto callback = [&](int depth, json::parse_event_t event, json&) {
    const bool opens =
        event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
    if (opens && depth >= max_depth) too_deep = true;
    return !too_deep;
  };
  json value = json::parse(text.begin(), text.end(), callback, /*allow_exceptions=*/false);
  if (too_deep) {
    error = "nested deeper than " + std::to_string(max_depth) + " levels";
    return nullptr;
  }
  if (value.is_discarded()) {
    error = "not valid JSON";
    return nullptr;
  }
  return value;
}

}  // namespace shell
