// The journal's writer thread: it sends the waiting rows to the server in order, with a
// connection of its own, and marks them done in the journal.
#include "operant/journal/journal_writer.h"

#include <unistd.h>

#include <QAtomicInt>
#include <QFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "persistence/statements.h"

namespace tirra::operant {

namespace {

using tirra::db::serverText;

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kFirstRetry{500};
constexpr milliseconds kLongestRetry{5000};
// Rows sent in one transaction when many wait (after the server was away).
constexpr size_t kBatchRows = 200;
// The file is written anew, with only its header, once all rows are written and it has
// grown to this many lines.
constexpr int kCompactAfterLines = 1000;

// The station's own table: for each journal (one per station and file), the last row
// sequence the server took from it. Written in the same transaction as the rows.
const char* const kCreateJournalTable =
    "CREATE TABLE IF NOT EXISTS `key_peck_journal` ("
    "`journal_id` char(36) NOT NULL, "
    "`last_sequence` bigint NOT NULL, "
    "PRIMARY KEY (`journal_id`)) ENGINE=InnoDB";
const char* const kReadLastSequence =
    "SELECT `last_sequence` FROM `key_peck_journal` WHERE `journal_id` = ? FOR UPDATE";
const char* const kWriteLastSequence =
    "INSERT INTO `key_peck_journal` (`journal_id`, `last_sequence`) VALUES (?, ?) "
    "ON DUPLICATE KEY UPDATE `last_sequence` = GREATEST(`last_sequence`, VALUES(`last_sequence`))";
const char* const kInsertRow =
    "INSERT INTO key_pecks(bird_ID, key_pecked, song_played, date, time) VALUES(?,?, ?, ?,?)";

// The station's own table of health conditions: one row per condition, written when it
// begins and completed (ended) when it ends. The unique key makes both writes safe to
// repeat, so that a row sent twice after a lost connection is still one row.
const char* const kCreateEventsTable =
    "CREATE TABLE IF NOT EXISTS `station_events` ("
    "`id` bigint NOT NULL AUTO_INCREMENT, "
    "`station` varchar(64) NOT NULL, "
    "`channel` tinyint NOT NULL, "
    "`kind` varchar(32) NOT NULL, "
    "`severity` varchar(16) NOT NULL, "
    "`began` datetime NOT NULL, "
    "`ended` datetime NULL, "
    "`text` varchar(255) NOT NULL, "
    "`detail` varchar(191) NOT NULL DEFAULT '', "
    "PRIMARY KEY (`id`), "
    "UNIQUE KEY `one_condition` (`station`, `channel`, `kind`, `detail`, `severity`, `began`)) "
    "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";
const char* const kWriteEvent =
    "INSERT INTO `station_events` (`station`, `channel`, `kind`, `severity`, `began`, `ended`, `text`, `detail`) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
    "ON DUPLICATE KEY UPDATE `ended` = COALESCE(VALUES(`ended`), `ended`)";

// The station's own table of song-targeted feedback: one row per match of a channel's
// target, answered or a catch. A row goes in with its journal sequence in one
// transaction, so it is written once.
const char* const kCreateFeedbackTable =
    "CREATE TABLE IF NOT EXISTS `feedback_events` ("
    "`id` bigint NOT NULL AUTO_INCREMENT, "
    "`station` varchar(64) NOT NULL, "
    "`channel` tinyint NOT NULL, "
    "`bird` varchar(64) NOT NULL, "
    "`at` datetime(3) NOT NULL, "
    "`target` varchar(191) NOT NULL, "
    "`score` float NOT NULL, "
    "`delivered` tinyint NOT NULL, "
    "`delay_ms` float NULL, "
    "`arrival_ms` float NULL, "
    "PRIMARY KEY (`id`), "
    "KEY `by_channel` (`station`, `channel`, `at`), "
    "KEY `by_time` (`at`)) "
    "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";
const char* const kWriteFeedback =
    "INSERT INTO `feedback_events` (`station`, `channel`, `bird`, `at`, `target`, `score`, `delivered`, `delay_ms`, "
    "`arrival_ms`) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
// Beside key_pecks, which keeps its design: each playback of a channel and when the
// channel's microphone heard it (NULL: not heard).
const char* const kCreateArrivalsTable =
    "CREATE TABLE IF NOT EXISTS `playback_arrivals` ("
    "`id` bigint NOT NULL AUTO_INCREMENT, "
    "`station` varchar(64) NOT NULL, "
    "`channel` tinyint NOT NULL, "
    "`bird` varchar(64) NOT NULL, "
    "`played_at` datetime(3) NOT NULL, "
    "`song` varchar(191) NOT NULL, "
    "`arrival_ms` float NULL, "
    "PRIMARY KEY (`id`), "
    "KEY `by_channel` (`station`, `channel`, `played_at`)) "
    "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";
const char* const kWriteArrival =
    "INSERT INTO `playback_arrivals` (`station`, `channel`, `bird`, `played_at`, `song`, `arrival_ms`) "
    "VALUES (?, ?, ?, ?, ?, ?)";

// Errors about the row's own values: the same row would be refused by any server, so
// it must not hold up the rows behind it.
bool refusedForItsValues(const QSqlError& e) {
  static const QSet<QString> codes{
      "1048",  // column cannot be null
      "1264",  // out of range
      "1265",  // data truncated
      "1292",  // incorrect date or time value
      "1366",  // incorrect value for the column (e.g. its character set)
      "1367",  // illegal value for the type
      "1406",  // data too long for the column
  };
  return codes.contains(e.nativeErrorCode());
}

// An empty text is bound as '' (a null QString would store NULL).
QVariant text(const QString& s) { return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s); }

struct Refused {
  JournalEntry entry;
  QString reason;
};

struct Failure {
  QString text;
};

// The rows of one transaction, and the heartbeats among them that a newer heartbeat of the
// same station replaces: marked done with the others, never sent.
struct Batch {
  std::vector<JournalEntry> entries;
  QSet<qint64> replaced;
};

class Writer {
 public:
  explicit Writer(JournalShared& s) : s_(s) {
    static QAtomicInt counter;
    name_ = QStringLiteral("tirra-keypeck-journal-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
    QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name_);
  }
  ~Writer() {
    QSqlDatabase::database(name_, false).close();
    QSqlDatabase::removeDatabase(name_);
  }

