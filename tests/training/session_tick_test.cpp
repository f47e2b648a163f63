/*
 * Takes single sessions through single ticks and checks what each tick decides. decideTick reads
 * the key inputs, updates the session's gap timer and the two key states, and returns a
 * TickDecision with the box colour, the pecks to log and whether to play. It does not count a
 * playback: when play is set, the caller follows with countPlayback, which raises songsPlayed and
 * starts the gap. The key states carry over from tick to tick and are shared by a channel's
 * sessions, so the order of the calls matters.
 */
#include <gtest/gtest.h>

#include "scripted_draws.h"
#include "training/rules/playback_rules.h"

namespace tirra::training {
namespace {

using test::ScriptedDraws;
constexpr KeyColour Y = KeyColour::yellow;
constexpr KeyColour R = KeyColour::red;
constexpr KeyColour B = KeyColour::blue;

// The quota is off and the gap timer stands at its default, so neither holds back a playback
// unless a test sets it.
SessionRecord activeSession(int control) {
  return {.enabled = true, .active = true, .gap = 2.0f, .control = control, .odds = 0.1f};
}

TEST(SessionTick, ASessionNotEnabledOrNotActiveChangesNothing) {
  for (const auto& [enabled, active] : {std::pair{false, true}, std::pair{true, false}}) {
    SessionRecord s = activeSession(3);
    s.enabled = enabled;
    s.active = active;
    // A timer that is not 0 lets the comparison below catch a countdown that ran although the
    // session did not.
    s.gapTimer = 4;
    const SessionRecord before = s;
    KeyTickState key1{R, true}, key2{B, true};
    ScriptedDraws draws;
    const TickDecision d =
        decideTick(s, key1, key2, {.key1Pressed = false, .key2Pressed = true, .keyTrack = true},
                   draws.function());
    EXPECT_FALSE(d.ran);
    EXPECT_FALSE(d.play);
    EXPECT_EQ(d.box, BoxPaint::None);
    EXPECT_EQ(s, before);
    EXPECT_EQ(key1.colour, R);
    // A session that does not run leaves even an old peck mark in place, whereas one that runs
    // clears it or sets it anew.
    EXPECT_TRUE(key1.pecked);
    EXPECT_EQ(key2.colour, B);
    EXPECT_TRUE(key2.pecked);
  }
}

// Both keys are pressed, but a passive session makes nothing of it: the colours stay and no peck
// is logged. It does clear the old peck marks. A draw of 0 fires and a 5 does not.
TEST(SessionTick, APassiveSessionDrawsAndLeavesTheKeyColoursAlone) {
  for (const auto& [draw, fires] : {std::pair{0, true}, std::pair{5, false}}) {
    SessionRecord s = activeSession(0);
    KeyTickState key1{R, true}, key2{B, true};
    ScriptedDraws draws({draw});
    const TickDecision d = decideTick(
        s, key1, key2, {.key1Pressed = true, .key2Pressed = true, .keyTrack = true},
        draws.function());
    EXPECT_TRUE(d.ran);
    EXPECT_EQ(draws.askedFor(), std::vector<int>{99});
    EXPECT_EQ(d.passiveFire, fires);
    EXPECT_EQ(d.play, fires);
    EXPECT_FALSE(d.operantFire);
    EXPECT_EQ(d.box, BoxPaint::Teal);
    EXPECT_EQ(key1.colour, R);
    EXPECT_EQ(key2.colour, B);
    EXPECT_FALSE(key1.pecked);
    EXPECT_FALSE(key2.pecked);
    EXPECT_FALSE(d.logPeck[0] || d.logPeck[1]);
  }
}

struct KeyCase {
  const char* what;
  int control;
  bool letGo, keyTrack;
  KeyColour colour1;
  bool pressed1;
  KeyColour colour2;
  bool pressed2;
  // expected
  KeyColour after1;
  // Whether this tick made a new peck, as opposed to the key merely being down.
  bool pecked1;
  KeyColour after2;
  bool pecked2;
  bool log1, log2, fire;
};

// A peck paints a triggering key red and the other key blue, and a release turns either yellow.
// With letGo, a key that is red and still down makes no new peck, while a blue one makes one on
// each tick. keyTrack decides only about the log rows: without it the keys still fire and change
// colour.
TEST(SessionTick, KeysTurnIntoPecksColoursLogRowsAndOperantFires) {
  const KeyCase cases[] = {
      {"key 1 peck for key 1", 1, false, true, Y, true, Y, false,
       R, true, Y, false, true, false, true},
      {"key 2 peck for key 1", 1, false, true, Y, false, Y, true,
       Y, false, B, true, false, true, false},
      {"key 2 peck for key 2", 2, false, true, Y, false, Y, true,
       Y, false, R, true, false, true, true},
      {"key 1 peck for key 2", 2, false, false, Y, true, Y, false,
       B, true, Y, false, false, false, false},
      {"both pecks for either key", 3, false, true, Y, true, Y, true,
       R, true, R, true, true, true, true},
      {"releases", 3, true, true, R, false, B, false,
       Y, false, Y, false, false, false, false},
      {"held after triggering, let go on", 1, true, true, R, true, Y, false,
       R, false, Y, false, false, false, false},
      {"held after triggering, let go off", 1, false, true, R, true, Y, false,
       R, true, Y, false, true, false, true},
      {"held blue, let go on: a new peck each tick", 1, true, true, R, false, B, true,
       Y, false, B, true, false, true, false},
      {"held on key 2 while key 1 pecks, let go on", 3, true, true, Y, true, R, true,
       R, true, R, false, true, false, true},
      {"no tracking", 3, false, false, Y, true, Y, true,
       R, true, R, true, false, false, true},
  };
  for (const auto& c : cases) {
    SessionRecord s = activeSession(c.control);
    // Both keys enter with an old peck mark, so the rows that expect false prove that each tick
    // clears it.
    KeyTickState key1{c.colour1, true}, key2{c.colour2, true};
    ScriptedDraws draws;
    const TickDecision d = decideTick(s, key1, key2,
                                      {.key1Pressed = c.pressed1, .key2Pressed = c.pressed2,
                                       .letGoOfKey = c.letGo, .keyTrack = c.keyTrack},
                                      draws.function());
    EXPECT_EQ(key1.colour, c.after1) << c.what;
    EXPECT_EQ(key1.pecked, c.pecked1) << c.what;
    EXPECT_EQ(key2.colour, c.after2) << c.what;
    EXPECT_EQ(key2.pecked, c.pecked2) << c.what;
    EXPECT_EQ(d.logPeck[0], c.log1) << c.what;
    EXPECT_EQ(d.logPeck[1], c.log2) << c.what;
    EXPECT_EQ(d.operantFire, c.fire) << c.what;
    EXPECT_EQ(d.play, c.fire) << c.what;
    EXPECT_FALSE(d.passiveFire) << c.what;
    EXPECT_TRUE(draws.askedFor().empty()) << c.what;  // operant sessions never draw
  }
}

struct GateCase {
  const char* what;
  std::int32_t gapTimer;
  bool quotaEnabled;
  std::int32_t quota, songsPlayed;
  bool playbacksAllowed;
  BoxPaint box;
  std::int32_t gapTimerAfter;
  bool play;
};

// The gap is asked first, then the quota. A timer of 1 counts down to 0 but still blocks its own
// tick. The quota refuses once songsPlayed has reached it, 10 of 10 but not 9 of 10. Night stops
// the playback without changing the box colour. A negative timer counts as no gap and is not
// counted down.
TEST(SessionTick, GapThenQuotaThenTriggerDecideAPeckOnTheTriggeringKey) {
  const GateCase cases[] = {
      {"free", 0, false, 0, 0, true, BoxPaint::Teal, 0, true},
      {"gap running", 3, false, 0, 0, true, BoxPaint::MoneyGreen, 2, false},
      {"last gap tick", 1, false, 0, 0, true, BoxPaint::MoneyGreen, 0, false},
      {"gap before quota", 2, true, 5, 5, true, BoxPaint::MoneyGreen, 1, false},
      {"quota used up", 0, true, 10, 10, true, BoxPaint::Olive, 0, false},
      {"quota 0 allows nothing", 0, true, 0, 0, true, BoxPaint::Olive, 0, false},
      {"quota left", 0, true, 10, 9, true, BoxPaint::Teal, 0, true},
      {"quota off", 0, false, 10, 50, true, BoxPaint::Teal, 0, true},
      {"night", 0, false, 0, 0, false, BoxPaint::Teal, 0, false},
      {"night in a gap", 4, false, 0, 0, false, BoxPaint::MoneyGreen, 3, false},
      {"negative timer from a stray row", -3, false, 0, 0, true, BoxPaint::Teal, -3, true},
  };
  for (const auto& c : cases) {
    SessionRecord s = activeSession(1);
    s.gapTimer = c.gapTimer;
    s.quotaEnabled = c.quotaEnabled;
    s.quota = c.quota;
    s.songsPlayed = c.songsPlayed;
    KeyTickState key1, key2;
    ScriptedDraws draws;
    const TickDecision d = decideTick(
        s, key1, key2,
        {.key1Pressed = true, .keyTrack = true, .playbacksAllowed = c.playbacksAllowed},
        draws.function());
    EXPECT_EQ(d.box, c.box) << c.what;
    EXPECT_EQ(s.gapTimer, c.gapTimerAfter) << c.what;
    EXPECT_EQ(d.play, c.play) << c.what;
    EXPECT_EQ(s.songsPlayed, c.songsPlayed) << c.what;  // only countPlayback counts
    // The peck is seen, shown and logged whatever the gates say.
    EXPECT_TRUE(d.operantFire) << c.what;
    EXPECT_TRUE(d.logPeck[0]) << c.what;
    EXPECT_EQ(key1.colour, R) << c.what;
  }
}

// Both draws are hits. The first falls on the last gap tick and is not kept for later; the second
// tick plays because of its own draw.
TEST(SessionTick, APassiveDrawInAGapIsLost) {
  SessionRecord s = activeSession(0);
  s.gapTimer = 1;
  KeyTickState key1, key2;
  ScriptedDraws draws({0, 0});
  const TickDecision inGap = decideTick(s, key1, key2, {}, draws.function());
  EXPECT_TRUE(inGap.passiveFire);
  EXPECT_FALSE(inGap.play);
  EXPECT_EQ(inGap.box, BoxPaint::MoneyGreen);
  const TickDecision after = decideTick(s, key1, key2, {}, draws.function());
  EXPECT_TRUE(after.play);
  EXPECT_EQ(draws.askedFor(), (std::vector<int>{99, 99}));
}

struct CountCase {
  const char* what;
  bool passive, pecked1, pecked2;
  int keyCode;
  PlaybackCount::Counter counter;
};

// The gap is turned into ticks and cut down: 0.7f lies just below 0.7, so at 10 ticks a second it
// gives 6, not 7. When both keys peck in one tick the key code is -1, but only one playback is
// counted, under key 1.
TEST(SessionTick, CountPlaybackCountsStartsTheGapAndNamesTheCounter) {
  const CountCase cases[] = {
      {"passive", true, false, false, 0, PlaybackCount::Passive},
      {"key 1", false, true, false, 1, PlaybackCount::Key1},
      {"key 2", false, false, true, 2, PlaybackCount::Key2},
      {"both keys", false, true, true, -1, PlaybackCount::Key1},
  };
  for (const auto& c : cases) {
    SessionRecord s = activeSession(c.passive ? 0 : 3);
    s.songsPlayed = 4;
    s.gap = 0.7f;
    // Built by hand with only the fire flags. play is not set, because asking whether to play is
    // the caller's part.
    TickDecision d;
    d.passiveFire = c.passive;
    d.operantFire = !c.passive;
    const PlaybackCount count =
        countPlayback(s, d, KeyTickState{Y, c.pecked1}, KeyTickState{Y, c.pecked2}, 10);
    EXPECT_EQ(count.keyCode, c.keyCode) << c.what;
    EXPECT_EQ(count.counter, c.counter) << c.what;
    EXPECT_EQ(s.songsPlayed, 5) << c.what;
    EXPECT_EQ(s.gapTimer, 6) << c.what;
  }
}

// A run of ticks of one session, playing whenever decideTick says so.
struct TickRun {
  SessionRecord session = activeSession(1);
  // Kept between ticks, since a held key is told from a new peck by the colour that the tick
  // before left.
  KeyTickState key1, key2;
  ScriptedDraws draws;
  int tickRate = 10;

