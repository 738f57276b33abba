#pragma once

#include <string_view>

namespace shell {

// Only mail, phone and web addresses may leave the app for the default browser: the address
// matches "^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+" (checked in linear time, whatever its
// length).
bool opener_allows(std::string_view url);
// The link rule for clicks in pages: these schemes open outside instead of navigating.
bool is_external_link(std::string_view url);
// Opens `url` with the user's default handler; throws HostError when refused (not allowed, longer
// than kMaxAddressLength, or holding a control character) or failed.
void open_in_default_browser(std::string_view url);

}  // namespace shell
