#include "recording/component/file_input.h"

#include <sndfile.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "recording/component/song_files.h"
#include "recording/component/wav_files.h"

namespace tirra::rec {

namespace {
std::int64_t ticks(InputSource::Clock::time_point t) { return t.time_since_epoch().count(); }
// A player held up longer than this (a machine that stood still) does not play the
// missed blocks in a rush: the ring would take them all at once, which no device does.
constexpr std::uint64_t kMaxCatchUpBlocks = 2 * kSampleRate / kFramesPerBuffer;
}  // namespace

// Walks the list: the current file a block at a time, then its gap, then the next file,
// and from the last back to the first. A file that cannot be opened at its turn (gone or
// changed since it was listed) is passed over; when no file of the list can be played,
// next() says why.
class FileInput::Player {
 public:
  Player(QStringList files, int gapSeconds)
      : files_(std::move(files)), gapFrames_(std::int64_t{std::clamp(gapSeconds, 0, kMaxGapSeconds)} * kSampleRate) {}
  ~Player() { close(); }

  // Fills all n samples; false (and why) when no file of the list can be played.
  bool next(std::int16_t* out, std::size_t n, QString* why) {
    int failedInARow = 0;
    while (n > 0) {
      if (file_) {
        const sf_count_t got = sf_readf_short(file_, out, static_cast<sf_count_t>(n));
        const std::size_t g = got > 0 ? static_cast<std::size_t>(got) : 0;
        out += g;
        n -= g;
        if (g > 0) {
          failedInARow = 0;
          fresh_ = false;
        }
        if (g == 0 || n > 0) {  // the file ended: its gap follows, unless it gave nothing
          if (fresh_) {
            lastProblem_ = QStringLiteral("%1 gives no sound").arg(openName_);
            ++failedInARow;
          } else {
            gapLeft_ = gapFrames_;
          }
          close();
        }
        continue;
      }
      if (gapLeft_ > 0) {
        const auto z = static_cast<std::size_t>(std::min<std::int64_t>(gapLeft_, static_cast<std::int64_t>(n)));
        std::fill(out, out + z, std::int16_t{0});
        out += z;
        n -= z;
        gapLeft_ -= static_cast<std::int64_t>(z);
        continue;
      }
      if (failedInARow >= files_.size()) {
        *why = QStringLiteral("no song file can be played now (%1)").arg(lastProblem_);
        return false;
      }
      if (!open(files_[index_])) ++failedInARow;
      index_ = (index_ + 1) % static_cast<int>(files_.size());
    }
    return true;
  }

 private:
  bool open(const QString& file) {
    const QString problem = songFileProblem(file);
    if (!problem.isEmpty()) {
      lastProblem_ = problem;
      return false;
    }
    SF_INFO info{};
    file_ = sf_open(QFile::encodeName(file).constData(), SFM_READ, &info);
    openName_ = QFileInfo(file).fileName();
    fresh_ = true;
    if (!file_) lastProblem_ = QStringLiteral("%1 cannot be opened").arg(openName_);
    return file_ != nullptr;
  }
  void close() {
    if (file_) sf_close(file_);
    file_ = nullptr;
  }

  QStringList files_;
  std::int64_t gapFrames_;
  int index_ = 0;
  SNDFILE* file_ = nullptr;
  std::int64_t gapLeft_ = 0;
  bool fresh_ = false;  // nothing read yet from the open file
  QString openName_;
  QString lastProblem_;
};

FileInput::FileInput(QString storedPath, QStringList files, int gapSeconds, SpscRing<std::int16_t>* ring)
    : storedPath_(std::move(storedPath)), gapSeconds_(gapSeconds), ring_(ring), files_(std::move(files)) {}

FileInput::~FileInput() { stop(); }

QString FileInput::start() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (started_) return {};
  if (files_.isEmpty()) return QStringLiteral("no song file to play");
  started_ = true;
  cancel_ = false;
  lastBuffer_.store(ticks(Clock::now()));
  thread_ = std::thread([this] { run(); });
  return {};
}

void FileInput::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    cancel_ = true;
    started_ = false;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void FileInput::run() {
  BlockPacer pacer(kFramesPerBuffer, kSampleRate, kMaxCatchUpBlocks);
  std::vector<std::int16_t> block(kFramesPerBuffer);
  std::unique_lock<std::mutex> lock(mutex_);
  auto player = std::make_unique<Player>(files_, gapSeconds_);
  pacer.restart(Clock::now());
  while (!cancel_) {
    if (!error_.isEmpty()) {
      // Nothing can be played: wait for the watchdog's revival, then list the path again
      // every retryEvery until a file can be played.
      if (!reviving_) {
        wake_.wait(lock, [&] { return cancel_ || reviving_; });
        continue;
      }
      lock.unlock();
      const SongList songs = listSongs(storedPath_);
      lock.lock();
      if (songs.files.isEmpty()) {
        error_ = songs.refusal;
        wake_.wait_for(lock, retryEvery_, [&] { return cancel_; });
        continue;
      }
      files_ = songs.files;
      player = std::make_unique<Player>(files_, gapSeconds_);
      error_.clear();
    }
    if (reviving_) {
      // Back after a failure or a hold-up: the song goes on from now, as a device's
      // sound does, without a rush of the blocks missed meanwhile.
      reviving_ = false;
      pacer.restart(Clock::now());
      lastBuffer_.store(ticks(Clock::now()), std::memory_order_release);
    }
    lock.unlock();
    const BlockPacer::Due due = pacer.take(Clock::now());
    if (due.skipped > 0) overflows_.fetch_add(due.skipped, std::memory_order_relaxed);
    QString why;
    bool playing = true;
    for (std::uint64_t i = 0; i < due.deliver && playing; ++i) {
      playing = player->next(block.data(), block.size(), &why);
      if (!playing) break;
      ring_->push(block.data(), block.size());
      lastBuffer_.store(ticks(Clock::now()), std::memory_order_release);
    }
    lock.lock();
    if (!playing) {
      error_ = why;
      continue;
    }
    wake_.wait_until(lock, pacer.nextDue(), [&] { return cancel_ || reviving_; });
  }
}

QString FileInput::failure(Clock::time_point now, std::chrono::milliseconds stallAfter) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!started_ || reviving_) return {};
  if (!error_.isEmpty()) return error_;
  if (now - lastBuffer() > stallAfter)
    return QStringLiteral("no sound from the song files for more than %1 s")
        .arg(std::chrono::duration<double>(stallAfter).count(), 0, 'g', 2);
  return {};
}

void FileInput::beginRevival(std::chrono::milliseconds retryEvery) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!started_) return;
    reviving_ = true;
    retryEvery_ = retryEvery;
  }
  wake_.notify_all();
}

bool FileInput::revived() {
  std::lock_guard<std::mutex> lock(mutex_);
  return started_ && !reviving_ && error_.isEmpty();
}

InputSource::Clock::time_point FileInput::lastBuffer() const {
  return Clock::time_point(Clock::duration(lastBuffer_.load(std::memory_order_acquire)));
}

std::uint64_t FileInput::overflows() const { return overflows_.load(std::memory_order_relaxed); }

}  // namespace tirra::rec
