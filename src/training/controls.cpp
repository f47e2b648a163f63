// The training controls of the window: the families reached by channel, session or list,
// and the station-wide controls.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "shell/control_families.h"
#include "shell/tform1.h"
#include "widgets/filelistbox.h"
#include "widgets/numlab.h"
#include "widgets/radiogroup.h"
#include "widgets/shape.h"
#include "widgets/spinbutton.h"

using tirra::shell::family;

// Ties each member array to the widgets whose names fit its pattern. The last argument is the
// number carried by the widget of element 0, and it differs between arrays that share an index.
// For session index 3, sessionBoxes[3] is "session4" but playbackControlCombos[3] is
// "session_playback_control3"; for channel index 3, sessionLockButtons[3] is "session_lock4" but
// lockButtons[3] is "lock3". The patterns must stay equal to the names the page builders give, and
// a wrong start would pair handlers with a neighbour's control.
tirra::shell::ControlFamilies TForm1::trainingFamilies() {
  // The hour and minute arrays hold two spin buttons per session: session s has its start at
  // element 2*s and its end at 2*s + 1, so session index 3 owns "session_hours7" and
  // "session_hours8". Sound lists pair up the same way, channel index c owning lists 2*c and 2*c +
  // 1. listPanels holds only the panels of the second lists.
  return {
      // per channel
      family("trainButtons", trainButtons, "train%1", 1),
      family("sessionTrainButtons", sessionTrainButtons, "train%1a", 1),
      family("boxShapes", boxShapes, "Box%1", 1),
      family("passivePlayedLabels", passivePlayedLabels, "passive_played%1", 1),
      family("playingImages", playingImages, "playing%1", 1),
      family("playbackErrorLabels", playbackErrorLabels, "playback_error%1", 1),
      family("muteRecordingBoxes", muteRecordingBoxes, "playback_mute_rec%1", 1),
      family("switchQuotaBars", switchQuotaBars, "switch_quota_Tb%1", 1),
      family("switchQuotaLabels", switchQuotaLabels, "switch_quota%1", 1),
      family("switchListsBoxes", switchListsBoxes, "switch_lists%1", 1),
      family("listPanels", listPanels, "list_%1a", 1),
      family("lockButtons", lockButtons, "lock%1", 0),
      family("sessionLockButtons", sessionLockButtons, "session_lock%1", 1),
      // per session
      family("sessionBoxes", sessionBoxes, "session%1", 1),
      family("sessionPanels", sessionPanels, "session_panel%1", 1),
      family("passivePanels", passivePanels, "passive_panel%1", 1),
      family("sessionStartLabels", sessionStartLabels, "session_startL%1", 1),
      family("sessionEndLabels", sessionEndLabels, "session_endL%1", 1),
      family("sessionWindowLabels", sessionWindowLabels, "session_window%1", 1),
      family("sessionHourButtons", sessionHourButtons, "session_hours%1", 1),
      family("sessionMinuteButtons", sessionMinuteButtons, "session_min%1", 1),
      family("quotaLabels", quotaLabels, "quota%1", 1),
      family("quotaUpDowns", quotaUpDowns, "quota_UpDown%1", 1),
      family("enableQuotaBoxes", enableQuotaBoxes, "enable_quota%1", 1),
      family("gapLabels", gapLabels, "gap%1", 1),
      family("gapUpDowns", gapUpDowns, "gap_UpDown%1", 1),
      family("passiveOddsLabels", passiveOddsLabels, "passive_odds%1", 1),
      family("passiveOddsUpDowns", passiveOddsUpDowns, "passive_odds_UpDown%1", 1),
      family("onsetTimingGroups", onsetTimingGroups, "onset_timing%1", 1),
      family("playbackControlCombos", playbackControlCombos, "session_playback_control%1", 0),
      family("playbackListCombos", playbackListCombos, "session_playback_list%1", 0),
      family("playbackCountLabels", playbackCountLabels, "Playbacks%1", 1),
      // per sound list
      family("folderEdits", folderEdits, "playbacks_folder%1", 0),
      family("inputButtons", inputButtons, "input%1", 0),
      family("playButtons", playButtons, "play%1", 0),
      family("randomSwitchBoxes", randomSwitchBoxes, "random_switch%1", 0),
      family("autoScrollBoxes", autoScrollBoxes, "auto_scroll%1", 0),
      family("resetCountsButtons", resetCountsButtons, "reset_counts%1", 0),
      family("soundListBoxes", soundListBoxes, "playbacks_%1", 0),
      family("songLabels", songLabels, "song%1", 0),
      family("playCountLabels", playCountLabels, "Play_counts%1", 0),
  };
}

// Looks up the controls that exist once in the window. The pages must be built first, because
// widget throws when the window does not carry the name. Until this has run the four pointers are
// null.
void TForm1::findTrainingControls() {
  sessionLb = widget<QLabel>("sessionLb");
  // Both hour read-outs are made by settingsPage, starting at 9 and 21.
  lightsOn = widget<NumLab>("lightsOn");
  lightsOff = widget<NumLab>("lightsOff");
  dont_train_at_night = widget<QCheckBox>("dont_train_at_night");
}
