// The health watch on a running station, its conditions made for real: a channel whose
// file input is silence, one whose input is clipped song, a key held on the stand-in
// card, a session whose bird stopped pecking, folders on a small tmpfs that fills and
// turns read-only, and the database server stopped, with the station's clock moved on.
// Each shows on the channel's light (amber for a warning, red for an alarm, green when
// nothing is wrong), in its hint, in the list of conditions on "Log & options" with the
// time it began and ended, in System Messages, as a row of station_events (began, then
// ended) and as one run of the lab's alert command (a script that appends its
// environment to a file).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QProcess>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include "operant/standin_card.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "recording/component/sound_helpers.h"
#include "recording/component/ztbird.h"
#include "support/station_fixture.h"
#include "support/testdb.h"
#include "support/wait.h"
#include "widgets/shape.h"

namespace {

using namespace tirra::test;

const QColor kGreen(0, 170, 0), kAmber(255, 170, 0), kRed(220, 0, 0);

class HealthStation : public StationTest {
 protected:
  void beforeStart() override {
    card.install();
    tirra::setNow(t0);
  }
  // The alert command appends each run's TIRRA_ALERT_* to alerts.txt; warnings alert
  // too. Set as a lab would, on "Log & options", and saved.
  void start() override {
    StationTest::start();
    const QString script = songs.filePath("alert.sh");
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("env | grep '^TIRRA_ALERT_' | sort >> \"$1\"\necho --- >> \"$1\"\n");
    f.close();
    form().widget<QLineEdit>("alertCommand")->setText(QStringLiteral("sh '%1' '%2'").arg(script, alertsFile()));
    form().widget<QCheckBox>("alertWarnings")->setChecked(true);
    form().widget<QPushButton>("saveHealthSettings")->click();
    ASSERT_TRUE(form().messages->toPlainText().contains("Health settings saved")) << messagesShown();
  }
  void TearDown() override {
    runKeys({"release", "1"});
    if (form().engineRunning) form().btnStopEngine->click();
    StationTest::TearDown();
  }
  // Channel c (0..9) plays the WAV file `song` as its input, with no gap.
  void fileInput(int c, const Samples& song) {
    const QString file = songs.filePath(QStringLiteral("input%1.wav").arg(c + 1));
    ASSERT_TRUE(writeWav(file, song));
    useFileInput(c, file);
  }
  // A look of the health watch at `at` on the station's clock, once every recording
  // channel has taken in more sound since the last look; its outcome shown.
  void lookAt(const QDateTime& at, std::initializer_list<int> recording) {
    for (int c : recording) {
      const auto before = bird(c)->status().samplesProcessed;
      ASSERT_TRUE(waitFor([&] { return bird(c)->status().samplesProcessed > before + 4410; }))
          << "channel " << c + 1 << " takes in no sound";
    }
    tirra::setNow(at);
    form().lookAtHealth();
    // The monitor answers on its own thread, queued; the window shows it once it runs.
    waitFor([&] { return false; }, 300);
  }
  QColor lightOf(int c) { return form().healthLights[c]->brushColor(); }
  // The rows of the conditions list: began, ended, channel, severity, condition.
  QList<QStringList> conditionRows() {
    QList<QStringList> rows;
    QTableWidget* t = form().healthConditions;
    for (int r = 0; r < t->rowCount(); ++r) {
      QStringList row;
      for (int i = 0; i < t->columnCount(); ++i) row << t->item(r, i)->text();
      rows << row;
    }
    return rows;
  }
  QString alertsFile() { return songs.filePath("alerts.txt"); }
  // Each run of the alert command: its TIRRA_ALERT_* lines without the prefix, joined by
  // "; " (CHANNEL=2; ENDED=; KIND=key stuck; ...), STATION left out.
  QStringList alertRuns() {
    QFile f(alertsFile());
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList runs, run;
    for (const QString& line : QString::fromUtf8(f.readAll()).split('\n')) {
      if (line == "---") {
        runs << run.join("; ");
        run.clear();
      } else if (line.startsWith("TIRRA_ALERT_") && !line.startsWith("TIRRA_ALERT_STATION=")) {
        run << line.mid(12);
      }
    }
    return runs;
  }
  // The runs about a kind of condition.
  QStringList alertRunsOf(const QString& kind) { return alertRuns().filter("KIND=" + kind + ";"); }
  // station_events as another program reads it: channel|kind|severity|began|ended, of a
  // kind (and a channel: 1..10, 0 the station's own; -1 any).
  QStringList events(const QString& kind, int channel = -1) {
    QStringList out;
    if (db().rows("SHOW TABLES LIKE 'station_events'").isEmpty()) return out;  // none written yet
    for (const QVariantList& r :
         db().rows("SELECT channel, kind, severity, began, ended, station FROM station_events WHERE kind = ? "
                   "AND (channel = ? OR ? = -1) ORDER BY began, id",
                   {kind, channel, channel})) {
      EXPECT_EQ(r[5].toString(), QSysInfo::machineHostName().left(64));
      auto stamp = [](const QVariant& v) {
        return v.isNull() ? QStringLiteral("-") : v.toDateTime().toString("yyyy-MM-dd hh:mm:ss");
      };
      out << QStringLiteral("%1|%2|%3|%4|%5").arg(r[0].toString(), r[1].toString(), r[2].toString(), stamp(r[3]),
                                                  stamp(r[4]));
    }
    return out;
  }
  // The rows of a kind once the journal has written what is expected (or after 20 s).
  QStringList eventsOnceWritten(const QString& kind, const QStringList& expected, int channel = -1) {
    waitFor([&] { return events(kind, channel) == expected; }, 20000);
    return events(kind, channel);
  }
  QStringList alertsOnceRun(const QString& kind, int runs) {
    waitFor([&] { return alertRunsOf(kind).size() >= runs; }, 15000);
    return alertRunsOf(kind);
  }
  QDateTime t0{QDate(2026, 3, 2), QTime(10, 0, 0)};
  QTemporaryDir songs;
  StandInCard card;
};

TEST_F(HealthStation, ASilentAndAClippedInputShowOnTheirLightsListAndMessagesAndEnd) {
  fileInput(0, silence(2 * 44100));
  Samples clipped;
  for (int i = 0; i < 44100; ++i) clipped.push_back(i % 50 < 25 ? 32767 : -32768);  // a full-scale square
  fileInput(1, clipped);
  form().btnStartEngine->click();
  ASSERT_TRUE(form().engineRunning) << messagesShown();

  lookAt(t0, {0, 1});
  EXPECT_EQ(lightOf(0), kGreen);
  EXPECT_EQ(lightOf(1), kGreen);
  EXPECT_EQ(lightOf(2), kGreen) << "a channel that does not record has nothing wrong";

  // A minute on: channel 2's last minute was all at full scale; channel 1 is flat, but
  // not for long enough.
  lookAt(t0.addSecs(60), {0, 1});
  EXPECT_TRUE(waitFor([&] { return lightOf(1) == kAmber; }));
  EXPECT_EQ(lightOf(0), kGreen);
  EXPECT_TRUE(form().healthLights[1]->toolTip().startsWith("warning since 2026-03-02 10:01:00: Channel 2: "))
      << form().healthLights[1]->toolTip().toStdString();

  // Ten minutes after the first look, channel 1's input has been flat for ten minutes.
  lookAt(t0.addSecs(600), {0, 1});
  EXPECT_TRUE(waitFor([&] { return lightOf(0) == kRed; }));
  EXPECT_EQ(form().stationHealthLight->brushColor(), kRed) << "the station's light shows the worst";
  EXPECT_TRUE(form().healthLights[0]->toolTip().contains(
      "alarm since 2026-03-02 10:00:00: Channel 1: the input is flat (silent or below -80 dBFS) for 10 min"))
      << form().healthLights[0]->toolTip().toStdString();
  const QString messages = form().messages->toPlainText();
  EXPECT_TRUE(messages.contains("Health warning: Channel 2: 100.0 % of the last minute's samples at full scale"))
      << messages.toStdString();
  EXPECT_TRUE(messages.contains("Health alarm: Channel 1: the input is flat")) << messages.toStdString();
  QList<QStringList> rows = conditionRows();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].mid(0, 4), (QStringList{"2026-03-02 10:00:00", "", "1", "alarm"}));
  EXPECT_EQ(rows[1].mid(0, 4), (QStringList{"2026-03-02 10:01:00", "", "2", "warning"}));
  EXPECT_EQ(eventsOnceWritten("input dead", {"1|input dead|alarm|2026-03-02 10:00:00|-"}),
            QStringList{"1|input dead|alarm|2026-03-02 10:00:00|-"});
  EXPECT_EQ(eventsOnceWritten("input clipping", {"2|input clipping|warning|2026-03-02 10:01:00|-"}),
            QStringList{"2|input clipping|warning|2026-03-02 10:01:00|-"});
  EXPECT_EQ(alertsOnceRun("input dead", 1),
            QStringList{"BEGAN=2026-03-02 10:00:00; CHANNEL=1; ENDED=; KIND=input dead; SEVERITY=alarm; "
                        "TEXT=Channel 1: the input is flat (silent or below -80 dBFS) for 10 min"});
  EXPECT_EQ(alertsOnceRun("input clipping", 1).size(), 1);

  // The lab sees the same lights: the next heartbeat carries them to `stations`.
  form().sendHeartbeat();
  auto healthIn = [&](int channel) {
    if (db().rows("SHOW TABLES LIKE 'stations'").isEmpty()) return QString();  // not written yet
    return db().scalar("SELECT health FROM stations WHERE channel = ?", {channel}).toString();
  };
  EXPECT_TRUE(waitFor([&] { return healthIn(1) == "red"; })) << healthIn(1).toStdString();
  EXPECT_EQ(healthIn(2), "amber");
  EXPECT_EQ(healthIn(3), "green");
  EXPECT_EQ(healthIn(0), "red") << "the station's own row";

  // Recording stopped: nothing of it can be wrong any more; each condition ends.
  form().btnStopEngine->click();
  tirra::setNow(t0.addSecs(700));
  form().lookAtHealth();
  EXPECT_TRUE(waitFor([&] { return lightOf(0) == kGreen && lightOf(1) == kGreen; }));
  rows = conditionRows();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0][1], "2026-03-02 10:11:40");
  EXPECT_EQ(rows[1][1], "2026-03-02 10:11:40");
  EXPECT_TRUE(form().messages->toPlainText().contains("Health: ended: Channel 1: the input is flat"));
  EXPECT_EQ(eventsOnceWritten("input dead", {"1|input dead|alarm|2026-03-02 10:00:00|2026-03-02 10:11:40"}),
            QStringList{"1|input dead|alarm|2026-03-02 10:00:00|2026-03-02 10:11:40"});
  const QStringList dead = alertsOnceRun("input dead", 2);
  ASSERT_EQ(dead.size(), 2);
  EXPECT_TRUE(dead[1].startsWith("BEGAN=2026-03-02 10:00:00; CHANNEL=1; ENDED=2026-03-02 10:11:40; ")) << dead[1].toStdString();
}

