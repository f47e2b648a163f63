/*
 * Each reading comes from the system unless an override is set; the two overrides are set
 * separately but dropped together.
 */
#include "platform/clock.h"

#include <chrono>

namespace tirra {

namespace {
QDateTime g_fixed;
bool g_steadyFixed = false;
qint64 g_steady = 0;
}  // namespace

// An invalid g_fixed means the clock runs, so setNow with an invalid moment also releases it.
QDateTime now() { return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime(); }
QDate today() { return now().date(); }
qint64 steadyNs() {
  if (g_steadyFixed) return g_steady;
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
void setNow(const QDateTime& moment) { g_fixed = moment; }
void setSteadyNs(qint64 ns) {
  g_steadyFixed = true;
  g_steady = ns;
}
void clearFixedNow() {
  g_fixed = QDateTime();
  g_steadyFixed = false;
}

}  // namespace tirra
