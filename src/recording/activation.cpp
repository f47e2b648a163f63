// A channel's settings button, activation box and mode group, which move the channel's
// state (4 x mode + 1 when active; modes trigger, simple recording, slave) and refresh its
// panel from the recording control; and the panel's display switches.
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "platform/prompts.h"
#include "recording/bird_props.h"
#include "recording/component/bird_values.h"
#include "recording/component/ztbird.h"
#include "shell/tform1.h"
#include "shell/window_fit.h"
#include "widgets/colours.h"
#include "widgets/numlab.h"
#include "widgets/radiogroup.h"

using tirra::rec::BirdState;
using tirra::rec::LongValue;
using tirra::rec::RecordingView;
using tirra::rec::StringValue;
using tirra::rec::Suspend;

namespace {

const char* const kNotConfigured =
    "Sorry, Tirra cannot activate this device because the input channel is not configured. Click the "
    "settings button above and select a valid input channel";
const char* const kNameChanged =
    "Important: You have changed bird name but this will not register properly with other Tirra modules "
    "(e.g., with Quenby) unless you go to the Animal tab and update the bird name and details.";

// The channel of a settings button options1..options10, -1 for none.
int optionsChannel(const TForm1* f, const QObject* sender) {
  for (int c = 0; c < 10; ++c)
    if (sender == f->findChild<QPushButton*>(QString("options%1").arg(c + 1))) return c;
  return -1;
}

// Black marks a paused channel; otherwise the panel takes back the application's palette for its
// kind of widget.
void paintPanel(TForm1* f, int c, bool black) {
  if (black)
    colours::setBackground(f->recPanels[c], colours::Black);
  else
    f->recPanels[c]->setPalette(QApplication::palette(f->recPanels[c]));
}

}  // namespace

// Shows the control's present values on the channel's widgets. The handlers here call it after
// they change a state, so the panel follows what the control holds and not what was clicked.
void TForm1::refreshChannelPanel(int c) {
  CZT_OCX_BirdProps props;
  props.readFromBird(birdControls[c]);
  // Ticking the box from code runs active1Click too; while this is false that handler returns at
  // once, so showing a state does not change it or pause the channel.
  activationEnabled = false;
  // The caption composed last stays for the states that compose none (4 and 8).
  QString& composed = activationCaption;
  switch (props.m_lBirdState) {
    case BirdState::TriggerOff:
      activeBoxes[c]->setChecked(false);
      composed = "Off";
      channelModeGroups[c]->setItemIndex(2);
      break;
    case BirdState::Trigger:
      activeBoxes[c]->setChecked(true);
      composed = "On trigger";
      channelModeGroups[c]->setItemIndex(0);
      break;
    case BirdState::Simple:
      activeBoxes[c]->setChecked(true);
      composed = "Simple recorder";
      channelModeGroups[c]->setItemIndex(1);
      break;
    case BirdState::Slave:
      activeBoxes[c]->setChecked(true);
      composed = "Slave";
      channelModeGroups[c]->setItemIndex(0);  // from another item this makes the slave a trigger channel
      break;
    default:
      break;
  }
  activeBoxes[c]->setText(composed);
  const int scaler = static_cast<int>(props.m_fIOM_InputScaler * 10);
  scalerBars[c]->setValue(scaler);
  // Taken from the bar and not from the record, so the label shows the position the bar accepted
  // within its range.
  scalerLabels[c]->setValue(scalerBars[c]->value() * 0.1);
  // One bar step is 320 units, as in trckThreshold1Change: a threshold of 6400 puts the bar at 20,
  // and 6500 does too, since the division drops the rest.
  thresholdBars[c]->setValue(props.m_lPeakThreshold / 320);
  gainBars[c]->setValue(static_cast<int>(-props.m_fPeakGain));
  birdNames[c] = props.m_sBirdID;
  activationEnabled = true;
}

