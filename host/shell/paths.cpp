/*
 * Builds folder paths with GLib and returns them as std::string copies, so callers never hold a
 * string that GLib allocated.
 */
#include "paths.h"

#include <glib.h>

#include "gobject_ptr.h"

namespace shell {

std::string config_dir(const std::string& bundle_identifier) {
  GCharPtr path(g_build_filename(g_get_user_config_dir(), bundle_identifier.c_str(), nullptr));
  return path.get();
}

std::string download_dir() {
  const char* xdg = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  std::string dir = xdg ? xdg : std::string(g_get_home_dir()) + "/Downloads";
  if (dir.empty() || dir.back() != G_DIR_SEPARATOR) dir += G_DIR_SEPARATOR;
  return dir;
}

std::string join_path(const std::vector<std::string>& parts) {
  std::vector<const gchar*> args;
  // One slot more than the parts, for the null that tells g_build_filenamev where the array ends;
  // the pointers borrow from `parts`.
  args.reserve(parts.size() + 1);
  for (const auto& p : parts) args.push_back(p.c_str());
  args.push_back(nullptr);
  GCharPtr path(g_build_filenamev(const_cast<gchar**>(args.data())));
  return path.get();
}

}  // namespace shell
