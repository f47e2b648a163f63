#include "recording/component/recording_worker.h"

#include <algorithm>

#include "platform/paths.h"
#include "platform/real_time.h"
#include "recording/component/audio_devices.h"
#include "recording/component/leftovers.h"
#include "recording/component/wav_files.h"

namespace tirra::rec {

namespace {
constexpr std::size_t kBlock = 4096;
// Sound taken from one ring per pass, so that a backlog on one channel does not hold
// up the others' notifications for long.
constexpr std::size_t kMaxPerPass = kSampleRate / 2;
// With nothing arriving the worker still looks at the inputs this often, so that a device
// that stops delivering is noticed.
constexpr auto kWatchEvery = std::chrono::milliseconds(100);
// An input that delivers no buffer for this long has failed (a device delivers one
// every 23 ms).
constexpr auto kStallAfter = std::chrono::milliseconds(1000);
// Overflows are told at most this often; the view counts every one.
constexpr auto kOverflowReportEvery = std::chrono::seconds(60);

QString failedText(const QDateTime& at, const QString& why) {
  return QStringLiteral("Sound input failed at %1: %2; trying again every %3 s")
      .arg(at.toString(QStringLiteral("hh:mm:ss")), why)
      .arg(std::chrono::duration_cast<std::chrono::seconds>(kRetryInputEvery).count());
}
}  // namespace

// One channel as the worker sees it: its recorder, whose events go on to the channel's
// listener, and the waveform columns.
class RecordingWorker::Channel : public RecorderListener {
 public:
  Channel(ChannelRuntime* r, RecordingWorker* w) : rt(r), worker(w), recorder(this) {}

  void notify(int code) override { rt->listener->channelNotification(code); }
  // A failure or notice: on the channel's view and in the station's log.
  void report(const QString& message) override { rt->listener->channelMessage(message); }
  QDateTime now() override {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - worker->startSteady_);
    return worker->startWall_.addMSecs(ms.count());
  }

  // Waveform columns from the last block: each is the range of samplesPerColumn samples.
  void addColumns(const std::int16_t* s, std::size_t n) {
    if (displayType != 1 && displayType != 2) return;
    std::int64_t spc = std::max(1, displaySpeed);
    if (displayType == 2) spc = std::max<std::int64_t>(1, std::int64_t{std::max(1, displaySpeed)} * 1000 / std::max(1, rt->viewWidth()));
    // A run of samples at a time, up to the end of the column being built: the range of a
    // run is a plain loop the compiler does many samples at once.
    for (std::size_t i = 0; i < n;) {
      const auto room = static_cast<std::size_t>(std::max<std::int64_t>(1, spc - colCount));
      const std::size_t end = std::min(n, i + room);
      std::int16_t lo = colLo, hi = colHi;
      for (std::size_t k = i; k < end; ++k) {
        lo = std::min(lo, s[k]);
        hi = std::max(hi, s[k]);
      }
      colLo = lo;
      colHi = hi;
      colCount += static_cast<std::int64_t>(end - i);
      i = end;
      if (colCount >= spc) {
        newColumns.push_back({colLo, colHi});
        colLo = 32767;
        colHi = -32768;
        colCount = 0;
      }
    }
  }

  ChannelRuntime* rt;
  RecordingWorker* worker;
  ChannelRecorder recorder;
  QString masterLetter;
  Channel* master = nullptr;
  bool masterReported = false;
  int displayType = 0;
  int displaySpeed = 500;
  std::int16_t colLo = 32767, colHi = -32768;
  std::int64_t colCount = 0;
  std::vector<WaveColumn> newColumns;
  std::uint64_t processed = 0;
  bool inputFailed = false;
  std::uint64_t overflows = 0;
  double secondsLostToDevice = 0;
};

struct RecordingWorker::InputWatch {
  std::vector<Channel*> channels;  // the channels this input feeds
  bool failed = false;
  InputSource::Clock::time_point lastGood;  // last buffer before the failure
  std::uint64_t overflowsTold = 0;
  InputSource::Clock::time_point overflowToldAt;
};

