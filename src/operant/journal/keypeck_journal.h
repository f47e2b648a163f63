#pragma once
// The key-peck journal: the station's key_pecks rows pass through a file on the local
// disk before they reach the server, so that a server that is down or slow neither loses
// a row nor holds up the main timer.
//
// append() writes the row to the journal file and returns; nothing in it waits for the
// server. A writer thread with a connection of its own inserts the rows, in the order
// they were appended, with
//   INSERT INTO key_pecks(bird_ID, key_pecked, song_played, date, time) VALUES(?,?, ?, ?,?)
// and marks them done in the file. While the server does not answer, rows wait in the
// file and the writer tries again (after 0.5 s, doubling up to 5 s); rows still waiting
// when the station closes or is killed are written by the next journal opened on the
// file. Each row is written once: the insert and the row's sequence number go into the
// server in one transaction (table key_peck_journal), and rows whose sequence the server
// already holds are skipped. (A key_pecks table of a non-transactional engine, MyISAM,
// cannot take part in the transaction: a connection lost just before the commit then
// has the rows written again, so they arrive at least once.)
//
// A row the server refuses for its own values (a date that is not a date, a text longer
// than its column) cannot wait for a better server: it is set aside in the file
// "<journal>.refused", writeFailed says so, and the rows behind it go on.
//
// The station's health conditions go the same way: appendEvent queues a row of the
// station's own table station_events (made by the writer where it is missing), in order
// with the key-peck rows; the row of a condition that began is completed by the one that
// ends it.
//
// The station's heartbeats too: appendHeartbeat queues the eleven rows of the station's
// own table `stations` (made by the writer where it is missing), written with the one
// statement tirra::lab::heartbeatStatement(). A heartbeat overwrites the one before, so
// when several of a station wait (the server was away) only the newest is sent, and the
// others are marked done with it.
//
// One journal object per file: a second one on a file in use throws.
//
// In the window:
//   journal = new KeyPeckJournal(KeyPeckJournal::stationFile(), ServerLogin::of(MyConnection1), this);
//   connect(journal, &KeyPeckJournal::waitingChanged, ...);  // show the rows that wait
//   connect(journal, &KeyPeckJournal::writeFailed, ...);     // show why
//   journal->append({bird, key, song, date, time});          // where a row is logged
//   journal->setDatabase(name);                              // after a database switch
//   journal->setLogin(ServerLogin::of(MyConnection1));       // after a new login
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

#include "operant/journal/journal_format.h"
#include "persistence/dataaccess.h"

namespace tirra::operant {

struct JournalShared;

// How the writer reaches the server.
using ServerLogin = tirra::db::ServerLogin;

class KeyPeckJournal : public QObject {
  Q_OBJECT

 public:
  // Opens (or creates) the journal file and starts the writer. Rows left waiting in the
  // file by an earlier run are queued first. Throws StationError when the file cannot
  // be made or another journal holds it.
  KeyPeckJournal(const QString& file, const ServerLogin& login, QObject* parent = nullptr);
  // Stops the writer; rows not yet written stay in the file for the next journal.
  ~KeyPeckJournal() override;

  // The station's journal: c:\tirra\keypecks.journal, beside the properties file.
  static QString stationFile();

  // Queues the row for the current database. The row is in the journal file when this
  // returns (written to the system, so a kill of the station keeps it; the writer
  // forces it to the disk before it sends the row). Never waits for the server. When
  // the file cannot be written the row is still kept in memory and writeFailed says so.
  void append(const KeyPeckRow& row);

  // A station_events row (a condition began or ended), kept and sent as append's rows.
  void appendEvent(const StationEventRow& event);

  // A feedback_events row (a match of a channel's song target), kept and sent as append's
  // rows; the table is made where it is missing.
  void appendFeedback(const FeedbackEventRow& row);
  // A playback_arrivals row (a playback as the channel's microphone heard it), the same way.
  void appendArrival(const PlaybackArrivalRow& row);

  // A heartbeat for the table `stations`, kept and sent as append's rows (only the newest
  // of a station's waiting heartbeats is sent).
  void appendHeartbeat(const tirra::lab::StationBeat& beat);

  // Key-peck rows appended (in this run or an earlier one) that are not yet in the table.
  // Events, feedback events and heartbeats are not counted.
  int waiting() const;
  // station_events rows not yet in their table.
  int eventsWaiting() const;
  // feedback_events and playback_arrivals rows not yet in their tables.
  int feedbackWaiting() const;

  // For the close: waits until every row appended so far is written, for at most `limit`,
  // and not at all while the server does not answer (the writer's last attempt failed:
  // the rows stay in the file for the next start). True when they were written.
  bool waitUntilWritten(std::chrono::milliseconds limit);

  // The station switched databases: rows appended from now on go there.
  void setDatabase(const QString& name);
  // The station logged in anew (another password, server or user): the writer uses
  // these values from its next attempt on.
  void setLogin(const ServerLogin& login);

 signals:
  // The number of waiting rows changed; always delivered on the journal's own thread.
  void waitingChanged(int rows);
  // Why rows wait (the server's text), or that a row was set aside or the file could
  // not be written. Delivered on the journal's own thread, once per new reason.
  void writeFailed(const QString& serverText);

 private:
  friend struct JournalShared;
  void appendEntry(JournalEntry e);
  void publishWaiting();

  std::shared_ptr<JournalShared> shared_;  // with the writer thread
  int lastPublished_ = -1;
};

}  // namespace tirra::operant
