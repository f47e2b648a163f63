#pragma once
// How many ticks a periodic timer's handler runs when the timer fires: the ticks that
// fell due since the last ones ran. A timer whose event loop wakes late (drawing, other
// work on the window's thread, a busy machine) fires once for several intervals and the
// system timer drops the rest; counting them here keeps gaps, odds and key timing, which
// count ticks, running at the rate. A long stall is not made up in a burst: at most
// kMostAtOnce ticks run at once and the rest are let go.
#include <QtGlobal>

namespace tirra {

class TickPacer {
 public:
  static constexpr int kMostAtOnce = 50;

  // The timer fired at nowNs (steady clock); run is what tells one start of the timer
  // from the next (a restarted timer counts afresh). Returns the ticks to run now: the
  // intervals passed since the last tick was due, to the nearest whole one, so that a
  // firing a little early or late runs its one tick and the count never drifts.
  int fired(int run, qint64 intervalNs, qint64 nowNs);
  // The ticks have run, at nowNs: ticks that took longer than kMostAtOnce intervals are
  // not made up afterwards.
  void ran(qint64 nowNs);

 private:
  bool counting_ = false;
  int run_ = 0;
  qint64 intervalNs_ = 0;
  qint64 lastNs_ = 0;  // when the last tick run was due
};

}  // namespace tirra
