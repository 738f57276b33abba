#pragma once

#include <gio/gio.h>

#include <span>
#include <string>
#include <string_view>

#include "gobject_ptr.h"

namespace shell {

// Only mail, phone and web addresses may leave the app for the default browser: the address
// matches "^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+" (checked in linear time, whatever its
// length).
bool opener_allows(std::string_view url);
// The link rule for clicks in pages: these schemes open outside instead of navigating.
bool is_external_link(std::string_view url);
// A launch context that starts a program with the environment as the user had it: without
// `app_variables`, which the app set for itself (DrawingSetup::variables_set).
GObjectPtr<GAppLaunchContext> user_launch_context(std::span<const std::string> app_variables);
// Opens `url` with the user's default handler, started without `app_variables`; throws HostError
// when refused (not allowed, longer than kMaxAddressLength, or holding a control character) or
// failed.
void open_in_default_browser(std::string_view url, std::span<const std::string> app_variables = {});

}  // namespace shell
