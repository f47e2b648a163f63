// Folders that keep a channel from recording, on the whole station: one channel whose
// stage-1 folder cannot be made keeps only that channel from recording (started by the
// machine with --start, or by a person), and is tried again every 30 s of the station's
// clock; a stage-1 folder on a full disk lets the channel go on recording, its songs
// waiting in the temporary folder until there is room. Song comes from a file input
// playing in real time.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "recording/component/sound_helpers.h"
#include "recording/component/ztbird.h"
#include "support/station_fixture.h"
#include "support/station_messages.h"
#include "support/wait.h"

namespace {

using namespace tirra::test;

using tirra::test::kInvalidFoldersMessage;
// Where channel 2's stage-1 folder is meant to be: under a file, so it cannot be made
// (permissions would not stop the tests, which run as root).
const QString kBlockedStage1 = "c:\\tirra\\blocker.txt\\in2";

class FolderTrouble : public StationTest {
 protected:
  void TearDown() override {
    if (form().engineRunning) form().btnStopEngine->click();
    StationTest::TearDown();
  }
  // A song every 2.3 s or so: 8000 samples of silence, a loud song, then silence and the
  // input's gap of 1 s. The station's default values keep it.
  void writeSong() {
    Samples song = silence(8000);
    append(song, burst(17641, 20000, 10));
    append(song, silence(30000));
    ASSERT_TRUE(writeWav(songs.filePath("song.wav"), song));
  }
  void putFileBlockingStage1() {
    ASSERT_TRUE(QDir().mkpath(home().file("tirra")));
    QFile blocker(home().file("tirra/blocker.txt"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
  }
  // Channel c hears the song folder (as its setup dialog leaves a file input).
  void hearSongs(int c) {
    bird(c)->SetStringValue(9, "File");
    bird(c)->SetStringValue(10, songs.path());
    bird(c)->SetLongValue(21, 1);
  }
  QStringList systemMessages() { return form().messages->toPlainText().split('\n', Qt::SkipEmptyParts); }
  QTemporaryDir songs;
};

// Started by the machine: the channels' rows are what the start-up finds.
class UnattendedStart : public FolderTrouble {
 protected:
  void beforeStart() override {
    writeSong();
    putFileBlockingStage1();
    createTables();
    for (int c : {0, 1}) {
      updateChannelRow(c, {{"m_lBirdState", 1},
                           {"m_sTempFilePath", QString("c:\\tirra\\tmp%1").arg(c + 1)},
                           {"m_sIOM_InputModuleID", "File"},
                           {"m_sIOM_InputDeviceID", songs.path()},
                           {"m_lIOM_InputChannel", 1}});
    }
    updateBirdRow(0, {{"input_folder", "c:\\tirra\\in1"}});
    updateBirdRow(1, {{"input_folder", kBlockedStage1}});
  }
  void start() override {
    form().startWhenReady = true;
    StationTest::start();
  }
};

TEST_F(UnattendedStart, OneChannelsFolderStopsOnlyThatChannelAndItRecordsOnceTheFolderCanBeMade) {
  TForm1& f = form();
  const QDateTime started = tirra::now();
  ASSERT_TRUE(f.engineRunning) << messagesShown();
  EXPECT_TRUE(prompts().transcript.empty()) << "nothing waits for a person: " << messagesShown();

  // Channel 2 says why it does not record, on its view and in System Messages.
  const QString why = "Not recording: the stage-1 folder " + kBlockedStage1 + " cannot be made (" +
                      home().file("tirra/blocker.txt") + " is a file, not a folder); trying again every 30 s";
  EXPECT_EQ(bird(1)->viewMessage(), why);
  EXPECT_EQ(systemMessages().filter("Channel 2").filter(why).size(), 1) << systemMessages().join("\n").toStdString();
  EXPECT_TRUE(bird(1)->recordingHeld());
  EXPECT_FALSE(bird(0)->recordingHeld());

  // Channel 1 records.
  const QString stage1 = home().file("tirra/in1");
  ASSERT_TRUE(waitFor([&] { return !wavFiles(stage1).isEmpty(); })) << bird(0)->viewMessage().toStdString();
  EXPECT_EQ(bird(1)->status().recordingsBegun, 0) << "the held channel records nothing";
  EXPECT_TRUE(wavFiles(home().file("tirra/tmp2")).isEmpty());
  EXPECT_EQ(f.recordingsToday[1], 0);

  // The file goes; before 30 s of the station's clock nothing is tried.
  ASSERT_TRUE(QFile::remove(home().file("tirra/blocker.txt")));
  tirra::setNow(started.addSecs(29));
  tick();
  waitFor([] { return false; }, 300);
  EXPECT_TRUE(bird(1)->recordingHeld());
  EXPECT_FALSE(QFileInfo::exists(home().file("tirra/blocker.txt"))) << "not made before its time";

  // At 30 s the folders are made and the channel records by itself.
  tirra::setNow(started.addSecs(30));
  tick();
  ASSERT_TRUE(waitFor([&] { return !bird(1)->recordingHeld(); })) << bird(1)->viewMessage().toStdString();
  EXPECT_TRUE(QFileInfo(home().file("tirra/blocker.txt/in2")).isDir());
  EXPECT_EQ(systemMessages().filter("Channel 2").filter("its folders can be used now; it records").size(), 1)
      << systemMessages().join("\n").toStdString();
  ASSERT_TRUE(waitFor([&] { return !wavFiles(home().file("tirra/blocker.txt/in2")).isEmpty(); }))
      << bird(1)->viewMessage().toStdString();
  EXPECT_GE(f.recordingsToday[1], 1);
  EXPECT_TRUE(prompts().transcript.empty()) << messagesShown();
}

// A person pressing "Start": the folders message names the channel, and the others record.
TEST_F(FolderTrouble, APersonsStartNamesTheChannelAndTheOthersRecord) {
  writeSong();
  putFileBlockingStage1();
  TForm1& f = form();
  for (int c : {0, 1}) {
    prepareChannel(c);
    hearSongs(c);
  }
  f.saveEdits[1]->setText(kBlockedStage1);
  f.btnStartEngine->click();
  ASSERT_TRUE(f.engineRunning) << messagesShown();
  ASSERT_EQ(prompts().messages().size(), 1) << messagesShown();
  const QString shown = prompts().messages()[0];
  EXPECT_TRUE(shown.startsWith(kInvalidFoldersMessage + "\n\nChannel 2")) << shown.toStdString();
  EXPECT_TRUE(shown.contains(kBlockedStage1)) << shown.toStdString();
  EXPECT_EQ(prompts().transcript[0].kind, tirra::MsgKind::Error);
  EXPECT_EQ(prompts().transcript[0].position, QPoint(10, 50));
  EXPECT_TRUE(bird(1)->recordingHeld());
  ASSERT_TRUE(waitFor([&] { return !wavFiles(home().file("tirra/in1")).isEmpty(); }))
      << bird(0)->viewMessage().toStdString();
  EXPECT_EQ(bird(1)->status().recordingsBegun, 0);

  // "Stop" lets it go; the next "Start" looks again, and with the file gone it records.
  f.btnStopEngine->click();
  EXPECT_FALSE(bird(1)->recordingHeld());
  ASSERT_TRUE(QFile::remove(home().file("tirra/blocker.txt")));
  f.btnStartEngine->click();
  EXPECT_EQ(prompts().messages().size(), 1) << messagesShown();
  EXPECT_FALSE(bird(1)->recordingHeld());
  ASSERT_TRUE(waitFor([&] { return !wavFiles(home().file("tirra/blocker.txt/in2")).isEmpty(); }))
      << bird(1)->viewMessage().toStdString();
}

// A stage-1 folder on a full 2 MB disk while the temporary folder has room.
TEST_F(FolderTrouble, AFullStage1FolderKeepsTheChannelRecordingAndEverySongIsKeptOnceThereIsRoom) {
  const QString stage1 = home().file("tirra/in1");
  SmallDisk disk(stage1, "size=2m");
  if (!disk.mounted())
    GTEST_SKIP() << "a small file system cannot be mounted here (" << disk.error()
                 << "); run as root, as CI does, to see a full disk";
  writeSong();
  TForm1& f = form();
  prepareChannel(0);
  hearSongs(0);
  disk.fill();
  f.btnStartEngine->click();
  ASSERT_TRUE(f.engineRunning) << messagesShown();

  // Songs sung while it is full wait in the temporary folder; the channel goes on.
  const QString temp = home().file("tirra/tmpSound0");
  ASSERT_TRUE(waitFor([&] { return bird(0)->status().recordingsWaiting >= 3; }, 30000))
      << bird(0)->viewMessage().toStdString();
  EXPECT_FALSE(bird(0)->status().writingStopped);
  EXPECT_GE(wavFiles(temp).size(), 3);
  EXPECT_TRUE(wavFiles(stage1).isEmpty());
  const QString noSpace = QString::fromLocal8Bit(std::strerror(ENOSPC));
  const QStringList told = systemMessages().filter("Channel 1").filter("Stage-1 folder cannot take recordings");
  ASSERT_FALSE(told.isEmpty()) << systemMessages().join("\n").toStdString();
  EXPECT_TRUE(told[0].contains(noSpace)) << "the system's reason: " << told[0].toStdString();
  EXPECT_TRUE(told[0].contains("waiting in the temporary folder: 1 recording")) << told[0].toStdString();
  EXPECT_TRUE(bird(0)->viewMessage().contains(noSpace)) << bird(0)->viewMessage().toStdString();

  // Room again: the next recording brings them all in, in order, and it is said.
  const QStringList waiting = wavFiles(temp);
  disk.free();
  ASSERT_TRUE(waitFor([&] { return bird(0)->status().recordingsWaiting == 0; }, 30000))
      << bird(0)->viewMessage().toStdString();
  ASSERT_TRUE(waitFor([&] {
    return !systemMessages().filter("Channel 1").filter("Stage-1 folder takes recordings again").isEmpty();
  })) << systemMessages().join("\n").toStdString();
  EXPECT_TRUE(systemMessages().filter("takes recordings again").value(0).contains(
      QString("%1 recordings that waited").arg(waiting.size())))
      << systemMessages().join("\n").toStdString();
  f.btnStopEngine->click();
  const QStringList kept = wavFiles(stage1);
  ASSERT_GE(kept.size(), waiting.size() + 1);
  for (int i = 0; i < waiting.size(); ++i)
    EXPECT_EQ(QFileInfo(kept[i]).fileName(), QFileInfo(waiting[i]).fileName()) << "names and order unchanged";
  // None lost: every recording begun was kept, but for one that "Stop" may have cut
  // short with too few peaks, which the keep rule deletes.
  const auto st = bird(0)->status();
  EXPECT_EQ(kept.size(), st.recordingsKept);
  EXPECT_EQ(st.recordingsKept + st.recordingsDeleted, st.recordingsBegun);
  EXPECT_LE(st.recordingsDeleted, 1);
  EXPECT_TRUE(wavFiles(temp).isEmpty());
  EXPECT_EQ(systemMessages().filter("Channel 1").filter("Stage-1 folder takes recordings again").size(), 1)
      << systemMessages().join("\n").toStdString();
  for (const QString& k : kept) EXPECT_TRUE(readWav(k).ok) << k.toStdString();
}

}  // namespace
