// Heartbeats through the key-peck journal to the test server: written with the one
// statement into the station's own table `stations` (made where missing), and, when
// several of a station wait (the server refused the login meanwhile), only the newest is
// sent, the others marked done with it. They are never counted as waiting key-peck rows
// or events.
#include <gtest/gtest.h>

#include <QFile>
#include <QSqlQuery>

#include "lab/rows/heartbeat.h"
#include "operant/journal/journal_format.h"
#include "operant/keypeck_rows.h"
#include "persistence/schema.h"
#include "support/wait.h"

namespace {

using namespace tirra::test;
using tirra::lab::StationBeat;
using tirra::operant::StationEventRow;

StationBeat beat(const QString& station, const QString& lastSeen, int pecksOnChannel3) {
  StationBeat b;
  b.station = station;
  b.version = "1.12";
  b.started = "2026-03-02 09:00:00";
  b.lastSeen = lastSeen;
  b.engineRunning = true;
  b.health = "green";
  for (int c = 0; c < tirra::lab::kChannels; ++c) {
    b.channels[size_t(c)].bird = QStringLiteral("b%1").arg(c + 1);
    b.channels[size_t(c)].recording = "recording";
    b.channels[size_t(c)].health = "green";
  }
  b.channels[2].pecksToday = pecksOnChannel3;
  return b;
}

class LabJournalTest : public ::testing::Test {
 protected:
  void SetUp() override { db.exec(tirra::db::kCreateKeyPecksTable); }
  ServerLogin login() const { return loginFor(server(), db.name()); }
  // station|channel|last_seen|pecks_today|closed of every row of `stations`.
  QStringList stations() const {
    QStringList out;
    for (const QVariantList& r :
         db.rows("SELECT station, channel, CAST(last_seen AS CHAR), pecks_today, closed FROM stations "
                 "ORDER BY station, channel"))
      out << QStringLiteral("%1|%2|%3|%4|%5")
                 .arg(r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(), r[4].toString());
    return out;
  }
  FreshDatabase db;
  JournalFile file;
};

// What a station's eleven rows say: one line per row.
QStringList rowsOf(const QString& station, const QString& lastSeen, int pecksOnChannel3, int closed = 0) {
  QStringList out;
  for (int c = 0; c <= tirra::lab::kChannels; ++c)
    out << QStringLiteral("%1|%2|%3|%4|%5")
               .arg(station)
               .arg(c)
               .arg(lastSeen)
               .arg(c == 3 ? pecksOnChannel3 : 0)
               .arg(closed);
  return out;
}

TEST_F(LabJournalTest, AHeartbeatMakesItsTableAndOverwritesItsRows) {
  auto journal = file.open(login());
  journal->appendHeartbeat(beat("box-room", "2026-03-02 10:00:00", 1));
  ASSERT_TRUE(waitFor([&] { return db.tables().contains("stations") && stations().size() == 11; }));
  EXPECT_EQ(stations(), rowsOf("box-room", "2026-03-02 10:00:00", 1));
  StationBeat closing = beat("box-room", "2026-03-02 10:00:30", 4);
  closing.closed = true;
  journal->appendHeartbeat(closing);
  EXPECT_TRUE(waitFor([&] { return stations() == rowsOf("box-room", "2026-03-02 10:00:30", 4, 1); }))
      << stations().join('\n').toStdString();
  EXPECT_EQ(db.scalar("SELECT bird FROM stations WHERE channel = 10").toString(), "b10");
  EXPECT_EQ(db.scalar("SELECT bird FROM stations WHERE channel = 0").toString(), "") << "the station's own row";
  EXPECT_TRUE(file.failures().isEmpty()) << file.failures().join('\n').toStdString();
}

// The login is refused while six things are appended: a key-peck row, three heartbeats of
// this station, one of another, and an event. Then the right login: the rows, the event
// and the newest heartbeat of each station are written; the older ones never reach the
// table (a trigger logs every row the server was given), and all are marked done.
TEST_F(LabJournalTest, WaitingHeartbeatsOfAStationBecomeTheNewestOne) {
  db.exec(tirra::lab::kCreateStationsTable);
  db.exec("CREATE TABLE beat_log (station varchar(64), channel int, last_seen datetime, pecks int)");
  db.exec(
      "CREATE TRIGGER beat_logged BEFORE INSERT ON stations FOR EACH ROW "
      "INSERT INTO beat_log VALUES (NEW.station, NEW.channel, NEW.last_seen, NEW.pecks_today)");
  ServerLogin wrong = login();
  wrong.password = "not the password";
  auto journal = file.open(wrong);
  journal->append(numberedRow(1));
  journal->appendHeartbeat(beat("box-room", "2026-03-02 10:00:00", 1));
  journal->appendHeartbeat(beat("box-room", "2026-03-02 10:00:30", 2));
  journal->appendEvent(StationEventRow{"box-room", 3, "input dead", "alarm", "2026-03-02 10:00:10", "", "flat", ""});
  journal->appendHeartbeat(beat("shelf", "2026-03-02 10:00:40", 7));
  journal->appendHeartbeat(beat("box-room", "2026-03-02 10:01:00", 3));
  ASSERT_TRUE(waitFor([&] { return !file.failures().isEmpty(); }));
  // Heartbeats are neither key-peck rows nor events.
  EXPECT_EQ(journal->waiting(), 1);
  EXPECT_EQ(journal->eventsWaiting(), 1);
  EXPECT_EQ(file.waitingSignals().last(), 1);
  EXPECT_EQ(tirra::operant::readJournal(file.bytes()).waiting.size(), 6) << "all six wait in the file";

  journal->setLogin(login());
  ASSERT_TRUE(waitFor([&] {
    return journal->waiting() == 0 && journal->eventsWaiting() == 0 &&
           tirra::operant::readJournal(file.bytes()).waiting.isEmpty();
  }));
  EXPECT_EQ(stations(), rowsOf("box-room", "2026-03-02 10:01:00", 3) + rowsOf("shelf", "2026-03-02 10:00:40", 7));
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM beat_log").toInt(), 22) << "one heartbeat of each station sent";
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM beat_log WHERE station = 'box-room' AND last_seen <> '2026-03-02 10:01:00'")
                .toInt(),
            0);
  EXPECT_EQ(keyPecksIn(db.db()), QVector<KeyPeckRow>{numberedRow(1)});
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM station_events").toInt(), 1);
  // Every sequence is done: in the file, and on the server.
  EXPECT_EQ(tirra::operant::readJournal(file.bytes()).doneUpTo, 6);
  EXPECT_EQ(db.scalar("SELECT last_sequence FROM key_peck_journal").toInt(), 6);

