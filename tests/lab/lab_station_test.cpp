// A running station reporting in to the lab: its eleven rows of `stations` after the
// start-up (name, version, start, engine, each channel's bird, recording state and
// input), a recording kept and its sonogram in `station_sonograms` (the channel's newest
// five kept), a key peck on the stand-in card in the next heartbeat, closed = 1 at the
// close, and `station = NAME` in the properties naming the rows.
#include "lab/lab_station.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPlainTextEdit>
#include <QProcess>

#include "lab/rows/heartbeat.h"
#include "support/station_program.h"
#include "support/stationhome.h"

namespace {

using namespace tirra::test;

const QString kStarted = "2026-03-02 10:00:00";

TEST_F(LabStation, TheStartUpsHeartbeatTellsTheStationAndItsChannels) {
  const QString me = hostName();
  ASSERT_TRUE(waitFor([&] { return rowCount(me) == 11; }));
  QVariantMap s = row(me, 0);
  EXPECT_EQ(s["version"].toString(), "1.12");
  EXPECT_EQ(s["started"].toString(), kStarted);
  EXPECT_EQ(s["last_seen"].toString(), kStarted);
  EXPECT_EQ(s["engine_running"].toInt(), 0);
  EXPECT_EQ(s["closed"].toInt(), 0);
  for (int c = 0; c < 10; ++c) {
    const QVariantMap ch = row(me, c + 1);
    EXPECT_EQ(ch["bird"].toString(), bird(c)->GetStringValue(tirra::rec::StringValue::BirdName)) << c + 1;
    EXPECT_EQ(ch["input"].toString(), bird(c)->GetStringValue(tirra::rec::StringValue::InputDescription)) << c + 1;
    EXPECT_EQ(ch["recording"].toString(), form().activeBoxes[c]->isChecked() ? "stopped" : "off") << c + 1;
    EXPECT_EQ(ch["kept_today"].toInt(), 0);
    EXPECT_TRUE(ch["last_kept"].isNull());
  }
  // The health watch's first look reaches the lights, and the next heartbeat.
  EXPECT_TRUE(rowShows(me, 0, "health", "green")) << rowText(me, 0);
  EXPECT_TRUE(rowShows(me, 1, "health", "green")) << rowText(me, 1);
}

// The sonograms table already holds five of channel 1's pictures and two of others: a
// new kept recording's picture takes the oldest one's place.
TEST_F(LabStation, AKeptRecordingIsCountedAndItsSonogramPublished) {
  const QString me = hostName();
  db().exec(tirra::lab::kCreateSonogramsTable);
  for (int i = 1; i <= 5; ++i)
    db().exec(
        "INSERT INTO station_sonograms (station, channel, bird, kept_at, file_name, png) VALUES (?, 1, 'b', ?, ?, 'x')",
        {me, QStringLiteral("2026-03-01 0%1:00:00").arg(i), QStringLiteral("old%1.wav").arg(i)});
  db().exec(
      "INSERT INTO station_sonograms (station, channel, kept_at, file_name, png) "
      "VALUES (?, 2, '2026-03-01', 'a.wav', 'x'), ('another', 1, '2026-03-01', 'a.wav', 'x')",
      {me});

  fileInput(0, song());
  const QString input = bird(0)->GetStringValue(tirra::rec::StringValue::InputDescription);
  EXPECT_TRUE(input.startsWith("file: ")) << input.toStdString();
  tirra::setNow(QDateTime(QDate(2026, 3, 2), QTime(10, 0, 45)));
  form().btnStartEngine->click();
  ASSERT_TRUE(form().engineRunning) << messagesShown();
  EXPECT_TRUE(rowShows(me, 0, "engine_running", "1")) << rowText(me, 0);
  EXPECT_TRUE(rowShows(me, 1, "recording", "recording")) << rowText(me, 1);
  EXPECT_EQ(row(me, 1)["input"].toString(), input);

  ASSERT_TRUE(waitFor([&] { return bird(0)->status().recordingsKept >= 1; })) << bird(0)->viewMessage().toStdString();
  EXPECT_TRUE(waitFor([&] { return row(me, 1)["kept_today"].toInt() >= 1; })) << rowText(me, 1);
  EXPECT_EQ(row(me, 1)["last_kept"].toString(), "2026-03-02 10:00:45");

  // The picture: a PNG of the kept file, among the channel's newest five.
  const QString oldOnes =
      "SELECT COUNT(*) FROM station_sonograms WHERE station = ? AND channel = 1 AND file_name LIKE 'old%'";
  ASSERT_TRUE(waitFor([&] { return db().scalar(oldOnes, {me}).toInt() < 5; }))
      << form().messages->toPlainText().toStdString();
  const QVector<QVariantList> pictures = db().rows(
      "SELECT file_name, png, bird, CAST(kept_at AS CHAR) FROM station_sonograms WHERE station = ? AND "
      "channel = 1 ORDER BY kept_at DESC, id DESC",
      {me});
  ASSERT_EQ(pictures.size(), 5);
  const QStringList keptFiles = QDir(home().file("tirra/in1")).entryList({"*.wav"}, QDir::Files);
  EXPECT_TRUE(keptFiles.contains(pictures[0][0].toString())) << pictures[0][0].toString().toStdString();
  QImage picture;
  ASSERT_TRUE(picture.loadFromData(pictures[0][1].toByteArray(), "PNG"));
  EXPECT_EQ(picture.size(), QSize(320, 100));
  EXPECT_EQ(pictures[0][2].toString(), bird(0)->GetStringValue(tirra::rec::StringValue::BirdName));
  EXPECT_EQ(pictures[0][3].toString(), "2026-03-02 10:00:45");
  EXPECT_EQ(pictures.last()[0].toString(), "old2.wav") << "the oldest went";
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM station_sonograms WHERE station <> ? OR channel <> 1", {me}).toInt(), 2)
      << "another channel's and another station's stay";
}

TEST_F(LabStation, AKeyPeckShowsInTheNextHeartbeat) {
  const QString me = hostName();
  form().NIcard_exists->setChecked(true);
  tick();
  ASSERT_TRUE(rowShows(me, 2, "pecks_today", "0")) << rowText(me, 2);
  ASSERT_EQ(runKeys({"press", "3"}).exitCode, 0);
  tick();
  ASSERT_EQ(runKeys({"release", "3"}).exitCode, 0);
  tick();
  EXPECT_TRUE(rowShows(me, 2, "pecks_today", "1")) << rowText(me, 2);
  ASSERT_EQ(runKeys({"press", "3"}).exitCode, 0);
  tick();
  EXPECT_TRUE(rowShows(me, 2, "pecks_today", "2")) << rowText(me, 2);
  // A new day on the station's clock starts the count again.
  tirra::setNow(QDateTime(QDate(2026, 3, 3), QTime(0, 0, 5)));
  EXPECT_TRUE(rowShows(me, 2, "pecks_today", "0")) << rowText(me, 2);
}

TEST_F(LabStation, TheCloseIsToldWithClosed) {
  const QString me = hostName();
  ASSERT_TRUE(waitFor([&] { return rowCount(me) == 11; }));
  EXPECT_EQ(row(me, 0)["closed"].toInt(), 0);
  closeStation();
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM stations WHERE station = ? AND closed = 1 AND engine_running = 0", {me})
                .toInt(),
            11);
}

