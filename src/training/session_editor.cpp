// The "sessions" page: enabling, times, trigger, list, onset, lock, shortcuts. Every
// change acts on the session in memory at once; the sessions reach their rows on "Save"
// and on closing.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include "shell/wiring.h"
#include "training/rules/session_editing.h"
#include "training/rules/session_schedule.h"
#include "widgets/radiogroup.h"
#include "widgets/spinbutton.h"

namespace {

using tirra::training::SessionTime;

// Time spin button k (0..39) edits the start (even k) or the end (odd k) of session k / 2.
struct EditedTime {
  int session;
  bool end;
};
EditedTime editedTime(int k) { return {k / 2, k % 2 == 1}; }

// Kinds of `control` and `playbackList` the combo boxes choose.
constexpr int kPassive = 0;
constexpr int kEitherKey = 3;
constexpr int kKeyPerList = 2;

}  // namespace

// One step of a time spin button: the session's start or end moves, its label follows,
// and the channel is evaluated so that a session moved into or out of its window starts
// or stops at once.
template <class Step>
static void stepSessionTime(TForm1* f, const std::array<SpinButton*, 40>& family, QObject* sender, Step step) {
  const int k = indexOfSender(family, sender);
  if (k < 0) return;
  const EditedTime t = editedTime(k);
  {
    auto training = f->training();
    SessionRecord& r = training->sessions[t.session];
    std::int32_t& hour = t.end ? r.endHour : r.startHour;
    std::int32_t& minute = t.end ? r.endMinute : r.startMinute;
    const SessionTime stepped = step(SessionTime{hour, minute});
    hour = stepped.hour;
    minute = stepped.minute;
  }
  f->showSessionTimes(t.session);
  f->evaluateChannel(t.session / 2);
}

// The start and end as the labels beside the arrows show them, and the window in words.
void TForm1::showSessionTimes(int s) {
  const SessionRecord r = training()->sessions[s];
  using tirra::training::formatSessionTime;
  sessionStartLabels[s]->setText(QString::fromStdString(formatSessionTime(r.startHour, r.startMinute)));
  sessionEndLabels[s]->setText(QString::fromStdString(formatSessionTime(r.endHour, r.endMinute)));
  sessionWindowLabels[s]->setText(QString::fromStdString(tirra::training::describeWindow(r)));
}

void TForm1::session_min1UpClick(QObject* sender) {
  stepSessionTime(this, sessionMinuteButtons, sender, tirra::training::minuteUp);
}
void TForm1::session_min1DownClick(QObject* sender) {
  stepSessionTime(this, sessionMinuteButtons, sender, tirra::training::minuteDown);
}
void TForm1::session_hours1UpClick(QObject* sender) {
  stepSessionTime(this, sessionHourButtons, sender, tirra::training::hourUp);
}
void TForm1::session_hours1DownClick(QObject* sender) {
  stepSessionTime(this, sessionHourButtons, sender, tirra::training::hourDown);
}

// A session switched on or off by its check box: its panel follows, and the channel's
// training display at once.
void TForm1::enableSession(int s) {
  training()->sessions[s].enabled = sessionBoxes[s]->isChecked();
  sessionPanels[s]->setVisible(sessionBoxes[s]->isChecked());
  evaluateChannel(s / 2);
}

void TForm1::session1Click(QObject* sender) {
  const int s = indexOfSender(sessionBoxes, sender);
  if (s >= 0) enableSession(s);
}

// The trigger: a passive session shows its odds, an operant one hides them; the channel's
// keys and passive sign follow at once.
void TForm1::session_playback_control0Change(QObject* sender) {
  const int s = indexOfSender(playbackControlCombos, sender);
  if (s < 0) return;
  const int i = playbackControlCombos[s]->currentIndex();
  if (i == kPassive) {
    training()->sessions[s].control = kPassive;
    passivePanels[s]->setVisible(true);
  } else if (i > kPassive) {
    training()->sessions[s].control = i;
    passivePanels[s]->setVisible(false);
  }
  evaluateChannel(s / 2);
}

// The list: "Key1->list ; Key2->list a" plays by the key pecked, so it needs both keys and
// fixes the trigger to either key. The channel's keys follow at its next evaluation.
void TForm1::session_playback_list0Change(QObject* sender) {
  const int s = indexOfSender(playbackListCombos, sender);
  if (s < 0) return;
  const int i = playbackListCombos[s]->currentIndex();
  if (i == 0 || i == 1) {
    playbackControlCombos[s]->setEnabled(true);
    training()->sessions[s].playbackList = i;
  } else if (i == kKeyPerList) {
    playbackControlCombos[s]->setCurrentIndex(kEitherKey);
    training()->sessions[s].control = kEitherKey;
    playbackControlCombos[s]->setEnabled(false);
    passivePanels[s]->setVisible(false);
    training()->sessions[s].playbackList = kKeyPerList;
  }
}

void TForm1::onset_timing1Click(QObject* sender) {
  const int s = indexOfSender(onsetTimingGroups, sender);
  if (s >= 0) training()->sessions[s].randomOnset = onsetTimingGroups[s]->itemIndex() != 0;
}

void TForm1::session_lock2Click(QObject* sender) {
  const int c = indexOfSender(sessionLockButtons, sender);
  if (c >= 0) applySessionLock(c);
}

// The channel's sessions locked against accidental changes, or free again, as its Lock
// button stands. Unlocking frees every control it locked, also a trigger box that the
// list choice had fixed. No session value changes.
void TForm1::applySessionLock(int c) {
  const bool locked = sessionLockButtons[c]->isChecked();
  sessionLockButtons[c]->setText(locked ? "Unlock" : "Lock");
  for (int s = 2 * c; s <= 2 * c + 1; ++s) {
    const std::initializer_list<QWidget*> controls = {
        sessionBoxes[s],       sessionStartLabels[s], sessionEndLabels[s],        onsetTimingGroups[s],
        enableQuotaBoxes[s],   quotaUpDowns[s],       gapUpDowns[s],              passiveOddsUpDowns[s],
        playbackControlCombos[s], playbackListCombos[s]};
    for (QWidget* w : controls) w->setEnabled(!locked);
  }
  for (int k = 4 * c; k < 4 * c + 4; ++k) {
    sessionHourButtons[k]->setVisible(!locked);
    sessionMinuteButtons[k]->setVisible(!locked);
  }
}

namespace {
// Shows the page of the Playbacks tab with that object name.
void showPlaybacksPage(TForm1* f, const char* page) {
  auto* tabs = f->widget<QTabWidget>("playbacks_tabs");
  tabs->setCurrentWidget(f->widget<QWidget>(page));
}
}  // namespace

// The shortcuts of the "settings" page.
void TForm1::BitBtn2Click() { showPlaybacksPage(this, "playbacks_sounds"); }
void TForm1::BitBtn3Click() { showPlaybacksPage(this, "playbacks_sessions"); }
void TForm1::BitBtn4Click() { controls->setCurrentWidget(devices); }
void TForm1::BitBtn5Click() { showPlaybacksPage(this, "playbacks_feedback"); }

void TForm1::keepListChoiceTriggersFixed() {
  // A session that plays key 1 to the first list and key 2 to the second has its trigger
  // fixed to either key, as its list choice keeps it while the station runs.
  for (int s = 0; s < 20; ++s)
    if (training()->sessions[s].playbackList == 2) playbackControlCombos[s]->setEnabled(false);
}
