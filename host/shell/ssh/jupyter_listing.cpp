/*
 * Each line is parsed on its own, checked field by field and rebuilt as a new object, so that
 * nothing outside the six checked fields reaches the result. A line that fails a required check
 * yields nothing, and the loop goes on with the next.
 */
#include "jupyter_listing.h"

#include <optional>
#include <string>

#include "outside_input.h"

namespace shell::ssh {
namespace {

constexpr std::size_t kMaxFieldLength = 4096;

// A value that is missing, not a string, too long or holding control characters reads as absent,
// so a caller's fallback covers a bad value just as it covers a missing one.
std::optional<std::string> text_field(const nlohmann::json& info, const char* name) {
  auto it = info.find(name);
  if (it == info.end() || !it->is_string()) return std::nullopt;
  auto text = it->get<std::string>();
  if (text.size() > kMaxFieldLength || has_control_character(text)) return std::nullopt;
  return text;
}

std::optional<nlohmann::json> server_of(std::string_view line) {
  // With exceptions turned off, text that is not JSON gives a discarded value, which fails the
  // object test.
  const auto info = nlohmann::json::parse(line, nullptr, false);
  if (!info.is_object()) return std::nullopt;
  const auto url = text_field(info, "url");
  const auto port = info.find("port");
  if (!url || !url->starts_with("http") || port == info.end() || !port->is_number_integer()) {
    return std::nullopt;
  }
  // Read wide before the range check: 65537 cut to 16 bits first would pass as port 1.
  const auto port_number = port->get<long long>();
  if (port_number < 1 || port_number > 65535) return std::nullopt;
  // Older servers name the root folder `notebook_dir`.
  auto root = text_field(info, "root_dir");
  if (!root) root = text_field(info, "notebook_dir");
  const std::string token = text_field(info, "token").value_or("");
  return nlohmann::json{{"url", *url},
                        {"port", port_number},
                        {"baseUrl", text_field(info, "base_url").value_or("/")},
                        {"rootDir", root.value_or("")},
                        {"hasToken", !token.empty()},
                        {"token", token}};
}

}  // namespace

nlohmann::json parse_server_list(std::string_view output) {
  auto servers = nlohmann::json::array();
  while (!output.empty() && servers.size() < kMaxListedServers) {
    const auto end = output.find('\n');
    // A last line without its newline may have been cut at the size bound: it is still tried,
    // and skipped if it does not parse.
    if (auto server = server_of(output.substr(0, end))) servers.push_back(std::move(*server));
    if (end == std::string_view::npos) break;
    output.remove_prefix(end + 1);
  }
  return servers;
}

}  // namespace shell::ssh
