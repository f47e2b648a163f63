#pragma once
// One PortAudio stream per sound device in use and direction, at 44.1 kHz, 16-bit.
// A device with several inputs serves several channels: the input callback splits the
// interleaved frames into each channel's ring; the output callback mixes each channel's
// playback into its output, period by period, for as long as recording runs. Callbacks only copy and add: no allocation, lock or file.
//
// Threads: the callbacks run on PortAudio's threads and touch only the rings and playback
// slots. The engine's thread opens the streams and starts the inputs; from then on the
// recording worker watches, revives and stops the inputs and starts and stops the
// outputs. The engine's thread destroys them once the worker has stopped.
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "recording/component/channel_runtime.h"
#include "recording/component/input_source.h"

typedef void PaStream;

namespace tirra::rec {

struct StreamCallbacks;

// An input stream is watched while it runs: the callback stamps the time of every buffer
// and counts the device's overflows. A stream that stops or stalls is given up and its
// device opened again every few seconds on a thread of its own, because closing a stream
// whose device hangs can itself hang for as long as the device does.
class InputStream : public InputSource {
 public:
  struct Route {
    SpscRing<std::int16_t>* ring;
    int channel;  // input of the device, 0-based
    FeedbackLane* feedback = nullptr;  // the channel's detector, fed as the sound arrives
    ArrivalWatch* arrivals = nullptr;  // the channel's sounds as they come back
  };
  // framesPerBuffer: the input's period; a channel answering its song asks for a short one.
  InputStream(int device, int channels, std::vector<Route> routes, unsigned long framesPerBuffer = kFramesPerBuffer);
  // A device PortAudio did not list when the engine started (unplugged, or not yet
  // defined), opened by its ALSA name so that it can be used once it is there.
  InputStream(QByteArray alsaName, int channels, std::vector<Route> routes,
              unsigned long framesPerBuffer = kFramesPerBuffer);
  ~InputStream() override;
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;

  // Opens and starts the stream; returns an error text, empty on success.
  QString start() override;
  // After a start that failed: opens the device every retryEvery on a thread of its own
  // until it runs (then revived() is true) or stop() is called. why is the start's failure.
  void keepTrying(const QString& why, std::chrono::milliseconds retryEvery);
  QString waitingSinceStart() const override;
  // Stops the stream, or a revival under way. Waits a few seconds at most: a device that
  // does not let go is left to its thread, and nothing it delivers later is used.
  void stop() override;

  // Watchdog (the worker). Why the running stream has failed: stopped by its device, or
  // no buffer for longer than stallAfter. Empty while it delivers, and while reviving.
  QString failure(Clock::time_point now, std::chrono::milliseconds stallAfter) const override;
  // Gives the failed stream up and opens the device again, first at once, then every
  // retryEvery, until it delivers or stop() is called.
  void beginRevival(std::chrono::milliseconds retryEvery) override;
  // True once a revival has the device running again (the stream is watched again).
  bool revived() override;
  Clock::time_point lastBuffer() const override;
  std::uint64_t overflows() const override;
  // True when this stream feeds the ring.
  bool feeds(const SpscRing<std::int16_t>* ring) const override;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

class OutputStream {
 public:
  struct Route {
    PlaybackSlot* slot;
    int channel;  // output of the device, 0-based
    FeedbackLane* feedback = nullptr;  // the channel's answers to its song
    ArrivalWatch* arrivals = nullptr;  // told when each of the channel's sounds starts
  };
  // framesPerBuffer: the output's period, all the device holds ahead of a new sound: the
  // device's buffer is one period, filled half a period at a time, so a sound decided now
  // waits at most half a period for the callback and half a period behind the half that
  // plays: it is heard within one period.
  OutputStream(int device, int channels, std::vector<Route> routes,
               unsigned long framesPerBuffer = kOutputFramesPerBuffer);
  ~OutputStream();
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  QString open();
  // The worker starts the stream with the run and stops it at the run's end; it plays
  // silence while no sound plays.
  QString start();
  void stop();
  // Starts the stream unless it plays: one that did not start, or that its device
  // stopped, is started again. Returns an error text, empty when it plays.
  QString restartUnlessActive();
  bool running() const { return running_; }
  unsigned long framesPerBuffer() const { return framesPerBuffer_; }
  // How much the callback mixes at a time: half a period, but never less than the
  // shortest period (64 frames, 1.5 ms): a thread woken more often than that is late too
  // often, and what it plays has gaps. A 64-frame period is mixed whole, the device
  // holding two.
  unsigned long framesPerCallback() const { return std::max(framesPerBuffer_ / 2, kShortestCallback); }
  static constexpr unsigned long kShortestCallback = 64;
  // How long after the callback takes a sound's last frames they have been heard: what
  // the device holds, and one callback's frames.
  std::chrono::microseconds latency() const { return latency_; }
  bool isOpen() const { return stream_ != nullptr; }
  const std::vector<Route>& routes() const { return routes_; }
  // Times the device ran out of sound to play since the start (it played silence it was
  // not given: a gap in whatever was playing).
  std::uint64_t underflows() const { return underflows_.load(std::memory_order_relaxed); }

 private:
  friend struct StreamCallbacks;
  int device_;
  int channels_;
  unsigned long framesPerBuffer_;
  std::vector<Route> routes_;
  std::vector<float> mix_;  // one buffer's worth, allocated before the stream starts
  PaStream* stream_ = nullptr;
  bool running_ = false;
  std::chrono::microseconds latency_{0};
  std::atomic<std::uint64_t> underflows_{0};
};

}  // namespace tirra::rec
