// The "Log && options" page: another database, the station's defaults, the key-peck log.
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <atomic>
#include <functional>
#include <thread>
#include <gtest/gtest.h>

#include "recording/component/ztbird.h"
#include "support/station_fixture.h"
#include "support/wait.h"
#include "widgets/numlab.h"

namespace {

using tirra::test::FreshDatabase;

using DatabaseSwitch = tirra::test::StationTest;
using Defaults = tirra::test::StationTest;
using KeyPeckLog = tirra::test::StationTest;

// A dialog script choosing the named entry of the list dialog, then closing with `result`.
tirra::ScriptedPrompts::DialogScript choose(const QString& name, int result) {
  return [name, result](QDialog* d) {
    auto* list = d->findChild<QListWidget*>("ListBox1");
    const auto items = list->findItems(name, Qt::MatchExactly);
    if (!items.isEmpty()) list->setCurrentItem(items.first());
    return result;
  };
}

TEST_F(DatabaseSwitch, OkSwitchesTheConnectionAndTheCaption) {
  FreshDatabase other;
  other.exec("CREATE TABLE marker (x INT)");
  QStringList listed;
  prompts().dialogScripts.push_back([&](QDialog* d) {
    auto* list = d->findChild<QListWidget*>("ListBox1");
    for (int i = 0; i < list->count(); ++i) listed << list->item(i)->text();
    return choose(other.name(), QDialog::Accepted)(d);
  });
  form().widget<QPushButton>("change_database")->click();
  EXPECT_TRUE(listed.contains(db().name()));
  EXPECT_TRUE(listed.contains(other.name()));
  EXPECT_EQ(form().widget<QLabel>("database")->text(), other.name());
  EXPECT_TRUE(form().tableExists("marker"));  // later statements address the chosen database
  EXPECT_FALSE(form().tableExists("settings"));
}

// Every database name the dialog offers, as a script that then cancels.
tirra::ScriptedPrompts::DialogScript readList(QStringList& listed) {
  return [&listed](QDialog* d) {
    auto* list = d->findChild<QListWidget*>("ListBox1");
    for (int i = 0; i < list->count(); ++i) listed << list->item(i)->text();
    return int(QDialog::Rejected);
  };
}

TEST_F(DatabaseSwitch, TheListLeavesOutTheServersOwnSchemas) {
  FreshDatabase other;
  QStringList onServer;
  for (const QVariantList& row : db().rows("SHOW DATABASES")) onServer << row[0].toString();
  const QStringList own{"information_schema", "mysql", "performance_schema", "sys"};
  for (const QString& s : own) ASSERT_TRUE(onServer.contains(s)) << s.toStdString();  // the server has them

  QStringList listed;
  prompts().dialogScripts.push_back(readList(listed));
  form().widget<QPushButton>("change_database")->click();
  QStringList expected = onServer;
  for (const QString& s : own) expected.removeAll(s);
  EXPECT_EQ(listed, expected);  // the lab's databases, in the server's order
  EXPECT_TRUE(listed.contains(db().name()));
  EXPECT_TRUE(listed.contains(other.name()));
}

TEST_F(DatabaseSwitch, CancelShowsTheChoiceButKeepsTheConnection) {
  FreshDatabase other;
  prompts().dialogScripts.push_back(choose(other.name(), QDialog::Rejected));
  form().widget<QPushButton>("change_database")->click();
  EXPECT_EQ(form().widget<QLabel>("database")->text(), other.name());
  EXPECT_TRUE(form().tableExists("settings"));
  // Cancelled with nothing chosen: nothing changes and nothing complains.
  prompts().dialogScripts.push_back([](QDialog*) { return int(QDialog::Rejected); });
  form().widget<QPushButton>("change_database")->click();
  EXPECT_EQ(form().widget<QLabel>("database")->text(), other.name());
  EXPECT_TRUE(prompts().messages().isEmpty());
}

const QString kRestoreQuestion =
    "Restore the default settings of all ten channels?\r"
    "Bird names become the channel numbers 1 to 10, the temporary folder becomes c:\\TIRRA\\tmpSound and the "
    "stage-1 folders c:\\TIRRA\\in1 to c:\\TIRRA\\in10. Every training session is switched off and set to "
    "\"Key 1 | 2 activated\", the channel's first sound list, a gap of 2 s, odds of 0.1 per second and a "
    "quota of 10, quota on. Key processing stops until the next \"Start\" and today's recording counts "
    "return to 0.\r"
    "These replace the current settings now and are stored in the database, over the ones kept there, "
    "when the configuration is next saved or the station closes.";

// The stored rows "Restore Default Setting" can reach through a save, one text a row.
QStringList storedRows(const FreshDatabase& db) {
  QStringList rows;
  for (const char* t : {"settings", "channels", "sessions"})
    for (const QVariantList& row : db.rows(QString("SELECT * FROM %1 ORDER BY 1").arg(t))) {
      QStringList values;
      for (const QVariant& v : row) values << v.toString();
      rows << QString(t) + ": " + values.join(" | ");
    }
  return rows;
}

// What the station shows and holds: every named control's state, the recording
// controls' values and the training state.
QStringList stateOf(TForm1& f) {
  QStringList out;
  for (QWidget* w : f.findChildren<QWidget*>()) {
    if (w->objectName().isEmpty()) continue;
    QString line = w->objectName() + (w->isHidden() ? " hidden" : " shown");
    for (const char* p : {"checked", "currentIndex", "value", "text", "date", "plainText"})
      if (const QVariant v = w->property(p); v.isValid()) line += QString(" %1=%2").arg(p, v.toString());
    out << line;
  }
  for (int c = 0; c < 10; ++c) {
    TztBird* b = f.birdControls[c];
    for (int n = 0; n < 32; ++n) out << QString("bird%1 long%2=%3").arg(c).arg(n).arg(b->GetLongValue(n));
    for (int n = 0; n < 16; ++n) out << QString("bird%1 string%2=%3").arg(c).arg(n).arg(b->GetStringValue(n));
    for (int n = 0; n < 4; ++n) out << QString("bird%1 float%2=%3").arg(c).arg(n).arg(b->GetFloatValue(n));
    out << QString("recordingsToday%1=%2").arg(c).arg(f.recordingsToday[c]);
  }
  for (int s = 0; s < 20; ++s) {
    const SessionRecord& r = f.keyPath.unguarded().sessions[s];
    out << QString("session%1 %2 %3 %4 %5 %6 %7 %8 %9")
               .arg(s)
               .arg(r.gapTimer)
               .arg(r.quota)
               .arg(r.quotaEnabled)
               .arg(r.playbackList)
               .arg(r.control)
               .arg(r.gap)
               .arg(r.odds)
               .arg(r.enabled);
  }
  out << QString("engineRunning=%1 daqDevice=%2").arg(f.engineRunning).arg(f.daqDevice);
  return out;
}

void closeAndExpectAccepted(TForm1& f) {
  QCloseEvent ev;
  QCoreApplication::sendEvent(&f, &ev);
  ASSERT_TRUE(ev.isAccepted());
}

// A station started on a lab's rows: its own bird names and folders on every channel.
class LabStation : public tirra::test::StationTest {
 protected:
  void beforeStart() override {
    createTables();
    for (int c = 0; c < 10; ++c) {
      updateBirdRow(c, {{"bird_ID", QString("lab%1").arg(c)}, {"input_folder", QString("c:\\lab\\in%1").arg(c)}});
      updateChannelRow(c, {{"m_sTempFilePath", "c:\\lab\\tmp"}});
    }
  }
};

TEST_F(LabStation, RestoreAsksFirstAndNoChangesNothingNowOrAtClosing) {
  TForm1& f = form();
  ASSERT_EQ(bird(2)->GetStringValue(5), "lab2");
  ASSERT_EQ(bird(2)->GetStringValue(3), "c:\\lab\\in2");
  f.engineRunning = true;
  // Saved first, so that the rows hold what this station stores (a save may round a
  // stored value to what its control can show).
  f.widget<QPushButton>("save_config")->click();
  const QStringList shown = stateOf(f);
  const QStringList stored = storedRows(db());

  prompts().clear();
  prompts().answers.push_back(tirra::MsgAnswer::No);
  f.widget<QPushButton>("defaults")->click();
  ASSERT_EQ(prompts().transcript.size(), 1u);
  EXPECT_EQ(prompts().transcript[0].kind, tirra::MsgKind::Confirmation);
  EXPECT_EQ(prompts().transcript[0].text, kRestoreQuestion);
  const QStringList after = stateOf(f);
  ASSERT_EQ(after.size(), shown.size());
  for (int i = 0; i < shown.size(); ++i) EXPECT_EQ(after[i], shown[i]);

  closeAndExpectAccepted(f);
  const QStringList storedAfter = storedRows(db());
  ASSERT_EQ(storedAfter.size(), stored.size());
  for (int i = 0; i < stored.size(); ++i) EXPECT_EQ(storedAfter[i], stored[i]);
  EXPECT_EQ(birdColumn(2, "bird_ID").toString(), "lab2");
  EXPECT_EQ(birdColumn(2, "input_folder").toString(), "c:\\lab\\in2");
  EXPECT_EQ(channelColumn(2, "m_sTempFilePath").toString(), "c:\\lab\\tmp");
}

TEST_F(LabStation, YesRestoresAndTheCloseStoresTheDefaultsOverTheLabsRows) {
  TForm1& f = form();
  prompts().clear();
  prompts().answers.push_back(tirra::MsgAnswer::Yes);
  f.widget<QPushButton>("defaults")->click();
  EXPECT_EQ(prompts().messages(), QStringList{kRestoreQuestion});
  EXPECT_EQ(bird(2)->GetStringValue(5), "3");
  // Nothing is written until the close, which stores what the question announced.
  EXPECT_EQ(birdColumn(2, "bird_ID").toString(), "lab2");
  closeAndExpectAccepted(f);
  for (int c = 0; c < 10; ++c) {
    EXPECT_EQ(birdColumn(c, "bird_ID").toString(), QString::number(c + 1));
    EXPECT_EQ(birdColumn(c, "input_folder").toString(), QString("c:\\TIRRA\\in%1").arg(c + 1));
    EXPECT_EQ(channelColumn(c, "m_sTempFilePath").toString(), "c:\\TIRRA\\tmpSound");
  }
}

TEST_F(Defaults, RestoreResetsSessionsChannelsAndFoldersAndWritesNothing) {
  TForm1& f = form();
  f.engineRunning = true;
  f.recordingsToday.fill(4);
  for (auto& s : f.keyPath.unguarded().sessions) {
    s.quota = 3;
    s.quotaEnabled = false;
    s.gap = 1.5f;
    s.control = 1;
  }
  f.sessionBoxes[4]->setChecked(true);
  f.sessionPanels[4]->setVisible(true);
  f.MaxDur->setValue(45);
  const auto tablesBefore = db().rows("SELECT * FROM channels ORDER BY chan");
  prompts().answers.push_back(tirra::MsgAnswer::Yes);
  f.widget<QPushButton>("defaults")->click();
  EXPECT_EQ(prompts().messages(), QStringList{kRestoreQuestion});
  EXPECT_FALSE(f.engineRunning);
  EXPECT_EQ(f.daqDevice, 1);
  for (int s = 0; s < 20; ++s) {
    const SessionRecord& r = f.keyPath.unguarded().sessions[s];
    EXPECT_EQ(r.gapTimer, 15) << s;  // 10 ticks a second x the gap as it was
    EXPECT_EQ(r.quota, 10);
    EXPECT_TRUE(r.quotaEnabled);
    EXPECT_FLOAT_EQ(r.gap, 2.0f);
    EXPECT_FLOAT_EQ(r.odds, 0.1f);
    EXPECT_EQ(r.playbackList, 0);
    EXPECT_EQ(r.control, 3);
    EXPECT_EQ(f.playbackListCombos[s]->currentIndex(), 0);
    EXPECT_EQ(f.playbackControlCombos[s]->currentIndex(), 3);
    EXPECT_FALSE(f.sessionBoxes[s]->isChecked());
    EXPECT_TRUE(f.sessionPanels[s]->isHidden());
    EXPECT_TRUE(f.enableQuotaBoxes[s]->isChecked());
  }
  for (int c = 0; c < 10; ++c) {
    TztBird* b = bird(c);
    EXPECT_EQ(f.recordingsToday[c], 0);
    EXPECT_EQ(b->GetStringValue(5), QString::number(c + 1));
    EXPECT_EQ(b->GetLongValue(6), 45000);
    EXPECT_EQ(b->GetLongValue(5), 3);
    EXPECT_EQ(b->GetStringValue(1), "c:\\TIRRA\\tmpSound");
    EXPECT_EQ(b->GetStringValue(3), QString("c:\\TIRRA\\in%1").arg(c + 1));
    EXPECT_TRUE(QDir(home().file(QString("TIRRA/in%1").arg(c + 1))).exists() ||
                QDir(home().file(QString("tirra/in%1").arg(c + 1))).exists());
  }
  EXPECT_TRUE(QDir(home().file("TIRRA/tmpSound")).exists() || QDir(home().file("tirra/tmpSound")).exists());
  EXPECT_EQ(db().rows("SELECT * FROM channels ORDER BY chan"), tablesBefore);
}

TEST_F(KeyPeckLog, ViewTogglesTheGridWithFreshRowsWithinTheLimit) {
  TForm1& f = form();
  for (int i = 0; i < 7; ++i)
    db().exec(QString("INSERT INTO key_pecks VALUES ('b%1', 1, 'keypeck event', '2026-03-02', '10:00:0%1')").arg(i));
  auto* grid = f.widget<QTableView>("playbackDisplay");
  ASSERT_FALSE(grid->isHidden());
  f.widget<QSlider>("keypeck_Tb")->setValue(5);
  EXPECT_EQ(f.widget<NumLab>("keypeckVal")->value(), 5);
  f.widget<QPushButton>("BitBtn6")->click();
  EXPECT_TRUE(grid->isHidden());
  EXPECT_EQ(grid->model()->rowCount(), 5);
  db().exec("INSERT INTO key_pecks VALUES ('late', 0, 'a1.wav', '2026-03-02', '11:00:00')");
  f.widget<QSlider>("keypeck_Tb")->setValue(500);
  f.widget<QPushButton>("BitBtn6")->click();
  EXPECT_FALSE(grid->isHidden());
  EXPECT_EQ(grid->model()->rowCount(), 8);
  EXPECT_EQ(grid->model()->data(grid->model()->index(0, 2)).toString(), "a1.wav");  // newest first
}

// The rows are read off the window's thread: while the server makes the read wait (another
// program holds the table), the window's clock keeps running.
TEST_F(KeyPeckLog, TheWindowKeepsRunningWhileTheGridWaitsForTheServer) {
  TForm1& f = form();
  db().exec("INSERT INTO key_pecks VALUES ('b1', 1, 'a1.wav', '2026-03-02', '10:00:00')");
  std::atomic<bool> locked{false}, release{false};
  std::thread otherProgram([&, login = tirra::db::ServerLogin::of(f.MyConnection1)] {
    tirra::db::Connection conn;
    login.applyTo(conn);
    conn.Connect();
    tirra::db::Command cmd(conn);
    cmd.execute("LOCK TABLES key_pecks WRITE");
    locked = true;
    // Let go when the window says so, or after a while if it never can.
    for (int i = 0; i < 300 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    cmd.execute("UNLOCK TABLES");
  });
  ASSERT_TRUE(tirra::test::waitFor([&] { return locked.load(); }));
  bool reading = false, timerRanWhileReading = false;
  QTimer::singleShot(300, [&] {
    timerRanWhileReading = reading;
    release = true;
  });
  reading = true;
  f.widget<QPushButton>("BitBtn6")->click();
  reading = false;
  otherProgram.join();
  EXPECT_TRUE(timerRanWhileReading) << "the window stood still while the rows were read";
  auto* grid = f.widget<QTableView>("playbackDisplay");
  ASSERT_EQ(grid->model()->rowCount(), 1);
  EXPECT_EQ(grid->model()->data(grid->model()->index(0, 0)).toString(), "b1");
  EXPECT_EQ(grid->model()->headerData(3, Qt::Horizontal).toString(), "date");
}

// The grid's column `name` of every row, top to bottom.
QStringList gridColumn(QTableView* grid, int column) {
  QStringList out;
  for (int r = 0; r < grid->model()->rowCount(); ++r)
    out << grid->model()->data(grid->model()->index(r, column)).toString();
  return out;
}

// Brings the "Log && options" page on screen, as the user does with its tab.
void showLogPage(TForm1& f) { f.controls->setCurrentWidget(f.widget<QWidget>("TabSheet4")); }

TEST_F(KeyPeckLog, TheGridShowsTheNewestRowsFirstAndTheLimitKeepsTheNewest) {
  TForm1& f = form();
  showLogPage(f);  // the grid is read while it is on screen
  // Inserted out of time order, as rows from two stations or a journal replay may be.
  db().exec("INSERT INTO key_pecks VALUES ('mid', 1, 'keypeck event', '2026-03-01', '23:59:59'),"
            "('old', 1, 'keypeck event', '2026-02-28', '12:00:00'),"
            "('new', 0, 'a1.wav', '2026-03-02', '08:00:00'),"
            "('new2', 0, 'a2.wav', '2026-03-02', '09:30:00'),"
            "('early', 0, 'a3.wav', '2026-03-02', '07:00:00')");
  auto* grid = f.widget<QTableView>("playbackDisplay");
  f.widget<QSlider>("keypeck_Tb")->setValue(3);
  // The slider alone refreshes the grid once it rests.
  ASSERT_TRUE(tirra::test::waitFor([&] { return grid->model() && grid->model()->rowCount() == 3; }));
  EXPECT_EQ(gridColumn(grid, 0), (QStringList{"new2", "new", "early"}));
  f.widget<QSlider>("keypeck_Tb")->setValue(0);  // no limit
  ASSERT_TRUE(tirra::test::waitFor([&] { return grid->model()->rowCount() == 5; }));
  EXPECT_EQ(gridColumn(grid, 0), (QStringList{"new2", "new", "early", "mid", "old"}));
  // Nothing of the table changed: other programs read it as before.
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = DATABASE() "
                        "AND table_name = 'key_pecks'").toInt(), 5);
}