TEST_F(HealthStation, AKeyHeldForAMinuteIsAStuckKey) {
  form().NIcard_exists->setChecked(true);
  ASSERT_EQ(runKeys({"press", "1"}).exitCode, 0);
  tick();  // the keys are read
  lookAt(t0, {});
  EXPECT_EQ(lightOf(0), kGreen);
  tick();
  lookAt(t0.addSecs(61), {});
  EXPECT_TRUE(waitFor([&] { return lightOf(0) == kAmber; }));
  EXPECT_TRUE(form().healthLights[0]->toolTip().contains("Channel 1: key 1 pressed for 61 s"))
      << form().healthLights[0]->toolTip().toStdString();
  ASSERT_EQ(runKeys({"release", "1"}).exitCode, 0);
  tick();
  lookAt(t0.addSecs(70), {});
  EXPECT_TRUE(waitFor([&] { return lightOf(0) == kGreen; }));
  EXPECT_TRUE(form().messages->toPlainText().contains("Health: ended: Channel 1: key 1 pressed for"));
  // (In these tables channels 3, 5, 7 and 9 read their key 1 on channel 1's line: theirs too.)
  EXPECT_EQ(eventsOnceWritten("key stuck", {"1|key stuck|warning|2026-03-02 10:00:00|2026-03-02 10:01:10"}, 1),
            QStringList{"1|key stuck|warning|2026-03-02 10:00:00|2026-03-02 10:01:10"});
  const QStringList runs = alertsOnceRun("key stuck", 10);
  EXPECT_EQ(runs.filter("CHANNEL=1;").size(), 2) << "its beginning and its end";
}