// Marks the clicked button in bold as the chosen channel, then opens the control's settings dialog
// if recording is stopped, or only tells the present input and output if it is running.
void TForm1::options1Click(QObject* sender) {
  const int c = optionsChannel(this, sender);
  if (c < 0) return;
  for (int i = 1; i <= 10; ++i) {
    QPushButton* b = widget<QPushButton>(QString("options%1").arg(i));
    QFont font = b->font();
    font.setBold(i == c + 1);
    b->setFont(font);
  }
  TztBird* bird = birdControls[c];
  // Messages appear beside the channel's row, 80 pixels a channel: channel 3 has its message at y
  // = 240.
  const QPoint where(10, 80 * c);
  if (btnStartEngine->isEnabled()) {
    // The dialog works on the control itself, so a rename shows only by comparing the name before
    // and after it.
    const QString before = bird->GetStringValue(StringValue::BirdName);
    bird->InvokeConfigureDlg();
    const QString after = bird->GetStringValue(StringValue::BirdName);
    if (after != before) {
      // The channel's record is found by its position alone: channel 0 is at 3 and channel 9 at
      // 12, so the order of the records must stay as it is.
      current.moveTo(c + 3);
      current.edit();
      current.setField("bird_ID", after);
      current.post();
      tirra::prompts().message(tirra::MsgKind::Warning, kNameChanged, where);
    }
    // Done even when the name is unchanged, since the dialog may have altered the state, threshold
    // or gain shown on the panel.
    refreshChannelPanel(c);
  } else {
    tirra::prompts().message(tirra::MsgKind::Information,
                             "\r To set this chanel you must stop the recording \r\r \r Sound input: " +
                                 bird->GetStringValue(StringValue::InputDescription) +
                                 "\r\r Sound playbacks: " + bird->GetStringValue(StringValue::OutputDescription),
                             where);
  }
}

// The box has two meanings. With the engine running it suspends or resumes the channel; with the
// engine stopped it moves the stored state between the active and inactive form of its mode.
void TForm1::active1Click(QObject* sender) {
  if (!activationEnabled) return;
  const int c = indexOfSender(activeBoxes, sender);
  if (c < 0) return;
  TztBird* bird = birdControls[c];
  if (engineRunning) {
    // While recording the box pauses and resumes the channel; its state stays.
    if (activeBoxes[c]->isChecked()) {
      bird->SetLongValue(LongValue::Suspend, Suspend::Resume);
      // Puts the state's caption back in place of "Paused".
      refreshChannelPanel(c);
      paintPanel(this, c, false);
    } else {
      bird->SetLongValue(LongValue::Suspend, Suspend::Pause);
      // Written to the box alone; activationCaption keeps the caption composed last, so a pause
      // leaves no trace there.
      activeBoxes[c]->setText("Paused");
      paintPanel(this, c, true);
    }
    return;
  }
  CZT_OCX_BirdProps props;
  props.readFromBird(bird);
  if (activeBoxes[c]->isChecked()) {
    if (props.m_sInputDescription.startsWith("inva")) {
      tirra::prompts().message(tirra::MsgKind::Error, kNotConfigured, QPoint(10, 80));
      activeBoxes[c]->setChecked(false);  // runs this handler again, as a deactivation
      // The nested call has already written its own record to the control; going on here would
      // write this older copy over it.
      return;
    }
    // An inactive state wakes in its own mode, one number up: SimpleOff (4) becomes Simple (5) and
    // SlaveOff (8) becomes Slave (9). Any other value starts as a trigger channel.
    switch (props.m_lBirdState) {
      case BirdState::TriggerOff: props.m_lBirdState = BirdState::Trigger; break;
      case BirdState::SimpleOff: props.m_lBirdState = BirdState::Simple; break;
      case BirdState::SlaveOff: props.m_lBirdState = BirdState::Slave; break;
      default: props.m_lBirdState = BirdState::Trigger; break;
    }
  } else {
    // The way back keeps the mode in the number, so ticking the box again restores simple
    // recording or slave.
    switch (props.m_lBirdState) {
      case BirdState::Trigger: props.m_lBirdState = BirdState::TriggerOff; break;
      case BirdState::Simple: props.m_lBirdState = BirdState::SimpleOff; break;
      case BirdState::Slave: props.m_lBirdState = BirdState::SlaveOff; break;
      default: props.m_lBirdState = BirdState::TriggerOff; break;
    }
  }
  // Each change of state made here returns the view to the picture alone, whatever statClick had
  // set.
  props.m_lRecordingDisplay = RecordingView::PictureOnly;
  props.writeToBird(bird);
  refreshChannelPanel(c);
}

