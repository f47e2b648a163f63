// The accelerated soak: ten channels recording songs sung at random times, keys pecked
// on the stand-in card every second on every channel, two training sessions per channel
// (a key session that runs past lights-off, and a passive one), while the station's clock
// runs through days and nights much faster than real time; the database server is
// restarted twice and the sound device stops delivering once; early on the first day the
// station is closed and started again unattended while the server is stopped, so that it
// begins the day's training from its settings copy and goes on with the server once that
// is back. At the end every song must
// be a kept file, every peck and playback a row in `key_pecks`, every playback triggered
// must have played (or been told as not played), each session must have played exactly
// its quota on every day, and memory must not have grown.
//
//   TIRRA_SOAK_DAYS     simulated days (default 1)
//   TIRRA_SOAK_MINUTES  real minutes they take (default 3)
//
// The station runs in this process, ticked here (as its timer would) with the clock set
// before each tick, so that the half-minute work, the lights and the sessions all follow
// the simulated day. Sound and keys run in real time.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSqlDatabase>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <numeric>
#include <thread>

#include "operant/journal/keypeck_journal.h"
#include "operant/standin_card.h"
#include "platform/clock.h"
#include "platform/errorguard.h"
#include "recording/component/bird_values.h"
#include "recording/component/sound_helpers.h"
#include "recording/component/ztbird.h"
#include "support/song_feeder.h"
#include "support/scoped_env.h"
#include "support/station_fixture.h"
#include "support/wait.h"
#include "widgets/numlab.h"

namespace {

using namespace tirra::test;
using tirra::test::kInputs;
using tirra::test::SongFeeder;

double envNumber(const char* name, double fallback) {
  bool ok = false;
  const double v = qEnvironmentVariable(name).toDouble(&ok);
  return ok && v > 0 ? v : fallback;
}

// Resident memory of this process, in kB.
long residentKb() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return 0;
}

// The soak's own database server, restarted while the station runs.
class SoakServer {
 public:
  SoakServer() : dir_(QDir::tempPath() + QStringLiteral("/tirra-soak-db-XXXXXX")) {}
  QString path() const { return dir_.path(); }
  bool command(const char* what) {
    QProcess p;
    p.start(QStringLiteral("bash"), {qEnvironmentVariable("TIRRA_SOURCE_DIR") + "/scripts/private-mariadb.sh",
                                     QString::fromLatin1(what), dir_.path(), QStringLiteral("test-user")});
    return p.waitForFinished(180000) && p.exitCode() == 0;
  }

 private:
  QTemporaryDir dir_;
};

// The simulated day of every channel: lights 7 to 19; session 1 on key 1 from 8 to 20,
// past lights-off (a session is not evaluated at night, so it stays in effect until the
// next morning's first evaluation at 7, which ends it and renews it for the day), with a
// quota of 25; session 2 passive from 13 to 18, odds 0.5 per second, with a quota of 10.
constexpr int kLightsOn = 7, kLightsOff = 19;
constexpr int kKeyStart = 8, kKeyEnd = 20, kKeyQuota = 25;
constexpr int kPassiveStart = 13, kPassiveEnd = 18, kPassiveQuota = 10;

