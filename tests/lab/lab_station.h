#pragma once
// A running station as the lab sees it: its rows of `stations` and `station_sonograms`
// read as tirra-lab reads them, its heartbeat every 400 ms instead of 30 s, the stand-in
// key card installed, and channels fed from WAV files through their setup dialog.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSysInfo>
#include <QTemporaryDir>

#include "operant/standin_card.h"
#include "platform/clock.h"
#include "recording/component/sound_helpers.h"
#include "recording/component/ztbird.h"
#include "support/station_fixture.h"
#include "support/wait.h"

namespace tirra::test {

class LabStation : public StationTest {
 protected:
  void beforeStart() override {
    card.install();
    form().labHeartbeatMs = 400;
  }
  void TearDown() override {
    runKeys({"release", "3"});
    if (!closed && form().engineRunning) form().btnStopEngine->click();
    StationTest::TearDown();
  }
  void closeStation() {
    endStation();
    closed = true;
  }

  static QString hostName() { return QSysInfo::machineHostName().left(64); }

  // One row of `stations` (channel 0: the station's own), column by name; empty before
  // the station wrote it.
  QVariantMap row(const QString& station, int channel) {
    QVariantMap out;
    if (!db().tables().contains("stations")) return out;
    const QStringList columns{"last_seen",  "version",  "started",        "engine_running", "closed",
                              "health",     "bird",     "recording",      "input",          "kept_today",
                              "last_kept",  "training", "session_active", "pecks_today",    "playbacks_today",
                              "quota_today"};
    const QVector<QVariantList> rows = db().rows(
        "SELECT CAST(last_seen AS CHAR), version, CAST(started AS CHAR), engine_running, closed, health, bird, "
        "recording, input, kept_today, CAST(last_kept AS CHAR), training, session_active, pecks_today, "
        "playbacks_today, quota_today FROM stations WHERE station = ? AND channel = ?",
        {station, channel});
    if (rows.size() != 1) return out;
    for (int i = 0; i < columns.size(); ++i) out[columns[i]] = rows[0][i];
    return out;
  }
  int rowCount(const QString& station) {
    if (!db().tables().contains("stations")) return 0;
    return db().scalar("SELECT COUNT(*) FROM stations WHERE station = ?", {station}).toInt();
  }
  // Waits until channel's row has `column` at `value` (as text); false after 20 s.
  bool rowShows(const QString& station, int channel, const QString& column, const QString& value) {
    return waitFor([&] { return row(station, channel).value(column).toString() == value; });
  }
  std::string rowText(const QString& station, int channel) {
    QStringList parts;
    const QVariantMap r = row(station, channel);
    for (auto it = r.begin(); it != r.end(); ++it) parts << it.key() + "=" + it.value().toString();
    return parts.join(", ").toStdString();
  }

  // Channel c (0..9) plays the WAV file `song` as its input, with no gap.
  void fileInput(int c, const Samples& song) {
    const QString file = songs.filePath(QStringLiteral("input%1.wav").arg(c + 1));
    ASSERT_TRUE(writeWav(file, song));
    useFileInput(c, file);
  }
  // A song the channel's detector keeps: silence, a loud burst, and silence long enough
  // for the recording to end before the song comes round again (2.6 s).
  static Samples song() {
    Samples s = silence(8000);
    append(s, burst(17641, 20000, 10));
    append(s, silence(88200));
    return s;
  }

  QTemporaryDir songs;
  StandInCard card;
  bool closed = false;
};

}  // namespace tirra::test
