#include "training/rules/session_editing.h"

#include <algorithm>
#include <cmath>

namespace tirra::training {

// The buttons never reach hour 0; a stored 0 steps to 1 or 24.
SessionTime hourUp(SessionTime t) {
  t.hour = t.hour > 23 ? 1 : t.hour + 1;
  return t;
}

SessionTime hourDown(SessionTime t) {
  t.hour = t.hour < 2 ? 24 : t.hour - 1;
  return t;
}

SessionTime minuteUp(SessionTime t) {
  if (t.minute > 58) {
    t.minute = 0;
    return hourUp(t);
  }
  t.minute += 1;
  return t;
}

SessionTime minuteDown(SessionTime t) {
  if (t.minute <= 0) {
    t.minute = 59;
    return hourDown(t);
  }
  t.minute -= 1;
  return t;
}

namespace {
std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
}  // namespace

std::string formatSessionTime(int hour, int minute) {
  const bool morning = hour <= 12;
  return twoDigits(morning ? hour : hour - 12) + ":" + twoDigits(minute) + (morning ? "AM" : "PM");
}

// The up-downs keep their positions in range; the clamps keep a stray value from making
// a gap, odds or quota no up-down can show.
float gapFromPosition(int position) {
  return static_cast<float>(std::clamp(position, 0, kGapPositionMax) * 0.1);
}

// Positions 2..100 give 0.02..1.00 per second; landing on 1 or 0 halves the odds instead,
// which reaches the rarer rates some experiments need.
float oddsAfterStep(int position, float previousOdds) {
  const float x = static_cast<float>(std::clamp(position, 0, kOddsPositionMax) * 0.01);
  return x > 0.01 ? x : previousOdds / 2;
}

int quotaFromPosition(int position) { return std::clamp(position, 0, kQuotaPositionMax); }

namespace {
int nearestPosition(double value, int max) {
  if (!(value > 0)) return 0;  // also a stored NaN
  return static_cast<int>(std::min<double>(std::lround(std::min(value, double(max) + 1)), max));
}
}  // namespace

int quotaPosition(int quota) { return std::clamp(quota, 0, kQuotaPositionMax); }
int gapPosition(float gap) { return nearestPosition(static_cast<double>(gap) * 10, kGapPositionMax); }
int oddsPosition(float odds) { return nearestPosition(static_cast<double>(odds) * 100, kOddsPositionMax); }

}  // namespace tirra::training
