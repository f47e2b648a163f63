// Recorded song as a channel's input on the whole station: chosen in the channel's setup
// dialog, it records like a bird would, its skipped files are told in System Messages,
// and "Save" keeps it in the channel's row where other programs read it.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QPushButton>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

#include "recording/component/sound_helpers.h"
#include "recording/component/ztbird.h"
#include "recording/sonogram/sonogram_view.h"
#include "support/station_fixture.h"
#include "support/wait.h"

namespace {

using namespace tirra::test;

class FileInputStation : public StationTest {
 protected:
  void TearDown() override {
    if (form().engineRunning) form().btnStopEngine->click();
    StationTest::TearDown();
  }
  QStringList systemMessages() { return form().messages->toPlainText().split('\n', Qt::SkipEmptyParts); }
  QTemporaryDir songs;
};

TEST_F(FileInputStation, AFolderOfSongChosenInTheDialogIsRecordedAndSaved) {
  Samples song = silence(8000);
  append(song, burst(17641, 20000, 10));
  append(song, silence(30000));
  ASSERT_TRUE(writeWav(songs.filePath("1_song.wav"), song));
  ASSERT_TRUE(writeWav(songs.filePath("2_fast.wav"), tone(4800, 9000, 1000.0), 48000));

  // The channel's "Settings" button opens its setup dialog: a file input, gap 1 s.
  prompts().dialogScripts.push_back([&](QDialog* d) {
    auto* device = d->findChild<QComboBox*>("inputDevice");
    device->setCurrentIndex(device->findText("File or folder…"));
    d->findChild<QLineEdit*>("inputFile")->setText(songs.path());
    d->findChild<QSpinBox*>("inputGap")->setValue(1);
    d->findChild<QDialogButtonBox*>("buttons")->button(QDialogButtonBox::Ok)->click();
    return d->result();
  });
  form().widget<QPushButton>("options1")->click();
  EXPECT_EQ(bird(0)->GetStringValue(6), QStringLiteral("file: %1, gap 1 s").arg(songs.path()));

  TForm1& f = form();
  prepareChannel(0);
  f.btnStartEngine->click();
  ASSERT_TRUE(f.engineRunning) << messagesShown();
  const QString stage1 = home().file("tirra/in1");
  ASSERT_TRUE(waitFor([&] { return !wavFiles(stage1).isEmpty(); })) << bird(0)->viewMessage().toStdString();
  EXPECT_EQ(systemMessages().filter("File input: 2_fast.wav is 48000 Hz; the station records at 44100 Hz (skipped)").size(), 1)
      << systemMessages().join("\n").toStdString();
  f.btnStopEngine->click();

  const WavContent w = readWav(wavFiles(stage1).value(0));
  ASSERT_TRUE(w.ok);
  const Samples sung(song.begin() + 8000, song.begin() + 8000 + 17641);
  EXPECT_NE(std::search(w.samples.begin(), w.samples.end(), sung.begin(), sung.end()), w.samples.end())
      << "the kept recording holds the whole song";

  f.save_config->click();
  EXPECT_EQ(channelColumn(0, "m_sIOM_InputModuleID").toString(), QStringLiteral("File"));
  EXPECT_EQ(channelColumn(0, "m_sIOM_InputDeviceID").toString(), songs.path());
  EXPECT_EQ(channelColumn(0, "m_lIOM_InputChannel").toInt(), 1);
}

// The sonogram of a channel's panel follows the channel's own kept recordings, however
// many other files its stage-1 folder holds, and whichever of them is newest.
TEST_F(FileInputStation, TheSonogramShowsTheChannelsOwnLastKeptRecording) {
  Samples song = silence(8000);
  append(song, burst(17641, 20000, 10));
  append(song, silence(30000));
  ASSERT_TRUE(writeWav(songs.filePath("song.wav"), song));
  TztBird* b = bird(0);
  b->SetStringValue(9, QStringLiteral("File"));
  b->SetStringValue(10, songs.path());
  b->SetLongValue(21, 1);
  prepareChannel(0);
  // Another program's file in the same folder, the newest of all.
  const QString stage1 = home().file("tirra/in1");
  QDir().mkpath(stage1);
  const QString other = stage1 + "/zz_other.wav";
  ASSERT_TRUE(writeWav(other, tone(44100, 9000, 1500.0)));
  QFile otherFile(other);
  ASSERT_TRUE(otherFile.open(QIODevice::ReadWrite));
  ASSERT_TRUE(otherFile.setFileTime(QDateTime::currentDateTime().addSecs(3600), QFileDevice::FileModificationTime));
  otherFile.close();

  auto* view = form().findChild<tirra::sono::SonogramView*>("sonogram1");
  form().findChild<QToolButton*>("sonoToggle1")->click();
  TForm1& f = form();
  f.btnStartEngine->click();
  ASSERT_TRUE(f.engineRunning) << messagesShown();
  ASSERT_TRUE(waitFor([&] { return b->status().recordingsKept >= 1; })) << b->viewMessage().toStdString();
  const QString kept = b->status().lastKept;
  EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
  ASSERT_TRUE(waitFor([&] { return view->picture().sonogram && view->picture().file == kept; }, 15000))
      << view->picture().file.toStdString() << " / " << view->message().toStdString();
}

}  // namespace
