// The real program started unattended (--start, no screen) while its database server is
// away, as after a power cut that the server's machine has not come back from yet: it
// says so on standard error, records from its settings copy within seconds, journals the
// pecks, and once the server is started goes on with it (the pecks reach key_pecks).
// With no copy yet it waits for the server, saying so, and starts once the server is
// there; a wrong password shows no dialog and is said. The server is a private one of
// these tests (CTest fixture keypeck_outage_server, this program's TIRRA_TEST_MYSQL_DIR),
// so stopping it disturbs no other test.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>

#include "operant/journal/journal_format.h"
#include "persistence/settings_copy.h"
#include "recording/component/sound_helpers.h"
#include "standin_card.h"
#include "support/station.h"
#include "support/station_program.h"
#include "support/wait.h"

namespace {

using namespace tirra::test;


// What the program wrote to standard error so far.
class ErrorText {
 public:
  explicit ErrorText(QProcess& p) : p_(p) {}
  QString operator()() {
    text_ += QString::fromLocal8Bit(p_.readAllStandardError());
    return text_;
  }
  bool has(const QString& part) { return (*this)().contains(part); }

 private:
  QProcess& p_;
  QString text_;
};

// A station whose channel 1 records from a song file (a burst in silence, played over
// and over with a gap of 1 s) into c:\tirra\in1, and whose channel 2 trains bird "Kiwi"
// on either key with a folder of songs, the keys on the stand-in card.
class UnattendedStart : public ::testing::Test {
 protected:
  void SetUp() override {
    serverCommand("start");  // running already, unless an earlier test left it stopped
    ASSERT_FALSE(HasFatalFailure());
    card.install();
    prepared = std::make_unique<ProgramHome>();
    const QString songs = home().file("tirra/songs");
    ASSERT_TRUE(QDir().mkpath(songs));
    ASSERT_TRUE(writeWav(songs + "/a1.wav", tone(441, 5000, 1000)));
    ASSERT_TRUE(QDir().mkpath(home().file("input")));
    Samples song = silence(8000);
    append(song, burst(17641, 20000, 10));
    append(song, silence(30000));
    ASSERT_TRUE(writeWav(home().file("input/song.wav"), song));
    db().exec("UPDATE channels SET NIDAQ_exists = 1, let_go_of_key = 1, keep_track_of_keypecks = 0,"
              " lights_on = 0, lights_off = 24");
    db().exec("UPDATE channels SET m_lBirdState = 1, m_sTempFilePath = ?, m_sIOM_InputModuleID = 'File',"
              " m_sIOM_InputDeviceID = ?, m_lIOM_InputChannel = 1 WHERE chan = 1",
              {"c:\\tirra\\tmpSound1", home().file("input/song.wav")});
    db().exec("UPDATE channels SET m_lBirdState = 1, m_sTempFilePath = ? WHERE chan = 2", {"c:\\tirra\\tmpSound2"});
    db().exec("UPDATE settings SET input_folder = ? WHERE num = 3", {"c:\\tirra\\in1"});
    db().exec("UPDATE settings SET training = 1, bird_ID = 'Kiwi', input_folder = ? WHERE num = 4", {"c:\\tirra\\in2"});
    db().exec("UPDATE sessions SET enabled = 1, start_hour = 0, start_min = 0, end_hour = 24, end_min = 0,"
              " operant = 3, playback_list = 0, sound_folder = ?, song_index = 0, gap = 0 WHERE session_ID = 3",
              {"c:\\tirra\\songs"});
  }
  void TearDown() override {
    for (QProcess* p : {&station, &again})
      if (p->state() != QProcess::NotRunning) closeStationProgram(*p);
    serverCommand("start");
  }

  StationHome& home() { return prepared->home; }
  FreshDatabase& db() { return prepared->db; }
  QStringList kept() { return wavFiles(home().file("tirra/in1")); }
  QString copyFile() { return home().file("tirra/settings-copy.json"); }
  // The copy holds channel 1's song input: the program itself wrote it.
  bool copyHoldsTheSongInput() {
    const tirra::db::SettingsCopyRead read = tirra::db::readSettingsCopy(copyFile());
    if (read.status != tirra::db::SettingsCopyRead::Status::Read) return false;
    const tirra::db::CopiedTable* channels = read.copy.table("channels");
    return channels && channels->rows.value(0).value(channels->columnIndex("m_sIOM_InputModuleID")).toString() == "File";
  }
  // Runs the program once with the server there, recording, and closes it: its settings
  // copy is written. The kept recordings are cleared after.
  void runOnceWithTheServer() {
    ErrorText err(station);
    ASSERT_TRUE(startStationProgram(station, home().path(), {"--start"}));
    ASSERT_TRUE(waitFor([&] { return !kept().isEmpty(); }, 30000)) << err().toStdString();
    ASSERT_TRUE(closeStationProgram(station)) << err().toStdString();
    ASSERT_TRUE(copyHoldsTheSongInput()) << err().toStdString();
    for (const QString& f : kept()) QFile::remove(f);
  }
  // The key-peck rows waiting in the journal (the station's heartbeats wait there too).
  QVector<tirra::operant::JournalEntry> journalWaiting() {
    QFile f(home().file("tirra/keypecks.journal"));
    QVector<tirra::operant::JournalEntry> rows;
    if (f.open(QIODevice::ReadOnly))
      for (const tirra::operant::JournalEntry& e : tirra::operant::readJournal(f.readAll()).waiting)
        if (!e.beat && !e.event) rows << e;
    return rows;
  }
  int keyPecks() { return db().scalar("SELECT COUNT(*) FROM key_pecks").toInt(); }

