#pragma once
// Wakes the recording worker when there is something for it: sound from an input
// callback, a sound the output callback has finished, a command from the window. The
// worker sleeps on it between passes instead of looking every few milliseconds.
//
// notify() never locks and never allocates, so the sound callbacks may call it: it bumps
// a counter and, only if the worker is asleep, asks the kernel to wake it (a futex).
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <ctime>

namespace tirra::rec {

class Wakeup {
 public:
  // Any thread, the sound callbacks included.
  void notify() {
    count_.fetch_add(1, std::memory_order_seq_cst);
    // Only the first of several notifiers pays for the system call.
    if (sleeping_.exchange(false, std::memory_order_seq_cst)) futex(FUTEX_WAKE_PRIVATE, INT_MAX, nullptr);
  }

  // The worker: what it has seen. Taken before looking for work, so that anything that
  // arrives while it looks wakes the next wait at once.
  std::uint32_t seen() const { return count_.load(std::memory_order_seq_cst); }

  // The worker: sleeps until a notify() after `seen`, or for `timeout` at most.
  void waitAfter(std::uint32_t seen, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      sleeping_.store(true, std::memory_order_seq_cst);
      if (count_.load(std::memory_order_seq_cst) != seen) break;
      const auto left = deadline - std::chrono::steady_clock::now();
      if (left <= std::chrono::steady_clock::duration::zero()) break;
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
      timespec ts{static_cast<std::time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
      // Returns at once if the count moved since it was read: no notify is missed.
      futex(FUTEX_WAIT_PRIVATE, seen, &ts);
    }
    sleeping_.store(false, std::memory_order_relaxed);
  }

 private:
  long futex(int op, std::uint32_t value, const timespec* timeout) {
    static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t), "a futex is a plain word");
    return ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&count_), op, value, timeout, nullptr, 0);
  }

  std::atomic<std::uint32_t> count_{0};
  std::atomic<bool> sleeping_{false};
};

}  // namespace tirra::rec
