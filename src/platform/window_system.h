#pragma once

namespace tirra {

// Settings of the window system's connection that the station needs before the
// application object exists. main() calls it first, and so do the benchmarks that
// measure the window, so that they draw as the station draws.
void prepareWindowSystem();

}  // namespace tirra
