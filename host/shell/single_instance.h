#pragma once
// One running instance per user: a lock file says who runs, a Unix socket beside it lets a second
// launch ask the running one to come forward. Works the same with or without a session bus.

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>

#include "gobject_ptr.h"

namespace shell {

class SingleInstance {
 public:
  // Claims the instance named `id` in `folder` (created if missing). Returns the guard for the
  // first instance, which calls `on_second_launch` on the main loop for every later launch; returns
  // nullptr when another instance runs and was told to come forward. Throws HostError when neither
  // is possible.
  static std::unique_ptr<SingleInstance> claim(const std::string& folder, const std::string& id,
                                               std::function<void()> on_second_launch);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

 private:
  SingleInstance(int lock_fd, std::string socket_path, std::function<void()> on_second_launch);

  int lock_fd_;
  std::string socket_path_;
  std::function<void()> on_second_launch_;
  GObjectPtr<GSocketService> service_;
};

}  // namespace shell
