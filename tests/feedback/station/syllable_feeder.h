#pragma once
// A bird box for song-targeted feedback: a file-backed sound device whose one input is a
// pipe fed at real-time pace in short periods (as a card set to 64 frames delivers them),
// and whose playback goes to a pipe drained at a card's pace. The feeder sings the clips
// it is given and notes when each clip's marked sample (the target's end) went into the
// pipe, so that an answer can be timed from outside the station.
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

#include "recording/component/paced_sink.h"

namespace tirra::test {

class SyllableFeeder {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr const char* kDeviceName = "syllbox";
  static constexpr const char* kDevice = "syllbox (ALSA)";
  static constexpr int kFramesPerSlice = 64;

  // How the device plays: into a pipe drained at a card's pace, or through the real-time
  // test card (tests/recording/component/realtime_card.cpp), which plays by the clock and
  // reports what it holds: what the benchmarks that time an answer from outside use.
  enum class Playback { PacedPipe, RealTimeCard };
  // Writes the device's configuration and selects it (before anything opens the sound
  // system), and starts feeding silence.
  explicit SyllableFeeder(Playback playback = Playback::PacedPipe);
  ~SyllableFeeder();
  SyllableFeeder(const SyllableFeeder&) = delete;
  SyllableFeeder& operator=(const SyllableFeeder&) = delete;

  // Sings the clip next (after those waiting); returns its number. markSample: the
  // sample whose end is timed (the target's end), -1 for none.
  int sing(const std::vector<float>& clip, long markSample);
  // When the clip's marked sample was due (its end: the slice holding it went into the
  // pipe then, less the samples after it); time_point{} until fed.
  Clock::time_point markFed(int clip) const;
  // True once every clip given has been fed.
  bool allSung() const;
  PacedSink& output() { return *output_; }
  // The box's microphone hears its loudspeaker: output `output` of the device's `outputs`
  // is added to the input as it is drained, at `gain` (0: no more).
  void hearOutput(int outputs, int output, float gain);

 private:
  void run();
  QTemporaryDir dir_;
  std::unique_ptr<PacedSink> output_;
  QString fifo_;
  int writeEnd_ = -1;
  std::thread thread_;
  std::atomic<bool> running_{true};
  mutable std::mutex mutex_;
  struct Clip {
    std::vector<float> samples;
    long mark;
    int number;
  };
  std::deque<Clip> waiting_;
  std::deque<float> heard_;   // drained output waiting to be added to the input
  std::string partial_;       // bytes of a frame cut by the drain
  int outputs_ = 1, heardOutput_ = 0;
  float gain_ = 0;
  bool hearing_ = false;
  std::vector<Clock::time_point> marks_;
  int given_ = 0, fed_ = 0;
};

}  // namespace tirra::test