  // Keeps the order the rules need: decide first, then count only what is played, which also
  // starts the gap for the next tick.
  bool tick(const TickInputs& in) {
    const TickDecision d = decideTick(session, key1, key2, in, draws.function());
    if (d.play) countPlayback(session, d, key1, key2, tickRate);
    return d.play;
  }
};

// The gap of 2 ticks costs two refused ticks: a play at 0 sets the timer to 2, ticks 1 and 2 count
// it down to 0, and tick 3 plays again. With letGo the held key is red from tick 0 on and makes no
// second peck.
TEST(SessionTick, AHeldKeyPlaysEachTimeTheGapRunsOutUnlessItMustBeLetGo) {
  for (const bool letGo : {false, true}) {
    TickRun run;
    run.session.gap = 0.2f;  // 2 ticks
    std::vector<int> plays;
    for (int t = 0; t < 9; ++t)
      if (run.tick({.key1Pressed = true, .letGoOfKey = letGo})) plays.push_back(t);
    EXPECT_EQ(plays, letGo ? std::vector<int>{0} : (std::vector<int>{0, 3, 6})) << letGo;
    EXPECT_EQ(run.key1.colour, R);
  }
}

TEST(SessionTick, WithLetGoAKeyTriggersAgainOnlyAfterOneReleasedReading) {
  TickRun run;
  // Without a gap, only the state of the key can refuse a playback. Tick 2 reads the key as
  // released and turns it yellow, so the press at tick 3 is new again.
  run.session.gap = 0.0f;
  const bool pressed[] = {true, true, false, true, true};
  const bool played[] = {true, false, false, true, false};
  for (int t = 0; t < 5; ++t)
    EXPECT_EQ(run.tick({.key1Pressed = pressed[t], .letGoOfKey = true}), played[t]) << t;
}

// Both calls belong to the same tick and share the key states. The first turns key 1 red, so the
// second takes the press as held and clears the peck mark. countPlayback reads that mark, so the
// first session's playback has to be counted before the second session is decided.
TEST(SessionTick, ASecondSessionOfTheChannelSeesThePressTheFirstTurnedRedAsHeld) {
  SessionRecord first = activeSession(1), second = activeSession(3);
  KeyTickState key1, key2;
  ScriptedDraws draws;
  const TickInputs in{.key1Pressed = true, .letGoOfKey = true, .keyTrack = true};
  EXPECT_TRUE(decideTick(first, key1, key2, in, draws.function()).play);
  const TickDecision d = decideTick(second, key1, key2, in, draws.function());
  EXPECT_FALSE(d.play);
  EXPECT_FALSE(d.logPeck[0]);
  EXPECT_FALSE(key1.pecked);
}

TEST(SessionTick, AnEnabledQuotaOfTenRefusesTheEleventhTrigger) {
  TickRun run;
  run.session.gap = 0.0f;
  run.session.quotaEnabled = true;
  run.session.quota = 10;
  int played = 0;
  for (int t = 0; t < 11; ++t) played += run.tick({.key1Pressed = t % 2 == 0}) ? 1 : 0;
  // Pecks on even ticks only: 6 in 11 ticks, all played.
  EXPECT_EQ(played, 6);
  // Ten more pecks come on the even ticks. The first four bring the count from 6 to 10, and the
  // quota refuses the other six.
  for (int t = 0; t < 20; ++t) played += run.tick({.key1Pressed = t % 2 == 0}) ? 1 : 0;
  EXPECT_EQ(played, 10);
  EXPECT_EQ(run.session.songsPlayed, 10);
}

}  // namespace
}  // namespace tirra::training
