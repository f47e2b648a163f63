#pragma once
// Real-time priorities for the station's timing threads. All are low: above every ordinary
// program, so a busy machine cannot keep them waiting, and below the system's own real-time
// work (sound servers use more). The threads that feed and empty the sound devices come
// first, as a device that runs dry plays a gap; then the keys' clock; then the recording
// worker, which starts each sound the clock decides.
namespace tirra {

inline constexpr int kSoundThreadPriority = 20;
inline constexpr int kKeyClockPriority = 10;
inline constexpr int kRecordingWorkerPriority = 5;

// The priority to ask for instead of `wanted` when the user may use real-time priorities
// only up to `highestAllowed` (the system's per-user limit, below the station's own). The
// order of the three threads is what matters, so they take the top places of what is
// allowed, one apart: sound threads the highest, then the keys' clock, then the worker. A
// worker above the sound threads it wakes would delay the very sounds it starts. 0 means
// no real-time priority: the thread runs as an ordinary one.
int realTimePriorityWithin(int wanted, int highestAllowed);

// Asks for first-in-first-out real-time scheduling at `priority` for the calling thread,
// or, when the user's limit is lower, at its place within that limit. False when the
// system refuses both (a user without the permission): the thread then runs as before,
// as an ordinary one.
bool askForRealTime(int priority);

// For a thread the sound library made real-time (at its own lowest priority): sets
// `priority`, or its place within the user's limit, once per thread; an ordinary thread
// is left as it is. Cheap after the first call, so a sound callback can call it on every
// buffer.
void raiseRealTimeOnce(int priority);

}  // namespace tirra
