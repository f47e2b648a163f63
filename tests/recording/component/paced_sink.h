#pragma once
// The playback side of a file-backed test device, paced like a sound card: the device
// writes what it plays into a pipe, which a thread of its own drains at 44.1 kHz frames of
// `channels` 16-bit samples. A device that writes faster waits on the full pipe, as on a
// card, so an output stream left running plays silence at real-time pace instead of
// filling a file as fast as the disk allows. What was drained is kept for played() when
// asked, and the moment the first sound after a mark is drained is noted (for latency
// measurements from outside the station).
#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace tirra::test {

class PacedSink {
 public:
  using Clock = std::chrono::steady_clock;
  // Who keeps the card's time: the sink itself, or a writer that writes each sample when
  // it is played (a real-time test card), drained as soon as it arrives.
  enum class Pace { Card, Writer };
  // Makes the pipe at `path` (the device's "file").
  PacedSink(const QString& path, int channels, bool keep, Pace pace = Pace::Card);
  ~PacedSink();
  PacedSink(const PacedSink&) = delete;
  PacedSink& operator=(const PacedSink&) = delete;

  QString path() const { return path_; }
  // The pace: frames of this many samples (the device's output stream's channels).
  void setChannels(int channels) { bytesPerFrame_ = 2 * channels; }
  // Everything drained so far (empty unless kept).
  QByteArray kept() const;
  // Bytes drained so far.
  std::int64_t drained() const { return drained_.load(); }
  // Bytes written and not yet drained: the pipe is the card's own buffer, which the
  // device's latency does not count.
  std::int64_t queued() const;
  // Waits (a second at most) until the pipe is empty: all that was written is drained.
  bool waitUntilEmpty() const;
  // From now on, the first sample that is not silence is timed.
  void markSilence();
  // When that sample was drained; time_point{} while none came.
  Clock::time_point firstSoundSinceMark() const;
  // Called on the sink's thread with every piece drained, as it is drained (null: none);
  // set before the device plays.
  void setTap(std::function<void(const char* bytes, std::size_t n)> tap);

 private:
  void run();
  // Takes what was drained: the first sound's time, the kept bytes, the tap.
  void took(const char* bytes, std::size_t n, Clock::time_point at);
  QString path_;
  Pace pace_;
  int fd_ = -1;
  std::atomic<int> bytesPerFrame_;
  bool keep_;
  std::atomic<bool> running_{true};
  std::atomic<std::int64_t> drained_{0};
  std::atomic<bool> marked_{false};
  std::atomic<Clock::rep> firstSound_{0};
  mutable std::mutex mutex_;
  QByteArray kept_;
  std::function<void(const char*, std::size_t)> tap_;
  std::thread thread_;
};

}  // namespace tirra::test
