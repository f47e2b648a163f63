#pragma once
#include <string>

namespace tirra::training {

// A start or end of a session window as the time spin buttons edit it: hours cycle
// through 1..24 (24 is midnight at the end of the day), minutes through 0..59.
struct SessionTime {
  int hour = 0;
  int minute = 0;

  bool operator==(const SessionTime&) const = default;
};

SessionTime minuteUp(SessionTime t);
SessionTime minuteDown(SessionTime t);
SessionTime hourUp(SessionTime t);
SessionTime hourDown(SessionTime t);

// "hh:mmAM" / "hh:mmPM" as the session labels show it; hours up to 12 count as AM.
std::string formatSessionTime(int hour, int minute);

// The ranges of the quota, gap and odds up-downs.
constexpr int kQuotaPositionMax = 999;
constexpr int kGapPositionMax = 999;
constexpr int kOddsPositionMax = 100;

// Gap in seconds for a gap up-down position: a tenth of a second a step.
float gapFromPosition(int position);
// Passive odds per second after a step of the odds up-down to `position`.
float oddsAfterStep(int position, float previousOdds);
// Quota for a quota up-down position.
int quotaFromPosition(int position);

// The positions the up-downs take from a session's stored quota, gap and odds, so that
// one click steps from the value shown (nearest position, within the range).
int quotaPosition(int quota);
int gapPosition(float gap);
int oddsPosition(float odds);

}  // namespace tirra::training
