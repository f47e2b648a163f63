// The main timer: everything periodic happens here, on the user-interface thread.
#include <QLabel>
#include <QSlider>
#include <QCheckBox>
#include <QScopeGuard>
#include <QTabWidget>

#include "platform/clock.h"
#include "platform/service_notice.h"
#include "shell/tform1.h"
#include "widgets/colours.h"
#include "widgets/numlab.h"

int TForm1::tickRate() const { return 1000 / std::max(1, Timer1->interval()); }

// Gaps, odds and key timing count ticks, so a tick lost is time lost. The system drops
// the firings of a timer whose event loop wakes more than an interval late (the window
// drawing, a slow handler, a busy machine); the ticks that fell due meanwhile run here,
// one after the other, a bounded number at once. A tick that stops or restarts the timer
// ends them.
void TForm1::mainTimerFired() {
  const int run = Timer1->timerId();
  const qint64 intervalNs = static_cast<qint64>(std::max(1, Timer1->interval())) * 1000000;
  const int due = tickPacer.fired(run, intervalNs, tirra::steadyNs());
  for (int i = 0; i < due && Timer1->timerId() == run; ++i) Timer1Timer();
  tickPacer.ran(tirra::steadyNs());
  // Once the station has started, the keys and the sessions tick on the key clock, at
  // their own deadlines, while the timer runs.
  if (!firstTick && Timer1->isActive() && !keyClockRunning()) startKeyClock();
}

void TForm1::Timer1Timer() {
  ++ticksRun;
  // 1. The first tick initialises the station, once; the flag goes first so that an error
  //    in the initialisation never runs it again.
  if (firstTick) {
    // Without the server and without a settings copy to start from, a station nobody sees
    // waits: the start-up runs at the first tick after the server answered.
    if (!readyToStartUp()) return;
    firstTick = false;
    try {
      deferredInitialise();
    } catch (...) {
      if (startWhenReady) systemMessage("Recording was not started: the start-up did not finish.");
      throw;
    }
    // A service manager waiting for the station hears that it is ready.
    if (!wait->isVisible()) tirra::announceReady();
    // Started with --start: what a click on "Start" does, refusals and messages included,
    // except that nothing waits for a person (a channel whose folders cannot be made is
    // told in System Messages, not in a box).
    if (startWhenReady) {
      startingUnattended = true;
      const auto unattendedEnds = qScopeGuard([this] { startingUnattended = false; });
      btnStartEngineClick();
    }
  }

  // 2. Digital input, and 3. the training sessions while recording: the key path's tick.
  //    While the timer runs, the key clock runs these ticks on its own thread at their
  //    deadlines; a tick run by hand runs it here. Either way the window writes in the
  //    settings the ticks obey and shows what they changed.
  feedKeyPath();
  if (!keyClockRunning()) keyPath.tick();
  showKeyPath();

  // 4. Simple-recording epochs, while recording.
  if (engineRunning) runRecordingEpochs();

  // 5. Clock, every eleventh tick.
  ++tickCount;
  if (tickCount > 10) {
    const QDateTime moment = tirra::now();
    dateText = moment.date().toString("yyyy-MM-dd");
    timeText = moment.time().toString("HH:mm:ss");
    tickCount = 0;
    Label1->setText(timeText);
    clockHour = moment.time().hour();
    clockMinute = moment.time().minute();
  }

  // 6. Channels held back because their folders cannot be made are tried again.
  retryHeldChannels();

  // 7. Half-minute work.
  ++halfMinuteCount;
  if (static_cast<qint64>(Timer1->interval()) * halfMinuteCount > 30000) {
    halfMinuteCount = 0;
    endRecordingDay();
    lightsWork();
  }
}

void TForm1::timer_intervalChange() {
  const int interval = timer_interval->value();
  if (timer_val) timer_val->setValue(interval);
  // Short intervals get a precise timer (kept to the millisecond); longer ones may be
  // eased by the system to save wake-ups.
  Timer1->setTimerType(interval < 20 ? Qt::PreciseTimer : Qt::CoarseTimer);
  Timer1->setInterval(interval);  // restarts a running timer with the type
  if (keyClock) keyClock->setInterval(interval);
}
