#pragma once
// Where a channel's sound comes from while the engine runs: a sound device's input
// stream, or a file input playing recorded song. Each fills the rings of the channels
// it feeds; the recording worker watches every source the same way (failure, revival,
// overflows), so detection, files and the watchdog do not care which one it is.
//
// Threads: the engine's thread makes and starts a source; the recording worker then asks
// it about failures, revives it and stops it. Only the ring is shared with the thread
// that delivers the sound.
#include <QString>
#include <chrono>
#include <cstdint>

#include "recording/component/ring_buffer.h"

namespace tirra::rec {

// Frames delivered at a time, by a device's callback or by a file input.
inline constexpr unsigned long kFramesPerBuffer = 1024;
// An output's period by default: a sound starts at most this much after it is handed over
// (5.8 ms), besides what the device itself holds.
inline constexpr unsigned long kOutputFramesPerBuffer = 256;
// The periods a channel's setup dialog offers; a device's output runs at the shortest
// period of the channels playing on it.
inline constexpr std::int32_t kOutputPeriodChoices[] = {64, 128, 256, 512, 1024};
// A source that fails, or cannot start, is tried again this often.
inline constexpr std::chrono::milliseconds kRetryInputEvery{3000};

class InputSource {
 public:
  using Clock = std::chrono::steady_clock;
  virtual ~InputSource() = default;

  // Starts delivering; returns an error text, empty on success.
  virtual QString start() = 0;
  // Stops delivering; nothing reaches the rings after it returns (or after the source
  // was given up, for a device that does not let go).
  virtual void stop() = 0;

  // Why the running source has failed; empty while it delivers, and while reviving.
  virtual QString failure(Clock::time_point now, std::chrono::milliseconds stallAfter) const = 0;
  // Gives the failed source up and tries it again, first at once, then every retryEvery,
  // until it delivers or stop() is called.
  virtual void beginRevival(std::chrono::milliseconds retryEvery) = 0;
  // True once a revival has the source delivering again.
  virtual bool revived() = 0;
  // Why the source could not start, while it keeps trying since (its channels wait for
  // it as for a failed source); empty for a source that started.
  virtual QString waitingSinceStart() const { return {}; }
  virtual Clock::time_point lastBuffer() const = 0;
  // Blocks the source had to drop because nobody took them in time.
  virtual std::uint64_t overflows() const = 0;
  // True when this source feeds the ring.
  virtual bool feeds(const SpscRing<std::int16_t>* ring) const = 0;
};

}  // namespace tirra::rec
