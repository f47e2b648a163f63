// The one-time start-up on the first tick of the main timer: clock, recording-control
// names, component arrays, tables, key wiring, training buttons, sessions and channels,
// bird rows, and at the end "Please wait" disappears. An error ends the sequence where it
// happens (the guard of the tick shows it) and leaves "Please wait" on screen.
#include <QComboBox>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/errorguard.h"
#include "platform/prompts.h"
#include "recording/bird_props.h"
#include "recording/component/bird_values.h"
#include "recording/component/ztbird.h"
#include "shell/folder_notes.h"
#include "shell/tform1.h"

using tirra::rec::FloatValue;
using tirra::rec::LongValue;
using tirra::rec::StringValue;

namespace {
const char* const kKeyLinesError = "data array error, the NIDAQ table might be corrupted";
}

void TForm1::deferredInitialise() {
  // 1. Clock.
  const QDateTime moment = tirra::now();
  dateText = moment.date().toString("yyyy-MM-dd");
  timeText = moment.time().toString("HH:mm:ss");
  clockHour = moment.time().hour();
  clockMinute = moment.time().minute();

  // 2. Channel letters a..j and the provisional names 1..10.
  for (int c = 0; c < 10; ++c) {
    TztBird* bird = widget<TztBird>(QString("ztBird%1").arg(c + 1));
    bird->SetStringValue(StringValue::Letter, QString(QChar('a' + c)));
    bird->SetStringValue(StringValue::BirdName, QString::number(c + 1));
  }

  // 3. Component arrays, before anything below needs them.
  fillComponentArrays();

  // Without the server the tables were opened from the settings copy at the first tick
  // (readyToStartUp), and steps 4 and 5 are the server's.
  if (!MyConnection1.offline()) {
    // 4. Missing tables are created with their defaults.
    if (!tableExists("settings")) createSettingsTable();
    if (!tableExists("key_pecks")) createKeyPecksTable();
    if (!tableExists("nidaq")) createNidaqTable();
    if (!tableExists("channels")) createChannelsTable();
    if (!tableExists("animals")) createAnimalsTable();
    if (!tableExists("sessions")) createSessionsTable();
    // What an earlier run changed while the server was away, before the rows are read.
    writeChangesKeptInCopy();

    // 5. Opens, each guarded with its own message.
    openTables();
  }

  // 6. Key wiring.
  try {
    loadKeyLines();
  } catch (...) {
    tirra::prompts().message(tirra::MsgKind::Plain, kKeyLinesError);
  }

  // 7. Training buttons from the bird rows.
  loadTrainingButtons();

  // 8. Sessions, then the ten channel rows.
  loadSessionsAndChannels();

  // 9. Channel panels from the recording controls.
  refreshChannelControls();

  // 10. Vocal-feedback switches from the bird rows.
  for (int c = 0; c < 10; ++c) {
    current.moveTo(c + 3);
    if (current.fieldInt("bio_feedback") != 0) biofeedbackBoxes[c]->setChecked(true);
    if (biofeedbackBoxes[c]->isChecked()) feedbackLabels[c]->setVisible(true);
  }

  // 11. Bird rows into the recording controls and the Animals page.
  if (current.isOpen()) loadBirdRows();

  // 12. Names as the recording controls now carry them.
  for (int c = 0; c < 10; ++c) birdNames[c] = birdControls[c]->GetStringValue(StringValue::BirdName);

  // 13. Name and age labels.
  refreshBirdNamesAndAges();

  // 14. Training buttons again.
  loadTrainingButtons();

  // 15. Schedule of every channel.
  for (int c = 0; c < 10; ++c) evaluateChannel(c);

  // 16. Station-wide display settings on every channel.
  MaxDurChange();
  speedChange();
  display_typesClick();
  pre_thresh_bufferChange();

  // 17. Ready. What the controls now show of each channel's rows is what a save writes
  //     back as loaded, unless the user changes it.
  rememberChannelRowsAsStarted();
  wait->setVisible(false);

  // Key-peck rows that an earlier run left waiting (closed while the server was away,
  // killed, a power cut) go to the server from now on, not only after the first peck.
  openKeyPeckJournal();

  // Where the channels' folders land on this machine, drive by drive.
  tirra::shell::reportDrives(*this);

  // The rows just loaded, for a later start without the server.
  settingsCopyReady = true;
  writeSettingsCopyNow();
}

void TForm1::loadTrainingButtons() {
  SoundDurTbChange();
  if (current.isOpen()) {
    current.moveTo(2);
    for (int c = 0; c < 10; ++c) {
      current.next();  // record c+3, the bird row of channel c
      // The Train buttons of the Main page and of the sessions page are one switch.
      trainButtons[c]->setChecked(current.fieldInt("training") != 0);
      sessionTrainButtons[c]->setChecked(trainButtons[c]->isChecked());
      // evaluateChannel leaves `current` on record c+3, so the next move reaches the next
      // channel's row.
      evaluateChannel(c);
    }
  }
  SoundDurTbChange();
  minimum_recording_durationChange();
  for (int c = 0; c < 10; ++c) {
    CZT_OCX_BirdProps props;
    props.readFromBird(birdControls[c]);
    props.m_lValue14 = 32767;
    props.writeToBird(birdControls[c]);
  }
}

void TForm1::loadSessionsAndChannels() {
  for (int s = 0; s < 20; ++s) loadSession(s);
  for (int c = 0; c < 10; ++c) {
    loadChannelRow(c);
    refreshChannelPanel(c);
  }
  // The channel load frees every session's controls of an unlocked channel; a session
  // that plays key 1 to the first list and key 2 to the second still has its trigger
  // fixed to either key, as its list choice keeps it while the station runs.
  for (int s = 0; s < 20; ++s)
    if (sessionRecords[s].playbackList == 2) playbackControlCombos[s]->setEnabled(false);
}

namespace {
// A bar position from a control's value, truncated toward zero. A stored value no bar
// reaches (a volume of -2147483648, a gain of 1e30) puts the bar at its end, and one that
// is not a number at 0; the control keeps the value as stored.
int barPosition(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(v, -1e9, 1e9));
}
}  // namespace

void TForm1::refreshChannelControls() {
  channelControlsLoaded = false;
  for (int c = 0; c < 10; ++c) {
    TztBird* bird = birdControls[c];
    volumeBars[c]->setValue(std::max(0, barPosition(-double(bird->GetLongValue(LongValue::PlaybackVolume)) / 1000)));
    tmpSoundEdits[c]->setText(bird->GetStringValue(StringValue::TempFolder));
    saveEdits[c]->setText(bird->GetStringValue(StringValue::Stage1Folder));
    thresholdBars[c]->setValue(bird->GetLongValue(LongValue::Threshold) / 320);
    gainBars[c]->setValue(barPosition(-double(bird->GetFloatValue(FloatValue::PeakGain))));
  }
  channelControlsLoaded = true;
}
