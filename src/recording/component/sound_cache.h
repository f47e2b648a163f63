#pragma once
// Decoded playback sounds kept in memory, so that a playback starts without reading its
// file: each sound is decoded once (mono, 44.1 kHz, at full level) and shared by every
// playback of it; the volume is applied as it plays. A file changed on disk (its size or
// modification time) is decoded again. What is held stays under a limit in bytes: the
// sound used least recently goes first. The sounds a list will play next are decoded
// ahead (preload), so that even a list's first playback reads nothing.
//
// Threads: any thread may call every member. preload() returns at once; the files are
// decoded on the cache's own loader thread, which the destructor ends.
#include <QString>
#include <QStringList>
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <list>
#include <memory>
#include <optional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace tirra::rec {

class SoundCache {
 public:
  using Samples = std::shared_ptr<const std::vector<float>>;
  struct Sound {
    Samples samples;  // null when the file cannot be used
    QString error;    // why not
  };
  static constexpr std::size_t kDefaultLimitBytes = std::size_t{256} << 20;

  explicit SoundCache(std::size_t limitBytes = kDefaultLimitBytes);
  ~SoundCache();
  SoundCache(const SoundCache&) = delete;
  SoundCache& operator=(const SoundCache&) = delete;

  // The sound of a local file: the one held when the file is unchanged, else decoded now
  // (and held, unless it alone is larger than the limit).
  Sound get(const QString& localFile);
  // Decodes ahead, on the loader thread, the files in order until their sounds take
  // budgetBytes; each file not held (or changed since) is read. A newer preload of the
  // same group (a sound list, say) takes the place of one still waiting.
  void preload(int group, const QStringList& localFiles, std::size_t budgetBytes);
  // True while no preload waits or runs (tests, benchmarks).
  bool idle() const;
  // Whether the file's current sound is held (nothing would be read to play it).
  bool holds(const QString& localFile) const;
  // For a held, unchanged file: why it cannot be played as a WAV sound (empty when it
  // can), as unplayableWavReason said when it was decoded; nothing for any other file.
  std::optional<QString> knownRefusal(const QString& localFile) const;
  std::size_t bytesHeld() const;
  std::size_t limitBytes() const { return limit_; }

 private:
  struct Stamp {
    long long size = -1;
    long long modifiedNs = -1;
    bool operator==(const Stamp& o) const { return size == o.size && modifiedNs == o.modifiedNs; }
  };
  struct Entry {
    Stamp stamp;
    Samples samples;
    QString refusal;  // unplayableWavReason of the file as decoded
    std::list<QString>::iterator use;  // place in useOrder_
  };
  static Stamp stampOf(const QString& localFile);
  void keep(const QString& localFile, const Stamp& stamp, Samples samples, QString refusal);  // mutex_ held
  void loaderLoop();

  const std::size_t limit_;
  mutable std::mutex mutex_;
  std::unordered_map<QString, Entry> held_;
  std::list<QString> useOrder_;  // most recently used first
  std::size_t bytes_ = 0;

  struct Preload {
    int group;
    QStringList files;
    std::size_t budget;
  };
  std::condition_variable wanted_;
  std::deque<Preload> queue_;  // waiting preloads, oldest first
  bool loading_ = false;       // the loader works on one
  bool stopping_ = false;
  std::thread loader_;  // started at the first preload
};

}  // namespace tirra::rec
