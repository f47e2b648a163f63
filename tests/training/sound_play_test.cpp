// Play on the "sounds" page, with channel 1 playing into the file-backed test device: the
// channel's sound comes out of its output, the list counts it and its session waits its
// gap; a file that is not a playable WAV is refused and named in System Messages.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <algorithm>
#include <gtest/gtest.h>

#include "platform/paths.h"
#include "recording/component/sound_cache.h"
#include "recording/component/ztbird.h"
#include "recording/component/ztbirdengine.h"
#include "support/wait.h"
#include "training/sound_list_station.h"
#include "widgets/colours.h"
#include "widgets/numlab.h"
#include "widgets/shape.h"

namespace {

using namespace tirra::test;

bool contains(const Samples& played, const Samples& song) {
  return std::search(played.begin(), played.end(), song.begin(), song.end()) != played.end();
}

// Channel 1 set up in its settings dialog to listen to and play into the test device,
// activated, and the engine started.
class ManualPlay : public SoundListStation {
 protected:
  void SetUp() override {
    SoundListStation::SetUp();
    TForm1& f = form();
    BirdBox::instance().setInput({silence(44100)});
    BirdBox::instance().forgetPlayed();
    BirdBox::instance().output().setChannels(1);  // channel 1 plays on the first output alone
    st->prompts().dialogScripts.push_back(&tirra::test::chooseBirdBoxInSetupDialog);
    f.widget<QPushButton>("options1")->click();
    f.tmpSoundEdits[0]->setText("c:\\tirra\\tmpSound");
    f.saveEdits[0]->setText("c:\\tirra\\in1");
    f.activeBoxes[0]->click();
    f.btnStartEngine->click();
    ASSERT_TRUE(f.engineRunning) << st->prompts().messages().join(" | ").toStdString();
    bird = f.birdControls[0];
    QObject::connect(bird, &TztBird::OnBirdNotification, [this](TztBird*, int code) { finished += code == 6; });
  }
  void TearDown() override {
    if (form().engineRunning) form().btnStopEngine->click();
  }
  Samples played() const { return BirdBox::instance().played(1, 0); }
  QString lastSystemMessage() { return form().messages->toPlainText().split('\n').last(); }
  int count(int l) { return static_cast<int>(form().playCountLabels[l]->value()); }