  // The next journal on the file sends nothing again.
  journal.reset();
  journal = file.open(login());
  EXPECT_EQ(journal->waiting(), 0);
  journal->appendHeartbeat(beat("box-room", "2026-03-02 10:01:30", 5));
  ASSERT_TRUE(waitFor([&] { return stations().first() == rowsOf("box-room", "2026-03-02 10:01:30", 5).first(); }));
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM beat_log").toInt(), 33);
}

// A heartbeat the server refuses for its own values (a time that is no time) is set aside
// with its JSON, said once, and does not hold up the key-peck row behind it.
TEST_F(LabJournalTest, ARefusedHeartbeatIsSetAsideAndTheRowsGoOn) {
  auto journal = file.open(login());
  journal->appendHeartbeat(beat("box-room", "2026-13-45 99:00:00", 1));
  journal->append(numberedRow(2));
  ASSERT_TRUE(waitFor([&] { return keyPecksIn(db.db()).size() == 1 && !file.failures().isEmpty(); }));
  EXPECT_TRUE(file.failures().first().contains("The server refused the heartbeat of station box-room"))
      << file.failures().first().toStdString();
  QFile refused(file.path() + ".refused");
  ASSERT_TRUE(refused.open(QIODevice::ReadOnly));
  const QByteArray kept = refused.readAll();
  EXPECT_TRUE(kept.contains("\tstations\t{")) << kept.toStdString();
  EXPECT_TRUE(kept.contains("2026-13-45 99:00:00")) << kept.toStdString();
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM stations").toInt(), 0);
}

// For the close: waiting for the rows ends once they are written, and at once while the
// server does not answer.
TEST_F(LabJournalTest, TheCloseWaitsForItsHeartbeatOnlyWhileTheServerAnswers) {
  auto journal = file.open(login());
  journal->appendHeartbeat(beat("box-room", "2026-03-02 10:00:00", 1));
  EXPECT_TRUE(journal->waitUntilWritten(std::chrono::seconds(10)));
  EXPECT_EQ(stations().size(), 11);
  journal.reset();

  ServerLogin wrong = login();
  wrong.password = "not the password";
  journal = file.open(wrong);
  journal->appendHeartbeat(beat("box-room", "2026-03-02 10:00:30", 2));
  ASSERT_TRUE(waitFor([&] { return !file.failures().isEmpty(); }));
  QElapsedTimer t;
  t.start();
  EXPECT_FALSE(journal->waitUntilWritten(std::chrono::seconds(10)));
  EXPECT_LT(t.elapsed(), 1000) << "no wait for a server that refuses";
}

}  // namespace
