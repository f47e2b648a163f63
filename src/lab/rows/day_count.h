#pragma once
// Today's count of something the station counts in memory with counters that grow and now
// and then start again from 0 (the engine's start, a session's new window, "Reset"): each
// look adds what the counter grew by since the last look, or all of it when it started
// again, and a new day starts at 0. What happened before the station started is not in it.
#include <cstdint>

namespace tirra::lab {

struct DayCount {
  std::int64_t today = 0;
  std::int64_t seen = 0;  // the counter at the last look
  std::int64_t day = 0;   // the day counted (a Julian day number)
};

// One look at the counter on `day`; returns how much it grew (what was added to today).
std::int64_t countLook(DayCount& count, std::int64_t counter, std::int64_t day);

}  // namespace tirra::lab
