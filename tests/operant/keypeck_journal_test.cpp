// The key-peck journal against the shared test server: rows arrive in order with the
// values they were given, once, whatever the journal file went through (a line cut short,
// a crash between the insert and the done mark, a database switch), rows the server
// refuses are set aside, and appending never waits for the server.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <sys/stat.h>
#include <QSqlQuery>

#include "keypeck_rows.h"
#include "operant/journal/journal_format.h"
#include "persistence/schema.h"
#include "platform/station_error.h"
#include "support/wait.h"

namespace {

using tirra::operant::JournalEntry;
using tirra::operant::readJournal;
using namespace tirra::test;

class KeyPeckJournalTest : public ::testing::Test {
 protected:
  void SetUp() override { db.exec(tirra::db::kCreateKeyPecksTable); }

  ServerLogin login() const { return loginFor(server(), db.name()); }
  std::unique_ptr<KeyPeckJournal> open() { return file.open(login()); }
  QVector<KeyPeckRow> stored() const { return keyPecksIn(db.db()); }
  // Every row written and marked done.
  bool settled(const KeyPeckJournal& j, int rows) const { return j.waiting() == 0 && stored().size() == rows; }
  void appendAll(KeyPeckJournal& j, const QVector<KeyPeckRow>& rows) {
    for (const KeyPeckRow& r : rows) j.append(r);
  }

