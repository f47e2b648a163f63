// A training station whose database server goes away while the bird pecks: the station
// goes on ticking and playing, the Main page says how many key-peck rows wait, and when
// the server is back every row reaches key_pecks once, in order. Also with the station
// killed while rows wait and started again. The server is a private one of these tests
// (CTest fixture keypeck_outage_server): this program's TIRRA_TEST_MYSQL_DIR names it, so
// stopping it disturbs no other test.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTimer>
#include <functional>

#include "operant/journal/journal_format.h"
#include "operant/journal/keypeck_journal.h"
#include "platform/clock.h"
#include "recording/component/sound_helpers.h"
#include "standin_card.h"
#include "support/station_fixture.h"
#include "support/station_program.h"
#include "support/wait.h"

namespace {

using namespace tirra::test;
using tirra::operant::KeyPeckRow;


QVector<KeyPeckRow> keyPeckRows(const FreshDatabase& db) {
  QVector<KeyPeckRow> out;
  for (const QVariantList& r : db.rows("SELECT bird_ID, key_pecked, song_played, date, time FROM key_pecks"))
    out.push_back({r[0].toString(), r[1].toInt(), r[2].toString(), r[3].toDate().toString("yyyy-MM-dd"),
                   r[4].toString()});
  return out;
}

// The songs of channel 2's first list, played in turn (auto-scroll), and the rows the
// pecks of a run must give: keys pressed in turn 1, 2, 1, ... from the first peck on.
const char* const kSongs[] = {"a1.wav", "b2.wav", "c3.wav"};
void writeSongs(const StationHome& home) {
  ASSERT_TRUE(QDir().mkpath(home.file("tirra/songs")));
  for (const char* name : kSongs)
    ASSERT_TRUE(writeWav(home.file(QStringLiteral("tirra/songs/") + name), tone(441, 5000, 1000)));
}

// Key and song of the n-th peck of a run (n from 0), the bird's key codes as logged.
int keyOfPeck(int n) { return n % 2 ? 2 : 1; }
QString songOfPeck(int n) { return kSongs[n % 3]; }

// The tables of a station whose channel 2 (c = 1) trains bird "Kiwi": an operant session
// on either key covering the whole day, no gap, the first list a folder of three songs
// scrolling on after each playback, keys on the stand-in card, a held key plays once.
void seedTrainingTables(const FreshDatabase& db) {
  // Lights on all day: the program runs on the machine's clock, and sessions begin only
  // while the lights are on.
  db.exec("UPDATE channels SET NIDAQ_exists = 1, let_go_of_key = 1, keep_track_of_keypecks = 0,"
          " lights_on = 0, lights_off = 24");
  db.exec("UPDATE channels SET m_lBirdState = 1, m_sTempFilePath = ?, auto_scroll_sounds1 = 1 WHERE chan = 2",
          {"c:\\tirra\\tmpSound2"});
  db.exec("UPDATE settings SET training = 1, bird_ID = 'Kiwi' WHERE num = 4");
  db.exec("UPDATE sessions SET enabled = 1, start_hour = 0, start_min = 0, end_hour = 24, end_min = 0,"
          " operant = 3, playback_list = 0, sound_folder = ?, song_index = 0, gap = 0 WHERE session_ID = 3",
          {"c:\\tirra\\songs"});
}

// Pecks as a bird gives them: key 1, then key 2, then key 1 ..., each pressed only after
// the other was let go, so that the station sees every press as a new peck whatever its
// tick falls on.
class Bird {
 public:
  // One more peck; false when taken(n), for the n-th peck of the run (from 1), does not
  // come to hold within the timeout.
  bool peck(const std::function<bool(int)>& taken) {
    const int key = keyOfPeck(count_);
    if (count_ > 0 && runKeys({"release", QString::number(2 + keyOfPeck(count_ - 1))}).exitCode != 0) return false;
    if (runKeys({"press", QString::number(2 + key)}).exitCode != 0) return false;
    const int n = ++count_;
    return waitFor([&] { return taken(n); }, 60000);
  }
  int count() const { return count_; }

 private:
  int count_ = 0;
};

// ---------------------------------------------------------------- in the window

class StationOutage : public StationTest {
 protected:
  static constexpr int s = 2;  // channel 2's "Session 1"
  void SetUp() override {
    serverCommand("start");  // running already, unless an earlier test left it stopped
    StationTest::SetUp();
  }
  void beforeStart() override {
    card.install();
    tirra::setNow(QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0)));
    createTables();
    writeSongs(home());
    seedTrainingTables(db());
  }
  void start() override {
    StationTest::start();
    form().btnStartEngine->click();
    ASSERT_TRUE(form().engineRunning) << messagesShown();
    // The main timer runs by itself from now on, at the station's 100 ms.
    form().Timer1->setInterval(100);
    form().Timer1->start();
  }
  void TearDown() override {
    form().Timer1->stop();
    StationTest::TearDown();
    serverCommand("start");
  }
  QLabel* waitingLabel() { return form().widget<QLabel>("keypeckWaiting"); }
  tirra::test::StandInCard card;
};

