#pragma once

#include <stdexcept>
#include <string>

namespace shell {

// A failure whose message is meant for the page that asked: it becomes the rejection text.
class HostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace shell
