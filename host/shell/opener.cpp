#include "opener.h"

#include <gio/gio.h>

#include <regex>

#include "error.h"
#include "gobject_ptr.h"

namespace shell {

bool opener_allows(const std::string& url) {
  static const std::regex allowed(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)");
  return std::regex_search(url, allowed);
}

bool is_external_link(const std::string& url) {
  for (const char* prefix : {"http://", "https://", "mailto:", "tel:"}) {
    if (url.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

void open_in_default_browser(const std::string& url) {
  if (!opener_allows(url)) throw HostError("Not allowed to open " + url);
  GErrorHolder error;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, error.out())) {
    throw HostError("Cannot open " + url + ": " + error.message());
  }
}

}  // namespace shell
