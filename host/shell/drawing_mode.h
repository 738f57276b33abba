#pragma once
// Every view of the app draws without the GPU: its hardware-acceleration policy is "never", and
// nothing else in the app draws with GL. GDK and WebKit still set up GL at start unless their
// environment tells them not to; under a software renderer that loads and relocates the whole of
// Mesa and LLVM, about a third of a start, for nothing the app draws.

#include <gio/gio.h>

namespace shell {

// Tells GDK and WebKit to leave GL alone, where the user's environment does not decide it
// already. Call first in main, before GTK or any thread starts: it changes the process
// environment.
void skip_gl_setup();

// Gives a program the app starts (the default browser) the environment as the user had it.
void restore_user_environment(GAppLaunchContext* launch);

}  // namespace shell