RecordingWorker::RecordingWorker(std::vector<ChannelRuntime*> channels, std::vector<InputSource*> inputs,
                                 std::vector<OutputStream*> outputs, SoundCache* sounds,
                                 const QDateTime& startWall)
    : inputs_(std::move(inputs)),
      outputs_(std::move(outputs)),
      sounds_(sounds),
      startWall_(startWall),
      startSteady_(std::chrono::steady_clock::now()),
      block_(kBlock) {
  for (ChannelRuntime* rt : channels) channels_.push_back(std::make_unique<Channel>(rt, this));
  for (InputSource* in : inputs_) {
    InputWatch w;
    for (auto& ch : channels_)
      if (in->feeds(&ch->rt->input)) w.channels.push_back(ch.get());
    w.overflowToldAt = InputSource::Clock::now() - kOverflowReportEvery;
    // A source that could not start is waited for like one that failed: its channels
    // are told, and its return is reported with the sound lost since the start.
    if (const QString why = in->waitingSinceStart(); !why.isEmpty()) {
      w.failed = true;
      w.lastGood = InputSource::Clock::now();
      for (Channel* ch : w.channels) {
        ch->inputFailed = true;
        ch->report(failedText(startWall_, why));
      }
    }
    watches_.push_back(std::move(w));
  }
  // The first commands (the bird's values at start) are applied here, before any sound.
  for (auto& ch : channels_) applyCommands(*ch);
  allConfigured_ = true;
  resolveMasters();
  for (auto& ch : channels_) ch->rt->wakeWorker(&wakeup_);
}

RecordingWorker::~RecordingWorker() {
  stop();
  for (auto& ch : channels_) ch->rt->wakeWorker(nullptr);
}

void RecordingWorker::start() {
  if (thread_.joinable()) return;
  thread_ = std::thread([this] { run(); });
}

void RecordingWorker::stop() {
  if (!thread_.joinable()) return;
  stopRequested_.store(true);
  wakeup_.notify();
  thread_.join();
}

void RecordingWorker::run() {
  startOutputs();
  recoverLeftovers();
  // From here each pass starts the sounds asked for: at a real-time priority, so that on a
  // busy machine a sound decided on a tick still starts in the output's next period.
  // Refused (no permission), the worker runs as an ordinary thread.
  tirra::askForRealTime(tirra::kRecordingWorkerPriority);
  while (!stopRequested_.load()) {
    // Taken before the pass: whatever arrives during it ends the wait at once.
    const std::uint32_t seen = wakeup_.seen();
    if (pass()) continue;
    auto wait = kWatchEvery;
    if (!endsDue_.empty()) {
      const auto due = std::chrono::ceil<std::chrono::milliseconds>(endsDue_.front().at - std::chrono::steady_clock::now());
      wait = std::clamp(due, std::chrono::milliseconds(0), kWatchEvery);
    }
    wakeup_.waitAfter(seen, wait);
  }
  finish();
}

// The output streams play silence from the start to the end of the run, so that a sound
// begins in the stream's next period instead of after a start that first fills the
// device with silence. One that cannot start is told on its channels and tried again at
// their next playback.
void RecordingWorker::startOutputs() {
  for (std::size_t i = 0; i < outputs_.size(); ++i) {
    const QString error = outputs_[i]->start();
    if (error.isEmpty()) continue;
    for (auto& ch : channels_)
      if (ch->rt->outputStream == static_cast<int>(i))
        ch->report(QStringLiteral("Playback: the output cannot start (%1)").arg(error));
  }
}

