// "Start" and "Stop" and the bird controls' notifications, as the user drives them. The
// notification codes (2 recording started, 5 peaks reached, 6 playback ended) and long 10
// (suspend) stand here as the numbers the controls send and keep, not by the station's
// names for them, so that a wrong name is caught.
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <gtest/gtest.h>

#include "recording/component/ztbird.h"
#include "recording/component/ztbirdengine.h"
#include "support/station_fixture.h"
#include "support/station_messages.h"
#include "widgets/radiogroup.h"

namespace {

const QString kNothing =
    "There is nothing to record: Please configure & activate at least one of the channels first.";
using tirra::test::kInvalidFoldersMessage;

class Engine : public tirra::test::StationTest {
 protected:
  void clickStart() { form().btnStartEngine->click(); }
};

TEST_F(Engine, NothingActiveRefusesWithoutLookingAtFolders) {
  form().tmpSoundEdits[4]->setText("");  // an inactive channel's folder is not checked
  clickStart();
  ASSERT_EQ(prompts().messages(), QStringList{kNothing});
  EXPECT_EQ(prompts().transcript[0].kind, tirra::MsgKind::Error);
  EXPECT_EQ(prompts().transcript[0].position, QPoint(10, 50));
  EXPECT_FALSE(form().engineRunning);
  EXPECT_TRUE(form().btnStartEngine->isEnabled());
  EXPECT_FALSE(form().ztBirdEngine1->isRunning());
}

TEST_F(Engine, AnActiveChannelWithAnEmptyFolderRefusesWithTheFoldersMessage) {
  prepareChannel(2);
  form().tmpSoundEdits[2]->setText("");
  clickStart();
  EXPECT_EQ(prompts().messages(), QStringList{kInvalidFoldersMessage});
  EXPECT_FALSE(form().engineRunning);
  // Both folders were tried: the stage-1 folder was made all the same.
  EXPECT_TRUE(QDir(home().file("tirra/in3")).exists());
}

TEST_F(Engine, StartMakesTheFoldersAndRunsStopRestores) {
  prepareChannel(0);
  prepareChannel(6);
  form().lockButtons[3]->setChecked(true);  // a locked channel keeps its Play buttons
  clickStart();
  EXPECT_TRUE(prompts().transcript.empty()) << messagesShown();
  EXPECT_TRUE(form().engineRunning);
  EXPECT_TRUE(form().ztBirdEngine1->isRunning());
  // Folders made without regard to the case of the stored names.
  EXPECT_TRUE(QDir(home().file("TIRRA/tmpSound0")).exists() || QDir(home().file("tirra/tmpSound0")).exists());
  EXPECT_TRUE(QDir(home().file("tirra/in7")).exists());
  EXPECT_FALSE(form().btnStartEngine->isEnabled());
  EXPECT_TRUE(form().btnStopEngine->isEnabled());
  EXPECT_FALSE(form().SaveDefault->isEnabled());
  EXPECT_FALSE(form().loadConfig->isEnabled());
  EXPECT_FALSE(form().display->isEnabled());
  EXPECT_FALSE(form().pre_thresh_buffer->isEnabled());
  for (int c = 0; c < 10; ++c) {
    EXPECT_EQ(form().playButtons[2 * c]->isEnabled(), c != 3) << c;
    EXPECT_EQ(form().playButtons[2 * c + 1]->isEnabled(), c != 3) << c;
  }

  form().activeBoxes[5]->setEnabled(false);
  form().btnStopEngine->click();
  EXPECT_FALSE(form().engineRunning);
  EXPECT_FALSE(form().ztBirdEngine1->isRunning());
  EXPECT_TRUE(form().btnStartEngine->isEnabled());
  EXPECT_FALSE(form().btnStopEngine->isEnabled());
  EXPECT_TRUE(form().SaveDefault->isEnabled());
  EXPECT_TRUE(form().display->isEnabled());
  EXPECT_TRUE(form().pre_thresh_buffer->isEnabled());
  EXPECT_TRUE(form().activeBoxes[5]->isEnabled());
  for (int c = 0; c < 10; ++c) EXPECT_FALSE(form().playButtons[2 * c]->isEnabled()) << c;
}

TEST_F(Engine, ARecordingCountsOnItsOwnChannelOnly) {
  TztBird* control = bird(2);
  emit control->OnBirdNotification(control, 2);
  emit control->OnBirdNotification(control, 2);
  for (int c = 0; c < 10; ++c) {
    EXPECT_EQ(form().recordingsToday[c], c == 2 ? 2 : 0) << c;
    EXPECT_EQ(form().recordedBars[c]->value(), c == 2 ? 2 : 0) << c;
  }
  // The bar stops at its end; the count goes on.
  form().recordingsToday[2] = 5000;
  emit control->OnBirdNotification(control, 2);
  EXPECT_EQ(form().recordingsToday[2], 5001);
  EXPECT_EQ(form().recordedBars[2]->value(), 5000);
}

TEST_F(Engine, PlaybackEndResumesAndPeakTriggerPlaysOnlyWhenAsked) {
  TztBird* control = bird(4);
  control->SetLongValue(10, 1);
  emit control->OnBirdNotification(control, 6);
  EXPECT_EQ(control->GetLongValue(10), 0);

  // Code 5 with the trigger button up: no playback, so nothing resumes the channel.
  control->SetLongValue(10, 1);
  emit control->OnBirdNotification(control, 5);
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(control->GetLongValue(10), 1);
  // With it down the control plays (here nothing can play, so its end comes at once).
  form().triggerButtons[4]->click();
  emit control->OnBirdNotification(control, 5);
  for (int i = 0; i < 20 && control->GetLongValue(10) != 0; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(control->GetLongValue(10), 0);
  // Other codes and other senders change nothing.
  emit control->OnBirdNotification(control, 3);
  TztBird stranger;
  form().ztBird1BirdNotification(&stranger, 2);
  for (int v : form().recordingsToday) EXPECT_EQ(v, 0);
}

}  // namespace
