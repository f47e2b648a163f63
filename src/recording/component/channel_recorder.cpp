#include "recording/component/channel_recorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <limits>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/paths.h"

namespace tirra::rec {

namespace {
// Cage noise (perch hops, wing beats, the building) lies well below song; the switchable
// high-pass filter cuts it before detection.
constexpr double kHighPassHz = 400.0;
// Spans a master remembers for its slaves.
constexpr std::size_t kSpansKept = 256;
// Where a detector sample lies: 0 within the threshold, 1 above +threshold, 2 below
// -threshold. A peak is an excursion beyond the threshold on either side, so a song
// gives two peaks per cycle however loud it is, and the peak count follows its pitch.
// Both sides are tested every time (the limit is never negative, so at most one holds):
// a test made only when the other failed would keep the compiler from doing several
// samples at once.
inline std::uint8_t excursion(float x, float limit) {
  return static_cast<std::uint8_t>(static_cast<unsigned>(x > limit) | (static_cast<unsigned>(x < -limit) << 1));
}

// While writing has stopped, the temporary folder is looked at again after this much sound.
constexpr std::int64_t kRetryWritingSamples = 3 * kSampleRate;
// Writing resumes when the temporary folder's disk has this much room (ten seconds of
// sound), so that a disk at its very end does not fail again at once.
constexpr std::uint64_t kRoomToResume = 10 * kSampleRate * 2;

// While kept recordings wait in the temporary folder, the stage-1 folder is tried again
// after this much sound (and whenever another recording is to be kept).
constexpr std::int64_t kRetryKeepingSamples = 30 * kSampleRate;

QString recordingsText(std::size_t n) {
  return n == 1 ? QStringLiteral("1 recording") : QStringLiteral("%1 recordings").arg(n);
}

bool folderTakesRecordings(const QString& folder) {
  if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) return false;
  if (::access(QFile::encodeName(folder).constData(), W_OK) != 0) return false;
  struct statvfs fs{};
  if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0) return false;
  return static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize >= kRoomToResume;
}

}  // namespace

std::int64_t RecorderSettings::postThresholdSamples() const {
  return postThresholdMs <= 0 ? 0 : static_cast<std::int64_t>(postThresholdMs) * kSampleRate / 1000;
}

std::int64_t RecorderSettings::maxDurationSamples() const {
  return maxDurationMs <= 0 ? 0 : static_cast<std::int64_t>(maxDurationMs) * kSampleRate / 1000;
}

// ---------------------------------------------------------------- pre-threshold buffer

void ChannelRecorder::History::resize(std::size_t capacity) {
  buf_.assign(capacity, 0);
  head_ = 0;
  size_ = 0;
}

void ChannelRecorder::History::push(const std::int16_t* s, std::size_t n) {
  const std::size_t cap = buf_.size();
  if (cap == 0 || n == 0) return;
  if (n >= cap) {
    std::copy(s + (n - cap), s + n, buf_.begin());
    head_ = 0;
    size_ = cap;
    return;
  }
  const std::size_t first = std::min(n, cap - head_);
  std::copy(s, s + first, buf_.begin() + static_cast<std::ptrdiff_t>(head_));
  std::copy(s + first, s + n, buf_.begin());
  head_ = (head_ + n) % cap;
  size_ = std::min(cap, size_ + n);
}

void ChannelRecorder::History::copyNewest(std::size_t count, std::int16_t* out) const {
  const std::size_t cap = buf_.size();
  count = std::min(count, size_);
  std::size_t start = (head_ + cap - count) % (cap ? cap : 1);
  for (std::size_t i = 0; i < count; ++i) out[i] = buf_[(start + i) % cap];
}

// ---------------------------------------------------------------- set-up

ChannelRecorder::ChannelRecorder(RecorderListener* listener) : listener_(listener) {}

ChannelRecorder::~ChannelRecorder() { finishAll(); }

