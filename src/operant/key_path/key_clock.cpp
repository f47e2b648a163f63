/*
 * A single thread sleeps on a condition variable until an absolute steady-clock deadline, runs the
 * key path's tick and then books how late it finished. Callers change the interval or the stop
 * flag under the mutex, and the sleeper rechecks both when woken. The mutex is released during the
 * tick, so setting the interval or reading the lateness does not wait for one.
 */
#include "operant/key_path/key_clock.h"

#include <algorithm>
#include <chrono>

#include "operant/key_path/key_path.h"
#include "platform/real_time.h"

namespace tirra::operant {

namespace {
using Clock = std::chrono::steady_clock;
constexpr std::int64_t kMs = 1'000'000;

// Anything below 1 ms counts as 1 ms, so the division by the interval in run() never meets zero.
std::int64_t intervalOf(int intervalMs) { return std::int64_t(std::max(1, intervalMs)) * kMs; }
}  // namespace

KeyClock::KeyClock(KeyPath& path) : path_(path) {}

KeyClock::~KeyClock() { stop(); }

void KeyClock::start(int intervalMs) {
  std::lock_guard lock(mutex_);
  intervalNs_ = intervalOf(intervalMs);
  if (thread_.joinable()) return;
  stopping_ = false;
  lateness_ = {};
  running_.store(true);
  thread_ = std::thread([this] { run(); });
}

void KeyClock::setInterval(int intervalMs) {
  {
    std::lock_guard lock(mutex_);
    intervalNs_ = intervalOf(intervalMs);
  }
  wake_.notify_all();
}

void KeyClock::stop() {
  {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) return;
    stopping_ = true;
  }
  wake_.notify_all();
  // Joined with the mutex released, because run() must take it again after a tick to see
  // stopping_.
  thread_.join();
  running_.store(false);
}

KeyClock::Lateness KeyClock::lateness() const {
  std::lock_guard lock(mutex_);
  return lateness_;
}

void KeyClock::run() {
  realTime_.store(tirra::askForRealTime(tirra::kKeyClockPriority));
  std::unique_lock lock(mutex_);
  std::int64_t interval = intervalNs_;
  Clock::time_point deadline = Clock::now() + std::chrono::nanoseconds(interval);
  while (!stopping_) {
    // Woken early by a new interval: the deadline moves to one new interval after the
    // last tick's.
    if (intervalNs_ != interval) {
      // From 100 ms to 40 ms the deadline moves 60 ms earlier; if that is already past, the tick
      // runs at once.
      deadline += std::chrono::nanoseconds(intervalNs_ - interval);
      interval = intervalNs_;
    }
    if (wake_.wait_until(lock, deadline, [&] { return stopping_ || intervalNs_ != interval; })) continue;
    lock.unlock();
    path_.tick();
    lock.lock();
    // Lateness is counted when the tick is done, so that a tick that waited for the key
    // path's lock counts as late as it was.
    const Clock::time_point now = Clock::now();
    const std::int64_t late = std::chrono::duration_cast<std::chrono::nanoseconds>(now - deadline).count();
    ++lateness_.ticks;
    if (late <= 2 * kMs) ++lateness_.within2ms;
    if (late <= 10 * kMs) ++lateness_.within10ms;
    lateness_.latestNs = std::max(lateness_.latestNs, late);
    deadline += std::chrono::nanoseconds(interval);
    // At 100 ms, being 5250 ms past the next deadline adds 52 to letGo, and ticking resumes 100 ms
    // from now.
    if (now - deadline > std::chrono::nanoseconds(interval * kMostBehind)) {
      lateness_.letGo += (now - deadline) / std::chrono::nanoseconds(interval);
      deadline = now + std::chrono::nanoseconds(interval);
    }
  }
}

}  // namespace tirra::operant