class Soak : public StationTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.command("start"));
    serverDir = std::make_unique<ScopedEnv>("TIRRA_TEST_MYSQL_DIR", server.path().toUtf8());
    feeder = std::make_unique<SongFeeder>();  // selects the device before the sound system starts
    card.install();
    StationTest::SetUp();
  }
  void TearDown() override {
    if (feeder) feeder->stop();
    StationTest::TearDown();
    server.command("stop");
  }
  void beforeStart() override {
    tirra::setNow(origin);
    createTables();
    QDir().mkpath(home().path() + "/tirra/songs");
    for (const char* name : {"a1.wav", "b2.wav", "c3.wav"})
      writeWav(home().path() + "/tirra/songs/" + name, burst(4411, 12000, 20));
    for (int c = 0; c < 10; ++c) {
      updateBirdRow(c, {{"training", 1}, {"bird_ID", QStringLiteral("soak%1").arg(c + 1)}});
      updateSessionRow(2 * c, {{"enabled", 1}, {"start_hour", kKeyStart}, {"end_hour", kKeyEnd}, {"operant", 1},
                               {"sound_folder", "c:\\tirra\\songs"}, {"gap", 20.0}, {"enable_quota", 1},
                               {"quota", kKeyQuota}});
      updateSessionRow(2 * c + 1, {{"enabled", 1}, {"start_hour", kPassiveStart}, {"end_hour", kPassiveEnd},
                                   {"operant", 0}, {"odds", 0.5}, {"playback_list", 0}, {"gap", 20.0},
                                   {"enable_quota", 1}, {"quota", kPassiveQuota}});
    }
    // Key 1 of every channel on port 0, line 0: one press is a peck in every box.
    for (int c = 0; c < 10; ++c)
      db().exec("UPDATE nidaq SET port = 0, line = 0 WHERE recnum = ?", {4 * c + 1});
  }

  // Channel c records input c of the soak device and plays to its output c.
  void configureChannel(int c) {
    prompts().dialogScripts.push_back([c](QDialog* d) {
      for (const char* name : {"inputDevice", "outputDevice"}) {
        auto* box = d->findChild<QComboBox*>(name);
        box->setCurrentIndex(box->findText(SongFeeder::kDevice));
      }
      d->findChild<QComboBox*>("inputChannel")->setCurrentIndex(c);
      d->findChild<QComboBox*>("outputChannel")->setCurrentIndex(c);
      return int(QDialog::Accepted);
    });
    form().widget<QPushButton>(QStringLiteral("options%1").arg(c + 1))->click();
    ASSERT_FALSE(bird(c)->GetStringValue(tirra::rec::StringValue::InputDescription).startsWith("inva"))
        << "channel " << c + 1 << ": " << bird(c)->GetStringValue(tirra::rec::StringValue::InputDescription).toStdString();
    form().scalerBars[c]->setValue(10);
    form().thresholdBars[c]->setValue(31);
    prepareChannel(c);  // trigger mode, active, with folders of its own
  }

  // Near a key session's beginning or end the station's half-minute evaluation may not
  // have seen the change yet: no peck is pressed then, so that each peck is owed a row or
  // surely not.
  // marginHours: twice the simulated time between two evaluations, at the pace the
  // machine keeps.
  static double hourOf(const QDateTime& t) { return t.time().msecsSinceStartOfDay() / 3600000.0; }
  // The key session is in effect from its start until the first evaluation after lights
  // on the next morning.
  static bool nearKeySessionEdge(const QDateTime& t, double marginHours) {
    const double h = hourOf(t);
    return std::abs(h - kKeyStart) < marginHours || std::abs(h - kLightsOn) < marginHours;
  }
  bool inKeySession(const QDateTime& t) const {
    const double h = hourOf(t);
    return h > kKeyStart || (h < kLightsOn && t.date() > origin.date());
  }

  const QDateTime origin{QDate(2026, 3, 2), QTime(6, 0, 0)};
  SoakServer server;
  std::unique_ptr<ScopedEnv> serverDir;
  std::unique_ptr<SongFeeder> feeder;
  StandInCard card;
};

int keyPeckRows(FreshDatabase& db, const char* where) {
  return db.scalar(QStringLiteral("SELECT COUNT(*) FROM key_pecks WHERE ") + where).toInt();
}

