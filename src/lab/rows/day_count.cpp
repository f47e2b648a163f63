#include "lab/rows/day_count.h"

namespace tirra::lab {

std::int64_t countLook(DayCount& c, std::int64_t counter, std::int64_t day) {
  // A counter below the last look started again: all it holds is new.
  const std::int64_t grown = counter >= c.seen ? counter - c.seen : counter;
  if (day != c.day) {
    c.day = day;
    c.today = 0;
  }
  c.today += grown;
  c.seen = counter;
  return grown;
}

}  // namespace tirra::lab