// Before anything new is recorded: the recordings an earlier run of an active channel
// left unfinished in its temporary folder (a crash, a power cut) are repaired and kept or
// deleted by the channel's keep rule.
void RecordingWorker::recoverLeftovers() {
  for (auto& ch : channels_) {
    const RecorderSettings& s = ch->recorder.settings();
    if (!s.active || s.tempFolder.trimmed().isEmpty()) continue;
    for (const QString& file : leftoverRecordings(tirra::localPath(s.tempFolder), s.letter)) {
      if (stopRequested_.load()) return;
      ch->report(recoverLeftover(file, s));
    }
  }
}

void RecordingWorker::resolveMasters() {
  for (auto& ch : channels_) {
    ch->master = nullptr;
    if (ch->recorder.settings().mode != RecorderSettings::Mode::Slave || !ch->recorder.settings().active) {
      ch->masterReported = false;
      continue;
    }
    QString problem;
    if (isUnsetId(ch->masterLetter)) {
      problem = QStringLiteral("Slave channel without a master: choose the master's channel letter");
    } else {
      for (auto& other : channels_) {
        if (other.get() == ch.get()) continue;
        if (other->recorder.settings().letter.compare(ch->masterLetter.trimmed(), Qt::CaseInsensitive) == 0) {
          ch->master = other.get();
          break;
        }
      }
      if (!ch->master)
        problem = QStringLiteral("Slave: there is no master channel %1").arg(ch->masterLetter);
      else if (ch->master->recorder.settings().mode == RecorderSettings::Mode::Slave)
        problem = QStringLiteral("Slave: master channel %1 is itself a slave").arg(ch->masterLetter);
      else if (!ch->master->rt->hasInput)
        problem = QStringLiteral("Slave: master channel %1 has no sound input").arg(ch->masterLetter);
      if (!problem.isEmpty()) ch->master = nullptr;
    }
    if (!problem.isEmpty() && !ch->masterReported) ch->report(problem);
    ch->masterReported = !problem.isEmpty();
  }
}

void RecordingWorker::applyCommands(Channel& ch) {
  const std::vector<ChannelCommand> commands = ch.rt->takeCommands();
  if (commands.empty()) return;
  bool configured = false;
  for (const ChannelCommand& c : commands) {
    switch (c.kind) {
      case ChannelCommand::Kind::Configure:
        ch.recorder.configure(c.settings);
        ch.masterLetter = c.masterLetter;
        ch.displayType = c.displayType;
        ch.displaySpeed = c.displaySpeed;
        configured = true;
        break;
      case ChannelCommand::Kind::Epoch:
        if (c.value == Epoch::Begin) ch.recorder.beginEpoch();
        if (c.value == Epoch::End) ch.recorder.endEpoch();
        break;
      case ChannelCommand::Kind::Suspend:
        ch.recorder.setSuspended(c.value != Suspend::Resume);
        break;
      case ChannelCommand::Kind::Play:
        play(ch, c);
        break;
      case ChannelCommand::Kind::Hold:
        ch.recorder.setHeld(c.value != 0);
        break;
    }
  }
  if (configured && allConfigured_) resolveMasters();  // letters or modes may have changed
}

// A sound that never started: the reason on the channel's view and in the station's
// log, then its answer.
void RecordingWorker::notPlayed(Channel& ch, const QString& why) {
  ch.report(QStringLiteral("Playback: ") + why);
  ch.notify(Notification::PlaybackNotPlayed);
}