// The first reading adds the date and time index to key_pecks (no column changes), and
// reading through it gives what sorting the whole table gives: a limit that falls inside
// one second keeps that second's rows in the grid's order.
TEST_F(KeyPeckLog, TheIndexedReadShowsWhatTheWholeTableSortedShows) {
  TForm1& f = form();
  db().exec("INSERT INTO key_pecks VALUES ('z', 1, 'keypeck event', '2026-03-02', '10:00:00'),"
            "('a', 2, 'keypeck event', '2026-03-02', '10:00:00'),"
            "('a', 1, 'b.wav', '2026-03-02', '10:00:00'),"
            "('a', 1, 'a.wav', '2026-03-02', '10:00:00'),"
            "('m', 0, 'x.wav', '2026-03-02', '10:00:01'),"
            "('o', 0, 'y.wav', '2026-03-01', '23:59:59'),"
            "('n', 0, 'w.wav', '2026-03-03', '00:00:00')");
  auto* grid = f.widget<QTableView>("playbackDisplay");
  const auto sorted = [&](int limit) {
    QStringList rows;
    for (const QVariantList& r :
         db().rows(QString("SELECT CONCAT_WS('/', bird_ID, key_pecked, song_played, `date`, `time`) FROM key_pecks"
                           " ORDER BY `date` DESC, `time` DESC, bird_ID, key_pecked, song_played LIMIT %1")
                       .arg(limit)))
      rows << r.value(0).toString();
    return rows;
  };
  const auto shown = [&] {
    QStringList rows;
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
      QStringList cells;
      for (int c = 0; c < 5; ++c) cells << grid->model()->data(grid->model()->index(r, c)).toString();
      rows << cells.join('/');
    }
    return rows;
  };
  showLogPage(f);
  for (int limit : {1, 2, 3, 4, 5, 6, 7, 50}) {
    f.widget<QSlider>("keypeck_Tb")->setValue(limit);
    const int expected = std::min(limit, 7);
    ASSERT_TRUE(tirra::test::waitFor([&] { return grid->model() && grid->model()->rowCount() == expected; }))
        << "limit " << limit;
    EXPECT_EQ(shown(), sorted(limit)) << "limit " << limit;
  }
  EXPECT_EQ(shown().mid(2, 2), (QStringList{"a/1/a.wav/2026-03-02/10:00:00", "a/1/b.wav/2026-03-02/10:00:00"}));
  EXPECT_EQ(db().scalar("SELECT GROUP_CONCAT(column_name ORDER BY seq_in_index) FROM information_schema.statistics"
                        " WHERE table_schema = DATABASE() AND table_name = 'key_pecks'").toString(), "date,time");
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = DATABASE() "
                        "AND table_name = 'key_pecks'").toInt(), 5);
}

