#pragma once
// Inside the key-peck journal: the state the window's thread (append) shares with the
// writer thread, and the writer.
#include <QHash>
#include <QLockFile>
#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "operant/journal/keypeck_journal.h"

namespace tirra::operant {

struct JournalShared {
  ~JournalShared();

  // Set before the writer starts, then only read.
  QString path;
  QString journalId;
  std::unique_ptr<QLockFile> lock;  // held until the writer has ended
  QStringList startProblems;
  std::thread thread;

  std::mutex m;
  std::condition_variable cv;
  // Guarded by m.
  int fd = -1;                     // the journal, open for appending
  qint64 fileSize = 0;             // bytes of whole lines in it
  int fileLines = 0;
  qint64 nextSequence = 1;
  std::deque<JournalEntry> queue;  // rows not yet written, in order
  quint64 appended = 0;            // rows appended in this run
  QString database;                // where appended rows go
  ServerLogin login;
  bool loginChanged = false;
  bool stop = false;
  bool finished = false;           // the writer has ended
  KeyPeckJournal* owner = nullptr; // null once the journal object is gone
  QString fileProblem;             // last reported failure to write the file

  int eventsQueued = 0;            // station_events rows among the queue's
  int beatsQueued = 0;             // heartbeats among the queue's
  int feedbackQueued = 0;          // feedback_events and playback_arrivals rows among the queue's
  // The sequence of the newest heartbeat appended, by database and station ("db\nstation"):
  // a waiting heartbeat below it is not sent.
  QHash<QString, qint64> newestBeat;
  bool serverFailing = false;      // the writer's last attempt failed
  std::atomic<int> waiting{0};     // key-peck rows
  std::atomic<int> eventsWaiting{0};
  std::atomic<int> feedbackWaiting{0};
  std::atomic<bool> waitingPosted{false};

  // All four with m held.
  // Publishes the key-peck rows of the queue as waiting and lets the journal object
  // signal it.
  void notifyWaiting();
  // Queues an entry that is in the file (beatsQueued, eventsQueued and newestBeat follow).
  void enqueue(JournalEntry entry);
  // Lets the journal object signal writeFailed(text).
  void report(const QString& text);
  // Appends one whole line to the journal; reports a failure.
  bool writeLine(const QByteArray& line);
};

// Heartbeats of one station into one database overwrite each other: their key in
// newestBeat.
inline QString beatKey(const JournalEntry& e) { return e.database + '\n' + (e.beat ? e.beat->station : QString()); }

// Writing the journal anew: writeNewJournal writes `contents` to "<path>.new" and forces
// it to the disk, returning it open for appending (-1 with the reason in problem);
// putNewJournalInPlace renames it over the journal; syncJournalFolder forces the rename
// to the disk.
int writeNewJournal(const QString& path, const QByteArray& contents, QString& problem);
bool putNewJournalInPlace(const QString& path, QString& problem);
void syncJournalFolder(const QString& path);

// The writer thread's body: takes rows from the queue and writes them to the server
// until stop is set.
void runJournalWriter(std::shared_ptr<JournalShared> shared);

}  // namespace tirra::operant