void ChannelRecorder::configure(const RecorderSettings& s) {
  const bool modeChanged = s.mode != s_.mode || s.active != s_.active;
  // A recording belongs to the mode it began in: finish it by that mode's rules.
  if (modeChanged) finishAll();
  const bool historyChanged = s.prebufferSamples != s_.prebufferSamples;
  const bool filterChanged = s.highPass != s_.highPass;
  s_ = s;

  // A sample counts as above threshold when |sample| x gain > threshold; dividing once
  // here keeps the per-sample test to one comparison.
  const double gain = std::pow(10.0, static_cast<double>(s_.peakGainDb) / 20.0);
  detectLimit_ = static_cast<float>(std::max<std::int32_t>(s_.threshold, 0) / gain);
  postSamples_ = s_.postThresholdSamples();
  maxSamples_ = s_.maxDurationSamples();

  if (filterChanged) {
    x1_ = x2_ = y1_ = y2_ = 0;
    if (s_.highPass) {
      // Second-order Butterworth high-pass (bilinear transform).
      const double w0 = 2.0 * M_PI * kHighPassHz / kSampleRate;
      const double alpha = std::sin(w0) / (2.0 * M_SQRT1_2);
      const double c = std::cos(w0);
      const double a0 = 1.0 + alpha;
      b0_ = static_cast<float>((1.0 + c) / 2.0 / a0);
      b1_ = static_cast<float>(-(1.0 + c) / a0);
      b2_ = b0_;
      a1_ = static_cast<float>(-2.0 * c / a0);
      a2_ = static_cast<float>((1.0 - alpha) / a0);
    }
  }
  if (historyChanged) history_.resize(static_cast<std::size_t>(std::max<std::int32_t>(s_.prebufferSamples, 0)));
}

// ---------------------------------------------------------------- feeding

void ChannelRecorder::scaleAndDetect(const std::int16_t* input, std::size_t n) {
  if (scaled_.size() < n) {
    scaled_.resize(n);
    heard_.resize(n);
    side_.resize(n);
  }
  const float scaler = s_.inputScaler;
  const float limit = detectLimit_;
  int peak = 0;
  // Counted on the input as the device gave it, before the scaler: -80 dBFS is 3.3 of
  // 32768, full scale the largest 16-bit values.
  std::uint64_t above = 0, full = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const int raw = input[i];
    above += static_cast<unsigned>(raw > 3 || raw < -3);
    full += static_cast<unsigned>(raw >= 32767 || raw <= -32768);
  }
  stats_.samplesAboveFloor += above;
  stats_.samplesAtFullScale += full;
  // In passes: the scaling, its rounding and the detector's sides are each done without
  // branches, through pointers that cannot overlap, so that the compiler does several
  // samples at once (they are most of a quiet channel's cost); only the high-pass filter,
  // each of whose outputs needs the one before, goes sample by sample. The scaled sound is
  // held within 16 bits and rounded half away from zero. (Held and rounded in one loop, the
  // compiler puts a branch back in: a float's conversion may not be moved past a test.)
  {
    const std::int16_t* __restrict in = input;
    float* __restrict heard = heard_.data();
    for (std::size_t i = 0; i < n; ++i) {
      const float v = static_cast<float>(in[i]) * scaler;
      const float low = v < -32768.0f ? -32768.0f : v;
      heard[i] = low > 32767.0f ? 32767.0f : low;
    }
  }
  {
    float* __restrict heard = heard_.data();
    std::int16_t* __restrict out = scaled_.data();
    std::int32_t top = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const float held = heard[i];
      const auto q = static_cast<std::int32_t>(held + std::copysign(0.5f, held));
      out[i] = static_cast<std::int16_t>(q);
      heard[i] = static_cast<float>(q);
      const std::int32_t a = q < 0 ? -q : q;
      top = a > top ? a : top;
    }
    peak = top;
  }
  if (s_.highPass) {
    float* heard = heard_.data();
    float x1 = x1_, x2 = x2_, y1 = y1_, y2 = y2_;
    for (std::size_t i = 0; i < n; ++i) {
      const float x = heard[i];
      const float y = b0_ * x + b1_ * x1 + b2_ * x2 - a1_ * y1 - a2_ * y2;
      x2 = x1;
      x1 = x;
      y2 = y1;
      y1 = y;
      heard[i] = y;
    }
    // Silence would decay the state into denormals, which are slow to compute with.
    auto flush = [](float f) { return std::fabs(f) < 1e-20f ? 0.0f : f; };
    x1_ = flush(x1), x2_ = flush(x2), y1_ = flush(y1), y2_ = flush(y2);
  }
  {
    const float* __restrict heard = heard_.data();
    std::uint8_t* __restrict side = side_.data();
    for (std::size_t i = 0; i < n; ++i) side[i] = excursion(heard[i], limit);
  }
  stats_.lastBlockPeak = peak;
  lastBlockSize_ = n;
}

