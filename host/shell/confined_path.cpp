/*
 * Turns a requested path into a checked file path in two stages: first by its text alone, then by
 * where symbolic links lead. Each failed check throws from the `refuse` lambda, so the code after
 * it can rely on that check having passed. The path returned is the normalized one, not the
 * link-resolved one.
 */
#include "confined_path.h"

#include <algorithm>

#include "error.h"
#include "outside_input.h"

namespace fs = std::filesystem;

namespace shell {
namespace {

constexpr std::size_t kMaxPathLength = 4096;  // PATH_MAX

fs::path without_trailing_separator(fs::path path) {
  path = path.lexically_normal();
  return path.has_filename() || path == path.root_path() ? path : path.parent_path();
}

// Whether `path` is `folder` or lies below it (both normal, absolute).
bool lies_below(const fs::path& path, const fs::path& folder) {
  // For the folder "/data/files", "/data/files-old/a" gives "../files-old/a" and is rejected,
  // though a plain prefix comparison would accept it. The folder itself gives "." and is rejected
  // as well.
  const fs::path relative = path.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

}  // namespace

fs::path confined_path(const fs::path& root, const std::string& requested, std::string_view what) {
  const fs::path folder = without_trailing_separator(root);
  auto refuse = [&](const std::string& reason) {
    throw HostError(std::string(what) + " " + excerpt(requested) + " " + reason);
  };
  if (requested.empty()) refuse("is empty");
  if (requested.size() > kMaxPathLength) {
    refuse("is longer than " + std::to_string(kMaxPathLength) + " characters");
  }
  if (has_control_character(requested)) refuse("holds a control character");
  if (requested.back() == fs::path::preferred_separator) refuse("names a folder, not a file");

  fs::path path(requested);
  if (path.is_relative()) {
    if (path.has_parent_path()) refuse("must be a file name or an absolute path");
    path = folder / path;
  }
  // Must run before normalizing, which would silently fold "/data/files/a/../b" into
  // "/data/files/b".
  const bool dotted = std::any_of(path.begin(), path.end(),
                                  [](const fs::path& part) { return part == "." || part == ".."; });
  if (dotted) refuse("must not hold \".\" or \"..\"");
  path = path.lexically_normal();
  if (!lies_below(path, folder)) refuse("is not inside " + folder.string());

  // The folder a file lands in may be reached through links; what counts is where they lead.
  std::error_code ec;
  // Resolves the part that exists and appends the rest, so a file yet to be created passes. The
  // root is resolved too, since it may itself be reached through a link.
  const fs::path real_folder = fs::weakly_canonical(folder, ec);
  const fs::path real_path = ec ? fs::path() : fs::weakly_canonical(path, ec);
  if (ec || !lies_below(real_path, real_folder)) {
    refuse("leads outside " + folder.string() + " through a link");
  }
  return path;
}

}  // namespace shell