// The grid is read when its page comes into view, without a click, and not before: out
// of view nothing waits to read it.
TEST_F(KeyPeckLog, TheFirstVisitShowsTheRowsWithoutAClick) {
  TForm1& f = form();
  db().exec("INSERT INTO key_pecks VALUES ('b1', 1, 'keypeck event', '2026-03-01', '09:00:00'),"
            "('b2', 0, 'a2.wav', '2026-03-02', '08:00:00')");
  auto* grid = f.widget<QTableView>("playbackDisplay");
  f.logKeyPeck("b3", 2, "a3.wav", "2026-03-02", "09:30:00");  // the station logs one meanwhile
  ASSERT_TRUE(tirra::test::waitFor([&] { return db().scalar("SELECT COUNT(*) FROM key_pecks").toInt() == 3; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(grid->model(), nullptr);  // never read while out of view
  EXPECT_FALSE(f.keypeckFollow->isActive());
  EXPECT_FALSE(f.keypeckPoll->isActive());

  showLogPage(f);
  ASSERT_TRUE(tirra::test::waitFor([&] { return grid->model() && grid->model()->rowCount() == 3; }));
  EXPECT_EQ(gridColumn(grid, 0), (QStringList{"b3", "b2", "b1"}));
  EXPECT_TRUE(prompts().transcript.empty());
}

// While the page is on screen the grid takes the rows the station logs (once the journal
// has them in the table) and, a little later, rows other programs add; once the page is
// left it stops looking.
TEST_F(KeyPeckLog, RowsLoggedWhileThePageIsShownAppearWithoutAClick) {
  TForm1& f = form();
  db().exec("INSERT INTO key_pecks VALUES ('b1', 1, 'keypeck event', '2026-03-02', '09:00:00')");
  auto* grid = f.widget<QTableView>("playbackDisplay");
  showLogPage(f);
  ASSERT_TRUE(tirra::test::waitFor([&] { return grid->model() && grid->model()->rowCount() == 1; }));

  const struct {
    const char* who;
    std::function<void()> log;
    QStringList birds;
  } cases[] = {
      {"a playback the station logs", [&] { f.logKeyPeck("b7", 0, "c:\\songs\\a1.wav", "2026-03-02", "10:00:00"); },
       {"b7", "b1"}},
      {"a peck the station logs", [&] { f.logKeyPeck("b8", 2, "keypeck event", "2026-03-02", "10:00:01"); },
       {"b8", "b7", "b1"}},
      {"a row of another program",
       [&] { db().exec("INSERT INTO key_pecks VALUES ('other', 1, 'x.wav', '2026-03-02', '10:00:02')"); },
       {"other", "b8", "b7", "b1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.who);
    c.log();
    EXPECT_TRUE(tirra::test::waitFor([&] { return gridColumn(grid, 0) == c.birds; }))
        << gridColumn(grid, 0).join(",").toStdString();
  }
  EXPECT_TRUE(prompts().transcript.empty());

  f.controls->setCurrentIndex(0);  // the Main page
  EXPECT_FALSE(f.keypeckPoll->isActive());
  EXPECT_FALSE(f.keypeckFollow->isActive());
  f.logKeyPeck("late", 1, "keypeck event", "2026-03-02", "10:00:03");
  EXPECT_FALSE(f.keypeckFollow->isActive());
}

// A read waits for the server with the event loop turning: what asks for another read
// meanwhile (the station logging rows) gets one read after it, never a read inside it.
TEST_F(KeyPeckLog, ReadsAskedForDuringAReadFollowItOnce) {
  TForm1& f = form();
  auto* grid = f.widget<QTableView>("playbackDisplay");
  showLogPage(f);
  ASSERT_TRUE(tirra::test::waitFor([&] { return grid->model() != nullptr; }));
  std::atomic<bool> locked{false}, release{false};
  std::thread otherProgram([&, login = tirra::db::ServerLogin::of(f.MyConnection1)] {
    tirra::db::Connection conn;
    login.applyTo(conn);
    conn.Connect();
    tirra::db::Command cmd(conn);
    cmd.execute("LOCK TABLES key_pecks WRITE");
    locked = true;
    for (int i = 0; i < 300 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    cmd.execute("INSERT INTO key_pecks VALUES ('w1', 1, 'a.wav', '2026-03-02', '10:00:00')");
    cmd.execute("UNLOCK TABLES");
  });
  ASSERT_TRUE(tirra::test::waitFor([&] { return locked.load(); }));
  f.keypeckPoll->stop();  // the periodic look is left out of the count below
  int reads = 0;
  QObject counter;
  QObject::connect(grid->model(), &QAbstractItemModel::modelReset, &counter, [&] { ++reads; });
  bool readingWhenAsked = false;
  // While the read below waits for the server, three more reads are asked for: each
  // returns at once.
  QTimer::singleShot(200, [&] {
    readingWhenAsked = f.keypeckReading;
    for (int i = 0; i < 3; ++i) f.keepKeypeckGridCurrent();
    release = true;
  });
  f.keepKeypeckGridCurrent();
  otherProgram.join();
  EXPECT_TRUE(readingWhenAsked);
  EXPECT_EQ(reads, 2);  // the read, then one for the three asked for during it
  EXPECT_FALSE(f.keypeckReading);
  EXPECT_EQ(gridColumn(grid, 0), QStringList{"w1"});
  EXPECT_TRUE(prompts().transcript.empty());
}

TEST_F(KeyPeckLog, EmptyingAsksFirst) {
  db().exec("INSERT INTO key_pecks VALUES ('b1', 0, 'a1.wav', '2026-03-02', '10:00:00')");
  prompts().answers.push_back(tirra::MsgAnswer::No);
  form().widget<QPushButton>("empty_table")->click();
  ASSERT_EQ(prompts().messages(), QStringList{"Are you sure? All records will be deleted"});
  EXPECT_EQ(prompts().transcript[0].kind, tirra::MsgKind::Confirmation);
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM key_pecks").toInt(), 1);
  prompts().answers.push_back(tirra::MsgAnswer::Yes);
  form().widget<QPushButton>("empty_table")->click();
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM key_pecks").toInt(), 0);
  EXPECT_TRUE(form().keypeckTable.isOpen());
}

TEST_F(KeyPeckLog, TheTwoTrackingBoxesStayEqual) {
  auto* playbacks = form().widget<QCheckBox>("key_track");
  auto* log = form().widget<QCheckBox>("key_track1");
  log->click();
  EXPECT_EQ(playbacks->isChecked(), log->isChecked());
  playbacks->click();
  EXPECT_EQ(playbacks->isChecked(), log->isChecked());
}

}  // namespace
