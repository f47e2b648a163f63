#include "training/rules/session_schedule.h"

namespace tirra::training {

namespace {

constexpr int kMinutesPerDay = 24 * 60;
// A random onset comes at the latest this many minutes before the window closes, so the
// bird always gets the end of its session.
constexpr int kSureOnsetMinutes = 15;
// Draws per hour of window: the schedule is evaluated every half minute, so one chance in
// (hours × 120) per evaluation puts the onset on average one window length away; the sure
// onset near the end caps it.
constexpr int kOnsetDrawsPerHour = 120;

int minuteOfDay(int hour, int minute) { return hour * 60 + minute; }

int windowStart(const SessionRecord& s) { return minuteOfDay(s.startHour, s.startMinute); }
int windowEnd(const SessionRecord& s) { return minuteOfDay(s.endHour, s.endMinute); }
bool crossesMidnight(const SessionRecord& s) { return windowStart(s) > windowEnd(s); }

}  // namespace

bool inWindow(const SessionRecord& s, int hour, int minute) {
  const int start = windowStart(s);
  const int end = windowEnd(s);
  const int now = minuteOfDay(hour, minute);
  if (start < end) return start <= now && now < end;
  // An end before the start is a night session: 22:00 to 02:30 runs from 22:00 through
  // midnight to 02:29 as one window, not as two pieces of the same day.
  if (start > end) return now >= start || now < end;
  return false;  // no length, never in effect
}

bool randomOnsetFires(const SessionRecord& s, int hour, int minute,
                      const RandomBelow& randomBelow) {
  int minutesLeft = windowEnd(s) - minuteOfDay(hour, minute);
  if (minutesLeft < 0) minutesLeft += kMinutesPerDay;  // before midnight in a night session
  if (minutesLeft <= kSureOnsetMinutes) return true;
  int hours = s.endHour - s.startHour;
  if (crossesMidnight(s)) hours += 24;
  const int n = hours * kOnsetDrawsPerHour;
  return n <= 0 || randomBelow(n) == 0;  // a window shorter than an hour begins at once
}

// A random-onset session waits without side effects: its beginning (list switching,
// counter resets) happens once, when it actually begins, not at every evaluation while
// it waits.
Evaluation evaluateSession(const SessionRecord& s, int hour, int minute,
                           const RandomBelow& randomBelow, bool night) {
  if (!s.enabled || !inWindow(s, hour, minute)) return Evaluation::Inactive;
  if (s.active) return Evaluation::StaysActive;
  // Sessions begin only between lights on and lights off; a random onset is not drawn
  // at night either, so the morning's draws are the session's own.
  if (night) return Evaluation::WaitsForLights;
  if (!s.randomOnset || randomOnsetFires(s, hour, minute, randomBelow)) return Evaluation::Begins;
  return Evaluation::WaitsForOnset;
}

void beginTrainingDay(std::array<SessionRecord, 20>& sessions) {
  for (SessionRecord& s : sessions) s.active = false;
}

std::string describeWindow(const SessionRecord& s) {
  auto two = [](int n) { return (n < 10 && n >= 0 ? "0" : "") + std::to_string(n); };
  const std::string text = two(s.startHour) + ":" + two(s.startMinute) + " \u2013 " + two(s.endHour) + ":" +
                           two(s.endMinute);
  if (crossesMidnight(s)) return text + ", overnight";
  if (windowStart(s) == windowEnd(s)) return text + ", never (no length)";
  return text;
}

SessionBeginning beginSession(SessionRecord& s, int sessionIndex,
                              std::int32_t& sessionStartCount) {
  SessionBeginning b;
  // The count starts at 1, so the first beginning after start-up switches lists, the
  // next does not, and so on across all sessions of all channels.
  b.swapLists = sessionStartCount % 2 != 0;
  sessionStartCount += 1;
  s.active = true;
  s.songsPlayed = 0;
  // A session clears the key count that carries its own number ...
  b.resetKey1 = sessionIndex % 2 == 0;
  b.resetKey2 = !b.resetKey1;
  // ... and the counts of what triggers it.
  switch (s.control) {
    case 0: b.resetPassive = true; break;
    case 1: b.resetKey1 = true; break;
    case 2: b.resetKey2 = true; break;
    default: b.resetKey1 = b.resetKey2 = true; break;
  }
  return b;
}

// With lights-on at or after lights-off every hour is night.
bool nightTime(int hour, int lightsOn, int lightsOff) {
  return hour >= lightsOff || hour < lightsOn;
}

// Every channel's box acts, 9 and 10 included: all ten channels show the box, so all ten
// keep their word.
std::vector<int> channelsToSwap(const std::array<bool, 10>& switchListsChecked) {
  std::vector<int> channels;
  for (int k = 1; k <= 10; ++k)
    if (switchListsChecked[k - 1]) channels.push_back(k);
  return channels;
}

}  // namespace tirra::training