void ChannelRecorder::process(const std::int16_t* input, std::size_t n, const ChannelRecorder* master) {
  scaleAndDetect(input, n);
  if (writingStopped_ && s_.active && !held_) retryWriting(n);
  if (!waiting_.empty()) {
    sinceKeepRetry_ += static_cast<std::int64_t>(n);
    sinceWaitingTold_ += static_cast<std::int64_t>(n);
    if (sinceKeepRetry_ >= kRetryKeepingSamples) keepWaitingRecordings();
  }
  if (s_.active && !suspended_ && !held_) {
    switch (s_.mode) {
      case RecorderSettings::Mode::Trigger: processTrigger(n); break;
      case RecorderSettings::Mode::Simple: processSimple(n); break;
      case RecorderSettings::Mode::Slave: processSlave(n, master); break;
    }
  }
  position_ += static_cast<std::int64_t>(n);
}

std::int64_t ChannelRecorder::countPeaks(const std::int16_t* samples, std::size_t n) {
  scaleAndDetect(samples, n);
  std::int64_t peaks = 0;
  for (std::size_t j = 0; j < n; ++j) {
    const std::uint8_t e = side_[j];
    if (e != 0 && e != lastExcursion_) ++peaks;
    lastExcursion_ = e;
  }
  return peaks;
}

// Triggered recording, the rules of a trigger channel:
//  - a peak is one excursion of the gained (and, with long 9, high-pass filtered) sound
//    beyond the threshold, above +threshold or below -threshold: it is counted where
//    the excursion begins;
//  - the first peak begins a recording (notification 2); the file starts with the
//    pre-threshold samples (long 17) that preceded it, as far as they are not already
//    in an earlier file;
//  - the recording ends once the post-threshold duration (long 3) has passed without
//    the sound going beyond the threshold again, so the file is
//    pre-buffer + sound + post-threshold duration long; or it ends when it reaches the
//    maximal duration (long 6), and a song that goes on starts the next file;
//  - it is kept (moved to the stage-1 folder) only if it holds at least long 7 peaks,
//    otherwise deleted;
//  - when its peaks reach long 11, notification 5 is raised, once per recording.
void ChannelRecorder::processTrigger(std::size_t n) {
  std::size_t i = 0;
  while (i < n) {
    if (!isRecording()) {
      std::size_t j = i;
      for (; j < n; ++j) {
        const std::uint8_t e = side_[j];
        const bool rising = e != 0 && e != lastExcursion_;
        lastExcursion_ = e;
        if (rising) break;
      }
      history_.push(&scaled_[i], j - i);
      if (j == n) return;
      // The first peak: the recording begins with the pre-threshold buffer.
      std::size_t h = history_.size();
      if (maxSamples_ > 0 && static_cast<std::int64_t>(h) >= maxSamples_)
        h = static_cast<std::size_t>(maxSamples_ - 1);
      const std::int64_t here = position_ + static_cast<std::int64_t>(j);
      openRecording(h, here - static_cast<std::int64_t>(h));
      if (!writingStopped_) listener_->notify(Notification::RecordingStarted);
      lastAbove_ = here;
      countPeak();
      writeSamples(&scaled_[j], 1);
      ++length_;
      i = j + 1;
      if (maxSamples_ > 0 && length_ >= maxSamples_)
        closeRecording(stats_.peaksInRecording >= s_.peaksToKeep, here + 1);
      continue;
    }
    std::size_t j = i;
    bool end = false;
    bool cut = false;
    for (; j < n; ++j) {
      const std::uint8_t e = side_[j];
      const bool a = e != 0;
      const bool rising = a && e != lastExcursion_;
      lastExcursion_ = e;
      const std::int64_t here = position_ + static_cast<std::int64_t>(j);
      if (!a && here - lastAbove_ > postSamples_) {
        end = true;  // this sample is not part of the recording
        break;
      }
      if (a) {
        lastAbove_ = here;
        if (rising) countPeak();
      }
      ++length_;
      if (maxSamples_ > 0 && length_ >= maxSamples_) {
        ++j;
        cut = true;
        break;
      }
    }
    writeSamples(&scaled_[i], j - i);
    if (end || cut)
      closeRecording(stats_.peaksInRecording >= s_.peaksToKeep, position_ + static_cast<std::int64_t>(j));
    i = j;
  }
}

