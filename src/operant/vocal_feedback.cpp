// Vocal feedback: a channel's self-feedback box shows its "feedback" mark on the Main
// page, and its peaks slider sets how many peaks of the bird's sound trigger auditory
// feedback. The peaks slider acts alike on all ten channels (the lab sets it on any box).
#include <QCheckBox>
#include <QLabel>
#include <QSlider>

#include "recording/component/bird_values.h"
#include "recording/component/ztbird.h"
#include "shell/tform1.h"
#include "widgets/numlab.h"

using tirra::rec::LongValue;

void TForm1::biofeedback1Click(QObject* sender) {
  const int c = indexOfSender(biofeedbackBoxes, sender);
  if (c < 0) return;
  // Stored with the channel and bird rows when those are saved, not here.
  feedbackLabels[c]->setVisible(biofeedbackBoxes[c]->isChecked());
}

void TForm1::feedback_delay1Change(QObject* sender) {
  const int c = indexOfSender(feedbackDelayBars, sender);
  if (c < 0) return;
  const int peaks = feedbackDelayBars[c]->value();
  delayLabels[c]->setValue(peaks);
  if (birdControls[c]) birdControls[c]->SetLongValue(LongValue::PeakTrigger, peaks);
}

void TForm1::loadVocalFeedbackSwitches() {
  for (int c = 0; c < 10; ++c) {
    current.moveTo(c + 3);
    if (current.fieldInt("bio_feedback") != 0) biofeedbackBoxes[c]->setChecked(true);
    if (biofeedbackBoxes[c]->isChecked()) feedbackLabels[c]->setVisible(true);
  }
}