  StandInCard card;
  std::unique_ptr<ProgramHome> prepared;
  QProcess station;
  QProcess again;
};

TEST_F(UnattendedStart, WithTheServerStoppedItRecordsFromItsCopyAndItsPecksReachTheServerOnceItIsStarted) {
  runOnceWithTheServer();
  ASSERT_FALSE(HasFatalFailure());
  serverCommand("stop");
  ASSERT_FALSE(HasFatalFailure());

  ErrorText err(again);
  QElapsedTimer since;
  since.start();
  ASSERT_TRUE(startStationProgram(again, home().path(), {"--start"}));
  ASSERT_TRUE(waitFor([&] { return !kept().isEmpty(); }, 20000))
      << "no song recorded within 20 s:\n" << err().toStdString();
  EXPECT_LE(since.elapsed(), 20000 * kSlowdown);
  EXPECT_TRUE(err.has("The database server cannot be reached: ")) << err().toStdString();
  EXPECT_TRUE(err.has("Starting from the settings copy written ")) << err().toStdString();

  // A peck now: played, its row waiting in the journal.
  ASSERT_EQ(runKeys({"press", "3"}).exitCode, 0);
  ASSERT_TRUE(waitFor([&] { return journalWaiting().size() == 1; }, 30000)) << err().toStdString();
  EXPECT_EQ(journalWaiting()[0].row.bird, "Kiwi");

  serverCommand("start");
  ASSERT_FALSE(HasFatalFailure());
  reconnect(db());
  ASSERT_TRUE(waitFor([&] { return keyPecks() == 1; }, 60000)) << err().toStdString();
  EXPECT_TRUE(waitFor([&] { return err.has("The database server is back: the station goes on with its tables"); }, 30000))
      << err().toStdString();
  EXPECT_TRUE(closeStationProgram(again)) << err().toStdString();
  EXPECT_EQ(keyPecks(), 1);
  EXPECT_TRUE(journalWaiting().isEmpty());
}

TEST_F(UnattendedStart, WithNoCopyYetItWaitsForTheServerSayingSoAndStartsOnceItIsThere) {
  ASSERT_TRUE(QFile::remove(copyFile()) || !QFile::exists(copyFile()));
  serverCommand("stop");
  ASSERT_FALSE(HasFatalFailure());
  ErrorText err(again);
  ASSERT_TRUE(startStationProgram(again, home().path(), {"--start"}));
  ASSERT_TRUE(waitFor([&] { return err.has("Waiting for the database server"); }, 20000)) << err().toStdString();
  EXPECT_TRUE(err.has("The database server cannot be reached: ")) << err().toStdString();
  QThread::msleep(1500);
  EXPECT_TRUE(kept().isEmpty());
  EXPECT_EQ(again.state(), QProcess::Running);

  serverCommand("start");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitFor([&] { return err.has("The database server answered: the start-up runs now."); }, 30000))
      << err().toStdString();
  ASSERT_TRUE(waitFor([&] { return !kept().isEmpty(); }, 30000)) << err().toStdString();
  EXPECT_TRUE(waitFor([&] { return copyHoldsTheSongInput(); })) << err().toStdString();
  EXPECT_TRUE(closeStationProgram(again)) << err().toStdString();
}

TEST_F(UnattendedStart, AWrongPasswordShowsNoDialogIsSaidAndTheStationRecordsFromItsCopy) {
  runOnceWithTheServer();
  ASSERT_FALSE(HasFatalFailure());
  home().writeProperties(db().name(), "not-the-password");
  ErrorText err(again);
  ASSERT_TRUE(startStationProgram(again, home().path(), {"--start"}));
  ASSERT_TRUE(waitFor([&] { return !kept().isEmpty(); }, 20000)) << err().toStdString();
  EXPECT_TRUE(err.has("The database server refused the station's login: Access denied")) << err().toStdString();

  // The lab puts the password right: the next try logs in, without a restart.
  home().writeProperties(db().name());
  EXPECT_TRUE(waitFor([&] { return err.has("The database server is back"); }, 30000)) << err().toStdString();
  EXPECT_TRUE(closeStationProgram(again)) << err().toStdString();
}

}  // namespace
