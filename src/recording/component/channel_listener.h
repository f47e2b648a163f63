#pragma once
// What the recording core tells the owner of a channel (in the station, its bird
// control): the notifications and messages of the channel's recorder, its inputs and its
// playbacks. The view's status and waveform columns are not pushed: the owner takes them
// from the channel's ChannelRuntime when it draws.
//
// Threads: called on the recording worker's thread, for each channel in the order things
// happened. An owner living on another thread (the window's) queues what it is told.
#include <QString>
#include <chrono>

namespace tirra::rec {

struct FeedbackEvent;

// A playback of the channel as its microphone heard it (where the box's microphone hears
// its loudspeaker).
struct PlaybackArrival {
  QString file;      // what was played
  double delayMs = -1;  // from its first sample leaving the device to its arrival at the input; < 0: not heard
  std::chrono::steady_clock::time_point postedAt{};  // when the worker handed it to the output
};

class ChannelListener {
 public:
  virtual ~ChannelListener() = default;
  // One of the codes of Notification (bird_values.h).
  virtual void channelNotification(int code) = 0;
  // A failure or notice for the channel's view, which the station also keeps in its log.
  virtual void channelMessage(const QString& message) = 0;
  // A match of the channel's song target: answered, or a catch (feedback_arm.h).
  virtual void channelFeedback(const FeedbackEvent&) {}
  // A playback's arrival at the channel's input, looked for in the 0.3 s after it started.
  virtual void channelPlaybackArrival(const PlaybackArrival&) {}
};

}  // namespace tirra::rec