  void run();

 private:
  // Sends one batch (rows of one database, in order) in one transaction; false with the
  // server's text when it could not.
  bool writeBatch(const Batch& batch, const ServerLogin& login, QString& failure);
  QSqlDatabase connection(const ServerLogin& login, const QString& database);
  void disconnect();
  // Keeps refused rows in "<journal>.refused"; false with the reason when it cannot.
  bool setAside(const std::vector<Refused>& refused, QString& failure);
  void markDone(const std::vector<JournalEntry>& batch);
  void compactIfIdle();

  JournalShared& s_;
  QString name_;
  QString current_;          // the database the connection is using
  QSet<QString> hasTable_;   // databases where key_peck_journal is known to exist
  QSet<QString> hasEvents_;  // databases where station_events is known to exist
  QSet<QString> hasFeedback_;  // ... and feedback_events
  QSet<QString> hasArrivals_;  // ... and playback_arrivals
  QSet<QString> hasStations_; // databases where stations is known to exist
};

void Writer::run() {
  Clock::time_point retryAt = Clock::now();
  milliseconds backoff{0};
  quint64 synced = 0;  // rows appended before the constructor's rewrite were forced to disk there
  QString lastFailure;
  for (;;) {
    Batch batch;
    ServerLogin login;
    bool relogin = false;
    quint64 appended = 0;
    int fd = -1;
    {
      std::unique_lock lock(s_.m);
      for (;;) {
        if (s_.stop) return;
        if (s_.loginChanged) retryAt = Clock::now();
        if (!s_.queue.empty() && Clock::now() >= retryAt) break;
        if (s_.queue.empty())
          s_.cv.wait(lock);
        else
          s_.cv.wait_until(lock, retryAt);
      }
      const QString database = s_.queue.front().database;
      for (const JournalEntry& e : s_.queue) {
        if (e.database != database || batch.entries.size() == kBatchRows) break;
        batch.entries.push_back(e);
        if (e.beat && s_.newestBeat.value(beatKey(e)) > e.sequence) batch.replaced.insert(e.sequence);
      }
      login = s_.login;
      relogin = std::exchange(s_.loginChanged, false);
      appended = s_.appended;
      fd = s_.fd;  // changed only by this thread (compactIfIdle)
    }
    if (relogin) disconnect();
    // A row reaches the server only once its line is on the disk: the server's record of
    // the sequences taken must never run ahead of what the journal can read back, or a
    // power cut could make the journal hand out a taken sequence again.
    if (appended != synced && fd >= 0) {
      if (::fdatasync(fd) != 0) {
        const QString problem = QString::fromLocal8Bit(std::strerror(errno));
        std::lock_guard lock(s_.m);
        s_.report(QStringLiteral("The key-peck journal %1 could not be forced to the disk: %2").arg(s_.path, problem));
      }
      synced = appended;
    }

    QString failure;
    if (writeBatch(batch, login, failure)) {
      markDone(batch.entries);
      backoff = milliseconds{0};
      lastFailure.clear();
      compactIfIdle();
      continue;
    }
    disconnect();
    backoff = backoff.count() == 0 ? kFirstRetry : std::min(backoff * 2, kLongestRetry);
    retryAt = Clock::now() + backoff;
    std::lock_guard lock(s_.m);
    s_.serverFailing = true;
    s_.cv.notify_all();  // a close waiting for the rows stops waiting
    if (failure != lastFailure) {
      lastFailure = failure;
      s_.report(failure);
    }
  }
}

QSqlDatabase Writer::connection(const ServerLogin& login, const QString& database) {
  QSqlDatabase db = QSqlDatabase::database(name_, false);
  if (db.isOpen()) return db;
  ServerLogin to = login;
  to.database = database;
  // Timeouts keep a server that stopped answering from holding the writer (and a closing
  // station waiting for it) for long.
  const QStringList options{QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=3"), QStringLiteral("MYSQL_OPT_READ_TIMEOUT=10"),
                            QStringLiteral("MYSQL_OPT_WRITE_TIMEOUT=10")};
  if (tirra::db::openServer(db, to, options)) current_ = database;
  return db;
}

void Writer::disconnect() {
  QSqlDatabase::database(name_, false).close();
  hasTable_.clear();
  hasEvents_.clear();
  hasFeedback_.clear();
  hasArrivals_.clear();
  hasStations_.clear();
  current_.clear();
}

bool Writer::writeBatch(const Batch& b, const ServerLogin& login, QString& failure) {
  const std::vector<JournalEntry>& batch = b.entries;
  const QString& database = batch.front().database;
  QSqlDatabase db = connection(login, database);
  if (!db.isOpen()) {
    failure = serverText(db.lastError());
    return false;
  }
  QSqlQuery q(db);
  auto run = [&](const char* statement, const QVariantList& values) {
    if (!q.prepare(QString::fromLatin1(statement))) return false;
    for (const QVariant& v : values) q.addBindValue(v);
    return q.exec();
  };
  auto fail = [&](const QSqlError& e) {
    failure = serverText(e);
    db.rollback();
    return false;
  };

  if (current_ != database) {
    QString quoted = database;
    quoted.replace('`', "``");
    if (!q.exec("USE `" + quoted + '`')) return fail(q.lastError());
    current_ = database;
  }
  if (!hasTable_.contains(database)) {
    if (!q.exec(QString::fromLatin1(kCreateJournalTable))) return fail(q.lastError());
    hasTable_.insert(database);
  }
  // Made outside the transaction: a CREATE would commit it.
  const bool anyEvent = std::any_of(batch.begin(), batch.end(), [](const JournalEntry& e) { return bool(e.event); });
  if (anyEvent && !hasEvents_.contains(database)) {
    if (!q.exec(QString::fromLatin1(kCreateEventsTable))) return fail(q.lastError());
    hasEvents_.insert(database);
  }
  const bool anyFeedback =
      std::any_of(batch.begin(), batch.end(), [](const JournalEntry& e) { return bool(e.feedback); });
  if (anyFeedback && !hasFeedback_.contains(database)) {
    if (!q.exec(QString::fromLatin1(kCreateFeedbackTable))) return fail(q.lastError());
    hasFeedback_.insert(database);
  }
  const bool anyArrival =
      std::any_of(batch.begin(), batch.end(), [](const JournalEntry& e) { return bool(e.arrival); });
  if (anyArrival && !hasArrivals_.contains(database)) {
    if (!q.exec(QString::fromLatin1(kCreateArrivalsTable))) return fail(q.lastError());
    hasArrivals_.insert(database);
  }
  const bool anyBeat = std::any_of(batch.begin(), batch.end(),
                                   [&](const JournalEntry& e) { return e.beat && !b.replaced.contains(e.sequence); });
  if (anyBeat && !hasStations_.contains(database)) {
    if (!q.exec(QString::fromLatin1(tirra::lab::kCreateStationsTable))) return fail(q.lastError());
    hasStations_.insert(database);
  }

  // One transaction for the rows and the last sequence, so that a crash or a lost
  // connection leaves either both or neither. This holds while key_pecks is transactional
  // (InnoDB, the server's default engine). A key_pecks of a non-transactional engine
  // (MyISAM) keeps each row as soon as it is inserted: if the connection is lost between
  // the inserts and the commit, those rows are in the table without their sequence and are
  // written again on the next attempt. Rows are then written at least once, never lost.
  if (!db.transaction()) return fail(db.lastError());
  if (!run(kReadLastSequence, {s_.journalId})) return fail(q.lastError());
  const qint64 last = q.next() ? q.value(0).toLongLong() : 0;

  QSqlQuery insert(db);
  if (!insert.prepare(QString::fromLatin1(kInsertRow))) return fail(insert.lastError());
  QSqlQuery event(db);
  if (anyEvent && !event.prepare(QString::fromLatin1(kWriteEvent))) return fail(event.lastError());
  QSqlQuery feedback(db);
  if (anyFeedback && !feedback.prepare(QString::fromLatin1(kWriteFeedback))) return fail(feedback.lastError());
  QSqlQuery arrival(db);
  if (anyArrival && !arrival.prepare(QString::fromLatin1(kWriteArrival))) return fail(arrival.lastError());
  QSqlQuery beat(db);
  if (anyBeat && !beat.prepare(tirra::lab::heartbeatStatement())) return fail(beat.lastError());
  std::vector<Refused> refused;
  for (const JournalEntry& e : batch) {
    if (e.sequence <= last) continue;  // the server took it before the done mark was written
    if (e.beat) {
      if (b.replaced.contains(e.sequence)) continue;  // a newer one of the station follows
      for (const QVariant& v : tirra::lab::heartbeatValues(*e.beat)) beat.addBindValue(v);
      if (beat.exec()) continue;
      if (!refusedForItsValues(beat.lastError())) return fail(beat.lastError());
      refused.push_back({e, serverText(beat.lastError())});
      continue;
    }
    if (e.feedback) {
      const FeedbackEventRow& v = *e.feedback;
      feedback.addBindValue(text(v.station));
      feedback.addBindValue(v.channel);
      feedback.addBindValue(text(v.bird));
      feedback.addBindValue(text(v.at));
      feedback.addBindValue(text(v.target));
      feedback.addBindValue(v.score);
      feedback.addBindValue(v.delivered ? 1 : 0);
      feedback.addBindValue(v.delayMs < 0 ? QVariant(QMetaType(QMetaType::Double)) : QVariant(v.delayMs));
      feedback.addBindValue(v.arrivalMs < 0 ? QVariant(QMetaType(QMetaType::Double)) : QVariant(v.arrivalMs));
      if (feedback.exec()) continue;
      if (!refusedForItsValues(feedback.lastError())) return fail(feedback.lastError());
      refused.push_back({e, serverText(feedback.lastError())});
      continue;
    }
    if (e.arrival) {
      const PlaybackArrivalRow& v = *e.arrival;
      arrival.addBindValue(text(v.station));
      arrival.addBindValue(v.channel);
      arrival.addBindValue(text(v.bird));
      arrival.addBindValue(text(v.playedAt));
      arrival.addBindValue(text(v.song));
      arrival.addBindValue(v.arrivalMs < 0 ? QVariant(QMetaType(QMetaType::Double)) : QVariant(v.arrivalMs));
      if (arrival.exec()) continue;
      if (!refusedForItsValues(arrival.lastError())) return fail(arrival.lastError());
      refused.push_back({e, serverText(arrival.lastError())});
      continue;
    }
    if (e.event) {
      const StationEventRow& v = *e.event;
      event.addBindValue(text(v.station));
      event.addBindValue(v.channel);
      event.addBindValue(text(v.kind));
      event.addBindValue(text(v.severity));
      event.addBindValue(text(v.began));
      event.addBindValue(v.ended.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(v.ended));
      event.addBindValue(text(v.text));
      event.addBindValue(text(v.detail));
      if (event.exec()) continue;
      if (!refusedForItsValues(event.lastError())) return fail(event.lastError());
      refused.push_back({e, serverText(event.lastError())});
      continue;
    }
    insert.addBindValue(text(e.row.bird));
    insert.addBindValue(e.row.key);
    insert.addBindValue(text(e.row.song));
    insert.addBindValue(text(e.row.date));
    insert.addBindValue(text(e.row.time));
    if (insert.exec()) continue;
    // A failed statement undoes itself only; the transaction goes on.
    if (!refusedForItsValues(insert.lastError())) return fail(insert.lastError());
    refused.push_back({e, serverText(insert.lastError())});
  }
  if (!run(kWriteLastSequence, {s_.journalId, batch.back().sequence})) return fail(q.lastError());
  // Kept before the commit: should the commit fail, a refused row is set aside twice
  // rather than not at all; if it cannot be kept, the rows wait.
  if (!setAside(refused, failure)) {
    db.rollback();
    return false;
  }
  if (!db.commit()) return fail(db.lastError());

  std::lock_guard lock(s_.m);
  for (const Refused& r : refused) {
    if (r.entry.beat) {
      s_.report(QStringLiteral("The server refused the heartbeat of station %1 (%2): %3. It was kept in %4.")
                    .arg(r.entry.beat->station, r.entry.beat->lastSeen, r.reason, s_.path + ".refused"));
      continue;
    }
    if (r.entry.arrival) {
      s_.report(QStringLiteral("The server refused the playback_arrivals row of channel %1 (%2): %3. The row was kept in %4.")
                    .arg(r.entry.arrival->channel)
                    .arg(r.entry.arrival->playedAt, r.reason, s_.path + ".refused"));
      continue;
    }
    if (r.entry.feedback) {
      s_.report(QStringLiteral("The server refused the feedback_events row of channel %1 (%2): %3. The row was kept in %4.")
                    .arg(r.entry.feedback->channel)
                    .arg(r.entry.feedback->at, r.reason, s_.path + ".refused"));
      continue;
    }
    if (r.entry.event) {
      s_.report(QStringLiteral("The server refused the station_events row \"%1\" (began %2): %3. The row was kept in %4.")
                    .arg(r.entry.event->text, r.entry.event->began, r.reason, s_.path + ".refused"));
      continue;
    }
    const KeyPeckRow& row = r.entry.row;
    s_.report(QStringLiteral("The server refused the key-peck row of %1 (key %2, \"%3\", %4 %5): %6. "
                             "The row was kept in %7.")
                  .arg(row.bird)
                  .arg(row.key)
                  .arg(row.song, row.date, row.time, r.reason, s_.path + ".refused"));
  }
  return true;
}

bool Writer::setAside(const std::vector<Refused>& refused, QString& failure) {
  if (refused.empty()) return true;
  QByteArray lines;
  for (const Refused& r : refused) {
    if (r.entry.beat) {
      lines += escapedFields({r.entry.database, QStringLiteral("stations"),
                              QString::fromUtf8(tirra::lab::toJson(*r.entry.beat)), r.reason}) +
               '\n';
      continue;
    }
    if (r.entry.arrival) {
      const PlaybackArrivalRow& v = *r.entry.arrival;
      lines += escapedFields({r.entry.database, QStringLiteral("playback_arrivals"), v.station, QString::number(v.channel),
                              v.bird, v.playedAt, v.song, QString::number(v.arrivalMs), r.reason}) +
               '\n';
      continue;
    }
    if (r.entry.feedback) {
      const FeedbackEventRow& v = *r.entry.feedback;
      lines += escapedFields({r.entry.database, QStringLiteral("feedback_events"), v.station, QString::number(v.channel),
                              v.bird, v.at, v.target, QString::number(v.score), QString::number(int(v.delivered)),
                              QString::number(v.delayMs), QString::number(v.arrivalMs), r.reason}) +
               '\n';
      continue;
    }
    if (r.entry.event) {
      const StationEventRow& v = *r.entry.event;
      lines += escapedFields({r.entry.database, QStringLiteral("station_events"), v.station, QString::number(v.channel),
                              v.kind, v.severity, v.began, v.ended, v.text, v.detail, r.reason}) +
               '\n';
      continue;
    }
    const KeyPeckRow& row = r.entry.row;
    lines += escapedFields({r.entry.database, row.bird, QString::number(row.key), row.song, row.date, row.time,
                            r.reason}) +
             '\n';
  }
  QFile file(s_.path + ".refused");
  if (file.open(QIODevice::Append) && file.write(lines) == lines.size() && file.flush() &&
      ::fdatasync(file.handle()) == 0)
    return true;
  failure = QStringLiteral("The server refused a key-peck row (%1), and it cannot be kept in %2: %3")
                .arg(refused.front().reason, file.fileName(), file.errorString());
  return false;
}

void Writer::markDone(const std::vector<JournalEntry>& batch) {
  std::lock_guard lock(s_.m);
  s_.writeLine(doneLine(batch.back().sequence));
  for (size_t i = 0; i < batch.size(); ++i) {
    if (s_.queue.front().event) --s_.eventsQueued;
    if (s_.queue.front().feedback || s_.queue.front().arrival) --s_.feedbackQueued;
    if (s_.queue.front().beat) --s_.beatsQueued;
    s_.queue.pop_front();
  }
  s_.serverFailing = false;
  s_.notifyWaiting();
  s_.cv.notify_all();  // a close waiting for its rows
}

void Writer::compactIfIdle() {
  quint64 appended = 0;
  QByteArray header;
  {
    std::lock_guard lock(s_.m);
    if (!s_.queue.empty() || s_.fileLines < kCompactAfterLines) return;
    appended = s_.appended;
    header = headerLine(s_.journalId, s_.nextSequence);
  }
  // The new file is written and forced to the disk without the lock, so append never
  // waits for the disk; if a row came meanwhile, the old file stays.
  QString problem;
  const int fd = writeNewJournal(s_.path, header, problem);
  if (fd < 0) return;
  {
    std::lock_guard lock(s_.m);
    if (s_.appended != appended || !putNewJournalInPlace(s_.path, problem)) {
      ::close(fd);
      ::unlink(QFile::encodeName(s_.path + ".new").constData());
      return;
    }
    ::close(s_.fd);
    s_.fd = fd;
    s_.fileSize = header.size();
    s_.fileLines = 1;
  }
  syncJournalFolder(s_.path);
}

}  // namespace

void runJournalWriter(std::shared_ptr<JournalShared> shared) {
  {
    Writer writer(*shared);
    writer.run();
  }
  std::lock_guard lock(shared->m);
  shared->finished = true;
  shared->cv.notify_all();
}

}  // namespace tirra::operant
