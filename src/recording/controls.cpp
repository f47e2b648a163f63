// The recording controls of the window: the families reached by channel, and the
// station-wide controls.
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "recording/component/ztbird.h"
#include "recording/component/ztbirdengine.h"
#include "recording/sonogram/sonogram_view.h"
#include "shell/control_families.h"
#include "shell/tform1.h"
#include "widgets/numlab.h"
#include "widgets/radiogroup.h"

using tirra::shell::family;

// Builds the table that ties each per-channel member to its name pattern. The patterns are plain
// strings, so the compiler will not notice when a widget is renamed on the form but not here.
tirra::shell::ControlFamilies TForm1::recordingFamilies() {
  // In a pattern, %1 is Qt's placeholder for a number: "ztBird%1" with 3 gives ztBird3, the same
  // name prepareEngine builds for its third bird.
  return {
      family("birdControls", birdControls, "ztBird%1", 1),
      family("activeBoxes", activeBoxes, "active%1", 1),
      family("thresholdBars", thresholdBars, "trckThreshold%1", 1),
      family("gainBars", gainBars, "gain%1", 1),
      family("volumeBars", volumeBars, "vol%1", 1),
      family("scalerBars", scalerBars, "scaler%1", 1),
      family("scalerLabels", scalerLabels, "scalerN%1", 1),
      family("recordedBars", recordedBars, "recorded%1", 1),
      family("recPanels", recPanels, "rec_panel%1", 1),
      family("channelModeGroups", channelModeGroups, "channel_mode%1", 1),
      family("saveEdits", saveEdits, "save%1", 1),
      family("tmpSoundEdits", tmpSoundEdits, "tmpSound%1", 1),
      family("toTrainBoxes", toTrainBoxes, "toTrain%1", 1),
      family("toStopBoxes", toStopBoxes, "toStop%1", 1),
      family("sonogramToggles", sonogramToggles, "sonoToggle%1", 1),
      family("sonogramViews", sonogramViews, "sonogram%1", 1),
  };
}

// Looks up the station-wide controls by object name and keeps them in members. It has to run
// before prepareEngine, which uses the engine and four of these buttons without checking them.
void TForm1::findRecordingControls() {
  ztBirdEngine1 = widget<TztBirdEngine>("ztBirdEngine1");
  btnStartEngine = widget<QPushButton>("btnStartEngine");
  btnStopEngine = widget<QPushButton>("btnStopEngine");
  save_config = widget<QPushButton>("save_config");
  SaveDefault = widget<QPushButton>("SaveDefault");
  loadConfig = widget<QPushButton>("loadConfig");
  display = widget<QToolButton>("display");
  stat = widget<QToolButton>("stat");
  direct_recording_duration = widget<QSlider>("direct_recording_duration");
  direct_recording_duration_val = widget<NumLab>("direct_recording_duration_val");
  pre_thresh_buffer = widget<QSlider>("pre_thresh_buffer");
  pre_thresh_buffer_val = widget<NumLab>("pre_thresh_buffer_val");
  minimum_recording_duration = widget<QSlider>("minimum_recording_duration");
  duration = widget<NumLab>("duration");
  MaxDur = widget<QSlider>("MaxDur");
  MaxDurN = widget<NumLab>("MaxDurN");
  SoundDurTb = widget<QSlider>("SoundDurTb");
  peaksN = widget<NumLab>("peaksN");
  speed = widget<QSlider>("speed");
  display_types = widget<RadioGroup>("display_types");
}

// Call this only while the engine is stopped, since the buttons are set for that state without
// asking isRunning. Registration order matters: the engine plans its channels and starts file
// inputs in that order. A second call adds nothing, because addBird ignores a bird it already
// holds.
void TForm1::prepareEngine() {
  // The engine drives the ten bird controls of the channel panels, in channel order.
  for (int n = 1; n <= 10; ++n) ztBirdEngine1->addBird(widget<TztBird>(QString("ztBird%1").arg(n)));
  // Stopped at start: Start, Save Default and Load Config on, Stop off (the Play buttons
  // are built off).
  btnStartEngine->setEnabled(true);
  // save_config is not set here and keeps the state it had.
  SaveDefault->setEnabled(true);
  loadConfig->setEnabled(true);
  // Registering birds starts nothing, so until StartEngine runs there is nothing to stop;
  // StopEngine would just return 0.
  btnStopEngine->setEnabled(false);
}
