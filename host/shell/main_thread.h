#pragma once
// Hands work to the GLib main loop of the process, from any thread.

#include <functional>

namespace shell {

// Runs `task` on the main context's thread, in order of arrival. Called on the main thread
// itself it still defers to the loop, so callers never re-enter their own code.
void post_to_main(std::function<void()> task);

// Whether the caller runs on the thread that started the process (the one that runs the loop).
bool on_main_thread();

}  // namespace shell
