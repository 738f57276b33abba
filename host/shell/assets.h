#pragma once
// Static files compiled into the binary and served to the web views from memory.

#include <cstddef>
#include <span>
#include <string_view>

namespace shell {

struct Asset {
  std::string_view path;  // "/index.html", "/assets/index-abc.js", ...
  const unsigned char* begin;
  const unsigned char* end;
  std::size_t size() const { return static_cast<std::size_t>(end - begin); }
};

using AssetTable = std::span<const Asset>;

// The address every page of the app is served under.
inline constexpr std::string_view kAppOrigin = "app://localhost/";

// Whether `uri` is an address of the app's own pages (null is not).
bool is_app_address(const char* uri);

// The asset for a request path. Any path that is not a file of the table (a route of the UI)
// is answered with "/index.html"; nullptr only when the table has no index.html at all.
const Asset* resolve_asset(AssetTable table, std::string_view request_path);
std::string_view mime_type_for(std::string_view path);

}  // namespace shell
