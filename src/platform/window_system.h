#pragma once

namespace tirra {

// Settings of the window system's connection that the station needs before the
// application object exists; main() and every program that shows the station's window
// call it first.
void prepareWindowSystem();

}  // namespace tirra
