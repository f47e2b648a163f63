// Connects the window's handlers to its widgets: the shell's own here, then each
// concern's, wired in its own folder (see shell/wiring.h).
#include <QSlider>

#include "shell/wiring.h"

void TForm1::connectHandlers() {
  connectShellHandlers();
  connectPersistenceHandlers();
  connectRecordingHandlers();
  connectTrainingHandlers();
  connectOperantHandlers();
  connectRecordsHandlers();
}

void TForm1::connectShellHandlers() {
  connect(Timer1, &QTimer::timeout, this, [this] { tirra::guard([this] { Timer1Timer(); }); });
  tirra::wiring::onWidget<QSlider>(this, "timer_interval", &QSlider::valueChanged,
                                   [](TForm1* f) { f->timer_intervalChange(); });
}
