#pragma once
// When the blocks of a sound played in real time are due. Block k (0-based) is due once
// its last frame's time has passed: (k + 1) x frames / rate after the start. Every time
// is counted from the start in whole frames, so a long run does not drift however late
// the player wakes up; a late wake-up takes all blocks due at once. After a hold-up
// longer than maxCatchUp blocks (a machine that stood still) the blocks beyond it are
// skipped and counted, as a device counts the buffers it had to drop.
//
// Threads: one thread (the file input's own).
#include <chrono>
#include <cstdint>

namespace tirra::rec {

class BlockPacer {
 public:
  using Clock = std::chrono::steady_clock;

  BlockPacer(std::uint64_t framesPerBlock, std::uint64_t rate, std::uint64_t maxCatchUp)
      : frames_(framesPerBlock), rate_(rate), maxCatchUp_(maxCatchUp) {}

  void restart(Clock::time_point start) {
    start_ = start;
    taken_ = 0;
  }

  struct Due {
    std::uint64_t deliver = 0;  // blocks to deliver now
    std::uint64_t skipped = 0;  // blocks given up because the player was held up too long
  };
  // The blocks due by now that were not taken yet.
  Due take(Clock::time_point now) {
    Due d;
    if (now <= start_) return d;
    const std::uint64_t due = framesBy(now) / frames_;
    if (due <= taken_) return d;
    d.deliver = due - taken_;
    if (d.deliver > maxCatchUp_) {
      d.skipped = d.deliver - maxCatchUp_;
      d.deliver = maxCatchUp_;
    }
    taken_ = due;
    return d;
  }

  // When the next block not yet taken is due.
  Clock::time_point nextDue() const { return start_ + sinceStart((taken_ + 1) * frames_); }
  std::uint64_t taken() const { return taken_; }

 private:
  static constexpr std::uint64_t kNsPerSecond = 1'000'000'000;
  // Frames whose time has passed by now (whole frames, rounded down).
  std::uint64_t framesBy(Clock::time_point now) const {
    const auto ns = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now - start_).count());
    return ns / kNsPerSecond * rate_ + ns % kNsPerSecond * rate_ / kNsPerSecond;
  }
  // The earliest time at which framesBy reaches n frames.
  std::chrono::nanoseconds sinceStart(std::uint64_t n) const {
    const std::uint64_t ns = n / rate_ * kNsPerSecond + (n % rate_ * kNsPerSecond + rate_ - 1) / rate_;
    return std::chrono::nanoseconds(static_cast<std::int64_t>(ns));
  }

  std::uint64_t frames_;
  std::uint64_t rate_;
  std::uint64_t maxCatchUp_;
  Clock::time_point start_{};
  std::uint64_t taken_ = 0;
};

}  // namespace tirra::rec
