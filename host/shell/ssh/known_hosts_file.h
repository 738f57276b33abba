#pragma once
// Appends to the user's known-hosts file as ssh would: the folder made 0700 and the file 0600
// when missing, an existing file kept whole and its last line ended first.

#include <string>

namespace shell::ssh {

// Throws HostError when the file cannot be written.
void append_known_hosts(const std::string& path, const std::string& lines);

}  // namespace shell::ssh
