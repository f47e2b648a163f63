// The twenty sessions in the `sessions` table: row s+1 is session s and also carries the
// folder and selected sound of sound list s. Read once at start-up; written by "Save" and
// on closing.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>

#include "platform/paths.h"
#include "shell/tform1.h"
#include "training/rules/session_editing.h"
#include "training/rules/stored_session.h"
#include "widgets/colours.h"
#include "widgets/filelistbox.h"
#include "widgets/numlab.h"
#include "widgets/radiogroup.h"
#include "widgets/shape.h"
#include "widgets/spinbutton.h"

namespace {
int flag(bool on) { return on ? 1 : 0; }
}  // namespace

void TForm1::loadSession(int s) {
  if (!sessions.isOpen()) sessions.open();
  sessions.moveTo(s + 1);
  const int c = s / 2;

  const bool enabled = sessions.fieldInt("enabled") != 0;
  training()->sessions[s].enabled = enabled;
  sessionBoxes[s]->setChecked(enabled);
  enableSession(s);
  if (sessionBoxes[s]->isChecked()) sessionPanels[s]->setVisible(true);

  // Read into a copy and written back whole: the key path's lock is never held while
  // the window does other work.
  SessionRecord r = training()->sessions[s];
  r.active = sessions.fieldInt("state") != 0;
  r.startHour = sessions.fieldInt("start_hour");
  r.startMinute = sessions.fieldInt("start_min");
  r.endHour = sessions.fieldInt("end_hour");
  r.endMinute = sessions.fieldInt("end_min");
  r.randomOnset = sessions.fieldInt("random_onset") != 0;
  r.randomOnsetDelay = sessions.fieldInt("random_onset_delay");
  r.quotaEnabled = sessions.fieldInt("enable_quota") != 0;
  r.quota = sessions.fieldInt("quota");
  r.songsPlayed = 0;  // a quota begins afresh after every start
  r.gap = static_cast<float>(sessions.fieldDouble("gap"));
  r.gapTimer = sessions.fieldInt("gap_timer");
  r.control = sessions.fieldInt("operant");
  r.odds = static_cast<float>(sessions.fieldDouble("odds"));
  r.playbackList = sessions.fieldInt("playback_list");
  // Values no window could have set (hours 99, a negative gap timer, a list number that
  // names no list) are brought into range here; the row keeps them until the next save.
  tirra::training::sanitizeLoaded(r);
  training()->sessions[s] = r;

  if (r.active) boxShapes[c]->setBrushColor(colours::Teal);
  showSessionTimes(s);
  onsetTimingGroups[s]->setItemIndex(r.randomOnset ? 1 : 0);

  // A stored folder that is not there now (a drive not mapped, a share not mounted) stays
  // the list's folder: the list shows "folder not found: ..." and the row keeps it, so the
  // list reads it again once it is back.
  const QString folder = sessions.fieldText("sound_folder");
  soundListBoxes[s]->setFolder(folder);
  if (!QDir(tirra::localPath(folder)).exists())
    systemMessage(QStringLiteral("Sound list %1 of channel %2: folder not found: %3")
                      .arg(s % 2 == 0 ? QString::number(c + 1) : QString::number(c + 1) + "a")
                      .arg(c + 1)
                      .arg(folder));
  folderEdits[s]->setText(soundListBoxes[s]->folder() + "\\");

  enableQuotaBoxes[s]->setChecked(r.quotaEnabled);
  quotaLabels[s]->setVisible(enableQuotaBoxes[s]->isChecked());
  quotaLabels[s]->setValue(r.quota);
  gapLabels[s]->setValue(r.gap);
  // The arrows stand at the values loaded, so that one click steps from what is shown.
  quotaUpDowns[s]->setPosition(tirra::training::quotaPosition(r.quota));
  gapUpDowns[s]->setPosition(tirra::training::gapPosition(r.gap));
  passiveOddsUpDowns[s]->setPosition(tirra::training::oddsPosition(r.odds));

  playbackControlCombos[s]->setCurrentIndex(r.control >= 0 && r.control <= 3 ? r.control : -1);
  if (r.control == 0) passivePanels[s]->setVisible(true);
  soundListBoxes[s]->setItemIndex(sessions.fieldInt("song_index"));
  passiveOddsLabels[s]->setValue(r.odds);

  playbackListCombos[s]->setCurrentIndex(r.playbackList);
  switch (playbackListCombos[s]->currentIndex()) {
    case 0:
    case 1:
      playbackControlCombos[s]->setEnabled(true);
      break;
    case 2:
      playbackControlCombos[s]->setCurrentIndex(3);
      training()->sessions[s].control = 3;
      playbackControlCombos[s]->setEnabled(false);
      passivePanels[s]->setVisible(false);
      break;
  }
  sessionLoaded[s] = true;
}

void TForm1::saveSession(int s) {
  // A start-up that stopped before the sessions were read must not overwrite the lab's
  // stored sessions with blank records.
  if (!sessionLoaded[s]) return;
  const SessionRecord r = training()->sessions[s];
  if (!sessions.isOpen()) sessions.open();
  sessions.moveTo(s + 1);
  sessions.edit();
  sessions.setField("enabled", flag(r.enabled));
  sessions.setField("state", flag(r.active));
  sessions.setField("start_hour", r.startHour);
  sessions.setField("start_min", r.startMinute);
  sessions.setField("end_hour", r.endHour);
  sessions.setField("end_min", r.endMinute);
  sessions.setField("random_onset", flag(r.randomOnset));
  sessions.setField("random_onset_delay", r.randomOnsetDelay);
  sessions.setField("playback_list", r.playbackList);
  sessions.setField("sound_folder", soundListBoxes[s]->folder());
  sessions.setField("enable_quota", flag(r.quotaEnabled));
  sessions.setField("quota", r.quota);
  sessions.setField("song_played", r.songsPlayed);
  sessions.setField("gap", r.gap);
  sessions.setField("gap_timer", r.gapTimer);
  sessions.setField("operant", r.control);
  sessions.setField("odds", r.odds);
  sessions.setField("song_index", std::max(0, soundListBoxes[s]->itemIndex()));
  sessions.post();
}

void TForm1::saveAllSessions() {
  for (int s = 0; s < 20; ++s) saveSession(s);
}
