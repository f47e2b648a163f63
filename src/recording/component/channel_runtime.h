#pragma once
// What one bird control shares, while the engine runs, between the window (UI thread),
// the recording worker and the device callbacks:
//  - the input ring (callback -> worker, lock-free),
//  - the playback slot (worker <-> output callback, lock-free),
//  - commands (window -> worker) and the view's status and waveform columns
//    (worker -> window); these two take a mutex, which only the window and the worker
//    ever hold.
#include <QString>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "recording/component/channel_listener.h"
#include "recording/component/arrival_watch.h"
#include "recording/component/channel_recorder.h"
#include "recording/component/feedback_arm.h"
#include "recording/component/ring_buffer.h"

namespace tirra::rec {

// A sound travelling to the output callback and back: the decoded sound shared with the
// cache, played at its volume.
struct PlaybackItem {
  std::shared_ptr<const std::vector<float>> samples;
  float gain = 1.0f;
  QString file;            // what the sound is, for the reports
  std::size_t pos = 0;     // advanced by the callback only
  bool replaced = false;   // set by the callback when a newer sound took its place
  std::uint64_t id = 0;    // the worker's number for it (its arrival at the input)
};

// Hand-over of sounds between the worker and the output callback without locks: the
// worker posts into pending, the callback takes it, plays it and returns it through
// done; the worker frees it. The callback never allocates or frees.
class PlaybackSlot {
 public:
  PlaybackSlot() : done_(64) {}
  ~PlaybackSlot();

  // Worker: queue a sound. A sound still waiting to start is taken back and returned
  // (it never played); the caller frees it.
  PlaybackItem* post(PlaybackItem* item) { return pending_.exchange(item, std::memory_order_acq_rel); }
  // Worker: a sound the callback has finished with (played to its end or replaced).
  PlaybackItem* takeDone() {
    PlaybackItem* p = nullptr;
    return done_.pop(&p, 1) == 1 ? p : nullptr;
  }
  // Worker: woken when the callback hands a sound back.
  void wakeWorker(Wakeup* w) { done_.wakeReader(w); }
  // Worker, only once the stream is stopped: everything still in the slot.
  std::vector<PlaybackItem*> takeAllStopped();

  // Output callback: adds the next frames of the current sound to dst (every stride-th
  // float). A sound that starts here is told to the watch with the time its first frame
  // leaves the device (0: not known).
  void render(float* dst, std::size_t frames, std::size_t stride, double leaves = 0, ArrivalWatch* watch = nullptr);

 private:
  std::atomic<PlaybackItem*> pending_{nullptr};
  PlaybackItem* current_ = nullptr;  // output callback's own
  SpscRing<PlaybackItem*> done_;
};

// A command from the window to the worker, applied in the order given.
struct ChannelCommand {
  enum class Kind { Configure, Epoch, Suspend, Play, Hold };
  Kind kind = Kind::Configure;
  RecorderSettings settings;  // Configure
  QString masterLetter;       // Configure: string 8 of a slave
  int displayType = 0;        // Configure: long 16
  int displaySpeed = 0;       // Configure: long 15
  int value = 0;              // Epoch: 1 begin, 2 end; Suspend: 1 suspend, 0 resume; Hold: 1 hold, 0 release
  QString file;               // Play: local path
  float gain = 1.0f;          // Play
};

// What the view shows, copied out by the worker after each block.
struct ChannelStatus {
  bool running = false;
  bool recording = false;
  bool suspended = false;
  bool writingStopped = false;
  bool held = false;                  // held back by the station (its folders cannot be made)
  std::int64_t recordingsWaiting = 0; // kept recordings waiting in the temporary folder for stage 1
  std::int64_t recordingsBegun = 0;
  std::int64_t recordingsKept = 0;
  QString lastKept;  // the stage-1 file of the last recording kept since the engine started
  std::int64_t recordingsDeleted = 0;
  std::int64_t peaksInRecording = 0;
  int levelPeak = 0;                  // largest magnitude of the last block
  std::uint64_t samplesAboveFloor = 0;   // input samples louder than -80 dBFS, since the start
  std::uint64_t samplesAtFullScale = 0;  // input samples at full scale, since the start
  std::uint64_t samplesProcessed = 0;
  std::uint64_t samplesLost = 0;      // dropped because the worker fell behind
  bool inputFailed = false;           // the sound device failed; it is being opened again
  std::uint64_t inputOverflows = 0;   // buffers the device reported as overflowed
  double secondsLostToDevice = 0;     // sound missed while the device had failed
};

// One pixel column of the waveform: the smallest and largest sample it covers.
struct WaveColumn {
  std::int16_t lo = 0;
  std::int16_t hi = 0;
};

// The channel's song-targeted feedback as the sound callbacks see it: the arm they use,
// null while there is none.
class FeedbackLane {
 public:
  // Window: the arm used from the next buffers on. Arms given before are kept for as long
  // as the lane lives, since a callback may still be inside one.
  void install(std::shared_ptr<FeedbackArm> arm);
  // Callbacks and worker.
  FeedbackArm* arm() const { return arm_.load(std::memory_order_acquire); }

 private:
  std::atomic<FeedbackArm*> arm_{nullptr};
  std::mutex mutex_;
  std::vector<std::shared_ptr<FeedbackArm>> kept_;
};

class ChannelRuntime {
 public:
  static constexpr std::size_t kInputRingSamples = std::size_t{1} << 20;  // about 24 s

  explicit ChannelRuntime(ChannelListener* listener);

  ChannelListener* const listener;  // told by the worker, on the worker's thread
  SpscRing<std::int16_t> input{kInputRingSamples};
  PlaybackSlot playback;
  FeedbackLane feedback;
  ArrivalWatch arrivals;  // the channel's sounds as its microphone hears them
  bool hasInput = false;   // an input stream feeds this channel
  int outputStream = -1;   // index of the engine's output stream playing this channel, -1 none

  // Window side.
  void post(ChannelCommand command);
  ChannelStatus status() const;
  std::vector<WaveColumn> takeColumns();
  void setViewWidth(int px) { viewWidth_.store(px, std::memory_order_relaxed); }

  // Worker side. The worker sleeps on `w` and is woken by sound, a finished sound or a
  // command for this channel; null before the worker goes away.
  void wakeWorker(Wakeup* w);
  std::vector<ChannelCommand> takeCommands();
  void publish(const ChannelStatus& s, const std::vector<WaveColumn>& newColumns);
  int viewWidth() const { return viewWidth_.load(std::memory_order_relaxed); }

 private:
  mutable std::mutex mutex_;
  std::vector<ChannelCommand> commands_;
  std::atomic<bool> commandsWaiting_{false};
  ChannelStatus status_;
  std::deque<WaveColumn> columns_;  // the newest, while the view does not take them
  std::atomic<int> viewWidth_{230};
  std::atomic<Wakeup*> wake_{nullptr};
};

}  // namespace tirra::rec
