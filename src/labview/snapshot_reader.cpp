/*
 * Keeps one background thread reading the lab's tables and swaps each result in, with its JSON, as
 * a finished object behind a shared pointer. The mutex covers only that pointer and the stop flag,
 * so neither the database read nor the rendering runs under it. A failed round publishes too: it
 * carries the earlier snapshot forward with a new status.
 */
#include "labview/snapshot_reader.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <cstdio>

#include "labview/lab_connection.h"
#include "labview/lab_log.h"
#include "persistence/statements.h"
#include "platform/station_error.h"

namespace tirra::labview {

namespace {

QString now() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

}  // namespace

// Publishing here, before any thread exists, is what lets current() promise a non-null pointer.
SnapshotReader::SnapshotReader(tirra::db::ServerLogin login, int intervalMs)
    : login_(std::move(login)), intervalMs_(intervalMs) {
  publish(LabSnapshot{},
          ReadStatus{false, false, {}, QStringLiteral("reading the database for the first time"), now()});
}

SnapshotReader::~SnapshotReader() { stop(); }

void SnapshotReader::start() {
  if (thread_.joinable()) return;
  thread_ = std::thread([this] { run(); });
}

void SnapshotReader::stop() {
  {
    // Set under the mutex so that run() cannot test the flag, miss the notify and then sleep a
    // whole interval.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // Waits for a read in progress to end; the joinable() test lets the destructor follow an
  // explicit stop().
  if (thread_.joinable()) thread_.join();
}

std::shared_ptr<const Published> SnapshotReader::current() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return current_;
}

void SnapshotReader::publish(LabSnapshot snapshot, ReadStatus status) {
  auto p = std::make_shared<Published>();
  // Both JSON texts are built before the moves below empty their sources.
  p->stations = stationsJson(snapshot, status);
  p->events = eventsJson(snapshot, status);
  p->snapshot = std::move(snapshot);
  p->status = std::move(status);
  std::lock_guard<std::mutex> lock(mutex_);
  current_ = std::move(p);
}

void SnapshotReader::run() {
  const QString name = tirra::db::newConnectionName() + QStringLiteral("-lab-reader");
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
    QString lastError;
    bool everRead = false;
    while (true) {
      QString error;
      LabSnapshot snapshot;
      if (!db.isOpen()) error = openLabConnection(db, login_);
      if (error.isEmpty()) {
        try {
          snapshot = readSnapshot(db);
        } catch (const StationError& e) {
          error = e.text();
          // Opened anew next time: a connection that failed once may be broken.
          db.close();
        }
      }
      // Its status dates the error: a failure at 10:00:00 after a good read sets that time, and
      // one at 10:00:02 keeps it.
      const std::shared_ptr<const Published> before = current();
      if (error.isEmpty()) {
        if (!lastError.isEmpty()) labLog(QStringLiteral("the database answers again"));
        lastError.clear();
        everRead = true;
        publish(std::move(snapshot), ReadStatus{true, true, now(), {}, {}});
      } else {
        // An error repeated each round is logged once, until its text changes or a read succeeds.
        if (error != lastError) labLog(QStringLiteral("cannot read the lab's tables: %1").arg(error));
        // The last good snapshot stays, marked stale, with since when.
        const QString since =
            before->status.ok || before->status.errorSince.isEmpty() ? now() : before->status.errorSince;
        lastError = error;
        publish(before->snapshot, ReadStatus{false, everRead, before->status.readAt, error, since});
      }
      std::unique_lock<std::mutex> lock(mutex_);
      // Returns true at once if stop() came during the read; a timeout returns false and starts
      // the next round.
      if (wake_.wait_for(lock, std::chrono::milliseconds(intervalMs_), [this] { return stopping_; })) break;
    }
    db.close();
  }
  // Qt wants no QSqlDatabase copy alive here, hence the inner block around db.
  QSqlDatabase::removeDatabase(name);
}

}  // namespace tirra::labview
