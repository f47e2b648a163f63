#pragma once
// The clocks of the station: the time of day, and a steady clock for measuring intervals.
// Tests fix them to moments of their choosing.
#include <QDateTime>
#include <QtGlobal>

namespace tirra {

QDateTime now();
QDate today();

// Nanoseconds on a clock that only moves forward (not the time of day).
qint64 steadyNs();

// Fixes the clock at the given moment (until cleared); tests move it with setNow again.
void setNow(const QDateTime& moment);
// Fixes the steady clock at ns (until cleared).
void setSteadyNs(qint64 ns);
// Both clocks run again.
void clearFixedNow();

}  // namespace tirra
