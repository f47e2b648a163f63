#pragma once
// The recording worker: one thread for all channels. It takes the sound the input
// callbacks left in the rings, runs each channel's recorder (detection, files), prepares
// and hands over playbacks (the output streams play from its start to its end), and tells each
// channel's listener its notifications and messages, in order.
//
// Threads: made, started, stopped and destroyed by one thread (the engine's owner); its
// own thread does the rest. It talks to that thread only through the ChannelRuntimes.
#include <QDateTime>
#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "recording/component/channel_recorder.h"
#include "recording/component/channel_runtime.h"
#include "recording/component/device_streams.h"
#include "recording/component/sound_cache.h"
#include "recording/component/wakeup.h"

namespace tirra::rec {

class RecordingWorker {
 public:
  // Channels in the engine's order; the streams and the sound cache belong to the engine
  // and outlive the worker. Input streams are already running; the worker stops them when told to stop.
  RecordingWorker(std::vector<ChannelRuntime*> channels, std::vector<InputSource*> inputs,
                  std::vector<OutputStream*> outputs, SoundCache* sounds, const QDateTime& startWall);
  ~RecordingWorker();

  void start();
  // Stops the inputs, records what they delivered, finishes every open file, ends the
  // playbacks (notification 6 for a sound cut short) and joins the thread.
  void stop();

 private:
  class Channel;
  void run();
  void startOutputs();
  void recoverLeftovers();
  bool pass();
  void finish();
  void applyCommands(Channel& ch);
  void play(Channel& ch, const ChannelCommand& cmd);
  void notPlayed(Channel& ch, const QString& why);
  bool collectPlaybacks();
  bool collectFeedback();
  bool collectArrivals();
  bool announceEndsDue(bool all);
  void resolveMasters();
  bool feed(Channel& ch, std::size_t limit);
  // The input watchdog: a stream that stops or stalls is reported on its channels and
  // opened again; its return is reported with the sound lost meanwhile.
  void watchInputs();
  // Underflows of the outputs (the device played silence it was not given) are told on
  // the output's channels, at most once a minute.
  void watchOutputs();
  struct InputWatch;
  struct OutputWatch {
    std::uint64_t told = 0;
    std::chrono::steady_clock::time_point toldAt{};
  };
  std::vector<OutputWatch> outputWatches_;

  std::vector<std::unique_ptr<Channel>> channels_;
  std::vector<InputSource*> inputs_;
  std::vector<InputWatch> watches_;
  std::vector<OutputStream*> outputs_;
  SoundCache* sounds_;
  // Sounds the callback has finished with are announced (notification 6) once the device
  // has played them out too, in the order they finished.
  struct EndDue {
    Channel* channel;
    std::chrono::steady_clock::time_point at;
  };
  std::deque<EndDue> endsDue_;
  QDateTime startWall_;
  std::chrono::steady_clock::time_point startSteady_;
  std::atomic<bool> stopRequested_{false};
  Wakeup wakeup_;  // sound, finished sounds, commands and stop() wake the thread
  std::thread thread_;
  std::vector<std::int16_t> block_;
  // Playbacks whose arrival at their channel's input is looked for, by number: the
  // beginning of their sound and their file.
  struct Sent {
    Channel* channel;
    std::shared_ptr<const std::vector<float>> samples;
    QString file;
    std::chrono::steady_clock::time_point at;
  };
  std::map<std::uint64_t, Sent> sent_;
  std::uint64_t nextPlaybackId_ = 0;
  bool allConfigured_ = false;  // masters are looked up once every channel has its values
};

}  // namespace tirra::rec