// Simple recording: everything between an epoch's opening and closing is written;
// peaks are only counted (statistics and notification 5).
void ChannelRecorder::processSimple(std::size_t n) {
  for (std::size_t j = 0; j < n; ++j) {
    const std::uint8_t e = side_[j];
    if (e != 0 && e != lastExcursion_ && epochOpen_) countPeak();
    lastExcursion_ = e;
  }
  if (epochOpen_) {
    writeSamples(scaled_.data(), n);
    length_ += static_cast<std::int64_t>(n);
  }
}

// Slave recording: a file runs exactly over the master's recording (same sample
// positions when both share a device), and is kept when the master's is kept.
void ChannelRecorder::processSlave(std::size_t n, const ChannelRecorder* master) {
  for (std::size_t j = 0; j < n; ++j) {
    const std::uint8_t e = side_[j];
    if (e != 0 && e != lastExcursion_ && isRecording()) countPeak();
    lastExcursion_ = e;
  }
  if (!master) {
    history_.push(scaled_.data(), n);
    return;
  }
  std::size_t i = 0;
  while (i < n) {
    const std::int64_t here = position_ + static_cast<std::int64_t>(i);
    if (!isRecording()) {
      const RecordingSpan* next = nullptr;
      for (const RecordingSpan& sp : master->spans())
        if (sp.serial > followedSerial_) {
          next = &sp;
          break;
        }
      if (!next) {
        history_.push(&scaled_[i], n - i);
        return;
      }
      if (next->end >= 0 && next->end <= here) {  // over before this slave got there
        followedSerial_ = next->serial;
        continue;
      }
      if (next->begin > here) {
        const auto m = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(n - i), next->begin - here));
        history_.push(&scaled_[i], m);
        i += m;
        continue;
      }
      const auto h = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(history_.size()), here - next->begin));
      followedSerial_ = next->serial;
      openRecording(h, here - static_cast<std::int64_t>(h));
      continue;
    }
    const RecordingSpan* sp = nullptr;
    for (const RecordingSpan& s : master->spans())
      if (s.serial == followedSerial_) sp = &s;
    const std::int64_t stop = (sp && sp->end >= 0) ? sp->end : (sp ? std::numeric_limits<std::int64_t>::max() : here);
    const auto m = static_cast<std::size_t>(std::clamp<std::int64_t>(stop - here, 0, static_cast<std::int64_t>(n - i)));
    writeSamples(&scaled_[i], m);
    length_ += static_cast<std::int64_t>(m);
    i += m;
    if (!sp || (sp->end >= 0 && position_ + static_cast<std::int64_t>(i) >= sp->end))
      closeRecording(sp ? sp->kept : true, position_ + static_cast<std::int64_t>(i));
  }
}

