/*
 * Fills a fresh database with a small lab whose figures the tests know beforehand. seedLab()
 * creates the tables first and then the rows; its station rows go through writeHeartbeat(), which
 * a test can call again later to change what the page shows. Times counted back from now use the
 * database server's clock, by serverTime() or in the SQL, so ages do not depend on the test
 * machine's clock.
 */
#include "labview/lab_seed.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include "lab/rows/heartbeat.h"
#include "persistence/schema.h"

namespace tirra::test {

namespace {

// The station's table of health conditions, as its journal writer makes it.
const char* const kEventsTable =
    "CREATE TABLE IF NOT EXISTS `station_events` ("
    "`id` bigint NOT NULL AUTO_INCREMENT, `station` varchar(64) NOT NULL, `channel` tinyint NOT NULL, "
    "`kind` varchar(32) NOT NULL, `severity` varchar(16) NOT NULL, `began` datetime NOT NULL, "
    "`ended` datetime NULL, `text` varchar(255) NOT NULL, `detail` varchar(191) NOT NULL DEFAULT '', "
    "PRIMARY KEY (`id`), UNIQUE KEY `one_condition` (`station`, `channel`, `kind`, `detail`, `severity`, `began`)) "
    "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";

// A picture made by formula, kSonogramWidth wide so that the width the browser reports can be
// checked. Each colour stays within 255: row 50 of 100 has green 50 * 255 / 100 = 127, and the
// blue stripes peak at 39 * 6 = 234.
QByteArray sonogramPng() {
  QImage image(seeded::kSonogramWidth, 100, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y, qRgb((x * 255) / image.width(), (y * 255) / image.height(), ((x + y) % 40) * 6));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

}  // namespace

// Negative seconds lie in the past: -600 gives the time ten minutes ago, as text in the form of a
// datetime.
QString serverTime(const FreshDatabase& db, int seconds) {
  return db.scalar("SELECT DATE_FORMAT(NOW() + INTERVAL ? SECOND, '%Y-%m-%d %H:%i:%s')", {seconds}).toString();
}

void writeHeartbeat(const FreshDatabase& db, const QString& station, const QString& lastSeen, bool closed,
                    const QString& stationHealth, const QList<BeatChannel>& channels) {
  tirra::lab::StationBeat beat;
  beat.station = station;
  beat.version = "1.12";
  beat.started = serverTime(db, -3600);
  beat.lastSeen = lastSeen;
  beat.engineRunning = true;
  beat.closed = closed;
  beat.health = stationHealth;
  // Channels the caller does not list are written as off and green.
  for (auto& c : beat.channels) {
    c.recording = "off";
    c.health = "green";
  }
  for (const BeatChannel& b : channels) {
    // Channels count from 1 and the array from 0, so channel 2 fills index 1. The number must lie
    // within the array; of two entries with the same number the later one stays.
    tirra::lab::ChannelBeat& c = beat.channels[size_t(b.channel - 1)];
    c.bird = b.bird;
    c.recording = b.recording;
    c.input = "hw:0," + QString::number(b.channel);
    c.keptToday = b.kept;
    c.lastKept = b.lastKept;
    c.training = b.training;
    c.sessionActive = b.session;
    c.pecksToday = b.pecks;
    c.playbacksToday = b.playbacks;
    c.quotaToday = b.quota;
    c.health = b.health;
  }
  db.exec(tirra::lab::heartbeatStatement(), tirra::lab::heartbeatValues(beat));
}

void seedLab(const FreshDatabase& db) {
  db.exec(tirra::lab::kCreateStationsTable);
  db.exec(tirra::lab::kCreateSonogramsTable);
  db.exec(kEventsTable);
  db.exec(tirra::db::kCreateKeyPecksTable);
  db.exec(tirra::db::kCreateSessionsTable);

  // Last seen 600 s ago: the page shows the station as lost, "10 min ago", though its last report
  // was green and not closed.
  writeHeartbeat(db, seeded::kLost, serverTime(db, -600), false, "green",
                 {{1, "lostbird", "recording", "green", 3, 0, 0, 1, serverTime(db, -900)}});
  // The last five values are pecks, playbacks, quota, kept and the last kept time: okbird has 11
  // pecks and 2 of 5 playbacks. redbird has no last kept time.
  writeHeartbeat(db, seeded::kRed, serverTime(db, -5), false, "amber",
                 {{1, "okbird", "recording", "green", 11, 2, 5, 2, serverTime(db, -300)},
                  {2, "redbird", "failed", "red", 0, 0, 0, 0, {}}});
  BeatChannel calm{1,
                   seeded::kCalmBird,
                   "recording",
                   "green",
                   seeded::kCalmPecks,
                   seeded::kCalmPlaybacks,
                   seeded::kCalmQuota,
                   seeded::kCalmKept,
                   serverTime(db, -120)};
  calm.training = true;
  calm.session = 1;
  writeHeartbeat(db, seeded::kCalm, serverTime(db, -3), false, "green", {calm});

  // The first row has no end and sits on channel 2, the red one; the second ended an hour ago and
  // must not show on the overview.
  db.exec(
      "INSERT INTO `station_events` (`station`, `channel`, `kind`, `severity`, `began`, `ended`, `text`) "
      "VALUES (?, 2, 'input dead', 'alarm', NOW() - INTERVAL 20 MINUTE, NULL, ?), "
      "(?, 3, 'input clipping', 'warning', NOW() - INTERVAL 2 HOUR, NOW() - INTERVAL 1 HOUR, ?)",
      {seeded::kRed, seeded::kAlarmText, seeded::kRed, seeded::kEndedText});

  // calmbird: 3 pecks and 2 playbacks at 09:xx today, 5 pecks at 14:xx yesterday; another
  // bird's rows that its page must not count.
  const QString pecks =
      "INSERT INTO `key_pecks` (`bird_ID`, `key_pecked`, `song_played`, `date`, `time`) VALUES "
      "(?, 1, 'keypeck event', CURDATE(), '09:01:00'), (?, 1, 'keypeck event', CURDATE(), '09:02:00'), "
      "(?, 2, 'keypeck event', CURDATE(), '09:40:00'), (?, 1, 'song_a.wav', CURDATE(), '09:01:02'), "
      "(?, 1, 'song_b.wav', CURDATE(), '09:02:02'), "
      "(?, 1, 'keypeck event', CURDATE() - INTERVAL 1 DAY, '14:00:00'), "
      "(?, 1, 'keypeck event', CURDATE() - INTERVAL 1 DAY, '14:10:00'), "
      "(?, 1, 'keypeck event', CURDATE() - INTERVAL 1 DAY, '14:20:00'), "
      "(?, 1, 'keypeck event', CURDATE() - INTERVAL 1 DAY, '14:30:00'), "
      "(?, 1, 'keypeck event', CURDATE() - INTERVAL 1 DAY, '14:40:00'), "
      "('okbird', 1, 'keypeck event', CURDATE(), '10:00:00')";
  // One value for each placeholder, five rows today and five yesterday; the okbird row names its
  // bird itself. Another row with a placeholder needs this count raised. By hour the rows make two
  // peck bars (3 and 5) and one playback bar (2).
  db.exec(pecks, QVariantList(10, seeded::kCalmBird));

  // Channel 1's sessions are the first two rows: a key session 09:00-16:00 with a quota
  // of 10, and a passive one switched off.
  db.exec(
      "INSERT INTO `sessions` (`session_ID`, `enabled`, `start_hour`, `end_hour`, `enable_quota`, `quota`, "
      "`operant`) VALUES (1, 1, 9, 16, 1, 10, 1), (2, 0, 17, 20, 0, 10, 0)");
  for (int id = 3; id <= 20; ++id) db.exec("INSERT INTO `sessions` (`session_ID`) VALUES (?)", {id});

  // kept_at lies 2 minutes back, in step with the 120 s given above as the calm channel's last
  // kept time.
  db.exec(
      "INSERT INTO `station_sonograms` (`station`, `channel`, `bird`, `kept_at`, `file_name`, `png`) "
      "VALUES (?, 1, ?, NOW() - INTERVAL 2 MINUTE, 'calmbird_A_2026-03-02_09-01-00-000.wav', ?)",
      {seeded::kCalm, seeded::kCalmBird, sonogramPng()});
}

}  // namespace tirra::test
