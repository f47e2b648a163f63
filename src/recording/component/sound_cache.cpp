/*
 * Keeps decoded sounds in memory up to a byte limit and drops the least recently used first. get()
 * answers from memory while the file's size and change time are the same, and otherwise decodes it
 * and stores it through keep(). A background thread, started by the first preload(), calls the
 * same get() to fetch files ahead of their use. mutex_ guards the entries, the byte count and the
 * queue, but is not held while a file is decoded.
 */
#include "recording/component/sound_cache.h"

#include <sys/stat.h>

#include "platform/file_names.h"
#include "recording/component/wav_files.h"

namespace tirra::rec {

SoundCache::SoundCache(std::size_t limitBytes) : limit_(limitBytes) {}

// The join comes after the lock is released, because the loader needs the mutex to see stopping_.
// It may wait for the file being decoded, but not for the rest of the job.
SoundCache::~SoundCache() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  wanted_.notify_all();
  if (loader_.joinable()) loader_.join();
}

// The time is in nanoseconds, so a rewrite of equal size within one second can still be noticed: 2
// s and 5 ns give 2000000005.
SoundCache::Stamp SoundCache::stampOf(const QString& localFile) {
  struct stat st {};
  if (::stat(tirra::nameOnDisk(localFile).constData(), &st) != 0) return {};
  return {static_cast<long long>(st.st_size),
          static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

SoundCache::Sound SoundCache::get(const QString& localFile) {
  // The stamp is taken before decoding. If the file changes meanwhile, the entry carries the old
  // stamp and the next get() decodes again.
  const Stamp stamp = stampOf(localFile);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = held_.find(localFile);
    if (it != held_.end() && it->second.stamp == stamp && stamp.size >= 0) {
      // splice moves the list node without copying it, so the iterator kept in the entry stays
      // valid.
      useOrder_.splice(useOrder_.begin(), useOrder_, it->second.use);
      return {it->second.samples, {}};
    }
  }
  PlaybackSound decoded = loadPlaybackSound(localFile, 1.0f);
  if (!decoded.error.isEmpty()) return {nullptr, decoded.error};
  QString refusal = unplayableWavReason(localFile);  // its headers only: quick
  auto samples = std::make_shared<const std::vector<float>>(std::move(decoded.samples));
  std::lock_guard<std::mutex> lock(mutex_);
  keep(localFile, stamp, samples, std::move(refusal));
  return {samples, {}};
}

// The caller must hold mutex_. held_ and useOrder_ list the same files, and bytes_ is the sum of
// their samples; every change here updates all three.
void SoundCache::keep(const QString& localFile, const Stamp& stamp, Samples samples, QString refusal) {
  auto old = held_.find(localFile);
  if (old != held_.end()) {
    bytes_ -= old->second.samples->size() * sizeof(float);
    useOrder_.erase(old->second.use);
    held_.erase(old);
  }
  const std::size_t size = samples->size() * sizeof(float);
  if (size > limit_ || stamp.size < 0) return;
  // With a limit of 100 bytes, 60 and 30 held and 20 to add, the 30 goes if it was used least
  // recently, leaving 80. Whoever still shares a dropped sound keeps its samples alive.
  while (bytes_ + size > limit_ && !useOrder_.empty()) {
    auto last = held_.find(useOrder_.back());
    bytes_ -= last->second.samples->size() * sizeof(float);
    held_.erase(last);
    useOrder_.pop_back();
  }
  useOrder_.push_front(localFile);
  held_[localFile] = Entry{stamp, std::move(samples), std::move(refusal), useOrder_.begin()};
  bytes_ += size;
}

// A group has at most one waiting job: a newer list takes the older one's place in the queue. A
// job already being loaded runs on.
void SoundCache::preload(int group, const QStringList& localFiles, std::size_t budgetBytes) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return;
    auto same = std::find_if(queue_.begin(), queue_.end(), [group](const Preload& p) { return p.group == group; });
    if (same != queue_.end())
      *same = {group, localFiles, budgetBytes};
    else
      queue_.push_back({group, localFiles, budgetBytes});
    if (!loader_.joinable()) loader_ = std::thread([this] { loaderLoop(); });
  }
  wanted_.notify_one();
}

void SoundCache::loaderLoop() {
  for (;;) {
    Preload job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      loading_ = false;
      wanted_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
      // Set under the same lock that empties the queue, so idle() cannot report true between
      // taking a job and loading it.
      loading_ = true;
    }
    std::size_t used = 0;
    for (const QString& file : job.files) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
      }
      // A file that cannot be used is told when it is played, not here.
      const Sound sound = get(file);
      if (sound.samples) used += sound.samples->size() * sizeof(float);
      // The budget is checked after each file, so the last may exceed it: with 100 bytes, sounds
      // of 60 and 70 are both loaded. Sounds already held count too.
      if (used >= job.budget) break;
    }
  }
}

bool SoundCache::idle() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.empty() && !loading_;
}

// Asking does not count as a use, so it does not protect the sound from being dropped.
bool SoundCache::holds(const QString& localFile) const {
  const Stamp stamp = stampOf(localFile);
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = held_.find(localFile);
  return it != held_.end() && stamp.size >= 0 && it->second.stamp == stamp;
}

// No value means the file is not held in its present state; an empty string means it is held and
// nothing speaks against it.
std::optional<QString> SoundCache::knownRefusal(const QString& localFile) const {
  const Stamp stamp = stampOf(localFile);
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = held_.find(localFile);
  if (it == held_.end() || stamp.size < 0 || !(it->second.stamp == stamp)) return std::nullopt;
  return it->second.refusal;
}

std::size_t SoundCache::bytesHeld() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bytes_;
}

}  // namespace tirra::rec
