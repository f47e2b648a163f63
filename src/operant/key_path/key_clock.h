#pragma once
// The key clock: a thread that runs the key path's ticks at absolute deadlines, one
// interval apart, whatever the window is doing. A tick that wakes late still runs for
// its own deadline and the next deadline stays where it was, so lateness never adds up;
// after a stall longer than kMostBehind intervals (the machine suspended, say) the
// missed deadlines are let go rather than run in a burst.
//
// The thread asks the system for a real-time priority (a low one, above ordinary
// programs) where it is allowed; without it the ticks still run, only later under load.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace tirra::operant {

class KeyPath;

class KeyClock {
 public:
  static constexpr int kMostBehind = 50;

  explicit KeyClock(KeyPath& path);
  ~KeyClock();
  KeyClock(const KeyClock&) = delete;
  KeyClock& operator=(const KeyClock&) = delete;

  // Starts the ticks, the first one interval from now (a running clock keeps running).
  void start(int intervalMs);
  // Changes the interval from the next deadline on.
  void setInterval(int intervalMs);
  // Stops the ticks; when this returns no tick runs.
  void stop();
  bool running() const { return running_.load(); }
  // Whether the system granted the thread its real-time priority.
  bool realTime() const { return realTime_.load(); }

  // How late the ticks were done against their deadlines, since the start.
  struct Lateness {
    std::int64_t ticks = 0;
    std::int64_t within2ms = 0;
    std::int64_t within10ms = 0;
    std::int64_t latestNs = 0;
    std::int64_t letGo = 0;  // deadlines let go after a long stall
  };
  Lateness lateness() const;

 private:
  void run();

  KeyPath& path_;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::int64_t intervalNs_ = 100'000'000;
  Lateness lateness_;
  std::atomic<bool> running_{false};
  std::atomic<bool> realTime_{false};
};

}  // namespace tirra::operant
