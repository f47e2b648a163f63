#pragma once
// The figures the load tool prints: timings in order and what the server did.
#include <QString>
#include <vector>

namespace tirra::lab_load {

struct Timings {
  double median = 0, p95 = 0, worst = 0;
  int count = 0;
};
Timings summarise(std::vector<double> milliseconds);

// The server's own work counters for one connection (SHOW SESSION STATUS), as deltas.
struct ServerWork {
  long long statements = 0;  // Questions
  long long rowsRead = 0;    // Handler_read_* summed
  long long rowsWritten = 0; // Handler_write + Handler_update + Handler_delete
};

// The process's CPU time in seconds (user + system) from /proc/PID/stat; -1 when unknown.
double processCpuSeconds(long long pid);

}  // namespace tirra::lab_load
