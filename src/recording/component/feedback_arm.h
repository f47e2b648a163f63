#pragma once
// Song-targeted feedback on one channel, on the sound's own threads: the input callback
// feeds the channel's samples to the syllable detector as they arrive and, on a match
// while the answer is open, draws the catch and asks for the answer; the output callback
// starts the answer in the period it is mixing. Neither allocates, locks or waits.
// What happened goes to the recording worker as events, each with the delay from the
// target's end to the answer's first sample as the sound system times them.
//
// Threads: made and set open by the window; feedInput() on the input callback,
// renderAnswer() on the output callback, takeEvent() on the worker. An arm is never
// freed while a stream may still call it (ChannelRuntime keeps every arm it was given).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "feedback/rules/syllable_detector.h"
#include "recording/component/arrival_watch.h"
#include "recording/component/ring_buffer.h"

namespace tirra::rec {

// One match as the worker reports it.
struct FeedbackEvent {
  std::uint64_t endSample = 0;  // the target's end: samples of the channel's input since the stream began
  float score = 0;
  bool delivered = false;       // false: a catch, answered by nothing
  double targetEndTime = 0;     // the sound system's clock (seconds) at the target's end
  double answerTime = 0;        // ... at the answer's first sample leaving the device; 0 when none
  // The target's end on the steady clock, as the input callback had it (for its wall time).
  std::chrono::steady_clock::time_point heardAt{};
  // When the answer arrived back at the channel's input (its microphone hearing its
  // loudspeaker), by the sound system's clock; 0 when not heard.
  double arrivedTime = 0;
  double arrivalMs() const { return arrivedTime > 0 ? 1000.0 * (arrivedTime - targetEndTime) : -1.0; }
  double delayMs() const { return answerTime > 0 ? 1000.0 * (answerTime - targetEndTime) : -1.0; }
};

class FeedbackArm {
 public:
  // answer: the sound to play (noise or a file's samples, -1..1). catchPercent of the
  // matches get nothing, drawn from a generator seeded with seed. steadyDelayMs: the
  // answer starts that long after the target's end where the path is quicker (0: as soon
  // as it can).
  FeedbackArm(const tirra::feedback::SyllableTemplate& target, const tirra::feedback::DetectorSettings& settings,
              std::vector<float> answer, double catchPercent, std::uint64_t seed, double steadyDelayMs = 0);
  FeedbackArm(const FeedbackArm&) = delete;
  FeedbackArm& operator=(const FeedbackArm&) = delete;

  // Window: matches are answered (and reported) only while open: within the hours set,
  // or while a session runs.
  void setOpen(bool open) { open_.store(open, std::memory_order_release); }
  bool isOpen() const { return open_.load(std::memory_order_acquire); }

  // Input callback: `frames` frames of the device's interleaved samples, this channel's
  // at src[i * stride]; firstFrameTime is when the first was taken (the sound system's
  // clock, seconds), the rate 44.1 kHz.
  void feedInput(const std::int16_t* src, std::size_t frames, std::size_t stride, double firstFrameTime);

  // Output callback: adds the answer's next frames to dst (every stride-th float); an
  // answer asked for since the last call starts in this buffer, whose first frame leaves
  // the device at firstFrameTime: at its first frame, or with a steady delay at the frame
  // that leaves then (a later buffer when it leaves later still).
  void renderAnswer(float* dst, std::size_t frames, std::size_t stride, double firstFrameTime,
                    ArrivalWatch* watch = nullptr);

  // Worker: the next match whose answer has started (or that needs none: a catch, or
  // one whose answer did not start within a second of the worker seeing it, answerTime 0).
  bool takeEvent(FeedbackEvent& out, std::chrono::steady_clock::time_point now);

  // Worker: the answer's sound (for finding it at the input), and when answer `seq`
  // arrived there (0: not heard). An answer is reported once its arrival is known, or
  // a second after its start.
  const std::vector<float>& answerSound() const { return answer_; }
  void noteArrival(std::uint64_t seq, double time);

  std::uint64_t samplesFed() const { return fed_.load(std::memory_order_relaxed); }
  // Matches seen by the input callback (open or not); for the tests and the benchmark.
  std::uint64_t matchesSeen() const { return matchesSeen_.load(std::memory_order_relaxed); }

 private:
  struct Matched {
    std::uint64_t seq;
    FeedbackEvent event;
  };
  struct Started {
    std::uint64_t seq;
    double time;
    bool watched = false;  // its arrival at the input is looked for
  };

  tirra::feedback::SyllableDetector detector_;
  std::vector<float> answer_;
  double catchShare_;
  double steadyDelay_;  // seconds
  std::atomic<bool> open_{false};

  // Input callback's own.
  std::vector<float> scratch_;
  std::vector<tirra::feedback::Match> matches_;
  std::uint64_t rng_;
  std::uint64_t nextSeq_ = 1;
  std::atomic<std::uint64_t> fed_{0};
  std::atomic<std::uint64_t> matchesSeen_{0};

  // Input -> output: the newest answer asked for (its seq; 0 none), and its target's end
  // (written before the seq).
  std::atomic<std::uint64_t> asked_{0};
  std::atomic<double> askedEnd_{0};
  // Output callback's own.
  std::uint64_t playing_ = 0;
  std::size_t pos_ = 0;

  SpscRing<Matched> matched_;  // input -> worker
  SpscRing<Started> started_;  // output -> worker
  // Worker's own: matches waiting for their answer's start, and since when.
  struct Waiting {
    Matched match;
    std::chrono::steady_clock::time_point since;
  };
  std::vector<Waiting> waiting_;
  std::vector<Started> startedSeen_;
  std::vector<Started> arrivals_;  // answers found at the input (time 0: not heard)
};

}  // namespace tirra::rec