// ---------------------------------------------------------------- commands

void ChannelRecorder::beginEpoch() {
  if (!s_.active || held_ || s_.mode != RecorderSettings::Mode::Simple) return;
  if (epochOpen_) endEpoch();
  openRecording(0, position_);
  epochOpen_ = true;
}

void ChannelRecorder::endEpoch() {
  if (!epochOpen_) return;
  epochOpen_ = false;
  // An epoch that received no sound at all (opened and closed in one breath, or
  // suspended throughout) leaves no empty file behind.
  closeRecording(length_ > 0, position_);
}

void ChannelRecorder::setSuspended(bool suspended) {
  if (suspended == suspended_) return;
  if (suspended) {
    // A triggered recording ends where the suspension begins; an epoch only pauses.
    if (!epochOpen_ && isRecording()) closeRecording(keepsOpenRecording(), position_);
  } else {
    // Sound heard while suspended (a playback) never becomes pre-threshold sound.
    history_.clear();
    lastExcursion_ = 0;
  }
  suspended_ = suspended;
}

void ChannelRecorder::setHeld(bool held) {
  if (held == held_) return;
  if (held) {
    if (epochOpen_)
      endEpoch();
    else if (isRecording())
      closeRecording(keepsOpenRecording(), position_);
  } else {
    history_.clear();
    lastExcursion_ = 0;
  }
  held_ = held;
}

void ChannelRecorder::interruptInput() {
  if (epochOpen_ || !isRecording()) return;
  closeRecording(keepsOpenRecording(), position_);
}

void ChannelRecorder::resumeInput() {
  history_.clear();
  lastExcursion_ = 0;
}

void ChannelRecorder::finishAll() {
  if (epochOpen_)
    endEpoch();
  else if (isRecording())
    closeRecording(keepsOpenRecording(), position_);
}

void ChannelRecorder::finishRun() {
  finishAll();
  // A last look at the stage-1 folder; what it still cannot take stays in the temporary
  // folder, where the next start finds it and keeps it.
  if (!waiting_.empty()) keepWaitingRecordings();
  if (!waiting_.empty() && waiting_.size() != waitingAtEndTold_) {
    waitingAtEndTold_ = waiting_.size();
    listener_->report(QStringLiteral("Recording ended with %1 waiting in the temporary folder for room in the "
                                     "stage-1 folder (%2); the next start keeps them")
                          .arg(recordingsText(waiting_.size()), waitingWhy_));
  }
}

// The keep rule for a recording ended other than by its own rules (engine stop,
// suspension, a failed device): a triggered one needs its peaks, a slave's follows a
// master that is not heard any more and is kept, an epoch is kept unless empty.
bool ChannelRecorder::keepsOpenRecording() const {
  switch (s_.mode) {
    case RecorderSettings::Mode::Trigger: return stats_.peaksInRecording >= s_.peaksToKeep;
    case RecorderSettings::Mode::Simple: return length_ > 0;
    case RecorderSettings::Mode::Slave: return true;
  }
  return true;
}

// ---------------------------------------------------------------- files

