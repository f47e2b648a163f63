// The Train and Reset buttons and each session's quota, gap and odds.
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include "platform/prompts.h"
#include "shell/wiring.h"
#include "training/rules/session_editing.h"
#include "training/rules/training_switch.h"
#include "widgets/filelistbox.h"
#include "widgets/numlab.h"
#include "widgets/spinbutton.h"

namespace {
// Where the Train button's warnings open on the screen.
const QPoint kTrainWarningPosition{80, 10};

// The channel of a "Reset" button (Reset1 .. Reset10), -1 for any other sender.
int channelOfReset(const TForm1* f, const QObject* sender) {
  for (int c = 0; c < 10; ++c)
    if (f->findChild<QPushButton*>(QString("Reset%1").arg(c + 1)) == sender) return c;
  return -1;
}
}  // namespace

// A channel's training switch: the Train buttons of the Main tab and of the sessions page
// always stand together. Pressing it evaluates the channel and warns about what keeps it
// from training; releasing it ends both sessions and hides the notice on the box.
void TForm1::train1Click(QObject* sender) {
  int c = indexOfSender(trainButtons, sender);
  if (c < 0) c = indexOfSender(sessionTrainButtons, sender);
  if (c < 0) return;
  const bool pressed = static_cast<QToolButton*>(sender)->isChecked();
  trainButtons[c]->setChecked(pressed);
  sessionTrainButtons[c]->setChecked(pressed);
  evaluateChannel(c);

  if (trainButtons[c]->isChecked()) {
    using namespace tirra::training;
    const bool anyEnabled = [this, c] {
      auto t = training();
      return t->sessions[2 * c].enabled || t->sessions[2 * c + 1].enabled;
    }();
    const TrainingReadiness readiness{
        .anySessionEnabled = anyEnabled,
        .channelActive = activeBoxes[c]->isChecked(),
        .anySoundSelected = soundListBoxes[2 * c]->itemIndex() >= 0 || soundListBoxes[2 * c + 1]->itemIndex() >= 0};
    for (TrainWarning w : trainWarnings(readiness)) {
      tirra::prompts().message(tirra::MsgKind::Warning, QString::fromStdString(trainWarningText(w)),
                               kTrainWarningPosition);
      if (w == TrainWarning::NoSessionEnabled) {
        trainButtons[c]->setChecked(false);
        sessionTrainButtons[c]->setChecked(false);
        // The bird row's `training` column follows the switch at once, not at the next
        // evaluation: other programs of the lab read it.
        evaluateChannel(c);
        return;
      }
    }
    return;
  }
  {
    auto t = training();
    t->sessions[2 * c].active = false;
    t->sessions[2 * c + 1].active = false;
  }
  playbackErrorLabels[c]->setVisible(false);
}

// "Reset" (erase pecks): the channel's recordings of the day, its three playback counters
// and both sessions' playback counts go to 0, which gives both sessions their full quota
// again. Gap timers, lists and play counts stay.
void TForm1::Reset1Click(QObject* sender) {
  const int c = channelOfReset(this, sender);
  if (c < 0) return;
  recordingsToday[c] = 0;
  recordedBars[c]->setValue(0);
  playbackCountLabels[2 * c]->setValue(0);
  playbackCountLabels[2 * c + 1]->setValue(0);
  passivePlayedLabels[c]->setValue(0);
  auto t = training();
  t->sessions[2 * c].songsPlayed = 0;
  t->sessions[2 * c + 1].songsPlayed = 0;
}

void TForm1::enable_quota1Click(QObject* sender) {
  const int s = indexOfSender(enableQuotaBoxes, sender);
  if (s < 0) return;
  const bool on = enableQuotaBoxes[s]->isChecked();
  training()->sessions[s].quotaEnabled = on;
  quotaLabels[s]->setVisible(on);
  quotaUpDowns[s]->setVisible(on);
}

namespace {
// One step of a session's arrows: the label shows what the new position gives, from the
// position and what the label showed, and the session keeps that value.
template <class Value, class Rule>
void arrowStep(TForm1* f, const std::array<UpDown*, 20>& arrows, const std::array<NumLab*, 20>& labels,
               QObject* sender, Value SessionRecord::*field, Rule rule) {
  const int s = indexOfSender(arrows, sender);
  if (s < 0) return;
  const Value value = rule(arrows[s]->position(), labels[s]->value());
  labels[s]->setValue(value);
  f->training()->sessions[s].*field = value;
}
}  // namespace

void TForm1::quota_UpDown1Changing(QObject* sender) {
  arrowStep(this, quotaUpDowns, quotaLabels, sender, &SessionRecord::quota,
            [](int position, double) { return tirra::training::quotaFromPosition(position); });
}

// A tenth of a second a step, kept as the single float the tick turns into ticks.
void TForm1::gap_UpDown1Changing(QObject* sender) {
  arrowStep(this, gapUpDowns, gapLabels, sender, &SessionRecord::gap,
            [](int position, double) { return tirra::training::gapFromPosition(position); });
}

// Hundredths per second a step; at the bottom each step halves what the label shows.
void TForm1::passive_odds_UpDown1Changing(QObject* sender) {
  arrowStep(this, passiveOddsUpDowns, passiveOddsLabels, sender, &SessionRecord::odds, [](int position, double shown) {
    return tirra::training::oddsAfterStep(position, static_cast<float>(shown));
  });
}

