#include "main_thread.h"

#include <glib.h>

#include <thread>

namespace shell {
namespace {

// Set while the process starts, before any other thread exists.
const std::thread::id main_thread_id = std::this_thread::get_id();

}  // namespace

bool on_main_thread() { return std::this_thread::get_id() == main_thread_id; }

void post_to_main(std::function<void()> task) {
  auto* boxed = new std::function<void()>(std::move(task));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace shell