// Sets the state straight from the chosen item. "Off" gives TriggerOff whatever the mode was, so
// the former mode is not remembered, unlike unticking the activation box.
void TForm1::channel_mode1Click(QObject* sender) {
  const int c = indexOfSender(channelModeGroups, sender);
  if (c < 0) return;
  // Items "Trigger activated", "Simple recording", "Off".
  static const std::int32_t kStateOfItem[3] = {BirdState::Trigger, BirdState::Simple, BirdState::TriggerOff};
  const int item = channelModeGroups[c]->itemIndex();
  if (item < 0 || item > 2) return;
  birdControls[c]->SetLongValue(LongValue::State, kStateOfItem[item]);
  refreshChannelPanel(c);
}

// Serves both folder edits of a channel. It must do nothing while refreshChannelControls fills
// them: that sets the temporary folder first, and a write at that moment would put the old text of
// the other edit into the control before its stage 1 folder had been read.
void TForm1::tmpSound1Change(QObject* sender) {
  if (!channelControlsLoaded) return;
  int c = indexOfSender(tmpSoundEdits, sender);
  if (c < 0) c = indexOfSender(saveEdits, sender);
  if (c < 0) return;
  // Every keystroke reaches the control; the folders are made only when recording starts.
  CZT_OCX_BirdProps props;
  // writeToBird sets nearly every value, so the record is filled from the control first and only
  // the two folders are replaced.
  props.readFromBird(birdControls[c]);
  props.m_sTempFilePath = tmpSoundEdits[c]->text();
  props.m_sStage1Folder = saveEdits[c]->text();
  props.writeToBird(birdControls[c]);
}

void TForm1::displayClick() {
  // Down: two columns of tall panels; up: one column of compact ones.
  const bool wide = display->isChecked();
  auto* grid = findChild<QGridLayout*>("channel_grid");
  for (int c = 0; c < 10; ++c) {
    if (grid) {
      // A panel leaves its old cell before it is added again, so the grid holds it once.
      grid->removeWidget(recPanels[c]);
      // Wide panels fill the rows from left to right: channel 5 goes to row 2, column 1; in the
      // compact layout it goes to row 5.
      if (wide)
        grid->addWidget(recPanels[c], c / 2, c % 2);
      else
        grid->addWidget(recPanels[c], c, 0);
    }
    recPanels[c]->setFixedHeight(wide ? 200 : 97);
    birdControls[c]->setFixedHeight(wide ? 195 : 95);
  }
  display->setText(wide ? "Smaller" : "Bigger");
  // 970 or 510 wide, or what the panels' columns need, and tall enough for every row, as
  // far as the screen allows: beyond that the panels scroll.
  tirra::shell::fitToScreen(this, tirra::shell::sizeShowingChannels(this, wide ? 970 : 510));
}

// Shows the channel's trigger and delay widgets only while its button is down. Their names count
// from 1, so channel 0 has tl1, feedback_delay1 and delay1; a name the form does not have is
// passed over.
void TForm1::trigger1Click(QObject* sender) {
  const int c = indexOfSender(triggerButtons, sender);
  if (c < 0) return;
  const bool on = triggerButtons[c]->isChecked();
  triggerButtons[c]->setText(on ? "On" : "Off");
  for (const char* family : {"tl%1", "feedback_delay%1", "delay%1"})
    if (QWidget* w = findChild<QWidget*>(QString::fromLatin1(family).arg(c + 1))) w->setVisible(on);
}

void TForm1::statClick() {
  // Statistics on the recording views while the button is down.
  for (TztBird* b : birdControls)
    if (b) b->SetLongValue(LongValue::RecordingDisplay,
                           stat->isChecked() ? RecordingView::WithStatistics : RecordingView::PictureOnly);
}
