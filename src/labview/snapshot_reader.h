#pragma once
// The one reader of the overview: a thread with a connection of its own reads the
// snapshot every 2 s and publishes it, already turned into the JSON the page and the
// scripts fetch. Requests only copy the published pointer, so the server's work is the
// same for one viewer or fifty, and a slow or absent server never holds up a page: it
// gets the last snapshot, marked stale with the server's words.
#include <QByteArray>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "labview/snapshot.h"
#include "persistence/dataaccess.h"

namespace tirra::labview {

struct Published {
  LabSnapshot snapshot;
  ReadStatus status;
  QByteArray stations;  // /api/stations
  QByteArray events;    // /api/events
};

class SnapshotReader {
 public:
  explicit SnapshotReader(tirra::db::ServerLogin login, int intervalMs = 2000);
  ~SnapshotReader();  // stops the thread
  SnapshotReader(const SnapshotReader&) = delete;
  SnapshotReader& operator=(const SnapshotReader&) = delete;

  void start();
  void stop();
  // The newest snapshot (never null: before the first read, an empty one not read yet).
  std::shared_ptr<const Published> current() const;

 private:
  void run();
  void publish(LabSnapshot snapshot, ReadStatus status);

  const tirra::db::ServerLogin login_;
  const int intervalMs_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::shared_ptr<const Published> current_;
  std::thread thread_;
};

}  // namespace tirra::labview
