#include "training/rules/playback_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tirra::training {

namespace {

constexpr int kEitherKey = 3;

// Reads one key (j = 1 or 2) for an operant session.
void readKey(int j, bool pressed, KeyTickState& key, std::int32_t control, const TickInputs& in,
             TickDecision& d) {
  if (!pressed) {
    key.colour = KeyColour::yellow;
    key.pecked = false;
    return;
  }
  // With the let-go rule a key that triggered stays red while held and counts again only
  // after a released reading; the colour is that memory.
  if (in.letGoOfKey && key.colour == KeyColour::red) {
    key.pecked = false;
    return;
  }
  d.logPeck[j - 1] = in.keyTrack;
  key.pecked = true;
  const bool triggers = control == j || control == kEitherKey;
  key.colour = triggers ? KeyColour::red : KeyColour::blue;
  d.operantFire = d.operantFire || triggers;
}

}  // namespace

// A timer cannot run at 0 ms or below; such an interval is read as the shortest, 1 ms,
// rather than dividing by it.
int tickRate(int intervalMs) { return 1000 / std::max(intervalMs, 1); }

// The odds assume ten ticks a second whatever the timer runs at; computed from the single
// float widened, so 0.1 (0.100000001...) gives 99, not 100.
int oddsToN(float odds) {
  constexpr int kLongest = std::numeric_limits<int>::max();
  const double n = std::trunc(1.0 / static_cast<double>(odds) * 10.0);
  // Odds halved again and again leave int's range: they keep the longest chance it holds.
  // Zero, negative or unreadable odds land here too (they are never drawn with).
  if (!(n >= 0 && n < kLongest)) return kLongest;
  return static_cast<int>(n);
}

bool passiveFires(float odds, const RandomBelow& randomBelow) {
  if (!(odds > 0)) return false;
  const int n = oddsToN(odds);
  return n == 0 || randomBelow(n) == 0;  // odds above ten a second fire on every tick
}

// The tick rate as a single float times the single-float gap, multiplied in double and
// truncated: 0.7 s at ten ticks is 6 ticks, as 0.7 is held a little below 0.7.
std::int32_t gapToTicks(float gap, int tickRate) {
  constexpr double kLongest = std::numeric_limits<std::int32_t>::max();
  const double ticks = std::trunc(static_cast<double>(static_cast<float>(tickRate)) *
                                  static_cast<double>(gap));
  if (!(ticks > 0)) return 0;  // no gap for zero, negative or unreadable gaps
  return ticks < kLongest ? static_cast<std::int32_t>(ticks)
                          : std::numeric_limits<std::int32_t>::max();
}

TickDecision decideTick(SessionRecord& s, KeyTickState& key1, KeyTickState& key2,
                        const TickInputs& in, const RandomBelow& randomBelow) {
  TickDecision d;
  if (!s.enabled || !s.active) return d;
  d.ran = true;
  key1.pecked = false;
  key2.pecked = false;
  // The trigger is drawn or read before gap and quota: pecks are shown and logged during
  // a gap, and a passive draw in a gap is simply lost.
  if (s.control == 0) {
    d.passiveFire = passiveFires(s.odds, randomBelow);
  } else {
    readKey(1, in.key1Pressed, key1, s.control, in, d);
    readKey(2, in.key2Pressed, key2, s.control, in, d);
  }
  // A negative timer (loads clear it) counts as no gap instead of running down for ever.
  if (s.gapTimer > 0) {
    d.box = BoxPaint::MoneyGreen;
    s.gapTimer -= 1;
    return d;
  }
  if (s.quotaEnabled && s.songsPlayed >= s.quota) {
    d.box = BoxPaint::Olive;
    return d;
  }
  d.box = BoxPaint::Teal;
  // At night with "No playbacks at night" checked a fire plays nothing; the keys, their
  // log rows and the gap count-down above go on as by day.
  d.play = (d.passiveFire || d.operantFire) && in.playbacksAllowed;
  return d;
}

// The counters follow the pecked flags, not which key triggered: key 2 triggering while
// key 1 is also down counts for key 1.
PlaybackCount countPlayback(SessionRecord& s, const TickDecision& d, const KeyTickState& key1,
                            const KeyTickState& key2, int tickRate) {
  s.songsPlayed += 1;
  s.gapTimer = gapToTicks(s.gap, tickRate);
  if (d.passiveFire) return {0, PlaybackCount::Passive};
  if (key1.pecked && key2.pecked) return {-1, PlaybackCount::Key1};
  if (key1.pecked) return {1, PlaybackCount::Key1};
  return {2, PlaybackCount::Key2};
}

}  // namespace tirra::training
