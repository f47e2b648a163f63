/*
 * Sorts measured times to pick out median, 95th percentile and worst, and reads a process's CPU
 * time from /proc.
 */
#include "load_figures.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <unistd.h>

namespace tirra::lab_load {

Timings summarise(std::vector<double> ms) {
  Timings t;
  t.count = int(ms.size());
  if (ms.empty()) return t;
  std::sort(ms.begin(), ms.end());
  // Nearest rank: for 50 values, 0.95 x 49 + 0.5 is 47.05, so index 47.
  auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size() - 1) + 0.5))]; };
  t.median = at(0.5);
  t.p95 = at(0.95);
  t.worst = ms.back();
  return t;
}

double processCpuSeconds(long long pid) {
  QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
  if (pid <= 0 || !f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray line = f.readAll();
  // The command name (field 2) may hold blanks: the fields after it start past its ')'.
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  // Index 0 is field 3, so fields 14 and 15 are at 11 and 12.
  if (fields.size() < 13) return -1;
  const double ticks = double(sysconf(_SC_CLK_TCK));
  return (fields[11].toDouble() + fields[12].toDouble()) / ticks;  // utime, stime
}

}  // namespace tirra::lab_load
