// The "operant instrumentation" page: effector settings a lab can note down per key. The
// station shows them and their read-outs; nothing reads them and no output line is driven.
#include <QCheckBox>
#include <QFrame>
#include <QSlider>

#include "shell/tform1.h"
#include "widgets/numlab.h"

void TForm1::enable_operantClick() {
  widget<QWidget>("operant_tasks")->setVisible(widget<QCheckBox>("enable_operant")->isChecked());
}

void TForm1::effect_duration1Change(QObject* sender) {
  const int k = indexOfSender(effectDurationBars, sender);
  if (k >= 0) effectDurationLabels[k]->setValue(effectDurationBars[k]->value());
}

void TForm1::effect_delay1Change(QObject* sender) {
  const int k = indexOfSender(effectDelayBars, sender);
  if (k >= 0) effectDelayLabels[k]->setValue(effectDelayBars[k]->value());
}

void TForm1::gonogo_threshChange() {
  // The song number counts from 1.
  widget<NumLab>("gonogo_num")->setValue(widget<QSlider>("gonogo_thresh")->value() + 1);
}

void TForm1::passive_durationChange() {
  widget<NumLab>("passive_durationN")->setValue(widget<QSlider>("passive_duration")->value());
}

void TForm1::passive_delayChange() {
  widget<NumLab>("passive_delayN")->setValue(widget<QSlider>("passive_delay")->value());
}
