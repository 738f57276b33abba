/*
 * Looks through outside text for control characters and builds the messages that refuse it.
 * check_address tests the length first, then the characters, then the scheme, and each refusal
 * goes through one lambda that throws with a shortened, escaped quotation of the input.
 */
#include "outside_input.h"

#include <algorithm>

#include "error.h"

namespace shell {

bool has_control_character(std::string_view text) {
  // Read as unsigned, the bytes of UTF-8 text stay at 0x80 or above; as negative chars they would
  // fall below 0x20 and count as control characters.
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

std::string excerpt(std::string_view text) {
  constexpr std::size_t kShown = 80;
  std::size_t cut = std::min(text.size(), kShown);
  // Cut on a UTF-8 character boundary.
  while (cut < text.size() && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
    --cut;
  }
  std::string shown;
  // Control characters are shown escaped: a NUL would end the message early, a line break
  // would forge another line.
  for (unsigned char c : text.substr(0, cut)) {
    if (c >= 0x20 && c != 0x7F) {
      shown += static_cast<char>(c);
    } else {
      constexpr char kHex[] = "0123456789abcdef";
      shown += {'\\', 'x', kHex[c >> 4], kHex[c & 0xF]};
    }
  }
  if (cut < text.size()) shown += "… (" + std::to_string(text.size()) + " bytes)";
  return shown;
}

void check_address(std::string_view url, std::initializer_list<std::string_view> schemes,
                   std::string_view what) {
  auto refuse = [&](const std::string& reason) {
    throw HostError(std::string(what) + " " + excerpt(url) + ": " + reason);
  };
  if (url.size() > kMaxAddressLength) {
    refuse("longer than " + std::to_string(kMaxAddressLength) + " characters");
  }
  if (has_control_character(url)) refuse("holds a control character");
  for (std::string_view scheme : schemes) {
    if (url.size() > scheme.size() + 3 && url.starts_with(scheme) &&
        url.substr(scheme.size(), 3) == "://") {
      return;
    }
  }
  std::string allowed;
  for (std::string_view scheme : schemes) {
    allowed += (allowed.empty() ? "" : ", ") + std::string(scheme);
  }
  refuse("only " + allowed + " addresses are allowed");
}

}  // namespace shell
