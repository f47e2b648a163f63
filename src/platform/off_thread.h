#pragma once
// Work that would hold the window still (a long read from the server, a large file)
// runs on a thread of its own while the caller's event loop keeps turning: the clock
// ticks, the channels record, the window repaints. The caller sees the work as one call
// that returns its result or raises its error.
#include <functional>

namespace tirra {

// Runs work on a new thread and returns once it has finished, processing events
// meanwhile; an exception work raised is raised again here.
void runOffWindowThread(const std::function<void()>& work);

}  // namespace tirra
