// A station reporting in while its server is away (this program's server is the outage
// tests' private one, stopped and started by the test): its heartbeats wait in the
// key-peck journal without counting as waiting key-peck rows, the newest of them reaches
// `stations` once the server is back, and the sonograms of recordings kept meanwhile are
// lost and told once.
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>

#include "lab/lab_station.h"
#include "operant/journal/journal_format.h"
#include "operant/journal/keypeck_journal.h"

namespace {

using namespace tirra::test;

// The heartbeats waiting in the station's journal file.
int heartbeatsWaiting() {
  QFile f(tirra::operant::KeyPeckJournal::stationFile());
  if (!f.open(QIODevice::ReadOnly)) return 0;
  int n = 0;
  for (const tirra::operant::JournalEntry& e : tirra::operant::readJournal(f.readAll()).waiting) n += e.beat ? 1 : 0;
  return n;
}

TEST_F(LabStation, HeartbeatsWaitForTheServerAndTheNewestArrives) {
  const QString me = hostName();
  ASSERT_TRUE(waitFor([&] { return rowCount(me) == 11; }));
  form().NIcard_exists->setChecked(true);
  fileInput(0, song());
  form().btnStartEngine->click();
  ASSERT_TRUE(form().engineRunning) << messagesShown();

  serverCommand("stop");
  tirra::setNow(QDateTime(QDate(2026, 3, 2), QTime(10, 1, 0)));
  ASSERT_EQ(runKeys({"press", "3"}).exitCode, 0);
  tick();
  ASSERT_EQ(runKeys({"release", "3"}).exitCode, 0);
  tick();
  // Recordings kept while the server is away: their pictures are lost, said once.
  const auto kept = bird(0)->status().recordingsKept;
  EXPECT_TRUE(waitFor([&] { return bird(0)->status().recordingsKept >= kept + 3; }, 30000));
  EXPECT_TRUE(waitFor([&] { return heartbeatsWaiting() >= 3; }, 30000)) << heartbeatsWaiting();
  EXPECT_EQ(form().keypeckJournal().waiting(), 0) << "heartbeats are not key-peck rows";
  EXPECT_FALSE(form().widget<QLabel>("keypeckWaiting")->isVisible());
  const QStringList told =
      form().messages->toPlainText().split('\n').filter("Sonograms for the lab view are not published");
  EXPECT_EQ(told.size(), 1) << form().messages->toPlainText().toStdString();

  // The heartbeats stop, so that the newest is known; the server comes back.
  form().labHeartbeatTimer->stop();
  const int waited = heartbeatsWaiting();
  serverCommand("start");
  reconnect(db());
  EXPECT_TRUE(rowShows(me, 0, "last_seen", "2026-03-02 10:01:00")) << rowText(me, 0);
  EXPECT_EQ(row(me, 2)["pecks_today"].toInt(), 1) << rowText(me, 2);
  EXPECT_EQ(row(me, 0)["engine_running"].toInt(), 1);
  EXPECT_TRUE(waitFor([&] { return heartbeatsWaiting() == 0; })) << "all " << waited << " marked done";
  // Pictures are published again once the server answers (kept at 10:01 on the station's
  // clock, after the server went away).
  EXPECT_TRUE(waitFor(
      [&] {
        return db().tables().contains("station_sonograms") &&
               db().scalar(
                       "SELECT COUNT(*) FROM station_sonograms WHERE station = ? AND kept_at = '2026-03-02 10:01:00'",
                       {me})
                       .toInt() >= 1;
      },
      30000));
}

}  // namespace
