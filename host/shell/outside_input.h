#pragma once
// Checks of text that reaches the host from outside (pages, servers, files): every such input is
// bounded and refused with a clear text before it can reach a system call or the wire.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace shell {

// Longer addresses are refused: no server or browser needs them, and they only cost memory.
inline constexpr std::size_t kMaxAddressLength = 8192;

// Whether `text` holds an ASCII control character (NUL, CR, LF, TAB, ESC, DEL, ...).
bool has_control_character(std::string_view text);

// The start of `text` for an error message, so that a huge input never becomes a huge message.
std::string excerpt(std::string_view text);

// Throws HostError "<what> ...: <reason>" unless `url` is at most kMaxAddressLength long, holds no
// control character and starts with one of `schemes` followed by "://" and a host.
void check_address(std::string_view url, std::initializer_list<std::string_view> schemes,
                   std::string_view what);

}  // namespace shell
