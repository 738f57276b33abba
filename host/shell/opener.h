#pragma once

#include <string>

namespace shell {

// Only mail, phone and web addresses may leave the app for the default browser.
bool opener_allows(const std::string& url);
// The link rule for clicks in pages: these schemes open outside instead of navigating.
bool is_external_link(const std::string& url);
// Opens `url` with the user's default handler; throws HostError when refused or failed.
void open_in_default_browser(const std::string& url);

}  // namespace shell
