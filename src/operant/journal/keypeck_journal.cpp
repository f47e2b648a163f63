/*
 * Keeps rows on the local disk between the window's thread and a writer thread, so appending never
 * waits for the server. The constructor locks the journal, reads what an earlier run left,
 * rewrites it with only the waiting rows and then starts the writer. Each append then numbers a
 * row, writes its line and queues it, all under the shared mutex. News travels back as queued
 * calls on the journal object, which emit the signals on its own thread. The destructor cuts that
 * path first and then gives the writer a limited time to end.
 */
#include "operant/journal/keypeck_journal.h"

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QMetaObject>
#include <QUuid>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "operant/journal/journal_writer.h"
#include "persistence/dataaccess.h"
#include "platform/paths.h"
#include "platform/station_error.h"

namespace tirra::operant {

namespace {

// How long closing waits for a writer caught in a call to a server that does not answer;
// after that the writer is left to finish on its own (its rows are safe in the file).
constexpr std::chrono::seconds kStopWait{3};

// Reads errno, so it must run straight after the failed call, before another system call can
// change the value.
QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// One write may take only part of the bytes, so the rest is sent from where it stopped: if 60 of
// 100 go in, the next call offers 40 from offset 60. On false, written tells how much reached the
// file, which writeLine needs to undo it.
bool writeAll(int fd, const QByteArray& bytes, qint64& written) {
  written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    written += n;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------- shared state

int writeNewJournal(const QString& path, const QByteArray& contents, QString& problem) {
  const QByteArray next = QFile::encodeName(path + ".new");
  // O_TRUNC clears a leftover from an interrupted start. O_APPEND makes each later write land at
  // the current end, also after writeLine has shortened the file.
  const int fd = ::open(next.constData(), O_RDWR | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  qint64 written = 0;
  // The contents are forced to the disk before the caller renames the file; otherwise a power cut
  // could leave the new name on an incomplete journal.
  if (fd >= 0 && writeAll(fd, contents, written) && ::fdatasync(fd) == 0) return fd;
  problem = systemError();
  if (fd >= 0) ::close(fd);
  ::unlink(next.constData());
  return -1;
}

bool putNewJournalInPlace(const QString& path, QString& problem) {
  const QByteArray next = QFile::encodeName(path + ".new");
  // The rename swaps the files in one step, so the path names either the old journal or the new
  // one. The descriptor opened on the ".new" file stays valid and now refers to the journal.
  if (::rename(next.constData(), QFile::encodeName(path).constData()) == 0) return true;
  problem = systemError();
  ::unlink(next.constData());
  return false;
}

void syncJournalFolder(const QString& path) {
  const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
  const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

void JournalShared::enqueue(JournalEntry e) {
  if (e.event) ++eventsQueued;
  if (e.feedback || e.arrival) ++feedbackQueued;
  if (e.beat) {
    ++beatsQueued;
    // Sequences rise along the queue, so overwriting the earlier value leaves the newest heartbeat
    // of the station.
    newestBeat.insert(beatKey(e), e.sequence);
  }
  queue.push_back(std::move(e));
}

void JournalShared::notifyWaiting() {
  // Key-peck rows have no counter of their own and are what remains: 10 queued with 3 events, 2
  // heartbeats and 1 feedback row give 4.
  waiting.store(int(queue.size()) - eventsQueued - beatsQueued - feedbackQueued);
  eventsWaiting.store(eventsQueued);
  feedbackWaiting.store(feedbackQueued);
  // While one call is posted, further changes only update the counters, so a burst of rows puts
  // one publishWaiting in the event queue. The owner is tested first, so the flag is not raised
  // without a call to lower it.
  if (!owner || waitingPosted.exchange(true)) return;
  QMetaObject::invokeMethod(owner, [o = owner] { o->publishWaiting(); }, Qt::QueuedConnection);
}

void JournalShared::report(const QString& text) {
  if (!owner) return;
  QMetaObject::invokeMethod(owner, [o = owner, text] { emit o->writeFailed(text); }, Qt::QueuedConnection);
}

// fileSize grows only after a whole line. If it is 500 and 40 bytes of a 90-byte line go in before
// an error, the file is cut back to 500.
bool JournalShared::writeLine(const QByteArray& line) {
  qint64 written = 0;
  if (fd >= 0 && writeAll(fd, line, written)) {
    fileSize += written;
    ++fileLines;
    fileProblem.clear();
    return true;
  }
  const QString problem = fd < 0 ? QStringLiteral("the file is not open") : systemError();
  // No part of a line may stay behind for the next line to join.
  if (written > 0 && ::ftruncate(fd, fileSize) != 0) fileSize += written;
  // The same reason is reported once while it lasts. A successful write clears it, so a later
  // failure is reported again even with the same text.
  if (problem != fileProblem) {
    fileProblem = problem;
    report(QStringLiteral("The key-peck journal %1 could not be written (%2); its rows are kept in "
                          "memory until the server takes them.")
               .arg(path, problem));
  }
  return false;
}

// Runs when the last holder lets go, which is the writer if the journal object had to detach it;
// the descriptor stays open until then.
JournalShared::~JournalShared() {
  if (fd >= 0) ::close(fd);
}

// ---------------------------------------------------------------- KeyPeckJournal

QString KeyPeckJournal::stationFile() { return localPath(QStringLiteral("c:\\tirra\\keypecks.journal")); }

KeyPeckJournal::KeyPeckJournal(const QString& file, const ServerLogin& login, QObject* parent)
    : QObject(parent), shared_(std::make_shared<JournalShared>()) {
  JournalShared& s = *shared_;
  s.path = QFileInfo(file).absoluteFilePath();
  if (!QDir().mkpath(QFileInfo(s.path).absolutePath()))
    throw StationError(QStringLiteral("The folder of the key-peck journal %1 cannot be made.").arg(s.path));

  s.lock = std::make_unique<QLockFile>(s.path + ".lock");
  s.lock->setStaleLockTime(0);  // only a lock whose process is gone is stale
  // The lock comes before the journal is read, so no second journal object can append or rewrite
  // between the reading and the renaming below. The zero means it does not wait for a holder.
  if (!s.lock->tryLock(0)) {
    if (s.lock->error() != QLockFile::LockFailedError)
      throw StationError(QStringLiteral("The key-peck journal %1 cannot be locked: its folder cannot be written.")
                             .arg(s.path));
    qint64 pid = 0;
    QString host, program;
    s.lock->getLockInfo(&pid, &host, &program);
    throw StationError(QStringLiteral("The key-peck journal %1 is in use by %2 (process %3).")
                           .arg(s.path, program.isEmpty() ? QStringLiteral("another program") : program)
                           .arg(pid));
  }

  QFile existing(s.path);
  QByteArray bytes;
  // A pipe or a device at the journal's place would hold the start-up in its open (and
  // the journal would be written anew over it): it is refused.
  const QFileInfo place(s.path);
  if (place.exists() && !place.isFile())
    throw StationError(QStringLiteral("The key-peck journal %1 is not a plain file (a pipe, a device or a folder); "
                                      "key-peck rows are not kept there.")
                           .arg(s.path));
  if (existing.exists()) {
    if (!existing.open(QIODevice::ReadOnly))
      throw StationError(QStringLiteral("The key-peck journal %1 cannot be read: %2").arg(s.path, existing.errorString()));
    bytes = existing.readAll();
    existing.close();
  }
  const JournalContents c = readJournal(bytes);

  if (!c.damagedLines.isEmpty()) {
    // Kept for a person to look at before the journal is written anew without them; the
    // rows on them cannot be read back.
    QFile damaged(s.path + ".damaged");
    const QByteArray lines = c.damagedLines.join('\n') + '\n';
    // Forced to the disk while the old journal is still untouched: if this throws, the damaged
    // lines are still in their original place.
    if (!damaged.open(QIODevice::Append) || damaged.write(lines) != lines.size() || !damaged.flush() ||
        ::fdatasync(damaged.handle()) != 0)
      throw StationError(QStringLiteral("The key-peck journal %1 has lines that cannot be read, and they cannot be "
                                        "kept in %2: %3")
                             .arg(s.path, damaged.fileName(), damaged.errorString()));
    s.startProblems << QStringLiteral("%1 line(s) of the key-peck journal %2 could not be read; they were kept in %3.")
                           .arg(c.damagedLines.size())
                           .arg(s.path, damaged.fileName());
  }

  if (!c.cutShort.isEmpty()) {
    // Said with what it held (its start, when long): a row on it was never confirmed.
    constexpr int kShown = 160;
    const QString text = QString::fromUtf8(c.cutShort.left(kShown)) + (c.cutShort.size() > kShown ? "..." : "");
    s.startProblems << QStringLiteral("The last line of the key-peck journal %1 was cut short (the station stopped "
                                      "while writing it) and is dropped: \"%2\"")
                           .arg(s.path, text);
  }

  // The file is written anew with only the waiting rows: done rows and a line cut short
  // by a power cut go, and the next rows are appended after whole lines.
  s.journalId = c.journalId.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : c.journalId;
  // The count goes on across runs, because rows with a sequence the server already holds are
  // skipped. The header line below carries it, so it survives even when no row is waiting.
  s.nextSequence = c.nextSequence;
  QByteArray contents = headerLine(s.journalId, s.nextSequence);
  for (const JournalEntry& e : c.waiting) contents += rowLine(e);
  QString problem;
  s.fd = writeNewJournal(s.path, contents, problem);
  if (s.fd >= 0 && !putNewJournalInPlace(s.path, problem)) {
    ::close(s.fd);
    s.fd = -1;
  }
  if (s.fd < 0)
    throw StationError(QStringLiteral("The key-peck journal %1 cannot be written: %2").arg(s.path, problem));
  syncJournalFolder(s.path);
  // Must match the real length of the file, since writeLine truncates to it after a partial write.
  s.fileSize = contents.size();
  // The header counts as a line: 3 waiting rows make 4.
  s.fileLines = 1 + int(c.waiting.size());
  // Only queued, not passed to writeLine: these rows are already in the contents just written.
  for (const JournalEntry& e : c.waiting) s.enqueue(e);
  s.database = login.database;
  s.login = login;

  std::lock_guard lock(s.m);
  s.owner = this;
  lastPublished_ = 0;
  if (!s.queue.empty()) s.notifyWaiting();
  // Delivered through the event loop, so a slot connected right after construction on the same
  // thread still receives them.
  for (const QString& text : s.startProblems) s.report(text);
  // Started last, when the path, lock, file and queue are ready; the fields above were filled
  // without the mutex because no other thread existed yet.
  s.thread = std::thread(runJournalWriter, shared_);
}

KeyPeckJournal::~KeyPeckJournal() {
  JournalShared& s = *shared_;
  bool stopped = false;
  {
    std::unique_lock lock(s.m);
    // Cleared under the mutex, so neither report nor notifyWaiting can address this object
    // afterwards.
    s.owner = nullptr;
    s.stop = true;
    s.cv.notify_all();
    // The wait releases the mutex, which lets the writer set finished.
    stopped = s.cv.wait_for(lock, kStopWait, [&] { return s.finished; });
  }
  if (stopped)
    s.thread.join();
  else
    s.thread.detach();  // it holds the shared state and ends when the server lets it
}

// Every kind of row the same way: numbered, in the file, queued for the writer.
void KeyPeckJournal::appendEntry(JournalEntry e) {
  JournalShared& s = *shared_;
  {
    // One hold covers numbering, file and queue, so all three keep the same order and the writer
    // cannot see a row before its line has been tried.
    std::lock_guard lock(s.m);
    e.sequence = s.nextSequence++;
    e.database = s.database;
    // The result is not tested: after a failure the row is queued all the same and lives in
    // memory.
    s.writeLine(rowLine(e));
    s.enqueue(std::move(e));
    ++s.appended;
    s.notifyWaiting();
  }
  s.cv.notify_all();
}

// Like its siblings below, fills just one member of the entry, which marks the kind of row;
// appendEntry adds the sequence and database.
void KeyPeckJournal::append(const KeyPeckRow& row) {
  JournalEntry e;
  e.row = row;
  appendEntry(std::move(e));
}

void KeyPeckJournal::appendEvent(const StationEventRow& event) {
  JournalEntry e;
  e.event = event;
  appendEntry(std::move(e));
}

void KeyPeckJournal::appendFeedback(const FeedbackEventRow& row) {
  JournalEntry e;
  e.feedback = row;
  appendEntry(std::move(e));
}

void KeyPeckJournal::appendArrival(const PlaybackArrivalRow& row) {
  JournalEntry e;
  e.arrival = row;
  appendEntry(std::move(e));
}

void KeyPeckJournal::appendHeartbeat(const tirra::lab::StationBeat& beat) {
  JournalEntry e;
  e.beat = beat;
  appendEntry(std::move(e));
}

bool KeyPeckJournal::waitUntilWritten(std::chrono::milliseconds limit) {
  JournalShared& s = *shared_;
  std::unique_lock lock(s.m);
  // Fixes the goal at the call: with nextSequence 8, rows up to 7 count, and the wait is met once
  // the queue is empty or begins at 8. Rows appended meanwhile do not prolong it.
  const qint64 last = s.nextSequence - 1;
  const auto written = [&] { return s.queue.empty() || s.queue.front().sequence > last; };
  s.cv.wait_for(lock, limit, [&] { return written() || s.serverFailing || s.finished; });
  // Tested again because the wait may also have ended by time, a failing server or a finished
  // writer.
  return written();
}

// The counters are atomic, so these reads need no mutex; they show the state at the last
// notifyWaiting.
int KeyPeckJournal::waiting() const { return shared_->waiting.load(); }

int KeyPeckJournal::eventsWaiting() const { return shared_->eventsWaiting.load(); }
int KeyPeckJournal::feedbackWaiting() const { return shared_->feedbackWaiting.load(); }

// Rows already queued keep the database they were stamped with in appendEntry.
void KeyPeckJournal::setDatabase(const QString& name) {
  std::lock_guard lock(shared_->m);
  shared_->database = name;
}

void KeyPeckJournal::setLogin(const ServerLogin& login) {
  {
    std::lock_guard lock(shared_->m);
    shared_->login = login;
    shared_->loginChanged = true;
  }
  shared_->cv.notify_all();
}

void KeyPeckJournal::publishWaiting() {
  // Lowered before the count is read: a change after the read then posts a new call. In the other
  // order its count could go unannounced.
  shared_->waitingPosted.store(false);
  const int n = waiting();
  // Changes that cancel out before delivery, such as 3 to 4 and back to 3, emit nothing.
  if (n == lastPublished_) return;
  lastPublished_ = n;
  emit waitingChanged(n);
}

}  // namespace tirra::operant
