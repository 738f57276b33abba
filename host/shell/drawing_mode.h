#pragma once
// How the views of an app draw, chosen by the app. GDK and WebKit set up GL at start unless their
// environment tells them not to, so an app that draws without the GPU says so before GTK starts.

#include <string>
#include <vector>

namespace shell {

enum class DrawingMode {
  // GDK and WebKit decide, with GL where the system offers it.
  automatic,
  // Nothing draws with GL: no GL contexts or visuals in GDK, no compositing in WebKit, and every
  // view's hardware-acceleration policy is "never". Under a software renderer this saves loading
  // and relocating the whole of Mesa and LLVM at start, and a GL context with layer buffers in
  // every view's process.
  software,
};

// The drawing mode and what preparing it changed in the process environment.
struct DrawingSetup {
  DrawingMode mode = DrawingMode::automatic;
  // The environment variables the app set for itself, which a program it starts (the default
  // browser) does not inherit.
  std::vector<std::string> variables_set;
};

// Prepares the process for `mode`, leaving alone every variable the user's environment sets
// already. Call first in main, before GTK or any thread starts: it changes the process
// environment.
DrawingSetup prepare_drawing(DrawingMode mode);

}  // namespace shell
