// A channel's activation box, mode group, settings button and panel switches.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <gtest/gtest.h>

#include "recording/component/ztbird.h"
#include "support/station_fixture.h"
#include "widgets/radiogroup.h"

namespace {

// Clicks go to the station's real widgets, and the results are read from the channel's control by
// number: long 0 is its state, 5 its display, 10 its pause flag.
class Activation : public tirra::test::StationTest {
 protected:
  // Text 6 is the input's description. Until it is set it starts with "inva", and the activation
  // box then refuses the channel.
  void configureInput(int c) { bird(c)->SetStringValue(6, "Bird box test device, input 1"); }
  QCheckBox* box(int c) { return form().activeBoxes[c]; }
};

TEST_F(Activation, CheckingAndUncheckingMoveTheStateAndThePanel) {
  // All rows use channel 3, so the mode group carries over from one to the next. The row for state
  // 8 relies on the rows for 4 and 5 having left the group on item 1; reordering the table changes
  // its outcome.
  struct Case {
    int stateBefore;
    bool check;
    int stateAfter;
    bool checked;
    QString caption;
    int modeItem;  // -1: left as it was
  } cases[] = {
      {0, true, 1, true, "On trigger", 0},
      {1, false, 0, false, "Off", 2},
      {4, true, 5, true, "Simple recorder", 1},
      {5, false, 4, false, "", -1},
      // The group still shows "Simple recording": moving it to the first item for the slave
      // runs its handler, which makes the channel an active trigger channel.
      {8, true, 1, true, "On trigger", 0},
  };
  for (const Case& k : cases) {
    const int c = 3;
    configureInput(c);
    bird(c)->SetLongValue(0, k.stateBefore);
    form().refreshChannelPanel(c);
    // Read after the refresh, because the refresh may itself move the group.
    const int modeBefore = form().channelModeGroups[c]->itemIndex();
    // click() flips the box, so it is first set to the opposite of what the row wants to end with.
    box(c)->setChecked(!k.check);
    form().activationEnabled = true;
    box(c)->click();
    ASSERT_EQ(box(c)->isChecked(), k.checked) << k.stateBefore;
    EXPECT_EQ(bird(c)->GetLongValue(0), k.stateAfter) << k.stateBefore;
    EXPECT_EQ(bird(c)->GetLongValue(5), 3);
    if (!k.caption.isEmpty()) {
      EXPECT_EQ(box(c)->text(), k.caption) << k.stateBefore;
    }
    EXPECT_EQ(form().channelModeGroups[c]->itemIndex(), k.modeItem < 0 ? modeBefore : k.modeItem)
        << k.stateBefore;
  }
}

TEST_F(Activation, AnUnconfiguredInputIsRefused) {
  EXPECT_TRUE(bird(1)->GetStringValue(6).startsWith("inva"));
  box(1)->click();
  ASSERT_EQ(prompts().messages().size(), 1);
  EXPECT_EQ(prompts().messages()[0],
            "Sorry, Tirra cannot activate this device because the input channel is not configured. Click "
            "the settings button above and select a valid input channel");
  // The height follows the channel: 80 for channel 1 here, 160 for channel 2 in the settings test.
  EXPECT_EQ(prompts().transcript[0].position, QPoint(10, 80));
  EXPECT_FALSE(box(1)->isChecked());
  EXPECT_EQ(bird(1)->GetLongValue(0), 0);
}

TEST_F(Activation, WhileRecordingTheBoxPausesAndResumes) {
  configureInput(0);
  box(0)->click();  // state 1
  // Only the flag is set and no recording starts; it is enough to turn the box from activating
  // into pausing.
  form().engineRunning = true;
  box(0)->click();
  EXPECT_EQ(box(0)->text(), "Paused");
  EXPECT_EQ(bird(0)->GetLongValue(10), 1);
  // A pause leaves the state at 1 and uses a value of its own, so resuming has no earlier state to
  // restore.
  EXPECT_EQ(bird(0)->GetLongValue(0), 1);
  EXPECT_EQ(form().recPanels[0]->palette().color(QPalette::Window), QColor(0, 0, 0));
  box(0)->click();
  EXPECT_EQ(bird(0)->GetLongValue(10), 0);
  EXPECT_EQ(box(0)->text(), "On trigger");
  EXPECT_NE(form().recPanels[0]->palette().color(QPalette::Window), QColor(0, 0, 0));
  // A channel in state 0 cannot be switched on while recording: the refresh unchecks it.
  box(5)->click();
  EXPECT_EQ(bird(5)->GetLongValue(10), 0);
  EXPECT_FALSE(box(5)->isChecked());
  EXPECT_EQ(box(5)->text(), "Off");
}

// Items 0, 1 and 2 give states 1, 5 and 0. Unlike the activation box, they set the state itself
// even while the engine runs.
TEST_F(Activation, ModeItemsSetTheirStatesRunningOrNot) {
  RadioGroup* mode = form().channelModeGroups[7];
  mode->clickItem(1);
  EXPECT_EQ(bird(7)->GetLongValue(0), 5);
  EXPECT_EQ(box(7)->text(), "Simple recorder");
  mode->clickItem(2);
  EXPECT_EQ(bird(7)->GetLongValue(0), 0);
  EXPECT_FALSE(box(7)->isChecked());
  form().engineRunning = true;
  mode->clickItem(0);
  EXPECT_EQ(bird(7)->GetLongValue(0), 1);
  EXPECT_TRUE(box(7)->isChecked());
}

TEST_F(Activation, ASlaveStaysASlaveOnlyWhenItsGroupShowsTheFirstItem) {
  bird(2)->SetLongValue(0, 9);
  form().channelModeGroups[2]->setItemIndex(2);  // designed start
  form().refreshChannelPanel(2);
  // The refresh moved the group from item 2 to item 0, and that change ran the group's handler,
  // which replaced state 9 by 1.
  EXPECT_EQ(bird(2)->GetLongValue(0), 1);
  EXPECT_EQ(box(2)->text(), "On trigger");
  bird(2)->SetLongValue(0, 9);
  form().refreshChannelPanel(2);  // the group shows item 0 now
  EXPECT_EQ(bird(2)->GetLongValue(0), 9);
  EXPECT_EQ(box(2)->text(), "Slave");
}

// One step of the bar is 320: 10000 / 320 is 31.25, the bar shows 31, and 31 * 320 = 9920 goes
// back to the control. The stored value therefore changes merely by being shown.
TEST_F(Activation, TheRefreshRoundsTheThresholdToTheBar) {
  // A slider signals only a real change, so the bar must start away from 31.
  form().thresholdBars[6]->setValue(0);
  bird(6)->SetLongValue(2, 10000);
  form().refreshChannelPanel(6);
  EXPECT_EQ(form().thresholdBars[6]->value(), 31);
  EXPECT_EQ(bird(6)->GetLongValue(2), 9920);
}

TEST_F(Activation, SettingsDialogWhileStoppedAndDevicesWhileRecording) {
  // Closed without a new name: no warning, nothing written.
  const auto before = db().rows("SELECT num, bird_ID FROM settings ORDER BY num");
  // No script is queued for this dialog, so it closes without an edit. It still enters the
  // transcript, while messages() leaves dialogs out, as the count of 1 after the second dialog
  // shows.
  form().widget<QPushButton>("options3")->click();
  ASSERT_EQ(prompts().transcript.size(), 1u);
  EXPECT_EQ(prompts().transcript[0].what, tirra::PromptRecord::What::Dialog);
  EXPECT_TRUE(form().widget<QPushButton>("options3")->font().bold());
  EXPECT_FALSE(form().widget<QPushButton>("options1")->font().bold());
  EXPECT_EQ(db().rows("SELECT num, bird_ID FROM settings ORDER BY num"), before);

  // A new name reaches the bird row with a warning.
  prompts().dialogScripts.push_back([](QDialog* d) {
    // The script runs in place of the user: it edits the field and returns the dialog's result. It
    // must be queued before the click that opens the dialog.
    d->findChild<QLineEdit*>("birdName")->setText("b412");
    return int(QDialog::Accepted);
  });
  form().widget<QPushButton>("options3")->click();
  // The button names count from 1 and the channels from 0, so options3 belongs to channel 2. The
  // name is in the table without any press of "Save".
  EXPECT_EQ(birdColumn(2, "bird_ID").toString(), "b412");
  ASSERT_EQ(prompts().messages().size(), 1);
  EXPECT_TRUE(prompts().messages()[0].startsWith("Important: You have changed bird name"));
  EXPECT_EQ(prompts().transcript.back().position, QPoint(10, 160));
  EXPECT_EQ(form().birdNames[2], "b412");

  // While recording the button only tells which devices the channel uses.
  form().btnStartEngine->setEnabled(false);
  bird(2)->SetStringValue(7, "speaker 3");
  // The disabled start button alone makes this count as recording; engineRunning is not touched
  // here.
  form().widget<QPushButton>("options3")->click();
  EXPECT_EQ(prompts().messages().last(),
            "\r To set this chanel you must stop the recording \r\r \r Sound input: " + bird(2)->GetStringValue(6) +
                "\r\r Sound playbacks: speaker 3");
  EXPECT_EQ(prompts().transcript.back().kind, tirra::MsgKind::Information);
}

TEST_F(Activation, FolderEditsReachTheControlOnlyOnceTheChannelsAreLoaded) {
  form().tmpSoundEdits[1]->setText("c:\\tirra\\tmp2");
  form().saveEdits[1]->setText("c:\\tirra\\in2");
  EXPECT_EQ(bird(1)->GetStringValue(1), "c:\\tirra\\tmp2");
  EXPECT_EQ(bird(1)->GetStringValue(3), "c:\\tirra\\in2");
  form().channelControlsLoaded = false;  // as while the controls are filled by the station
  form().tmpSoundEdits[1]->setText("c:\\elsewhere");
  // The edit still shows the new text, but with the flag off its handler leaves the control alone,
  // so filling the fields cannot overwrite what was loaded.
  EXPECT_EQ(bird(1)->GetStringValue(1), "c:\\tirra\\tmp2");
}

TEST_F(Activation, PanelSwitches) {
  // Feedback trigger: caption and the peaks controls.
  QToolButton* trigger = form().triggerButtons[1];
  EXPECT_EQ(trigger->text(), "Off");
  trigger->click();
  EXPECT_EQ(trigger->text(), "On");
  // isHidden() asks about the widget's own setting; isVisible() would also be false whenever a
  // parent is not shown.
  for (const char* n : {"tl2", "feedback_delay2", "delay2"}) EXPECT_FALSE(form().widget<QWidget>(n)->isHidden()) << n;
  trigger->click();
  for (const char* n : {"tl2", "feedback_delay2", "delay2"}) EXPECT_TRUE(form().widget<QWidget>(n)->isHidden()) << n;
  // Statistics on every recording view.
  form().stat->click();
  // One button serves all ten channels: display 2 includes the statistics, 3 is the plain view.
  for (int c = 0; c < 10; ++c) EXPECT_EQ(bird(c)->GetLongValue(5), 2);
  form().stat->click();
  for (int c = 0; c < 10; ++c) EXPECT_EQ(bird(c)->GetLongValue(5), 3);
  // Panel size.
  form().display->click();
  EXPECT_EQ(form().display->text(), "Smaller");
  EXPECT_EQ(form().recPanels[0]->height(), 200);
  form().display->click();
  EXPECT_EQ(form().display->text(), "Bigger");
  // The caption names what the next click does, so "Bigger" goes with the small height of 97.
  // Checking panel 0 enlarged and panel 9 reduced touches both ends of the row.
  EXPECT_EQ(form().recPanels[9]->height(), 97);
}

}  // namespace