bool ChannelRecorder::openRecording(std::size_t historyCount, std::int64_t beginPosition) {
  ++stats_.recordingsBegun;
  stats_.peaksInRecording = 0;
  peakTriggerRaised_ = false;
  length_ = static_cast<std::int64_t>(historyCount);
  spans_.push_back({nextSerial_++, beginPosition, -1, false});
  if (spans_.size() > kSpansKept) spans_.pop_front();

  if (writingStopped_) {
    recordingWithoutFile_ = true;
    unwrittenSamples_ += static_cast<std::int64_t>(historyCount);
    history_.clear();
    return false;
  }
  const QString folder = s_.tempFolder.trimmed().isEmpty() ? QString() : tirra::localPath(s_.tempFolder);
  if (folder.isEmpty()) {
    stopWriting(QStringLiteral("no temporary folder is set"));
    recordingWithoutFile_ = true;
    unwrittenSamples_ += static_cast<std::int64_t>(historyCount);
    history_.clear();
    return false;
  }
  if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
    stopWriting(QStringLiteral("cannot create the temporary folder %1").arg(folder));
    recordingWithoutFile_ = true;
    unwrittenSamples_ += static_cast<std::int64_t>(historyCount);
    history_.clear();
    return false;
  }
  const qint64 preMs = static_cast<qint64>(historyCount) * 1000 / kSampleRate;
  const QString name = recordingFileName(s_.birdName, s_.letter, listener_->now().addMSecs(-preMs));
  if (!writer_.open(unusedPath(folder, name))) {
    stopWriting(writer_.error());
    recordingWithoutFile_ = true;
    unwrittenSamples_ += static_cast<std::int64_t>(historyCount);
    history_.clear();
    return false;
  }
  if (historyCount > 0) {
    if (scratch_.size() < historyCount) scratch_.resize(historyCount);
    history_.copyNewest(historyCount, scratch_.data());
    writeSamples(scratch_.data(), historyCount);
  }
  history_.clear();  // that sound is in this file now
  return true;
}

void ChannelRecorder::writeSamples(const std::int16_t* s, std::size_t n) {
  if (n == 0) return;
  if (!writer_.isOpen()) {
    if (recordingWithoutFile_) unwrittenSamples_ += static_cast<std::int64_t>(n);
    return;
  }
  if (writer_.write(s, n)) return;
  const QString why = writer_.error();
  // What reached the disk before the failure is a recording of its own, kept or
  // deleted by the rules; the rest of this recording is not written.
  finishFile(keepsOpenRecording());
  unwrittenSamples_ += static_cast<std::int64_t>(n);
  stopWriting(why);
  recordingWithoutFile_ = true;
}

void ChannelRecorder::stopWriting(const QString& why) {
  if (writer_.isOpen()) writer_.close();
  if (!writingStopped_) listener_->report(QStringLiteral("Recording stopped: ") + why);
  writingStopped_ = true;
  unwrittenRecordings_ = 0;
  unwrittenSamples_ = 0;
  sinceRetry_ = 0;
}

// While writing has stopped, the temporary folder is looked at every few seconds of
// sound; once it can take recordings again, the next one is written.
void ChannelRecorder::retryWriting(std::size_t n) {
  sinceRetry_ += static_cast<std::int64_t>(n);
  if (sinceRetry_ < kRetryWritingSamples) return;
  sinceRetry_ = 0;
  const QString folder = s_.tempFolder.trimmed().isEmpty() ? QString() : tirra::localPath(s_.tempFolder);
  const QString stage1 = s_.stage1Folder.trimmed().isEmpty() ? QString() : tirra::localPath(s_.stage1Folder);
  // Both folders: a recording that cannot be kept would stop writing again at once.
  if (folder.isEmpty() || stage1.isEmpty() || !folderTakesRecordings(folder) || !folderTakesRecordings(stage1)) return;
  writingStopped_ = false;
  QString text = QStringLiteral("Recording resumed: %1 can be written again").arg(folder);
  if (unwrittenRecordings_ > 0)
    text += QStringLiteral("; %1 recording(s), %2 s of sound, could not be written meanwhile")
                .arg(unwrittenRecordings_)
                .arg(static_cast<double>(unwrittenSamples_) / kSampleRate, 0, 'f', 1);
  listener_->report(text);
}

void ChannelRecorder::countPeak() {
  ++stats_.peaksInRecording;
  ++stats_.totalPeaks;
  if (s_.peakTrigger > 0 && !peakTriggerRaised_ && stats_.peaksInRecording >= s_.peakTrigger) {
    peakTriggerRaised_ = true;
    listener_->notify(Notification::PeaksReached);
  }
}

