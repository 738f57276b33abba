/*
 * Finds the built-in file for a request path and names its content type. Paths outside the table
 * fall back to the index page, so the UI can handle its own routes.
 */
#include "assets.h"

#include <algorithm>
#include <array>
#include <utility>

namespace shell {
namespace {

const Asset* find(AssetTable table, std::string_view path) {
  auto it =
      std::find_if(table.begin(), table.end(), [&](const Asset& a) { return a.path == path; });
  return it == table.end() ? nullptr : &*it;
}

}  // namespace

const Asset* resolve_asset(AssetTable table, std::string_view request_path) {
  // Without a query or fragment the search gives npos and the whole path is kept; "/a.js?v=2"
  // becomes "/a.js".
  std::string_view path = request_path.substr(0, request_path.find_first_of("?#"));
  if (path.empty() || path == "/") path = "/index.html";
  if (const Asset* asset = find(table, path)) return asset;
  return find(table, "/index.html");
}

std::string_view mime_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 13> types{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".txt", "text/plain; charset=utf-8"},
  }};
  auto dot = path.rfind('.');
  auto slash = path.rfind('/');
  // The dot must follow the last slash: in "/v1.2/readme" it belongs to a folder, so the file has
  // no extension.
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    std::string_view ext = path.substr(dot);
    for (const auto& [suffix, type] : types) {
      // The comparison is case-sensitive, so ".PNG" gets the fallback type.
      if (suffix == ext) return type;
    }
  }
  return "application/octet-stream";
}

bool is_app_address(const char* uri) {
  return uri && std::string_view(uri).starts_with(kAppOrigin);
}

}  // namespace shell