// Prepares a sound and hands it to the output callback. Every sound asked for is
// answered once: PlaybackEnded once it has played (to its end or cut short),
// PlaybackNotPlayed with the reason when it never started.
void RecordingWorker::play(Channel& ch, const ChannelCommand& cmd) {
  if (ch.rt->outputStream < 0) {
    notPlayed(ch, QStringLiteral("no sound output for this channel; %1 not played").arg(cmd.file));
    return;
  }
  OutputStream* out = outputs_[static_cast<std::size_t>(ch.rt->outputStream)];
  // A stream that could not start, or that its device stopped, is started again.
  if (const QString error = out->restartUnlessActive(); !error.isEmpty()) {
    notPlayed(ch, QStringLiteral("the output cannot start (%1); %2 not played").arg(error, cmd.file));
    return;
  }
  SoundCache::Sound sound = sounds_->get(cmd.file);
  if (!sound.samples || sound.samples->empty()) {
    notPlayed(ch, sound.error.isEmpty() ? QStringLiteral("%1 holds no sound").arg(cmd.file) : sound.error);
    return;
  }
  auto* item = new PlaybackItem;
  item->samples = std::move(sound.samples);
  item->gain = cmd.gain;
  item->file = cmd.file;
  if (ch.rt->hasInput) {
    item->id = ++nextPlaybackId_;
    sent_[item->id] = {&ch, item->samples, cmd.file, std::chrono::steady_clock::now()};
  }
  // A sound that had not started yet (the output has not asked for sound since) gives
  // way to the new one; it never played, and says so.
  if (PlaybackItem* unplayed = ch.rt->playback.post(item)) {
    notPlayed(ch, QStringLiteral("%1 not played: the next sound came before it started").arg(unplayed->file));
    delete unplayed;
  }
}

// What each channel's microphone took after one of its sounds started: where the sound
// lies in it, for the answer's event or the playback's report. Playbacks never found
// (their window was taken by another sound) are reported as not heard after 5 s.
bool RecordingWorker::collectArrivals() {
  bool any = false;
  const auto now = std::chrono::steady_clock::now();
  for (auto& ch : channels_) {
    ArrivalWatch::Capture cap;
    if (!ch->rt->arrivals.take(cap)) continue;
    any = true;
    if (cap.kind == ArrivalWatch::Kind::Answer) {
      if (FeedbackArm* arm = ch->rt->feedback.arm()) {
        const double at = ArrivalWatch::heardIn(*cap.samples, arm->answerSound());
        arm->noteArrival(cap.id, at >= 0 ? cap.firstTime + at : 0.0);
      }
    } else if (auto it = sent_.find(cap.id); it != sent_.end()) {
      const double at = ArrivalWatch::heardIn(*cap.samples, *it->second.samples);
      PlaybackArrival a;
      a.file = it->second.file;
      a.postedAt = it->second.at;
      if (at >= 0) a.delayMs = 1000.0 * (cap.firstTime + at - cap.leaves);
      ch->rt->listener->channelPlaybackArrival(a);
      sent_.erase(it);
    }
    ch->rt->arrivals.release();
  }
  for (auto it = sent_.begin(); it != sent_.end();) {
    if (now - it->second.at < std::chrono::seconds(5)) {
      ++it;
      continue;
    }
    PlaybackArrival a;
    a.file = it->second.file;
    a.postedAt = it->second.at;
    it->second.channel->rt->listener->channelPlaybackArrival(a);
    it = sent_.erase(it);
  }
  return any;
}

// Each match of a channel's song target, once its answer has started (or a catch).
bool RecordingWorker::collectFeedback() {
  bool any = false;
  const auto now = std::chrono::steady_clock::now();
  for (auto& ch : channels_) {
    FeedbackArm* arm = ch->rt->feedback.arm();
    if (!arm) continue;
    FeedbackEvent e;
    while (arm->takeEvent(e, now)) {
      any = true;
      ch->rt->listener->channelFeedback(e);
    }
  }
  return any;
}

bool RecordingWorker::collectPlaybacks() {
  bool any = false;
  const auto now = std::chrono::steady_clock::now();
  for (auto& ch : channels_) {
    if (ch->rt->outputStream < 0) continue;
    const auto heard = now + outputs_[static_cast<std::size_t>(ch->rt->outputStream)]->latency();
    while (PlaybackItem* p = ch->rt->playback.takeDone()) {
      any = true;
      // Played to its end, or cut short by a newer sound: either way it was heard.
      endsDue_.push_back({ch.get(), heard});
      delete p;
    }
  }
  return announceEndsDue(false) || any;
}