  TztBird* bird = nullptr;
  int finished = 0;  // notifications 6 of channel 1
};

TEST_F(ManualPlay, PlaysTheChannelsSoundCountsTheListAndHoldsItsSessionBack) {
  TForm1& f = form();
  writeSongs("tirra/songs", {"a.wav", "b.wav"});
  chooseMode(1);
  chooseFolder(0, local("tirra/songs/a.wav"));
  clickFile(0, "b.wav");
  EXPECT_FALSE(f.muteRecordingBoxes[0]->isChecked()) << "a new channel row records during playbacks";

  // Play on list 1a plays the channel's sound, clicked in list 1: list 1a counts it and
  // its session, channel 1's "Session 2", waits its gap of 2 s (20 ticks of 100 ms).
  f.playButtons[1]->click();
  EXPECT_EQ(bird->GetLongValue(10), 0) << "recording goes on";
  EXPECT_EQ(count(1), 1);
  EXPECT_EQ(count(0), 0);
  EXPECT_EQ(f.keyPath.unguarded().sessions[1].gapTimer, 20);
  EXPECT_EQ(f.keyPath.unguarded().sessions[0].gapTimer, 0);
  ASSERT_TRUE(waitFor([&] { return finished == 1; }));
  // The device plays what it is given a buffer behind the stream.
  EXPECT_TRUE(waitFor([&] { return contains(played(), songFor("b.wav")); })) << "b.wav came out of channel 1's output";

  // "Don't record playbacks": recording is suspended while the sound plays and resumes
  // after it. With the timer at 300 ms a tick is a third of a second: the gap is 6 ticks.
  f.muteRecordingBoxes[0]->click();
  f.timer_interval->setValue(300);
  clickFile(0, "a.wav");
  f.playButtons[0]->click();
  EXPECT_EQ(bird->GetLongValue(10), 1);
  EXPECT_EQ(count(0), 1);
  EXPECT_EQ(f.keyPath.unguarded().sessions[0].gapTimer, 6);
  ASSERT_TRUE(waitFor([&] { return finished == 2; }));
  EXPECT_EQ(bird->GetLongValue(10), 0);
  EXPECT_TRUE(waitFor([&] { return contains(played(), songFor("a.wav")); }));

  // A second play counts again; each list's Reset clears its own count only.
  f.playButtons[0]->click();
  EXPECT_EQ(count(0), 2);
  f.resetCountsButtons[1]->click();
  EXPECT_EQ(count(1), 0);
  EXPECT_EQ(count(0), 2);
  ASSERT_TRUE(waitFor([&] { return finished == 3; }));
}

// The sounds a list plays next are decoded while it waits, so that a playback reads no
// file; a file changed on disk is decoded again before it plays, and what plays is the
// new sound.
TEST_F(ManualPlay, TheListsNextSoundsAreDecodedAheadAndAChangedFileIsReadAgain) {
  TForm1& f = form();
  writeSongs("tirra/songs", {"a.wav", "b.wav", "c.wav"});
  chooseMode(1);
  f.autoScrollBoxes[0]->setChecked(true);  // the list plays its files in turn
  chooseFolder(0, local("tirra/songs/a.wav"));
  tirra::rec::SoundCache& sounds = f.ztBirdEngine1->sounds();
  const auto held = [&](int i) { return sounds.holds(tirra::localPath(f.soundListBoxes[0]->path(i))); };
  ASSERT_TRUE(waitFor([&] { return sounds.idle() && held(0) && held(1) && held(2); }));

  const Samples changed = songFor("another b");
  ASSERT_TRUE(writeWav(local("tirra/songs/b.wav"), changed));
  EXPECT_FALSE(held(1));
  clickFile(0, "b.wav");  // the selection moves: its next sounds are looked at again
  ASSERT_TRUE(waitFor([&] { return sounds.idle() && held(1); }));
  f.playButtons[0]->click();
  ASSERT_TRUE(waitFor([&] { return finished == 1; }));
  EXPECT_TRUE(waitFor([&] { return contains(played(), changed); })) << "the new b.wav played";
}

TEST_F(ManualPlay, AFileThatIsNotAPlayableWavIsRefusedAndNamedInSystemMessages) {
  TForm1& f = form();
  writeSongs("tirra/bad", {"good.wav", "silent.wav"});
  ASSERT_TRUE(writeWav(local("tirra/bad/silent.wav"), {}));
  QFile whole(local("tirra/bad/good.wav"));
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray wav = whole.readAll();
  whole.close();
  auto write = [&](const QString& name, const QByteArray& bytes) {
    QFile out(local("tirra/bad/" + name));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
  };
  write("empty.wav", {});
  write("text.wav", "Sessions start at nine; songs are in the blue folder.\n");
  write("truncated.wav", wav.left(wav.size() / 2));
  write("header.wav", wav.left(30));
  chooseFolder(0, local("tirra/bad/good.wav"));

  // Play before any file was clicked: the channel has no sound yet.
  f.playButtons[0]->click();
  EXPECT_TRUE(lastSystemMessage().endsWith("Channel 1: cannot play (no file): no sound file is chosen"))
      << lastSystemMessage().toStdString();

  struct Case {
    QString file;
    QString reason;
  } cases[] = {
      {"empty.wav", "the file is empty"},
      {"text.wav", "not a WAV file"},
      {"truncated.wav", QString("the file is truncated: %1 bytes of sound announced, %2 present")
                            .arg(wav.size() - 44)
                            .arg(wav.size() / 2 - 44)},
      {"header.wav", "the file is truncated: it ends before its sound data"},
      {"silent.wav", "the file holds no sound"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    f.playbackErrorLabels[0]->setVisible(false);
    f.boxShapes[0]->setBrushColor(colours::Black);
    clickFile(0, c.file);
    f.playButtons[0]->click();
    EXPECT_EQ(lastSystemMessage().section("  ", 1), "Channel 1: cannot play c:\\tirra\\bad\\" + c.file + ": " + c.reason);
    EXPECT_FALSE(f.playbackErrorLabels[0]->isHidden());
    EXPECT_EQ(f.playbackErrorLabels[0]->text(), "Bad sound file");
    EXPECT_EQ(f.boxShapes[0]->brushColor(), colours::Red);
    EXPECT_EQ(count(0), 0) << "nothing played, nothing counted";
    EXPECT_EQ(f.keyPath.unguarded().sessions[0].gapTimer, 0) << "and no gap";
    EXPECT_EQ(bird->GetLongValue(10), 0);
  }
  EXPECT_TRUE(st->prompts().messages().isEmpty()) << st->prompts().messages().join(" | ").toStdString();

  // The station plays on.
  clickFile(0, "good.wav");
  f.playButtons[0]->click();
  EXPECT_EQ(count(0), 1);
  ASSERT_TRUE(waitFor([&] { return finished >= 1 && contains(played(), songFor("good.wav")); }));
  EXPECT_EQ(finished, 1) << "no refused file reached the sound device";
}

}  // namespace