void ChannelRecorder::closeRecording(bool keep, std::int64_t endPosition) {
  if (!spans_.empty() && spans_.back().end < 0) {
    spans_.back().end = endPosition;
    spans_.back().kept = keep;
  }
  history_.clear();
  length_ = 0;
  if (recordingWithoutFile_) {
    recordingWithoutFile_ = false;
    ++unwrittenRecordings_;
    return;
  }
  finishFile(keep);
}

void ChannelRecorder::finishFile(bool keep) {
  if (!writer_.isOpen()) return;
  const QString path = writer_.path();
  const bool failed = writer_.failed();
  if (!writer_.close() && !failed) {
    stopWriting(writer_.error() + QStringLiteral("; the unfinished recording stays in ") + path);
    return;
  }
  if (!keep || writer_.frames() == 0) {
    QFile::remove(path);
    ++stats_.recordingsDeleted;
    listener_->finished(path, false);
    return;
  }
  keepFile(path);
}

// A recording to keep goes to the stage-1 folder in its turn: those already waiting go
// first, so that the folder receives them in the order they were sung. One the folder
// cannot take waits in the temporary folder, and recording goes on.
void ChannelRecorder::keepFile(const QString& path) {
  if (!waiting_.empty()) keepWaitingRecordings();
  if (waiting_.empty()) {
    QString error;
    const QString stage1 = s_.stage1Folder.trimmed().isEmpty() ? QString() : tirra::localPath(s_.stage1Folder);
    const QString kept = keepRecording(path, stage1, &error);
    if (!kept.isEmpty()) {
      ++stats_.recordingsKept;
      stats_.lastKept = kept;
      if (!error.isEmpty()) listener_->report(error);
      listener_->finished(kept, true);
      return;
    }
    waitingWhy_ = error;
  }
  waiting_.push_back(path);
  ++waitedInAll_;
  if (waiting_.size() == 1) {
    sinceKeepRetry_ = 0;
    waitingTold_ = 0;
  }
  // The first one is told at once; a growing count at most once per retry interval.
  if (waitingTold_ == 0 || sinceWaitingTold_ >= kRetryKeepingSamples) tellWaiting();
}

void ChannelRecorder::tellWaiting() {
  sinceWaitingTold_ = 0;
  waitingTold_ = waiting_.size();
  listener_->report(QStringLiteral("Stage-1 folder cannot take recordings: %1; waiting in the temporary folder: %2; "
                                   "recording goes on")
                        .arg(waitingWhy_, recordingsText(waiting_.size())));
}

void ChannelRecorder::keepWaitingRecordings() {
  sinceKeepRetry_ = 0;
  if (waiting_.empty()) return;
  const QString stage1 = s_.stage1Folder.trimmed().isEmpty() ? QString() : tirra::localPath(s_.stage1Folder);
  while (!waiting_.empty()) {
    const QString path = waiting_.front();
    if (!QFileInfo::exists(path)) {  // taken away by hand meanwhile: nothing to keep
      listener_->report(QStringLiteral("%1 waited to be kept but is no longer in the temporary folder").arg(path));
      waiting_.pop_front();
      --waitedInAll_;
      continue;
    }
    QString error;
    const QString kept = keepRecording(path, stage1, &error);
    if (kept.isEmpty()) {
      waitingWhy_ = error;
      if (waiting_.size() != waitingTold_ && sinceWaitingTold_ >= kRetryKeepingSamples) tellWaiting();
      return;
    }
    waiting_.pop_front();
    ++stats_.recordingsKept;
    stats_.lastKept = kept;
    if (!error.isEmpty()) listener_->report(error);
    listener_->finished(kept, true);
  }
  listener_->report(QStringLiteral("Stage-1 folder takes recordings again: kept in %2 in their order: %1 that "
                                   "waited in the temporary folder")
                        .arg(recordingsText(static_cast<std::size_t>(waitedInAll_)), stage1));
  waitedInAll_ = 0;
  waitingTold_ = 0;
}

}  // namespace tirra::rec