// Notification 6 for each sound the device has played out by now (every one, at the end
// of the run, once the outputs have stopped).
bool RecordingWorker::announceEndsDue(bool all) {
  const auto now = std::chrono::steady_clock::now();
  bool any = false;
  while (!endsDue_.empty() && (all || endsDue_.front().at <= now)) {
    Channel* ch = endsDue_.front().channel;
    endsDue_.pop_front();
    ch->notify(Notification::PlaybackEnded);
    any = true;
  }
  return any;
}

bool RecordingWorker::feed(Channel& ch, std::size_t limit) {
  std::size_t total = 0;
  while (total < limit) {
    const std::size_t want = std::min(kBlock, limit - total);
    const std::size_t got = ch.rt->input.pop(block_.data(), want);
    if (got == 0) break;
    ch.recorder.process(block_.data(), got, ch.master ? &ch.master->recorder : nullptr);
    ch.addColumns(ch.recorder.lastBlock(), got);
    total += got;
  }
  ch.processed += total;
  return total > 0;
}

void RecordingWorker::watchInputs() {
  const auto now = InputSource::Clock::now();
  auto clock = [this](InputSource::Clock::time_point t) {
    return startWall_.addMSecs(std::chrono::duration_cast<std::chrono::milliseconds>(t - startSteady_).count());
  };
  for (std::size_t i = 0; i < inputs_.size(); ++i) {
    InputSource* in = inputs_[i];
    InputWatch& w = watches_[i];
    if (!w.failed) {
      const QString why = in->failure(now, kStallAfter);
      if (why.isEmpty()) continue;
      w.failed = true;
      w.lastGood = in->lastBuffer();
      in->beginRevival(kRetryInputEvery);
      const QString text = failedText(clock(now), why);
      for (Channel* ch : w.channels) {
        ch->inputFailed = true;
        // What was being recorded ends where the sound ended, by the usual rules.
        ch->recorder.interruptInput();
        ch->report(text);
      }
      continue;
    }
    if (!in->revived()) continue;
    w.failed = false;
    const double lost = std::chrono::duration<double>(now - w.lastGood).count();
    const QString text = QStringLiteral("Sound input back at %1; lost %2 s of sound")
                             .arg(clock(now).toString(QStringLiteral("hh:mm:ss")))
                             .arg(lost, 0, 'f', 1);
    for (Channel* ch : w.channels) {
      ch->inputFailed = false;
      ch->secondsLostToDevice += lost;
      ch->recorder.resumeInput();
      ch->report(text);
    }
  }
  // Overflows: the device had to drop sound because nobody read it in time.
  for (std::size_t i = 0; i < inputs_.size(); ++i) {
    InputWatch& w = watches_[i];
    const std::uint64_t n = inputs_[i]->overflows();
    for (Channel* ch : w.channels) ch->overflows = n;
    if (n == w.overflowsTold || now - w.overflowToldAt < kOverflowReportEvery) continue;
    const QString text = QStringLiteral("Sound input overflowed %1 times since the start (the device dropped sound)").arg(n);
    for (Channel* ch : w.channels) ch->report(text);
    w.overflowsTold = n;
    w.overflowToldAt = now;
  }
}

void RecordingWorker::watchOutputs() {
  const auto now = std::chrono::steady_clock::now();
  outputWatches_.resize(outputs_.size(), OutputWatch{0, now - kOverflowReportEvery});
  for (std::size_t i = 0; i < outputs_.size(); ++i) {
    OutputWatch& w = outputWatches_[i];
    const std::uint64_t n = outputs_[i]->underflows();
    if (n == w.told || now - w.toldAt < kOverflowReportEvery) continue;
    const QString text =
        QStringLiteral("Sound output underflowed %1 times since the start (the device played silence it was not given)")
            .arg(n);
    for (auto& ch : channels_)
      if (ch->rt->outputStream == static_cast<int>(i)) ch->report(text);
    w.told = n;
    w.toldAt = now;
  }
}