// The keys' clock held up for six seconds, sixty of its 100 ms ticks (the test holds the
// key path's lock, as a stalled machine would; the clock lets ticks go after fifty): over
// the minute its ticks fall below 99 % of those due. The minute is a real one: the share
// is measured on a clock that never jumps.
TEST_F(HealthStation, AKeyClockHeldUpIsATickBehind) {
  form().Timer1->setInterval(100);
  form().Timer1->start();
  ASSERT_TRUE(waitFor([&] { return form().keyClockRunning(); }));
  form().lookAtHealth();
  {
    auto held = form().training();
    QThread::sleep(6);
  }
  // The health watch's own looks, every five seconds, find it once a minute has passed.
  EXPECT_TRUE(waitFor([&] { return form().stationHealthLight->brushColor() == kAmber; }, 90000))
      << form().stationHealthLight->toolTip().toStdString();
  EXPECT_TRUE(form().stationHealthLight->toolTip().contains("the keys' tick ran "))
      << form().stationHealthLight->toolTip().toStdString();
  EXPECT_EQ(eventsOnceWritten("tick behind", {"0|tick behind|warning|2026-03-02 10:00:00|-"}),
            QStringList{"0|tick behind|warning|2026-03-02 10:00:00|-"});
  EXPECT_EQ(alertsOnceRun("tick behind", 1).size(), 1);
  // The clock stopped: nothing of it is behind any more.
  form().Timer1->stop();
  form().stopKeyClock();
  tirra::setNow(t0.addSecs(90));
  form().lookAtHealth();
  EXPECT_EQ(eventsOnceWritten("tick behind", {"0|tick behind|warning|2026-03-02 10:00:00|2026-03-02 10:01:30"}),
            QStringList{"0|tick behind|warning|2026-03-02 10:00:00|2026-03-02 10:01:30"});
}

