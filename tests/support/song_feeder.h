#pragma once
// Birds for the soak and the benchmarks: a file-backed sound device whose capture input
// is a pipe, fed at the pace of real time with ten interleaved inputs of quiet, and a song
// now and then on each. Reading the pipe is what paces the station's input streams, so a
// feeder that stops writing is a sound device that stops delivering buffers.
#include <QString>
#include <QTemporaryDir>
#include <array>
#include <memory>

#include "recording/component/paced_sink.h"
#include <atomic>
#include <cstdint>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace tirra::test {

inline constexpr int kInputs = 10;

class SongFeeder {
 public:
  // Writes the device's configuration and selects it for this process's sound system
  // (before anything opens it).
  SongFeeder();
  ~SongFeeder();
  SongFeeder(const SongFeeder&) = delete;
  SongFeeder& operator=(const SongFeeder&) = delete;

  // The device's name, and as the sound system lists it.
  static constexpr const char* kDeviceName = "songbox";
  static constexpr const char* kDevice = "songbox (ALSA)";

  // Starts feeding: quiet, and on each input a song at random, at least `spacing`
  // seconds after the last song of that input ended.
  void start(double meanSecondsBetweenSongs, double spacing);
  void stop();
  // No new song begins; quiet goes on.
  void hush() { singing_ = false; }
  // Songs begin again.
  void sing() { singing_ = true; }
  // The device stops delivering for that long (songs due meanwhile are not sung).
  void pauseFor(double seconds);
  // Songs sung so far, per input.
  std::array<int, kInputs> songsSung() const;

 private:
  void run();
  QTemporaryDir dir_;
  std::unique_ptr<PacedSink> output_;  // playback, drained at a card's pace
  QString fifo_;
  int writeEnd_ = -1;
  int pipeSize_ = 65536;
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<bool> singing_{true};
  std::atomic<long long> pauseUntilMs_{0};
  double mean_ = 20, spacing_ = 4;
  mutable std::mutex mutex_;
  std::array<int, kInputs> sung_{};
};

}  // namespace tirra::test
