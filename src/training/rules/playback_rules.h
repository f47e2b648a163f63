#pragma once
#include <array>
#include <cstdint>

#include "training/rules/key_input.h"
#include "training/rules/random_below.h"
#include "training/rules/session_record.h"

namespace tirra::training {

// Main-timer ticks per second for a timer interval in milliseconds (integer division).
int tickRate(int intervalMs);

// n of the passive chance "one in n per tick" for odds (per second) above 0.
int oddsToN(float odds);

// Whether a passive session's draw fires this tick.
bool passiveFires(float odds, const RandomBelow& randomBelow);

// Ticks a gap of `gap` seconds lasts at `tickRate` ticks per second.
std::int32_t gapToTicks(float gap, int tickRate);

// One key as the tick leaves it.
struct KeyTickState {
  KeyColour colour = KeyColour::yellow;
  bool pecked = false;
};

// How the tick paints the channel's box.
enum class BoxPaint { None, Teal, MoneyGreen, Olive };

struct TickInputs {
  bool key1Pressed = false;       // level 0 read for the key's port and line this tick
  bool key2Pressed = false;
  bool letGoOfKey = false;        // "Playbacks only during off->on switching of key"
  bool keyTrack = false;          // log every peck
  bool playbacksAllowed = true;   // false at night when "No playbacks at night" is checked
};

struct TickDecision {
  bool ran = false;                    // session enabled and active
  std::array<bool, 2> logPeck{};       // a "keypeck event" row for key 1 / key 2
  bool passiveFire = false;
  bool operantFire = false;
  BoxPaint box = BoxPaint::None;
  bool play = false;                   // go on with list choice and playback
};

// One session's tick up to the decision to play: reads the keys (for an operant session)
// or draws the chance (for a passive one), then applies gap, quota and trigger.
TickDecision decideTick(SessionRecord& s, KeyTickState& key1, KeyTickState& key2,
                        const TickInputs& in, const RandomBelow& randomBelow);

// Whom a playback is counted for, and the key code of its log row.
struct PlaybackCount {
  int keyCode = 0;  // 0 passive, 1 or 2 the key, -1 both keys pecked
  enum Counter { Passive, Key1, Key2 } counter = Passive;
};

// Counts a playback that was played after `decideTick` said play: the session's count
// and its gap, and which counter goes up.
PlaybackCount countPlayback(SessionRecord& s, const TickDecision& d, const KeyTickState& key1,
                            const KeyTickState& key2, int tickRate);

}  // namespace tirra::training