bool RecordingWorker::pass() {
  bool busy = false;
  watchInputs();
  watchOutputs();
  for (auto& ch : channels_) applyCommands(*ch);
  // Masters before slaves: a slave never runs ahead of its master.
  for (auto& ch : channels_)
    if (ch->recorder.settings().mode != RecorderSettings::Mode::Slave) busy |= feed(*ch, kMaxPerPass);
  for (auto& ch : channels_) {
    if (ch->recorder.settings().mode != RecorderSettings::Mode::Slave) continue;
    std::size_t limit = kMaxPerPass;
    if (ch->master) {
      const std::int64_t ahead = ch->master->recorder.position() - ch->recorder.position();
      limit = static_cast<std::size_t>(std::clamp<std::int64_t>(ahead, 0, static_cast<std::int64_t>(kMaxPerPass)));
    }
    busy |= feed(*ch, limit);
  }
  busy |= collectPlaybacks();
  busy |= collectArrivals();
  busy |= collectFeedback();
  for (auto& ch : channels_) {
    const ChannelRecorder::Stats& st = ch->recorder.stats();
    ChannelStatus s;
    s.running = true;
    s.recording = ch->recorder.isRecording();
    s.suspended = ch->recorder.suspended();
    s.writingStopped = ch->recorder.writingStopped();
    s.held = ch->recorder.held();
    s.recordingsWaiting = static_cast<std::int64_t>(ch->recorder.recordingsWaiting());
    s.recordingsBegun = st.recordingsBegun;
    s.recordingsKept = st.recordingsKept;
    s.lastKept = st.lastKept;
    s.recordingsDeleted = st.recordingsDeleted;
    s.peaksInRecording = st.peaksInRecording;
    s.levelPeak = st.lastBlockPeak;
    s.samplesAboveFloor = st.samplesAboveFloor;
    s.samplesAtFullScale = st.samplesAtFullScale;
    s.samplesProcessed = ch->processed;
    s.samplesLost = ch->rt->input.dropped();
    s.inputFailed = ch->inputFailed;
    s.inputOverflows = ch->overflows;
    s.secondsLostToDevice = ch->secondsLostToDevice;
    ch->rt->publish(s, ch->newColumns);
    ch->newColumns.clear();
  }
  return busy;
}

void RecordingWorker::finish() {
  // No more sound comes in; record what the rings still hold.
  for (InputSource* in : inputs_) in->stop();
  for (;;) {
    const bool busy = pass();
    bool left = false;
    for (auto& ch : channels_) {
      if (ch->rt->input.available() == 0) continue;
      // A slave waits for its master, so its sound counts as left only if it may go on.
      const bool waiting = ch->recorder.settings().mode == RecorderSettings::Mode::Slave && ch->master &&
                           ch->master->recorder.position() <= ch->recorder.position();
      left = left || !waiting;
    }
    if (!busy && !left) break;
  }
  for (auto& ch : channels_)
    if (ch->recorder.settings().mode != RecorderSettings::Mode::Slave) ch->recorder.finishRun();
  for (auto& ch : channels_)
    if (ch->recorder.settings().mode == RecorderSettings::Mode::Slave) ch->recorder.finishRun();
  // Playbacks: stop the outputs; every sound still in a slot was cut short, or never
  // started at all.
  for (OutputStream* out : outputs_) out->stop();
  collectPlaybacks();
  announceEndsDue(true);
  for (auto& ch : channels_) {
    for (PlaybackItem* p : ch->rt->playback.takeAllStopped()) {
      if (p->pos > 0 || p->replaced)
        ch->notify(Notification::PlaybackEnded);
      else
        notPlayed(*ch, QStringLiteral("%1 not played: recording stopped before it started").arg(p->file));
      delete p;
    }
  }
  for (auto& ch : channels_) {
    ChannelStatus s = ch->rt->status();
    s.running = false;
    s.recording = false;
    ch->rt->publish(s, {});
  }
}

}  // namespace tirra::rec
