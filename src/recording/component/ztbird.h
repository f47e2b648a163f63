#pragma once
// The recording component's bird control: one per channel. It keeps the channel's long,
// string and float values by number (a set value reads back unchanged) and does the
// channel's recording and playback work around them. The widget itself is the channel's
// waveform view.
//
// Values it works from (all others are kept and read back only):
//   long 0  state: 4 x mode + 1 if active; mode 0 trigger, 1 simple recording, 2 slave
//   long 2  threshold; long 3 post-threshold duration (ms); long 6 maximal duration (ms)
//   long 5  view: 0 none, 1 statistics and values, 2 statistics, 3 picture only
//   long 7  peaks a recording needs to be kept; long 11 peaks that raise notification 5
//   long 8  simple-recording epoch: 1 open a new file, 2 close and keep it
//   long 9  high-pass filter before detection (0 off)
//   long 10 1 suspends recording, 0 resumes
//   long 13 playback volume in hundredths of a decibel (0 loudest)
//   long 16 display type (1 scrolling waveform, 2 waveform plot); long 15 its speed:
//           scrolling, samples per pixel column; plot, one sweep spans long 15 x 1000 samples
//   long 17 pre-threshold samples; long 21 / 27 input / output of the chosen devices
//   float 0 peak gain (dB, detection only); float 1 input scaler (factor)
//   string 0 channel letter; 1 temporary folder; 2 sound for TriggerSound; 3 stage-1
//   folder; 5 bird name; 6 / 7 input / output description; 8 master's letter (slave);
//   9 / 10 input module and device; 11 / 12 output module and device
#include <QHash>
#include <QString>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

#include "recording/component/channel_runtime.h"
#include "recording/component/waveform_view.h"

namespace tirra::rec {
class FrameClock;
}

class TztBirdEngine;

class TztBird : public QWidget {
  Q_OBJECT
 public:
  explicit TztBird(QWidget* parent = nullptr);
  ~TztBird() override;

  std::int32_t GetLongValue(int id) const;
  void SetLongValue(int id, std::int32_t value);
  QString GetStringValue(int id) const;
  void SetStringValue(int id, const QString& text);
  float GetFloatValue(int id) const;
  void SetFloatValue(int id, float value);

  // Plays the WAV file named by string value 2; notification 6 follows when it ends, 7
  // when it never started.
  void TriggerSound();
  // The same from any thread (the key clock's): plays `stored` now, first suspending
  // the channel's recording when asked (as long 10 = 1 does). The values the window reads
  // (string 2, long 10) follow when the window calls notePlayedElsewhere.
  void playFromAnyThread(const QString& stored, bool suspendRecording);
  void notePlayedElsewhere(const QString& stored, bool suspended);
  // Sounds asked for by TriggerSound and not yet answered with notification 6 or 7.
  int soundsAsked() const { return soundsAsked_.load(); }
  // The control's own modal setup dialog (input and output devices, bird name).
  void InvokeConfigureDlg();

  TztBirdEngine* engine() const { return engine_; }

  // What the view shows: the latest message (why nothing records, or a failure) and
  // the channel's counters, as of the last frame.
  QString viewMessage() const { return message_; }
  tirra::rec::ChannelStatus status() const;
  // The recorder's values as the bird's values give them now.
  tirra::rec::RecorderSettings recorderSettings() const;

  // The station holds the channel back from recording (its folders cannot be made): it
  // records nothing, and its view says why, until released. Kept across engine starts
  // until released.
  void holdRecording(const QString& why);
  void releaseRecording();
  bool recordingHeld() const { return held_; }

  // Song-targeted feedback: the arm the channel's sound callbacks use from now on (null:
  // none), kept across engine starts. Each match is told by OnBirdFeedback.
  void setFeedbackArm(std::shared_ptr<tirra::rec::FeedbackArm> arm);
  tirra::rec::FeedbackArm* feedbackArm() const { return feedbackArm_.get(); }

  // Called on the UI thread by the engine's worker (queued).
  void deliverNotification(int code);
  void setViewMessage(const QString& message);
  // A notice for the view that the station also keeps in its log (a failed or returning
  // sound device, a full disk, recordings recovered after a crash): OnBirdMessage.
  void deliverMessage(const QString& message);

  QSize sizeHint() const override { return {230, 95}; }

 signals:
  void OnBirdNotification(TztBird* sender, int nEventID);
  // Something the lab must know about this channel, as shown on its view.
  void OnBirdMessage(TztBird* sender, const QString& text);
  // A match of the channel's song target (answered, or a catch), as the worker saw it.
  void OnBirdFeedback(TztBird* sender, const tirra::rec::FeedbackEvent& event);
  // A playback of the channel found (or not) at its input, where its microphone hears
  // its loudspeaker.
  void OnBirdPlaybackArrival(TztBird* sender, const tirra::rec::PlaybackArrival& arrival);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Shown or hidden (its page brought to the front or left): the frame clock runs only
  // while some view can be seen.
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  friend class TztBirdEngine;
  void attachRuntime(tirra::rec::ChannelRuntime* runtime);
  void detachRuntime();
  void postConfiguration();
  tirra::rec::ChannelCommand configurationCommand() const;
  void refreshInputDescription();
  void refreshOutputDescription();
  friend class tirra::rec::FrameClock;
  void nextFrame();
  tirra::rec::ViewState viewState() const;
  // A value or the message changed: the view reads its settings again and is drawn again.
  void valuesChanged();
  // True while a person could see the view: shown, and the window not minimised.
  bool onScreen() const;

  TztBirdEngine* engine_ = nullptr;
  QHash<int, std::int32_t> longs_;
  QHash<int, QString> strings_;
  QHash<int, float> floats_;

  // Set and cleared by the window under outletMutex_, which a playback from another
  // thread holds while it posts to the runtime.
  tirra::rec::ChannelRuntime* runtime_ = nullptr;  // while the engine runs
  std::mutex outletMutex_;
  std::atomic<std::int32_t> playbackVolume_{0};  // long 13, for playbacks from any thread
  tirra::rec::ChannelStatus lastStatus_;
  QString message_;
  // What the view shows of the values and the message, read from the tables once after
  // each change rather than on every frame.
  mutable std::optional<tirra::rec::ViewState> valuesShown_;
  std::atomic<int> soundsAsked_{0};
  bool held_ = false;
  QString heldWhy_;
  std::shared_ptr<tirra::rec::FeedbackArm> feedbackArm_;
  tirra::rec::WaveformDisplay display_;
  // The picture on screen is older than the view's columns and status (the view was
  // hidden, or all of it changed): the next frame draws all of it.
  bool stale_ = true;
  std::vector<tirra::rec::ViewText> shownTexts_;  // as of the last frame
  // Scrolling: the rows where the waveform is on the screen (first, last), as of the last frame.
  std::pair<int, int> shownRows_{0, -1};
};