// Channel 2 trains on key 1 from 9:00 to 10:00. On the first day the bird pecks and
// hears its song; on the second it does not peck: the window passes with no peck and
// nothing played.
class HealthTraining : public HealthStation {
 protected:
  static constexpr int c = 1;
  void beforeStart() override {
    HealthStation::beforeStart();
    createTables();
    QDir().mkpath(home().path() + "/tirra/songs");
    writeWav(home().path() + "/tirra/songs/a1.wav", burst(441, 8000));
    updateBirdRow(c, {{"training", 1}, {"bird_ID", "Dawn"}});
    updateSessionRow(2 * c, {{"enabled", 1}, {"start_hour", 9}, {"end_hour", 10}, {"operant", 1},
                             {"sound_folder", "c:\\tirra\\songs"}, {"song_index", 0}, {"gap", 0}});
  }
  void moveClockTo(const QDateTime& t) {
    tirra::setNow(t);
    tick(12);
    tick(301);
  }
  QDateTime day(int d, int h, int m = 0) const { return QDateTime(t0.date().addDays(d), QTime(h, m)); }
};

TEST_F(HealthTraining, AKeyThatFellSilentAndASessionThatPlayedNothingAreTold) {
  // (The day passed without a recording kept: the channel is silent too, told once.)
  form().NIcard_exists->setChecked(true);
  fileInput(c, burst(441, 8000));
  form().btnStartEngine->click();
  ASSERT_TRUE(form().engineRunning) << messagesShown();

  // Day 1: a peck in the window.
  moveClockTo(day(0, 9, 1));
  lookAt(day(0, 9, 1), {c});
  ASSERT_EQ(runKeys({"press", "3"}).exitCode, 0);
  tick();
  ASSERT_EQ(runKeys({"release", "3"}).exitCode, 0);
  tick(3);
  lookAt(day(0, 9, 30), {c});
  moveClockTo(day(0, 10, 1));
  lookAt(day(0, 10, 1), {c});
  EXPECT_TRUE(events("key silent").isEmpty());
  EXPECT_TRUE(events("session played nothing").isEmpty()) << "it played on the peck";

  // Day 2: none.
  moveClockTo(day(1, 9, 1));
  lookAt(day(1, 9, 1), {c});
  lookAt(day(1, 9, 30), {c});
  moveClockTo(day(1, 10, 1));
  lookAt(day(1, 10, 1), {c});
  EXPECT_TRUE(waitFor([&] { return lightOf(c) == kAmber || lightOf(c) == kRed; }));
  const QString hint = form().healthLights[c]->toolTip();
  EXPECT_TRUE(hint.contains("Channel 2: session 1 (09:00 \u2013 10:00) passed with no peck on its key; the day before "
                            "the bird pecked 1 time"))
      << hint.toStdString();
  EXPECT_TRUE(hint.contains("Channel 2: session 1 (09:00 \u2013 10:00) began and played nothing all its window"))
      << hint.toStdString();
  EXPECT_EQ(eventsOnceWritten("key silent", {"2|key silent|warning|2026-03-03 10:01:00|-"}),
            QStringList{"2|key silent|warning|2026-03-03 10:01:00|-"});
  EXPECT_EQ(eventsOnceWritten("session played nothing", {"2|session played nothing|warning|2026-03-03 10:01:00|-"}),
            QStringList{"2|session played nothing|warning|2026-03-03 10:01:00|-"});
  EXPECT_EQ(alertsOnceRun("key silent", 1).size(), 1);
  EXPECT_EQ(alertsOnceRun("session played nothing", 1).size(), 1);
  EXPECT_EQ(events("channel silent", 2).size(), 1);
  EXPECT_EQ(alertsOnceRun("channel silent", 1).size(), 1);
  EXPECT_TRUE(form().messages->toPlainText().contains("Health warning: Channel 2: no recording kept for "));

  // The next day is a new day: both end.
  lookAt(day(2, 8, 0), {c});
  EXPECT_EQ(eventsOnceWritten("key silent", {"2|key silent|warning|2026-03-03 10:01:00|2026-03-04 08:00:00"}),
            QStringList{"2|key silent|warning|2026-03-03 10:01:00|2026-03-04 08:00:00"});
}

