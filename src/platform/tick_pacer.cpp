/*
 * Turns timer firings into tick counts by moving a due time forward in whole intervals.
 */
#include "platform/tick_pacer.h"

#include <algorithm>

namespace tirra {

int TickPacer::fired(int run, qint64 intervalNs, qint64 nowNs) {
  intervalNs = std::max<qint64>(1, intervalNs);
  if (!counting_ || run != run_ || intervalNs != intervalNs_) {
    counting_ = true;
    run_ = run;
    intervalNs_ = intervalNs;
    lastNs_ = nowNs;
    return 1;
  }
  // Half an interval rounds to the nearest: at 20 ms, a firing 29 ms after lastNs_ gives 1 tick,
  // at 30 ms 2.
  const qint64 due = (nowNs - lastNs_ + intervalNs / 2) / intervalNs;
  if (due <= 0) return 0;
  if (due > kMostAtOnce) {
    lastNs_ = nowNs;
    return kMostAtOnce;
  }
  lastNs_ += due * intervalNs;
  return static_cast<int>(due);
}

void TickPacer::ran(qint64 nowNs) {
  if (counting_ && nowNs - lastNs_ > kMostAtOnce * intervalNs_) lastNs_ = nowNs;
}

}  // namespace tirra
