#pragma once
// A file input: recorded song played into a channel's ring in real time, as a sound
// device would deliver it, so that threshold, peaks and durations can be tuned on known
// song without a bird, and the station shown on a machine without a sound card. The
// files of its list play in turn, each followed by the gap of silence, and the list
// starts again after the last. It runs a small thread of its own that reads the current
// file a block at a time and delivers whole blocks when they are due.
//
// Threads: started by the engine's thread, then watched and stopped by the recording
// worker like any InputSource; its own thread only reads the files and fills the ring.
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "recording/component/block_pacer.h"
#include "recording/component/input_source.h"

namespace tirra::rec {

class FileInput : public InputSource {
 public:
  // files: the list to play (listSongs of storedPath); storedPath is listed again when
  // the input is revived after its files could no longer be read.
  FileInput(QString storedPath, QStringList files, int gapSeconds, SpscRing<std::int16_t>* ring);
  ~FileInput() override;
  FileInput(const FileInput&) = delete;
  FileInput& operator=(const FileInput&) = delete;

  QString start() override;
  void stop() override;
  QString failure(Clock::time_point now, std::chrono::milliseconds stallAfter) const override;
  void beginRevival(std::chrono::milliseconds retryEvery) override;
  bool revived() override;
  Clock::time_point lastBuffer() const override;
  std::uint64_t overflows() const override;
  bool feeds(const SpscRing<std::int16_t>* ring) const override { return ring == ring_; }

 private:
  class Player;
  void run();

  const QString storedPath_;
  const int gapSeconds_;
  SpscRing<std::int16_t>* const ring_;

  mutable std::mutex mutex_;  // the fields below
  std::condition_variable wake_;
  QStringList files_;
  bool started_ = false;
  bool cancel_ = false;
  bool reviving_ = false;
  std::chrono::milliseconds retryEvery_{3000};
  QString error_;  // why no file can be played now; the thread waits for a revival

  std::atomic<std::int64_t> lastBuffer_{0};  // steady clock ticks
  std::atomic<std::uint64_t> overflows_{0};
  std::thread thread_;
};

}  // namespace tirra::rec
