// Training a bird, end to end through the real program: a station whose tables hold a
// training bird on channel 2 (the file-backed sound device for its input and output, an
// operant key-1 session covering the whole day, its first sound list a folder of two
// songs) is started unattended with --start. The bird pecks key 1 on the stand-in card
// (tirra-keys); the song's samples must reach the sound device and the row must reach
// key_pecks, as the lab's other programs see them. The station is then stopped as a
// service manager stops it (SIGTERM) and must have saved the session's count and list.
#include <QDate>
#include <QDir>
#include <QProcess>
#include <QTime>
#include <algorithm>
#include <gtest/gtest.h>

#include "../operant/standin_card.h"
#include "recording/component/sound_helpers.h"
#include "recording/component/test_devices.h"
#include "support/station.h"
#include "support/station_program.h"
#include "support/wait.h"

namespace {

using namespace tirra::test;

// The song the bird earns: a tone with a ramp on it, so that its samples are found in
// what the device played and nowhere else.
Samples earnedSong() {
  Samples s = tone(6000, 9000, 1234.5);
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::int16_t>(s[i] + static_cast<int>(i % 700));
  return s;
}

bool contains(const Samples& played, const Samples& song) {
  return std::search(played.begin(), played.end(), song.begin(), song.end()) != played.end();
}

TEST(TrainABirdProgram, APeckOnKeyOnePlaysTheListsSongAndLogsTheRow) {
  BirdBox& box = BirdBox::instance();  // before anything opens the sound system
  StandInCard card;
  card.install();
  ProgramHome prepared;
  const FreshDatabase& db = prepared.db;
  const StationHome& home = prepared.home;

  // Channel 2's bird, its songs and its session: list 2 (the channel's first) selected at
  // the earned song and scrolling on after each playback; a held key plays once.
  const Samples song = earnedSong();
  ASSERT_TRUE(QDir().mkpath(home.file("tirra/songs")));
  ASSERT_TRUE(writeWav(home.file("tirra/songs/a-earned.wav"), song));
  ASSERT_TRUE(writeWav(home.file("tirra/songs/b-next.wav"), tone(4410, 3000, 500)));
  // Lights on all day: the program runs on the machine's clock, and sessions begin only
  // while the lights are on.
  db.exec("UPDATE channels SET NIDAQ_exists = 1, let_go_of_key = 1, keep_track_of_keypecks = 0,"
          " lights_on = 0, lights_off = 24");
  db.exec("UPDATE channels SET m_lBirdState = 1, m_sTempFilePath = ?, auto_scroll_sounds1 = 1,"
          " m_sIOM_InputModuleID = 'ALSA', m_sIOM_InputDeviceID = 'birdbox', m_lIOM_InputChannel = 0,"
          " m_sIOM_OutputModuleID = 'ALSA', m_sIOM_OutputDeviceID = 'birdbox', m_lIOM_OutputChannel = 0"
          " WHERE chan = 2",
          {"c:\\tirra\\tmpSound2"});
  db.exec("UPDATE settings SET training = 1, bird_ID = ?, input_folder = ? WHERE num = 4",
          {"O'Neil", "c:\\tirra\\in2"});
  db.exec("UPDATE sessions SET enabled = 1, start_hour = 0, start_min = 0, end_hour = 24, end_min = 0,"
          " operant = 1, playback_list = 0, sound_folder = ?, song_index = 0, gap = 1 WHERE session_ID = 3",
          {"c:\\tirra\\songs"});

  QProcess station;
  ASSERT_TRUE(startStationProgram(station, home.path(), {"--start"}));
  const QDate dayBefore = QDate::currentDate();
  // The station reads its clock about once a second: its rows may lag that much.
  const QTime timeBefore = QTime::currentTime().addMSecs(-3000);
  // The bird pecks key 1 of channel 2 (detector 3) and holds it.
  ASSERT_EQ(runKeys({"press", "3"}).exitCode, 0);

  const bool played = waitFor([&] { return contains(box.played(1, 0), song); }, 60000);
  const bool logged = waitFor([&] { return db.scalar("SELECT COUNT(*) FROM key_pecks").toInt() > 0; }, 60000);
  const QDate dayAfter = QDate::currentDate();
  const QTime timeAfter = QTime::currentTime().addMSecs(1000);
  EXPECT_TRUE(played) << box.played(1, 0).size() << " samples played; the station "
                      << (station.state() == QProcess::Running ? "runs" : "ended") << ": "
                      << station.readAllStandardError().toStdString();
  ASSERT_TRUE(logged);

  // Held on: one playback only; the station stops as on a click of its close box.
  ASSERT_EQ(runKeys({"release", "3"}).exitCode, 0);
  EXPECT_TRUE(closeStationProgram(station)) << station.readAllStandardError().toStdString();

  const auto rows = db.rows("SELECT bird_ID, key_pecked, song_played, date, time FROM key_pecks");
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0][0].toString(), "O'Neil");
  EXPECT_EQ(rows[0][1].toInt(), 1);
  EXPECT_EQ(rows[0][2].toString(), "a-earned.wav");
  const QDate date = rows[0][3].toDate();
  EXPECT_TRUE(date == dayBefore || date == dayAfter) << date.toString().toStdString();
  const QTime time = QTime::fromString(rows[0][4].toString(), "HH:mm:ss");
  ASSERT_TRUE(time.isValid()) << rows[0][4].toString().toStdString();
  if (dayBefore == dayAfter) {
    EXPECT_GE(time, QTime(timeBefore.hour(), timeBefore.minute(), timeBefore.second()));
    EXPECT_LE(time, timeAfter);
  }
  // The session counted the playback and its list moved on to the next song; both were
  // saved when the station closed.
  EXPECT_EQ(db.scalar("SELECT song_played FROM sessions WHERE session_ID = 3").toInt(), 1);
  EXPECT_EQ(db.scalar("SELECT song_index FROM sessions WHERE session_ID = 3").toInt(), 1);
}

}  // namespace
