#include "training/rules/stored_session.h"

#include <algorithm>

namespace tirra::training {

// The table is shared with the lab's other programs and can be edited by hand, so a row
// may hold what the station's own controls never produce. A negative gap timer would run
// down for ever and a negative quota would show as a count no up-down reaches; hours
// and minutes outside a day would make a window the editor cannot show; a list number
// outside 0..2 names no list and reads as the first.
void sanitizeLoaded(SessionRecord& s) {
  s.gapTimer = std::max(s.gapTimer, 0);
  s.quota = std::max(s.quota, 0);
  s.startHour = std::clamp(s.startHour, 0, 24);
  s.endHour = std::clamp(s.endHour, 0, 24);
  s.startMinute = std::clamp(s.startMinute, 0, 59);
  s.endMinute = std::clamp(s.endMinute, 0, 59);
  if (s.playbackList < 0 || s.playbackList > 2) s.playbackList = 0;
}

}  // namespace tirra::training