  FreshDatabase db;
  JournalFile file;
};

TEST_F(KeyPeckJournalTest, RowsArriveInOrderWithTheValuesGiven) {
  const QVector<KeyPeckRow> rows{
      {"O'Neil", 1, "keypeck event", "2011-05-04", "13:45:07"},
      {"b12", 0, "it's.wav", "2011-05-04", "13:45:08"},
      {"Grünfink", -1, "Amsel im Frühling.wav", "2011-05-04", "13:45:09"},
      {"", 2, "tab\there, back\\slash\nand a new line.wav", "2011-12-31", "23:59:59"},
  };
  auto journal = open();
  appendAll(*journal, rows);
  ASSERT_TRUE(waitFor([&] { return settled(*journal, rows.size()); }));
  EXPECT_EQ(stored(), rows);
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM key_pecks WHERE bird_ID IS NULL").toInt(), 0);  // '' stays ''
  EXPECT_TRUE(file.failures().isEmpty()) << file.failures().join('\n').toStdString();
  EXPECT_TRUE(readJournal(file.bytes()).waiting.isEmpty());
}

// Several transactions' worth of rows, appended faster than they are written, into a
// key_pecks of either engine (MyISAM: written at least once, here exactly once).
class ManyRows : public KeyPeckJournalTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ManyRows, ArriveInOrderOnce) {
  db.exec(QStringLiteral("ALTER TABLE key_pecks ENGINE=%1").arg(GetParam()));
  const QVector<KeyPeckRow> rows = numberedRows(1, 450);
  auto journal = open();
  appendAll(*journal, rows);
  ASSERT_TRUE(waitFor([&] { return settled(*journal, rows.size()); }));
  EXPECT_EQ(stored(), rows);
  // The window hears of waiting rows and, in the end, of none.
  EXPECT_TRUE(waitFor([&] { return !file.waitingSignals().isEmpty() && file.waitingSignals().last() == 0; }));
  EXPECT_GT(*std::max_element(file.waitingSignals().begin(), file.waitingSignals().end()), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, ManyRows, ::testing::Values("InnoDB", "MyISAM"));

// The test holds key_pecks locked, as a server busy elsewhere would: the writer waits on
// it, appending does not (this thread holds the lock, so an append that waited for the
// server would never return).
TEST_F(KeyPeckJournalTest, AppendingGoesOnWhileTheServerIsStuck) {
  auto journal = open();
  QSqlQuery lock(db.db());
  ASSERT_TRUE(lock.exec("LOCK TABLES key_pecks WRITE"));
  journal->append(numberedRow(1));
  ASSERT_TRUE(waitFor([&] {
    return db.scalar("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                     "WHERE INFO LIKE '%key_pecks%' AND INFO NOT LIKE '%PROCESSLIST%' AND STATE LIKE 'Waiting%'")
               .toInt() == 1;
  })) << "the writer never got to the locked table";
  appendAll(*journal, numberedRows(2, 30));
  EXPECT_EQ(journal->waiting(), 30);
  ASSERT_TRUE(lock.exec("UNLOCK TABLES"));
  ASSERT_TRUE(waitFor([&] { return settled(*journal, 30); }));
  EXPECT_EQ(stored(), numberedRows(1, 30));
}

// Closing the station while the server hangs: the journal lets go of its writer, and the
// rows it held are written once, by that writer when the server lets it go on, or by the
// next journal.
TEST_F(KeyPeckJournalTest, ClosingWhileTheServerIsStuckKeepsTheRows) {
  auto journal = open();
  QSqlQuery lock(db.db());
  ASSERT_TRUE(lock.exec("LOCK TABLES key_pecks WRITE"));
  appendAll(*journal, numberedRows(1, 5));
  ASSERT_TRUE(waitFor([&] {
    return db.scalar("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                     "WHERE INFO LIKE '%key_pecks%' AND INFO NOT LIKE '%PROCESSLIST%' AND STATE LIKE 'Waiting%'")
               .toInt() == 1;
  }));
  journal.reset();  // returns although the writer is caught in the insert
  ASSERT_TRUE(lock.exec("UNLOCK TABLES"));
  // The file stays in use until the old writer has finished its insert.
  std::unique_ptr<KeyPeckJournal> next;
  ASSERT_TRUE(waitFor([&] {
    try {
      next = open();
    } catch (const tirra::StationError&) {
    }
    return next != nullptr;
  }));
  ASSERT_TRUE(waitFor([&] { return settled(*next, 5); }));
  EXPECT_EQ(stored(), numberedRows(1, 5));
}

struct TornCase {
  const char* label;
  QByteArray tail;  // what a power cut left after the last whole line
};
void PrintTo(const TornCase& c, std::ostream* os) { *os << c.label; }

class TornLastLine : public KeyPeckJournalTest, public ::testing::WithParamInterface<TornCase> {};

TEST_P(TornLastLine, IsIgnoredAndTheJournalGoesOn) {
  const QString id = QStringLiteral("6f1c2a8e-0000-4000-8000-00000000a11e");
  file.write(tirra::operant::headerLine(id, 1) + rowLine(JournalEntry{1, db.name(), numberedRow(1)}) +
             rowLine(JournalEntry{2, db.name(), numberedRow(2)}) + GetParam().tail);
  auto journal = open();
  EXPECT_EQ(journal->waiting(), 2);
  ASSERT_TRUE(waitFor([&] { return settled(*journal, 2); }));
  journal->append(numberedRow(4));
  ASSERT_TRUE(waitFor([&] { return settled(*journal, 3); }));
  EXPECT_EQ(stored(), (QVector<KeyPeckRow>{numberedRow(1), numberedRow(2), numberedRow(4)}));
  // The dropped line is told once, with what it held.
  ASSERT_TRUE(waitFor([&] { return !file.failures().isEmpty(); }));
  ASSERT_EQ(file.failures().size(), 1) << file.failures().join('\n').toStdString();
  EXPECT_TRUE(file.failures().first().contains("was cut short")) << file.failures().first().toStdString();
  const QByteArray shown = GetParam().tail.left(40);
  if (!shown.contains('\0')) {
    EXPECT_TRUE(file.failures().first().contains(QString::fromUtf8(shown)));
  }
  EXPECT_TRUE(readJournal(file.bytes()).damagedLines.isEmpty());
  EXPECT_FALSE(QFile::exists(file.path() + ".damaged"));
}

const QByteArray kThirdRow = rowLine(JournalEntry{3, "any", numberedRow(3)});
// A heartbeat's line is the longest the journal writes.
tirra::lab::StationBeat heartbeat() {
  tirra::lab::StationBeat b;
  b.station = "box-room";
  b.version = "1.12";
  b.started = b.lastSeen = "2026-03-02 10:00:00";
  for (int c = 0; c < tirra::lab::kChannels; ++c) b.channels[size_t(c)].bird = QStringLiteral("b%1").arg(c + 1);
  return b;
}
const QByteArray kThirdBeat = rowLine(JournalEntry{3, "any", {}, std::nullopt, heartbeat()});
INSTANTIATE_TEST_SUITE_P(
    PowerCuts, TornLastLine,
    ::testing::Values(TornCase{"half a row", kThirdRow.left(kThirdRow.size() / 2)},
                      TornCase{"a row without its newline", kThirdRow.chopped(1)},
                      TornCase{"half a heartbeat", kThirdBeat.left(kThirdBeat.size() / 2)},
                      TornCase{"a heartbeat without its newline", kThirdBeat.chopped(1)},
                      TornCase{"zeros", QByteArray(4096, '\0')}));

// The server took rows, and the station died before it marked them done: the journal
// file holds them as waiting, the server holds their sequence.
TEST_F(KeyPeckJournalTest, RowsTakenBeforeACrashAreNotWrittenAgain) {
  auto journal = open();
  appendAll(*journal, numberedRows(1, 2));
  ASSERT_TRUE(waitFor([&] { return settled(*journal, 2); }));
  journal.reset();

  QByteArrayList kept;
  for (const QByteArray& line : file.bytes().split('\n'))
    if (!line.startsWith("D\t")) kept << line;
  ASSERT_LT(kept.join('\n').size(), file.bytes().size()) << "no done mark to take away";
  file.write(kept.join('\n'));

  journal = open();
  EXPECT_EQ(journal->waiting(), 2);
  ASSERT_TRUE(waitFor([&] { return journal->waiting() == 0; }));
  journal->append(numberedRow(3));
  ASSERT_TRUE(waitFor([&] { return settled(*journal, 3); }));
  EXPECT_EQ(stored(), numberedRows(1, 3));
}

TEST_F(KeyPeckJournalTest, RowsFollowTheDatabaseSwitch) {
  FreshDatabase other;
  other.exec(tirra::db::kCreateKeyPecksTable);
  auto journal = open();
  journal->append(numberedRow(1));
  journal->setDatabase(other.name());
  appendAll(*journal, numberedRows(2, 3));
  journal->setDatabase(db.name());
  journal->append(numberedRow(4));
  ASSERT_TRUE(waitFor([&] { return journal->waiting() == 0; }));
  const QVector<KeyPeckRow> here{numberedRow(1), numberedRow(4)};
  EXPECT_EQ(stored(), here);
  EXPECT_EQ(keyPecksIn(other.db()), numberedRows(2, 3));

  // Every row again as waiting: each database knows which of them it has.
  journal.reset();
  QByteArrayList kept;
  for (const QByteArray& line : file.bytes().split('\n'))
    if (!line.startsWith("D\t")) kept << line;
  file.write(kept.join('\n'));
  journal = open();
  EXPECT_EQ(journal->waiting(), 4);
  ASSERT_TRUE(waitFor([&] { return journal->waiting() == 0; }));
  EXPECT_EQ(stored(), here);
  EXPECT_EQ(keyPecksIn(other.db()), numberedRows(2, 3));
}

TEST_F(KeyPeckJournalTest, RowsTheServerRefusesAreSetAsideAndTheOthersGoOn) {
  const KeyPeckRow noDate{"O'Neil", 1, "keypeck event", "", "13:45:07"};
  const KeyPeckRow longName{"b12", 0, QString(81, 'x') + ".wav", "2011-05-04", "13:45:08"};
  auto journal = open();
  journal->append(numberedRow(1));
  journal->append(noDate);
  journal->append(numberedRow(2));
  journal->append(longName);
  journal->append(numberedRow(3));
  ASSERT_TRUE(waitFor([&] { return settled(*journal, 3) && file.failures().size() == 2; }));
  EXPECT_EQ(stored(), numberedRows(1, 3));
  EXPECT_TRUE(file.failures()[0].contains("Incorrect date value")) << file.failures()[0].toStdString();
  EXPECT_TRUE(file.failures()[1].contains("Data too long")) << file.failures()[1].toStdString();

  QFile refused(file.path() + ".refused");
  ASSERT_TRUE(refused.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = refused.readAll().split('\n');
  ASSERT_EQ(lines.size(), 3);  // two rows and the end
  EXPECT_TRUE(lines[0].startsWith(db.name().toUtf8() + "\tO'Neil\t1\tkeypeck event\t\t13:45:07\t")) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].contains(longName.song.toUtf8())) << lines[1].toStdString();
}

TEST_F(KeyPeckJournalTest, RowsWaitForAMissingTable) {
  db.exec("DROP TABLE key_pecks");
  auto journal = open();
  appendAll(*journal, numberedRows(1, 3));
  ASSERT_TRUE(waitFor([&] { return !file.failures().isEmpty(); }));
  EXPECT_TRUE(file.failures().first().contains("key_pecks' doesn't exist")) << file.failures().first().toStdString();
  EXPECT_EQ(journal->waiting(), 3);
  db.exec(tirra::db::kCreateKeyPecksTable);
  ASSERT_TRUE(waitFor([&] { return settled(*journal, 3); }));
  EXPECT_EQ(stored(), numberedRows(1, 3));
}

// A journal that has written all its rows is written anew with its header alone; the
// rows appended after that, also by a later journal, still reach the table.
TEST_F(KeyPeckJournalTest, AWrittenJournalShrinksAndGoesOn) {
  auto journal = open();
  appendAll(*journal, numberedRows(1, 1200));
  ASSERT_TRUE(waitFor([&] { return settled(*journal, 1200); }));
  ASSERT_TRUE(waitFor([&] { return file.bytes().count('\n') == 1; }));
  journal.reset();
  journal = open();
  journal->append(numberedRow(1201));
  ASSERT_TRUE(waitFor([&] { return settled(*journal, 1201); }));
  EXPECT_EQ(stored(), numberedRows(1, 1201));
}

// A station killed while its rows wait: the next start writes them, once.
TEST_F(KeyPeckJournalTest, RowsOfAKilledStationAreWrittenAtTheNextStart) {
  QProcess child;
  child.start(KEYPECK_JOURNAL_CHILD, {file.path(), db.name(), "25"});
  ASSERT_TRUE(child.waitForStarted());
  ASSERT_TRUE(waitFor([&] { return child.canReadLine() || child.state() == QProcess::NotRunning; }));
  ASSERT_EQ(child.readLine().trimmed(), "appended") << child.readAllStandardError().toStdString();
  child.kill();
  ASSERT_TRUE(child.waitForFinished());
  EXPECT_TRUE(stored().isEmpty());

  auto journal = open();
  EXPECT_EQ(journal->waiting(), 25);
  ASSERT_TRUE(waitFor([&] { return settled(*journal, 25); }));
  EXPECT_EQ(stored(), numberedRows(1, 25));
}

// The station logged in anew through "Connect": the writer uses the new login.
TEST_F(KeyPeckJournalTest, RowsWaitForTheRightLogin) {
  ServerLogin wrong = login();
  wrong.password = "not the password";
  auto journal = file.open(wrong);
  appendAll(*journal, numberedRows(1, 3));
  ASSERT_TRUE(waitFor([&] { return !file.failures().isEmpty(); }));
  EXPECT_TRUE(file.failures().first().contains("Access denied")) << file.failures().first().toStdString();
  EXPECT_EQ(journal->waiting(), 3);
  journal->setLogin(login());
  ASSERT_TRUE(waitFor([&] { return settled(*journal, 3); }));
  EXPECT_EQ(stored(), numberedRows(1, 3));
}

// A line spoilt in the middle of the file (not a line cut short at its end): the rows
// around it are written, the line is kept in a file beside the journal, and the window
// is told.
TEST_F(KeyPeckJournalTest, ADamagedLineIsKeptAsideAndReported) {
  QByteArray spoilt = rowLine(JournalEntry{2, db.name(), numberedRow(2)});
  spoilt[spoilt.indexOf("s0002")] = 'S';
  file.write(tirra::operant::headerLine("6f1c2a8e-0000-4000-8000-0000000000d2", 1) +
             rowLine(JournalEntry{1, db.name(), numberedRow(1)}) + spoilt +
             rowLine(JournalEntry{3, db.name(), numberedRow(3)}));
  auto journal = open();
  ASSERT_TRUE(waitFor([&] { return settled(*journal, 2) && !file.failures().isEmpty(); }));
  EXPECT_EQ(stored(), (QVector<KeyPeckRow>{numberedRow(1), numberedRow(3)}));
  EXPECT_TRUE(file.failures().first().contains(file.path() + ".damaged")) << file.failures().first().toStdString();
  QFile damaged(file.path() + ".damaged");
  ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
  EXPECT_EQ(damaged.readAll(), spoilt);
}

// A pipe at the journal's place is refused at once: opening it to read would wait for a
// writer for ever, and the station would hang in its start-up.
TEST_F(KeyPeckJournalTest, APipeAtTheJournalsPlaceIsRefusedAtOnce) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(file.path()).absolutePath()));
  ASSERT_EQ(::mkfifo(file.path().toLocal8Bit().constData(), 0644), 0);
  try {
    file.open(login());
    FAIL() << "the journal opened a pipe";
  } catch (const tirra::StationError& e) {
    EXPECT_TRUE(e.text().contains("is not a plain file")) << e.what();
  }
}

