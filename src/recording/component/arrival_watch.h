#pragma once
// When a sound the channel plays actually arrives at its input, where the box's
// microphone hears its loudspeaker. The output callback says when a sound's first sample
// leaves the device; the input callback then keeps what the microphone takes from that
// moment on (a window of its own, allocated once); the worker finds the sound in it by
// cross-correlation with the sound's beginning. A sound the microphone does not hear (no
// loudspeaker in the box, or too soft) is reported as not heard.
//
// Threads: started() on the output callback, feed() on the input callback, take() and
// heardIn() on the worker. One sound is watched at a time; a sound that starts while
// another is watched is not watched.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace tirra::rec {

class ArrivalWatch {
 public:
  enum class Kind : std::uint8_t { Answer, Playback };
  // What the microphone took after a sound left: the window's samples, the first taken at
  // `firstTime` (the sound system's clock, as `leaves`).
  struct Capture {
    Kind kind = Kind::Answer;
    std::uint64_t id = 0;   // the answer's or the playback's own number
    double leaves = 0;      // when the sound's first sample left the device
    double firstTime = 0;
    const std::vector<float>* samples = nullptr;  // the watch's window, valid until release()
  };

  static constexpr double kWindowSeconds = 0.3;

  ArrivalWatch();

  // Output callback: a sound of that kind and number leaves the device at `leaves` (0:
  // the sound system does not say; nothing is watched).
  void started(Kind kind, std::uint64_t id, double leaves);
  // Input callback: frames of the device's interleaved samples, this channel's at
  // src[i * stride], the first taken at firstFrameTime.
  void feed(const std::int16_t* src, std::size_t frames, std::size_t stride, double firstFrameTime);
  // Worker: a full window, once; release() lets the next sound be watched.
  bool take(Capture& out);
  void release();

  // Worker: where the sound's beginning lies in the window, by normalised cross-
  // correlation: seconds from the window's first sample, or a negative number when no
  // place correlates well enough (not heard).
  static double heardIn(const std::vector<float>& window, const std::vector<float>& sound);

 private:
  // Output -> input: the newest sound started: when, then its number and kind.
  std::atomic<double> startedAt_{0};
  std::atomic<std::uint64_t> startedKey_{0};
  // Input callback's own.
  std::uint64_t seen_ = 0;
  bool capturing_ = false;
  std::size_t filled_ = 0;
  Capture capture_;
  std::vector<float> window_;
  // Input -> worker: a full window waits (the worker clears it).
  std::atomic<bool> full_{false};
};

}  // namespace tirra::rec