// The channel's temporary folder is a 4 MB tmpfs: filled at a rate that leaves less
// than an hour, then made read-only, then freed.
class HealthDisk : public HealthStation {
 protected:
  void TearDown() override {
    if (!mounted.isEmpty()) QProcess::execute("umount", {"-l", mounted});
    HealthStation::TearDown();
  }
  bool mountSmallDisk(const QString& dir) {
    QDir().mkpath(dir);
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=4m", "tmpfs", dir}) != 0) return false;
    mounted = dir;
    return true;
  }
  QString mounted;
};

TEST_F(HealthDisk, AFillingAndAReadOnlyFolderAreAlarms) {
  fileInput(0, silence(44100));
  const QString folder = tirra::localPath(form().tmpSoundEdits[0]->text());
  if (!mountSmallDisk(folder)) GTEST_SKIP() << "this machine lets no tmpfs be mounted (not root, or no CAP_SYS_ADMIN)";
  form().btnStartEngine->click();
  ASSERT_TRUE(form().engineRunning) << messagesShown();
  lookAt(t0, {0});
  EXPECT_EQ(lightOf(0), kGreen);

  // 3 MB in twenty minutes, with about 1 MB left: minutes of room at that rate.
  QFile filler(folder + "/filler.bin");
  ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
  ASSERT_EQ(filler.write(QByteArray(3 * 1024 * 1024, 'x')), 3 * 1024 * 1024);
  filler.close();
  lookAt(t0.addSecs(20 * 60), {0});
  EXPECT_TRUE(waitFor([&] { return lightOf(0) == kRed; }));
  EXPECT_TRUE(form().healthLights[0]->toolTip().contains(" h of recording at today's rate"))
      << form().healthLights[0]->toolTip().toStdString();
  EXPECT_EQ(eventsOnceWritten("disk low", {"1|disk low|alarm|2026-03-02 10:20:00|-"}),
            QStringList{"1|disk low|alarm|2026-03-02 10:20:00|-"});
  EXPECT_EQ(alertsOnceRun("disk low", 1).size(), 1);

  // Read-only: not writable.
  ASSERT_EQ(QProcess::execute("mount", {"-o", "remount,ro", folder}), 0);
  lookAt(t0.addSecs(21 * 60), {0});
  EXPECT_EQ(eventsOnceWritten("folder not writable", {"1|folder not writable|alarm|2026-03-02 10:21:00|-"}),
            QStringList{"1|folder not writable|alarm|2026-03-02 10:21:00|-"});
  EXPECT_TRUE(form().healthLights[0]->toolTip().contains("cannot be written"))
      << form().healthLights[0]->toolTip().toStdString();
  EXPECT_EQ(alertsOnceRun("folder not writable", 1).size(), 1);

  // Writable and emptied: it ends.
  ASSERT_EQ(QProcess::execute("mount", {"-o", "remount,rw", folder}), 0);
  ASSERT_TRUE(QFile::remove(folder + "/filler.bin"));
  lookAt(t0.addSecs(22 * 60), {0});
  EXPECT_EQ(eventsOnceWritten("folder not writable",
                              {"1|folder not writable|alarm|2026-03-02 10:21:00|2026-03-02 10:22:00"}),
            QStringList{"1|folder not writable|alarm|2026-03-02 10:21:00|2026-03-02 10:22:00"});
  // A folder that cannot be written says all there is of it: its room was not told
  // from 10:21 on.
  EXPECT_EQ(eventsOnceWritten("disk low", {"1|disk low|alarm|2026-03-02 10:20:00|2026-03-02 10:21:00"}),
            QStringList{"1|disk low|alarm|2026-03-02 10:20:00|2026-03-02 10:21:00"});
}