// A file name longer than the song_played column is kept shortened with a mark, and the
// row reaches the server instead of being set aside as refused.
TEST_F(KeyPeckJournalTest, ALongFileNameIsLoggedShortenedWithAMark) {
  const QString longName = QString(120, 'x') + ".wav";
  const std::pair<QString, QString> names[] = {
      {"short.wav", "short.wav"},
      {QString(80, 'y'), QString(80, 'y')},
      {longName, QString(77, 'x') + "..."},
  };
  auto journal = open();
  for (const auto& [given, kept] : names) {
    EXPECT_EQ(tirra::operant::songForRow(given), kept);
    KeyPeckRow row = numberedRow(1);
    row.song = tirra::operant::songForRow(given);
    journal->append(row);
  }
  ASSERT_TRUE(waitFor([&] { return settled(*journal, 3); }));
  EXPECT_EQ(stored().last().song, QString(77, 'x') + "...");
  EXPECT_FALSE(QFile::exists(file.path() + ".refused"));
}

TEST_F(KeyPeckJournalTest, OneJournalPerFile) {
  auto journal = open();
  try {
    file.open(login());
    FAIL() << "a second journal opened the file";
  } catch (const tirra::StationError& e) {
    EXPECT_TRUE(e.text().contains(file.path())) << e.what();
  }
  journal.reset();
  EXPECT_NO_THROW(journal = open());
}

}  // namespace

