// Sessions against the clock and the light period, and each channel's training display:
// which sessions are in effect, the box Teal or Black with "Off Session", the key shapes
// and passive sign of the enabled sessions, and the `training` column of the bird row.
#include <QCheckBox>
#include <QLabel>
#include <QToolButton>

#include "platform/random.h"
#include "recording/component/ztbird.h"
#include "shell/wiring.h"
#include "training/rules/session_schedule.h"
#include "widgets/colours.h"
#include "widgets/numlab.h"
#include "widgets/radiogroup.h"
#include "widgets/shape.h"
#include "widgets/spinbutton.h"

namespace {
const tirra::training::RandomBelow kRandom = [](int n) { return tirra::randomBelow(n); };

// The bird row's `training` column follows the Train button. It is written only when it
// differs from the row as read: every channel is evaluated every half minute, and ten
// needless updates each time would hold the window's thread on the server.
void writeTraining(tirra::db::Table& settings, int c, bool on) {
  settings.moveTo(c + 3);
  if ((settings.fieldInt("training") != 0) == on) return;
  settings.edit();
  settings.setField("training", on ? 1 : 0);
  settings.post();
}
}  // namespace

bool TForm1::inWindow(int s) {
  return tirra::training::inWindow(training()->sessions[s], clockHour, clockMinute);
}

void TForm1::evaluateSession(int s) {
  // The onset group on the page is what counts; the record mirrors it for storage.
  const bool randomOnset = onsetTimingGroups[s]->itemIndex() != 0;
  const bool night = nightTime();
  using tirra::training::Evaluation;
  Evaluation evaluation;
  {
    auto t = training();
    SessionRecord& r = t->sessions[s];
    r.randomOnset = randomOnset;
    evaluation = tirra::training::evaluateSession(r, clockHour, clockMinute, kRandom, night);
    if (evaluation == Evaluation::Inactive) r.active = false;
  }
  // A beginning swaps lists and clears counters on screen: not under the lock.
  if (evaluation == Evaluation::Begins) startSession(s);
}

// A session begins: lists switched on every channel that asks for it (every other
// beginning), its playback count and the counters it owns cleared. A session with a random
// onset runs these actions once, when its onset comes, not while it waits.
void TForm1::startSession(int s) {
  const int c = s / 2;
  const auto begin = tirra::training::beginSession(training()->sessions[s], s, sessionStartCount);
  if (begin.swapLists) {
    std::array<bool, 10> checked{};
    for (int k = 0; k < 10; ++k) checked[k] = switchListsBoxes[k]->isChecked();
    for (int k : tirra::training::channelsToSwap(checked)) swapChannelLists(k);
  }
  if (begin.resetKey1) playbackCountLabels[2 * c]->setValue(0);
  if (begin.resetKey2) playbackCountLabels[2 * c + 1]->setValue(0);
  if (begin.resetPassive) passivePlayedLabels[c]->setValue(0);
}

void TForm1::evaluateChannel(int c) {
  if (!trainButtons[c]->isChecked()) {
    keyShapes[2 * c]->setVisible(false);
    keyShapes[2 * c + 1]->setVisible(false);
    playingImages[c]->setVisible(false);
    if (current.isOpen()) writeTraining(current, c, false);
    return;
  }
  evaluateSession(2 * c);
  evaluateSession(2 * c + 1);
  SessionRecord first, second;
  {
    auto t = training();
    first = t->sessions[2 * c];
    second = t->sessions[2 * c + 1];
  }
  if (first.active || second.active) {
    playbackErrorLabels[c]->setVisible(false);
    boxShapes[c]->setBrushColor(colours::Teal);
  } else {
    playbackErrorLabels[c]->setText("Off Session");
    playbackErrorLabels[c]->setVisible(true);
    boxShapes[c]->setBrushColor(colours::Black);
  }
  // Keys and the passive sign follow the enabled sessions, also outside their windows.
  auto listens = [](const SessionRecord& r, int key) { return r.enabled && (r.control == key || r.control == 3); };
  keyShapes[2 * c]->setVisible(listens(first, 1) || listens(second, 1));
  keyShapes[2 * c + 1]->setVisible(listens(first, 2) || listens(second, 2));
  playingImages[c]->setVisible((first.enabled && first.control == 0) || (second.enabled && second.control == 0));
  // Written whether or not the table is open: a closed table raises its error here.
  writeTraining(current, c, true);
}

bool TForm1::nightTime() const {
  return tirra::training::nightTime(clockHour, static_cast<int>(lightsOn->value()),
                                    static_cast<int>(lightsOff->value()));
}

// The lights step of the half-minute work: at night the schedule rests (every session
// keeps its state); by day every channel is evaluated and the ages refreshed. The first
// day's work after a night begins a new training day: every session inside its window
// begins afresh, with its full quota.
void TForm1::lightsWork() {
  if (nightTime()) {
    nightSinceLastDay = true;
    colours::setBackground(sessionLb, colours::Black);
    sessionLb->setText(dont_train_at_night->isChecked() ? "Training off" : "Lights off");
    return;
  }
  if (nightSinceLastDay) {
    nightSinceLastDay = false;
    tirra::training::beginTrainingDay(training()->sessions);
  }
  colours::setBackground(sessionLb, colours::Teal);
  sessionLb->setText("Playbacks");
  for (int c = 0; c < 10; ++c) evaluateChannel(c);
  refreshAges();
}

// Lights on and off: whole hours, one per click, without bounds.
void TForm1::lights_onCtrlUpClick() { lightsOn->setValue(lightsOn->value() + 1); }
void TForm1::lights_onCtrlDownClick() { lightsOn->setValue(lightsOn->value() - 1); }
void TForm1::lights_offCtrlUpClick() { lightsOff->setValue(lightsOff->value() + 1); }
void TForm1::lights_offCtrlDownClick() { lightsOff->setValue(lightsOff->value() - 1); }

void TForm1::loadTrainingButtons() {
  if (!current.isOpen()) return;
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
