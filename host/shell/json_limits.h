#pragma once
// Parsing of JSON that comes from outside the process (store files, page calls). Nesting is
// bounded so that no later recursive walk of the value (writing it out, comparing it) can exhaust
// the stack, and so that a file written back stays proportional to the one read.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace shell {

// Far deeper than any record the pages keep, far shallower than what a recursive walk survives.
inline constexpr int kMaxJsonDepth = 64;

// Parses `text`. Fails (null, with `error` saying why) when it is not JSON or when arrays and
// objects nest more than `max_depth` levels deep; `error` is left empty on success.
nlohmann::json parse_bounded_json(std::string_view text, std::string& error,
                                  int max_depth = kMaxJsonDepth);

}  // namespace shell
