// The one-time start-up on the first tick of the main timer: clock, recording-control
// names, component arrays, tables, key wiring, training buttons, sessions and channels,
// bird rows, and at the end "Please wait" disappears. An error ends the sequence where it
// happens (the guard of the tick shows it) and leaves "Please wait" on screen.
#include <QLabel>

#include "platform/clock.h"
#include "platform/errorguard.h"
#include "platform/prompts.h"
#include "shell/folder_notes.h"
#include "shell/tform1.h"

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
  nameChannels();

  // 3. Component arrays, before anything below needs them.
  fillComponentArrays();
  connectKeyPath();  // what the key path's ticks reach, and the lists they play from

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

  // 7. Training buttons from the bird rows, and the recording values that follow them.
  SoundDurTbChange();
  loadTrainingButtons();
  applyRecordingStartValues();

  // 8. Sessions, then the ten channel rows.
  loadSessionsAndChannels();

  // 9. Channel panels from the recording controls.
  refreshChannelControls();

  // 10. Vocal-feedback switches from the bird rows.
  loadVocalFeedbackSwitches();

  // 11. Bird rows into the recording controls and the Animals page.
  if (current.isOpen()) loadBirdRows();

  // 12. Names as the recording controls now carry them.
  takeBirdNamesFromChannels();

  // 13. Name and age labels.
  refreshBirdNamesAndAges();

  // 14. Training buttons again.
  SoundDurTbChange();
  loadTrainingButtons();
  applyRecordingStartValues();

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
  sonogramWatch.start();  // a shown sonogram follows the channel's kept recordings

  // Key-peck rows that an earlier run left waiting (closed while the server was away,
  // killed, a power cut) go to the server from now on, not only after the first peck.
  openKeyPeckJournal();

  // The station watches its own health from now on.
  startHealthWatch();

  // Channels that answer their song are armed, and opened by their hours from now on.
  loadFeedbackPlans();
  startFeedbackGate();

  // The lab hears from the station from now on: a heartbeat once this tick is over, then
  // every 30 s.
  startLabReports();

  // Where the channels' folders land on this machine, drive by drive.
  tirra::shell::reportDrives(*this);

  // The rows just loaded, for a later start without the server.
  settingsCopyReady = true;
  writeSettingsCopyNow();
}


void TForm1::loadSessionsAndChannels() {
  for (int s = 0; s < 20; ++s) loadSession(s);
  for (int c = 0; c < 10; ++c) {
    loadChannelRow(c);
    refreshChannelPanel(c);
  }
  loadOutputPeriods();
  // The channel load frees every session's controls of an unlocked channel.
  keepListChoiceTriggersFixed();
}