// The server stops under a running station (this program's server is a private one of
// the outage tests): the station's light turns red, the alert command runs, a key-peck
// row left waiting for six minutes is a warning, and both conditions' rows reach
// station_events, ended, once the server is back.
TEST_F(HealthStation, TheServerAwayIsAnAlarmAndItsRowWaitsForIt) {
  form().widget<QDoubleSpinBox>("healthServerAwayMinutes")->setValue(0);
  form().widget<QPushButton>("saveHealthSettings")->click();
  serverCommand("stop");
  tirra::setNow(t0);
  form().lookAtHealth();
  EXPECT_TRUE(waitFor(
      [&] {
        form().lookAtHealth();
        return form().stationHealthLight->brushColor() == kRed;
      },
      40000));
  EXPECT_TRUE(form().stationHealthLight->toolTip().contains("alarm since 2026-03-02 10:00:00: the database server "
                                                            "does not answer"))
      << form().stationHealthLight->toolTip().toStdString();
  const QStringList runs = alertsOnceRun("server away", 1);
  ASSERT_EQ(runs.size(), 1);
  EXPECT_TRUE(runs[0].startsWith("BEGAN=2026-03-02 10:00:00; CHANNEL=; ENDED=; KIND=server away; SEVERITY=alarm; "))
      << runs[0].toStdString();

  // A key-peck row waits meanwhile, for six minutes.
  form().logKeyPeck("Kiwi", 1, "keypeck event", "2026-03-02", "10:00:30");
  tirra::setNow(t0.addSecs(30));
  form().lookAtHealth();
  waitFor([&] { return false; }, 300);
  tirra::setNow(t0.addSecs(390));
  EXPECT_TRUE(waitFor([&] {
    form().lookAtHealth();
    return form().stationHealthLight->toolTip().contains("warning since 2026-03-02 10:00:30: 1 key-peck rows wait for "
                                                         "the database for 6 min");
  })) << form().stationHealthLight->toolTip().toStdString();

  tirra::setNow(t0.addSecs(420));
  serverCommand("start");
  reconnect(db());
  EXPECT_TRUE(waitFor(
      [&] {
        form().lookAtHealth();
        return form().stationHealthLight->brushColor() == kGreen;
      },
      40000));
  EXPECT_EQ(eventsOnceWritten("server away", {"0|server away|alarm|2026-03-02 10:00:00|2026-03-02 10:07:00"}),
            QStringList{"0|server away|alarm|2026-03-02 10:00:00|2026-03-02 10:07:00"});
  EXPECT_EQ(alertsOnceRun("server away", 2).size(), 2);
  EXPECT_EQ(eventsOnceWritten("rows waiting", {"0|rows waiting|warning|2026-03-02 10:00:30|2026-03-02 10:07:00"}),
            QStringList{"0|rows waiting|warning|2026-03-02 10:00:30|2026-03-02 10:07:00"});
  EXPECT_EQ(alertsOnceRun("rows waiting", 2).size(), 2) << "its beginning and its end";
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM key_pecks WHERE bird_ID = 'Kiwi'").toInt(), 1);
}

}  // namespace