TEST_F(Soak, DaysAndNightsLoseNoSongNoPeckAndNoPlayback) {
  const double days = envNumber("TIRRA_SOAK_DAYS", 1);
  const double minutes = envNumber("TIRRA_SOAK_MINUTES", 3);
  TForm1* f = &form();  // the window of the station running now

  f->lightsOn->setValue(kLightsOn);
  f->lightsOff->setValue(kLightsOff);
  f->NIcard_exists->setChecked(true);
  f->widget<QCheckBox>("key_track")->setChecked(true);
  f->widget<QSlider>("SoundDurTb")->setValue(10);
  f->widget<QSlider>("minimum_recording_duration")->setValue(1);
  for (int c = 0; c < 10; ++c) {
    configureChannel(c);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(bird(c)->GetLongValue(tirra::rec::LongValue::State), 1) << "channel " << c + 1 << ": " << messagesShown();
  }
  // Every playback the channels report as played, and as not played, per channel.
  std::array<int, 10> played{}, notPlayed{};
  auto followPlaybacks = [&] {
    for (int c = 0; c < 10; ++c)
      QObject::connect(bird(c), &TztBird::OnBirdNotification, [&played, &notPlayed, c](TztBird*, int code) {
        if (code == tirra::rec::Notification::PlaybackEnded) ++played[static_cast<std::size_t>(c)];
        if (code == tirra::rec::Notification::PlaybackNotPlayed) ++notPlayed[static_cast<std::size_t>(c)];
      });
  };
  followPlaybacks();
  // The device delivers from the start: opening its input reads from the pipe.
  feeder->start(/*mean seconds between songs*/ 15, /*spacing*/ 3);
  f->btnStartEngine->click();
  ASSERT_TRUE(f->engineRunning) << messagesShown();

  // Playbacks the station counted: its key and passive counters rise with each one and
  // start again from 0 on a new day, so every rise is added as it happens.
  int triggered = 0;
  std::array<double, 30> counted{};
  auto countTriggered = [&] {
    for (int i = 0; i < 30; ++i) {
      const double now = i < 20 ? f->playbackCountLabels[i]->value() : f->passivePlayedLabels[i - 20]->value();
      double& before = counted[static_cast<std::size_t>(i)];
      triggered += static_cast<int>(now >= before ? now - before : now);
      before = now;
    }
  };

  // The run is measured in real time; the station's clock follows it, sped up.
  const qint64 runMs = static_cast<qint64>(minutes * 60000);
  const double speed = days * 86400.0 / (minutes * 60.0);
  long memoryStart = 0, memoryMiddle = 0;
  int pecksPressed = 0;  // pecks a row is owed for: pressed inside a key session, per channel
  int presses = 0;
  QStringList owedAt;  // when the pecks owed a row were pressed, on the station's clock
  int restarts = 0;
  std::thread restarting;  // the server goes down and comes back while the station ticks
  bool devicePaused = false;
  bool keyDown = false;
  qint64 nextPeckMs = 1000, nextReportMs = 0;
  long long ticks = 0;
  // The station closed and started again, unattended, with the server stopped: early on
  // the first day, before any session, so that the day's training runs from the copy.
  const QDateTime restartAt = origin.addSecs(80 * 60);
  qint64 restartedMs = -1;
  QElapsedTimer clock;
  clock.start();
  auto tickNow = [&] {
    tirra::setNow(origin.addMSecs(static_cast<qint64>(clock.elapsed() * speed)));
    tirra::guard([&] { f->Timer1Timer(); });
    QCoreApplication::processEvents();
  };
  for (qint64 ms = 0; ms < runMs; ms = clock.elapsed()) {
    const QDateTime moment = origin.addMSecs(static_cast<qint64>(ms * speed));
    tirra::setNow(moment);
    tirra::guard([&] { f->Timer1Timer(); });
    ++ticks;
    countTriggered();
    QCoreApplication::processEvents();

    if (restartedMs < 0 && moment >= restartAt) {
      // No key down and no song being sung when the window closes: what the closed
      // station could not hear is not owed.
      if (keyDown) {
        ASSERT_EQ(runKeys({"release", "1"}).exitCode, 0);
      }
      keyDown = false;
      feeder->hush();
      for (const qint64 until = clock.elapsed() + 4000; clock.elapsed() < until; QThread::msleep(2)) tickNow();
      endStation();
      ASSERT_TRUE(server.command("stop"));
      startStationAgain(/*unattended*/ true);
      f = &form();
      followPlaybacks();
      for (const qint64 until = clock.elapsed() + 20000; !f->engineRunning && clock.elapsed() < until;
           QThread::msleep(2))
        tickNow();
      ASSERT_TRUE(f->engineRunning) << "not recording after an unattended start without the server: "
                                    << f->messages->toPlainText().toStdString();
      EXPECT_TRUE(f->messages->toPlainText().contains("Starting from the settings copy written"))
          << f->messages->toPlainText().toStdString();
      feeder->sing();
      // The server comes back once the station has trained from its copy for a while.
      restarting = std::thread([this] {
        QThread::sleep(30);
        server.command("start");
      });
      restartedMs = clock.elapsed();
      nextPeckMs = restartedMs + 1000;
      continue;
    }

    // A peck on every channel each second: pressed for a fifth of it.
    const double evaluationHours = 300.0 * ms / static_cast<double>(ticks) * speed / 3600000.0;
    const double marginHours = std::max(0.25, 2 * evaluationHours);
    if (!keyDown && ms >= nextPeckMs && !nearKeySessionEdge(moment, marginHours)) {
      ASSERT_EQ(runKeys({"press", "1"}).exitCode, 0);
      keyDown = true;
      if (inKeySession(moment)) {
        pecksPressed += 10;
        owedAt << moment.toString("HH:mm:ss");
      }
      ++presses;
    } else if (keyDown && ms >= nextPeckMs + 200) {
      ASSERT_EQ(runKeys({"release", "1"}).exitCode, 0);
      keyDown = false;
      nextPeckMs += 1000;
    } else if (!keyDown && ms >= nextPeckMs + 200) {
      nextPeckMs += 1000;  // a second near a session's edge: no peck
    }

    if (ms >= nextReportMs) {
      const auto sungSoFar = feeder->songsSung();
      std::printf("soak: %lld %% at %s, %lld ticks, %d songs\n", ms * 100 / runMs,
                  qPrintable(moment.toString("yyyy-MM-dd HH:mm")), ticks,
                  std::accumulate(sungSoFar.begin(), sungSoFar.end(), 0));
      std::fflush(stdout);
      nextReportMs += runMs / 10;
    }
    if (memoryStart == 0 && restartedMs >= 0 && ms >= restartedMs + runMs / 10) memoryStart = residentKb();  // once warm
    if (memoryMiddle == 0 && ms >= runMs / 2) memoryMiddle = residentKb();
    if (restartedMs >= 0 && restarts < 2 && ms >= runMs * (restarts + 1) / 3) {
      ++restarts;
      if (restarting.joinable()) restarting.join();
      restarting = std::thread([this] {
        server.command("stop");
        QThread::sleep(5);
        server.command("start");
      });
    }
    if (!devicePaused && ms >= runMs / 2) {
      devicePaused = true;
      feeder->pauseFor(5);
    }
    QThread::msleep(2);  // about 500 ticks a second, as far as the machine allows
  }
  // A peck pressed in the run's last moments is held, ticked, as long as every other.
  if (keyDown)
    for (const qint64 until = clock.elapsed() + 200; clock.elapsed() < until; QThread::msleep(2)) tickNow();
  if (restarting.joinable()) restarting.join();
  ASSERT_EQ(runKeys({"release", "1"}).exitCode, 0);
  // The last songs end and are written out, then recording stops.
  feeder->hush();
  const QDateTime end = tirra::now();
  QElapsedTimer last;
  last.start();
  while (last.elapsed() < 4000) {
    tirra::setNow(end);
    tirra::guard([&] { f->Timer1Timer(); });
    QCoreApplication::processEvents();
    QThread::msleep(2);
  }
  f->btnStopEngine->click();
  feeder->stop();  // after the engine: a device that stops delivering holds its stream's stop
  ASSERT_TRUE(waitFor([&] { return !f->keypeckJournal_ || f->keypeckJournal_->waiting() == 0; }, 120000));
  const long memoryEnd = residentKb();

  // The test's own connection went away with the server's restarts too.
  {
    QSqlDatabase mine = db().db();
    mine.close();
    ASSERT_TRUE(mine.open());
  }
  const auto sung = feeder->songsSung();
  countTriggered();
  int songs = 0, kept = 0;
  for (int c = 0; c < 10; ++c) {
    const int keptHere = static_cast<int>(wavFiles(home().file(QStringLiteral("tirra/in%1").arg(c + 1))).size());
    if (keptHere != sung[static_cast<std::size_t>(c)]) {
      QStringList files;
      for (const QString& w : wavFiles(home().file(QStringLiteral("tirra/in%1").arg(c + 1))))
        files << QStringLiteral("%1 (%2 samples)").arg(QFileInfo(w).fileName()).arg(readWav(w).samples.size());
      ADD_FAILURE() << "channel " << c + 1 << ": " << sung[static_cast<std::size_t>(c)] << " songs, kept "
                    << files.join(", ").toStdString();
    }
    songs += sung[static_cast<std::size_t>(c)];
    kept += keptHere;
  }
  const int peckRows = keyPeckRows(db(), "song_played = 'keypeck event'");
  const int playbackRows = keyPeckRows(db(), "song_played <> 'keypeck event'");
  if (peckRows != pecksPressed) {
    QStringList logged;
    for (const QVariantList& r : db().rows("SELECT time, COUNT(*) FROM key_pecks WHERE song_played = 'keypeck event' "
                                          "GROUP BY time ORDER BY time"))
      logged << r[0].toString() + "x" + r[1].toString();
    ADD_FAILURE() << "pecks pressed at " << owedAt.join(" ").toStdString() << "\nrows at "
                  << logged.join(" ").toStdString();
  }
  // Every sound asked for is answered: those of the last ticks arrive now.
  auto answered = [&] {
    return std::accumulate(played.begin(), played.end(), 0) + std::accumulate(notPlayed.begin(), notPlayed.end(), 0);
  };
  EXPECT_TRUE(waitFor([&] { return answered() >= triggered; }, 30000));
  const int playedAll = std::accumulate(played.begin(), played.end(), 0);
  const int notPlayedAll = std::accumulate(notPlayed.begin(), notPlayed.end(), 0);
  const int notPlayedTold = static_cast<int>(f->messages->toPlainText().count(QStringLiteral(" not played")));

  // Day by day, each session of each channel played exactly its quota: the key session
  // (key code 1) and the passive one (key code 0), on every whole simulated day.
  const int wholeDays = static_cast<int>(days);
  QStringList quotaMisses;
  for (int d = 0; d < wholeDays; ++d) {
    const QDate date = origin.date().addDays(d);
    for (int c = 0; c < 10; ++c)
      for (const auto& [key, quota] : {std::pair{1, kKeyQuota}, std::pair{0, kPassiveQuota}}) {
        const int n = db().scalar("SELECT COUNT(*) FROM key_pecks WHERE bird_ID = ? AND date = ? AND key_pecked = ?"
                                  " AND song_played <> 'keypeck event'",
                                  {QStringLiteral("soak%1").arg(c + 1), date, key})
                          .toInt();
        if (n != quota)
          quotaMisses << QStringLiteral("%1 channel %2 %3: %4 of %5")
                             .arg(date.toString(Qt::ISODate)).arg(c + 1).arg(key ? "key" : "passive").arg(n).arg(quota);
      }
  }

  std::printf("\nsoak: %.1f simulated days in %.1f real minutes\n", days, clock.elapsed() / 60000.0);
  std::printf("  resident memory   start %ld kB, middle %ld kB, end %ld kB\n", memoryStart, memoryMiddle, memoryEnd);
  std::printf("  songs sung %d, files kept %d\n", songs, kept);
  std::printf("  pecks pressed in key sessions %d (%d presses on 10 channels), rows %d\n", pecksPressed, presses,
              peckRows);
  std::printf("  playbacks triggered %d, rows %d, played %d, not played %d (told %d)\n", triggered, playbackRows,
              playedAll, notPlayedAll, notPlayedTold);
  std::printf("  sessions that missed their quota on a day: %d%s\n", static_cast<int>(quotaMisses.size()),
              quotaMisses.isEmpty() ? "" : qPrintable(": " + quotaMisses.join(", ")));
  const QStringList messages = prompts().messages();
  std::printf("  message boxes %d%s\n", static_cast<int>(messages.size()),
              messages.isEmpty() ? "" : qPrintable(": " + messages.join(" | ")));
  std::printf("  System Messages:\n%s\n", qPrintable(f->messages->toPlainText()));
  std::fflush(stdout);

  EXPECT_GT(songs, 0);
  EXPECT_EQ(kept, songs);
  EXPECT_GT(pecksPressed, 0);
  EXPECT_EQ(peckRows, pecksPressed);
  EXPECT_GT(triggered, 0);
  EXPECT_EQ(playbackRows, triggered);
  EXPECT_EQ(playedAll + notPlayedAll, triggered);
  EXPECT_EQ(notPlayedTold, notPlayedAll) << "every sound not played is told";
  EXPECT_TRUE(quotaMisses.isEmpty()) << quotaMisses.join(", ").toStdString();
  EXPECT_LE(memoryEnd, memoryStart + memoryStart / 10) << "resident memory grew by more than 10 %";
}

}  // namespace
