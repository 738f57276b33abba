#include "opener.h"

#include "error.h"
#include "outside_input.h"

namespace shell {
namespace {

// \w of the pattern: ASCII letters, digits and "_".
bool is_word_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// "." of the pattern: anything but a line break.
bool is_line_character(char c) { return c != '\n' && c != '\r'; }

}  // namespace

// std::regex matches by recursion, one stack frame per character: an address of some ten
// thousand characters overflowed the stack. The pattern needs no backtracking: after the scheme
// comes one word character, and then at least one more character of the same line.
bool opener_allows(std::string_view url) {
  for (std::string_view scheme : {"mailto:", "tel:", "http://", "https://"}) {
    if (!url.starts_with(scheme)) continue;
    const std::size_t at = scheme.size();
    return url.size() > at + 1 && is_word_character(url[at]) && is_line_character(url[at + 1]);
  }
  return false;
}

bool is_external_link(std::string_view url) {
  for (std::string_view prefix : {"http://", "https://", "mailto:", "tel:"}) {
    if (url.starts_with(prefix)) return true;
  }
  return false;
}

GObjectPtr<GAppLaunchContext> user_launch_context(std::span<const std::string> app_variables) {
  auto launch = adopt(g_app_launch_context_new());
  for (const std::string& name : app_variables) {
    g_app_launch_context_unsetenv(launch.get(), name.c_str());
  }
  return launch;
}

void open_in_default_browser(std::string_view url, std::span<const std::string> app_variables) {
  if (url.size() > kMaxAddressLength) {
    throw HostError("Not allowed to open " + excerpt(url) + ": longer than " +
                    std::to_string(kMaxAddressLength) + " characters");
  }
  if (!opener_allows(url) || has_control_character(url)) {
    throw HostError("Not allowed to open " + std::string(url));
  }
  const std::string address(url);
  auto launch = user_launch_context(app_variables);
  GErrorHolder error;
  if (!g_app_info_launch_default_for_uri(address.c_str(), launch.get(), error.out())) {
    throw HostError("Cannot open " + address + ": " + error.message());
  }
}

}  // namespace shell