TEST_F(StationOutage, PecksWhileTheServerIsAwayArriveOnceInOrderAndTheTimerKeepsTicking) {
  // The key clock ticks while the timer runs: the session is read under its lock.
  const auto played = [&](int n) { return form().training()->sessions[s].songsPlayed == n; };
  Bird bird;
  ASSERT_TRUE(bird.peck(played));
  ASSERT_TRUE(bird.peck(played));
  ASSERT_TRUE(waitFor([&] { return form().keypeckJournal_->waiting() == 0; }));
  ASSERT_EQ(keyPeckRows(db()).size(), 2);

  serverCommand("stop");
  ASSERT_FALSE(HasFatalFailure());
  // The half-minute work is kept out of the outage: it reads its own rows.
  form().halfMinuteCount = 0;
  const quint64 ticksBefore = form().ticksRun;
  QElapsedTimer away;
  away.start();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(bird.peck(played)) << "peck " << bird.count() + 1;
  // Every peck played at once, and the Main page says how many rows wait.
  EXPECT_TRUE(waitFor([&] {
    return !waitingLabel()->isHidden() && waitingLabel()->text() == "5 key-peck rows wait for the database";
  })) << waitingLabel()->text().toStdString();
  EXPECT_EQ(form().keypeckJournal_->waiting(), 5);
  EXPECT_TRUE(waitFor([&] { return form().messages->toPlainText().contains("Key-peck rows wait: "); }));
  // The timer went on at its pace (a quarter of it allows for a busy machine; a tick held
  // up by the server would fall far below).
  const quint64 ticks = form().ticksRun - ticksBefore;
  EXPECT_GE(ticks * 100 * 4, static_cast<quint64>(away.elapsed())) << ticks << " ticks in " << away.elapsed() << " ms";
  EXPECT_TRUE(prompts().transcript.empty()) << messagesShown();

  serverCommand("start");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitFor([&] { return form().keypeckJournal_->waiting() == 0; }, 60000))
      << form().keypeckJournal_->waiting() << " rows wait";
  EXPECT_TRUE(waitFor([&] { return waitingLabel()->isHidden(); }));
  reconnect(db());
  const QVector<KeyPeckRow> rows = keyPeckRows(db());
  ASSERT_EQ(rows.size(), 7);
  for (int n = 0; n < 7; ++n) {
    EXPECT_EQ(rows[n].bird, "Kiwi");
    EXPECT_EQ(rows[n].key, keyOfPeck(n)) << "row " << n;
    EXPECT_EQ(rows[n].song, songOfPeck(n)) << "row " << n;
  }
}

// ---------------------------------------------------------------- the program, killed

TEST(StationProgramOutage, RowsWaitingWhenTheStationIsKilledArriveOnceAtItsNextStart) {
  serverCommand("start");
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  StandInCard card;
  card.install();
  ProgramHome prepared;
  const FreshDatabase& db = prepared.db;
  const StationHome& home = prepared.home;
  writeSongs(home);
  seedTrainingTables(db);
  const QString journal = home.file("tirra/keypecks.journal");
  // The key-peck rows waiting (the station's heartbeats wait there too).
  auto journalWaiting = [&] {
    QFile f(journal);
    QVector<tirra::operant::JournalEntry> rows;
    if (f.open(QIODevice::ReadOnly))
      for (const tirra::operant::JournalEntry& e : tirra::operant::readJournal(f.readAll()).waiting)
        if (!e.beat && !e.event) rows << e;
    return rows;
  };

  QProcess station;
  ASSERT_TRUE(startStationProgram(station, home.path(), {"--start"}));
  // With the server there, the first peck reaches key_pecks.
  Bird bird;
  ASSERT_TRUE(bird.peck([&](int n) { return db.scalar("SELECT COUNT(*) FROM key_pecks").toInt() == n; }))
      << station.readAllStandardError().toStdString();

  serverCommand("stop");
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  // Five more pecks, played, their rows waiting in the journal.
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(bird.peck([&](int n) { return journalWaiting().size() == n - 1; })) << "peck " << bird.count();
  const QVector<tirra::operant::JournalEntry> waiting = journalWaiting();
  ASSERT_EQ(waiting.size(), 5);
  for (int n = 1; n < 6; ++n) {
    EXPECT_EQ(waiting[n - 1].row.key, keyOfPeck(n)) << "peck " << n;
    EXPECT_EQ(waiting[n - 1].row.song, songOfPeck(n)) << "peck " << n;
  }
  station.kill();
  ASSERT_TRUE(station.waitForFinished(10000));

  serverCommand("start");
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  reconnect(db);
  EXPECT_EQ(keyPeckRows(db).size(), 1);
  // Started again (not recording): the rows that waited are written, once, in order.
  QProcess again;
  ASSERT_TRUE(startStationProgram(again, home.path()));
  ASSERT_TRUE(waitFor([&] { return journalWaiting().isEmpty() && keyPeckRows(db).size() >= 6; }, 60000))
      << journalWaiting().size() << " rows wait, " << keyPeckRows(db).size() << " written";
  EXPECT_TRUE(closeStationProgram(again)) << again.readAllStandardError().toStdString();
  const QVector<KeyPeckRow> rows = keyPeckRows(db);
  ASSERT_EQ(rows.size(), 6);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rows[i + 1], waiting[i].row) << "row " << i + 1;
  EXPECT_EQ(rows[0].key, 1);
  EXPECT_EQ(rows[0].song, songOfPeck(0));
}

}  // namespace