// `station = NAME` in the properties: the rows, and the health settings, by that name.
TEST_F(LabStation, TheStationPropertyNamesTheRows) {
  closeStation();
  QFile properties(home().file("tirra/db.properties"));
  ASSERT_TRUE(properties.open(QIODevice::ReadOnly));
  home().writePropertiesText(properties.readAll() + "station = Box room 3\n");
  startStationAgain(false);
  closed = false;
  ASSERT_TRUE(waitFor([&] { return rowCount("Box room 3") == 11; }));
  EXPECT_EQ(rowCount(hostName()), 11) << "the first run's rows stay";
  EXPECT_EQ(row(hostName(), 0)["closed"].toInt(), 1);
  form().widget<QPushButton>("saveHealthSettings")->click();
  EXPECT_EQ(db().rows("SELECT DISTINCT station FROM health_settings"),
            (QVector<QVariantList>{{QStringLiteral("Box room 3")}}));
}

// A name longer than the tables keep stops the program before its window, saying why.
TEST(LabStationName, ANameTooLongIsRefusedAtTheStart) {
  StationHome home;
  FreshDatabase db;
  home.writeProperties(db.name());
  QFile properties(home.file("tirra/db.properties"));
  ASSERT_TRUE(properties.open(QIODevice::ReadOnly));
  home.writePropertiesText(properties.readAll() + "station = " + QByteArray(65, 'n') + "\n");
  for (const QStringList& args : {QStringList{}, QStringList{"--report"}}) {
    QProcess program;
    ASSERT_TRUE(startStationProgram(program, home.path(), args));
    ASSERT_TRUE(program.waitForFinished(30000)) << args.join(' ').toStdString();
    EXPECT_EQ(program.exitCode(), 5) << args.join(' ').toStdString();
    EXPECT_TRUE(QString::fromLocal8Bit(program.readAllStandardError()).contains("is longer than 64 characters"))
        << args.join(' ').toStdString();
  }
}

}  // namespace