namespace {

// A condition's beginning and end go through the same journal, in order with the pecks,
// into the station's own station_events (made where missing): one row, completed by its
// end; written twice after a crash, still one row.
TEST_F(KeyPeckJournalTest, HealthEventsBecomeOneRowEachEvenWhenSentAgain) {
  using tirra::operant::StationEventRow;
  const StationEventRow began{"box-room", 3, "input dead", "alarm", "2026-03-01 09:00:00", "",
                              "Channel 3: the input is flat for 10 min", ""};
  StationEventRow ended = began;
  ended.ended = "2026-03-01 09:42:10";
  const StationEventRow key{"box-room", 4, "key stuck", "warning", "2026-03-01 09:00:00", "", "Channel 4: key 1",
                            "key 1"};
  auto journal = open();
  journal->appendEvent(began);
  journal->append(numberedRow(1));
  journal->appendEvent(key);
  // Key-peck rows and events are counted apart: the window's count is of pecks.
  EXPECT_LE(journal->waiting(), 1);
  ASSERT_TRUE(waitFor([&] { return settled(*journal, 1) && journal->eventsWaiting() == 0; }));
  journal->appendEvent(ended);
  ASSERT_TRUE(waitFor([&] { return journal->eventsWaiting() == 0; }));
  journal.reset();

  // The done marks and the server's sequence mark lost: every event is sent again.
  QByteArrayList kept;
  for (const QByteArray& line : file.bytes().split('\n'))
    if (!line.startsWith("D\t")) kept << line;
  file.write(kept.join('\n'));
  db.exec("DELETE FROM key_peck_journal");
  journal = open();
  EXPECT_EQ(journal->eventsWaiting(), 3);
  ASSERT_TRUE(waitFor([&] { return journal->eventsWaiting() == 0 && journal->waiting() == 0; }));

  QSqlQuery q(db.db());
  ASSERT_TRUE(q.exec("SELECT station, channel, kind, severity, began, ended, text, detail FROM station_events "
                     "ORDER BY channel"));
  QStringList rows;
  while (q.next()) {
    QStringList cells;
    for (int i = 0; i < 8; ++i)
      cells << (q.value(i).isNull()                         ? QStringLiteral("NULL")
                : q.value(i).typeId() == QMetaType::QDateTime ? q.value(i).toDateTime().toString("yyyy-MM-dd hh:mm:ss")
                                                              : q.value(i).toString());
    rows << cells.join('|');
  }
  EXPECT_EQ(rows, QStringList({"box-room|3|input dead|alarm|2026-03-01 09:00:00|2026-03-01 09:42:10|Channel 3: the "
                               "input is flat for 10 min|",
                               "box-room|4|key stuck|warning|2026-03-01 09:00:00|NULL|Channel 4: key 1|key 1"}));
}

// Matches of a channel's song target go through the same journal into the station's own
// feedback_events, and playbacks as the microphone heard them into playback_arrivals (both
// made where missing), each once with its values, a catch with no delay;
// a torn F line at the end is ignored, and they are not counted as waiting pecks.
TEST_F(KeyPeckJournalTest, FeedbackEventsArriveOnceWithTheirValues) {
  using tirra::operant::FeedbackEventRow;
  const QVector<FeedbackEventRow> rows{
      {"box-room", 3, "b12", "2026-03-01 09:00:00.125", "syllable C", 0.8125, true, 3.375, 5.25},
      {"box-room", 3, "b12", "2026-03-01 09:00:00.734", "syllable C", 0.75, false, -1, -1},
      {"box\troom", 10, "Grünfink", "2026-03-01 23:59:59.999", "tab\there", 0.5, true, 12.5, -1},
  };
  using tirra::operant::PlaybackArrivalRow;
  const QVector<PlaybackArrivalRow> arrivals{
      {"box-room", 3, "b12", "2026-03-01 09:00:01.500", "tutor 1.wav", 4.75},
      {"box-room", 4, "b13", "2026-03-01 09:00:02.000", "tutor 2.wav", -1},
  };
  const QByteArray torn = rowLine(JournalEntry{9, db.name(), {}, std::nullopt, std::nullopt, rows[0]});
  auto journal = open();
  for (const FeedbackEventRow& r : rows) journal->appendFeedback(r);
  for (const PlaybackArrivalRow& a : arrivals) journal->appendArrival(a);
  journal->append(numberedRow(1));
  EXPECT_LE(journal->waiting(), 1);
  ASSERT_TRUE(waitFor([&] { return settled(*journal, 1) && journal->feedbackWaiting() == 0; }));
  journal.reset();

  // Sent again after the done marks and the server's sequence were lost: still once each.
  QByteArrayList kept;
  for (const QByteArray& line : file.bytes().split('\n'))
    if (!line.startsWith("D\t")) kept << line;
  file.write(kept.join('\n') + torn.chopped(1));
  journal = open();
  EXPECT_EQ(journal->feedbackWaiting(), 5);
  ASSERT_TRUE(waitFor([&] { return journal->feedbackWaiting() == 0 && journal->waiting() == 0; }));
  ASSERT_EQ(file.failures().size(), 1) << file.failures().join('\n').toStdString();
  EXPECT_TRUE(file.failures().first().contains("cut short")) << file.failures().first().toStdString();

  QSqlQuery q(db.db());
  ASSERT_TRUE(q.exec("SELECT station, channel, bird, DATE_FORMAT(`at`, '%Y-%m-%d %H:%i:%s.%f'), target, score, "
                     "delivered, delay_ms, arrival_ms FROM feedback_events ORDER BY id"));
  QVector<FeedbackEventRow> stored;
  while (q.next())
    stored.push_back({q.value(0).toString(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString().chopped(3),
                      q.value(4).toString(), q.value(5).toDouble(), q.value(6).toInt() == 1,
                      q.value(7).isNull() ? -1.0 : q.value(7).toDouble(), q.value(8).isNull() ? -1.0 : q.value(8).toDouble()});
  EXPECT_EQ(stored, rows);
  ASSERT_TRUE(q.exec("SELECT station, channel, bird, DATE_FORMAT(played_at, '%Y-%m-%d %H:%i:%s.%f'), song, arrival_ms "
                     "FROM playback_arrivals ORDER BY id"));
  QVector<PlaybackArrivalRow> heard;
  while (q.next())
    heard.push_back({q.value(0).toString(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString().chopped(3),
                     q.value(4).toString(), q.value(5).isNull() ? -1.0 : q.value(5).toDouble()});
  EXPECT_EQ(heard, arrivals);
}

}  // namespace
