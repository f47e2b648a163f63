/*
 * Checks the rules that decide when a session runs, without a form or a clock: the time is passed
 * in as hour and minute, and random numbers come from a script that also records the range asked
 * for. evaluateSession only gives a verdict from the window, the switch, the active flag and the
 * onset draw. beginSession is the step that changes the record, and it also advances a count of
 * beginnings that the caller keeps across sessions. beginTrainingDay clears the active flags, so
 * that the next evaluation can begin the sessions afresh.
 */
#include "training/rules/session_schedule.h"

#include <gtest/gtest.h>

#include "scripted_draws.h"

namespace tirra::training {
namespace {

using test::ScriptedDraws;

// The fields not named here keep their defaults; a test that needs the session enabled or active
// sets that itself.
SessionRecord window(int sh, int sm, int eh, int em) {
  return {.startHour = sh, .startMinute = sm, .endHour = eh, .endMinute = em};
}

struct WindowCase {
  int sh, sm, eh, em;
  int hour, minute;
  bool in;
};

// The start minute is inside and the end minute outside. An end before the start wraps: 22:00 to
// 2:30 holds 1:45, which is before the end, but not 12:00. An end of 24:00 is later than 20:00, so
// that window does not wrap and 0:00 is outside it. Equal times hold no minute at all.
TEST(SessionSchedule, InWindowComparesStartAndEndAndRunsNightSessionsAcrossMidnight) {
  const WindowCase cases[] = {
      {9, 0, 16, 0, 8, 59, false},   {9, 0, 16, 0, 9, 0, true},
      {9, 0, 16, 0, 15, 59, true},   {9, 0, 16, 0, 16, 0, false},
      {10, 30, 10, 45, 10, 10, false}, {10, 30, 10, 45, 10, 30, true},
      {10, 30, 10, 45, 10, 44, true}, {10, 30, 10, 45, 10, 45, false},
      {10, 30, 10, 45, 10, 50, false}, {10, 30, 10, 45, 11, 35, false},
      {9, 50, 10, 10, 9, 55, true},  {9, 50, 10, 10, 10, 5, true},
      {9, 50, 10, 10, 10, 15, false}, {9, 50, 10, 10, 9, 5, false},
      {20, 0, 24, 0, 23, 59, true},  {20, 0, 24, 0, 0, 0, false},
      {20, 0, 24, 0, 19, 59, false},
      {22, 0, 2, 30, 21, 59, false}, {22, 0, 2, 30, 22, 0, true},
      {22, 0, 2, 30, 23, 59, true},  {22, 0, 2, 30, 0, 0, true},
      {22, 0, 2, 30, 2, 29, true},   {22, 0, 2, 30, 2, 30, false},
      {22, 0, 2, 30, 12, 0, false},  {22, 0, 2, 30, 1, 45, true},
      {0, 0, 0, 0, 0, 0, false},     {0, 0, 0, 0, 12, 0, false},
      {0, 0, 0, 0, 23, 59, false},   {14, 20, 14, 20, 14, 20, false},
  };
  // Hour and minute have to be compared as one time. For 10:30 to 10:45, the clock 11:35 has a
  // minute between 30 and 45 and is still outside.
  for (const auto& c : cases) {
    EXPECT_EQ(inWindow(window(c.sh, c.sm, c.eh, c.em), c.hour, c.minute), c.in)
        << c.sh << ":" << c.sm << "-" << c.eh << ":" << c.em << " at " << c.hour << ":"
        << c.minute;
  }
}

struct EvaluationCase {
  const char* what;
  bool enabled, active, randomOnset;
  int hour;
  // The numbers handed out, in order; an empty list means that the evaluation must not draw.
  std::vector<int> draws;
  Evaluation expected;
  bool night = false;
};

// The rows fix the order of the checks. Disabled or outside the window gives Inactive, even at
// night; then an active session stays active; then night holds back a beginning; and only what is
// left looks at the onset, where a draw of 0 begins the session and a 1 makes it wait.
TEST(SessionSchedule, EvaluateSessionDecidesWithoutChangingTheRecord) {
  // Window 09:00-16:00 throughout.
  const EvaluationCase cases[] = {
      {"disabled inside its window", false, false, false, 10, {}, Evaluation::Inactive},
      {"disabled while active", false, true, false, 10, {}, Evaluation::Inactive},
      {"active outside its window", true, true, false, 17, {}, Evaluation::Inactive},
      {"waiting outside its window", true, false, true, 8, {}, Evaluation::Inactive},
      {"active inside", true, true, false, 10, {}, Evaluation::StaysActive},
      {"active with random onset", true, true, true, 10, {}, Evaluation::StaysActive},
      {"on time", true, false, false, 10, {}, Evaluation::Begins},
      {"random onset drawn", true, false, true, 10, {0}, Evaluation::Begins},
      {"random onset not drawn", true, false, true, 10, {1}, Evaluation::WaitsForOnset},
      // At night nothing begins, and a random onset is not drawn; what is active stays so.
      {"night: on time", true, false, false, 10, {}, Evaluation::WaitsForLights, true},
      {"night: random onset", true, false, true, 10, {}, Evaluation::WaitsForLights, true},
      {"night: active", true, true, false, 10, {}, Evaluation::StaysActive, true},
      {"night: disabled", false, true, false, 10, {}, Evaluation::Inactive, true},
      {"night: out of its window", true, true, false, 17, {}, Evaluation::Inactive, true},
  };
  for (const auto& c : cases) {
    SessionRecord s = window(9, 0, 16, 0);
    s.enabled = c.enabled;
    s.active = c.active;
    s.randomOnset = c.randomOnset;
    const SessionRecord before = s;
    ScriptedDraws draws(c.draws);
    EXPECT_EQ(evaluateSession(s, c.hour, 0, draws.function(), c.night), c.expected) << c.what;
    EXPECT_EQ(s, before) << c.what;
    // Compares the number of draws made with the length of the script, so a needless draw fails as
    // well as a missing one.
    EXPECT_EQ(draws.askedFor().size(), c.draws.size()) << c.what;
  }
}

struct OnsetCase {
  int sh, sm, eh, em;
  int hour, minute;
  std::vector<int> draws;
  // The range that must be passed to the draw, not the number drawn.
  int askedFor;  // 0: no draw
  bool fires;
};

// The range is the difference of the hours times 120, with the minutes left out: 9:00 to 16:00
// gives 7 * 120 = 840, so draws run from 0 to 839 and only 0 fires. Across midnight 24 is added,
// so 22 to 2 gives 4 * 120 = 480. With 15 minutes left or fewer no draw is made: 15:45 is sure,
// 15:44 is not.
TEST(SessionSchedule, RandomOnsetIsSureInTheLastQuarterHourAndOtherwiseOneInHoursTimes120) {
  const OnsetCase cases[] = {
      {9, 0, 16, 0, 15, 45, {}, 0, true},        // 15 minutes left
      {9, 0, 16, 0, 15, 44, {0}, 7 * 120, true},
      {9, 0, 16, 0, 15, 44, {3}, 7 * 120, false},
      {9, 0, 16, 0, 9, 0, {839}, 7 * 120, false},
      {9, 50, 11, 5, 10, 52, {}, 0, true},       // 13 minutes left, across the hour
      {20, 0, 24, 0, 23, 45, {}, 0, true},
      {20, 0, 24, 0, 23, 44, {1}, 4 * 120, false},
      {22, 0, 2, 30, 23, 0, {0}, 4 * 120, true}, // across midnight: 22 to 2 is 4 hours
      {22, 0, 2, 30, 23, 0, {2}, 4 * 120, false},
      {22, 0, 2, 30, 2, 15, {}, 0, true},
      {22, 0, 2, 30, 22, 0, {5}, 4 * 120, false}, // 270 minutes left, counted across midnight
      {10, 0, 10, 50, 10, 0, {}, 0, true},       // under an hour: N = 0 begins at once
  };
  for (const auto& c : cases) {
    SessionRecord s = window(c.sh, c.sm, c.eh, c.em);
    ScriptedDraws draws(c.draws);
    const std::string where = std::to_string(c.sh) + ":" + std::to_string(c.sm) + "-" +
                              std::to_string(c.eh) + ":" + std::to_string(c.em) + " at " +
                              std::to_string(c.hour) + ":" + std::to_string(c.minute);
    EXPECT_EQ(randomOnsetFires(s, c.hour, c.minute, draws.function()), c.fires) << where;
    if (c.askedFor == 0)
      EXPECT_TRUE(draws.askedFor().empty()) << where;
    else
      EXPECT_EQ(draws.askedFor(), std::vector<int>{c.askedFor}) << where;
  }
}

struct BeginningCase {
  int sessionIndex;
  int control;
  bool resetKey1, resetKey2, resetPassive;
};

// An even session index clears the count of key 1 and an odd one that of key 2. The trigger adds
// its own: 0 the passive count, 1 key 1, 2 key 2, and other values, 9 and -1 included, both keys.
// So session 4 with control 2 clears key 1 for its index and key 2 for its trigger.
TEST(SessionSchedule, BeginSessionResetsItsOwnKeyCountAndTheCountsOfItsTrigger) {
  const BeginningCase cases[] = {
      {0, 0, true, false, true},  {1, 0, false, true, true},  {0, 1, true, false, false},
      {1, 1, true, true, false},  {4, 2, true, true, false},  {5, 2, false, true, false},
      {0, 3, true, true, false},  {19, 3, true, true, false}, {7, 9, true, true, false},
      {6, -1, true, true, false},
  };
  for (const auto& c : cases) {
    SessionRecord s;
    s.control = c.control;
    s.songsPlayed = 12;
    std::int32_t count = 2;
    const SessionBeginning b = beginSession(s, c.sessionIndex, count);
    const std::string what =
        "session " + std::to_string(c.sessionIndex) + " control " + std::to_string(c.control);
    EXPECT_EQ(b.resetKey1, c.resetKey1) << what;
    EXPECT_EQ(b.resetKey2, c.resetKey2) << what;
    EXPECT_EQ(b.resetPassive, c.resetPassive) << what;
    EXPECT_TRUE(s.active) << what;
    EXPECT_EQ(s.songsPlayed, 0) << what;
  }
}

// The lists swap when the count is odd on entry, and each call then adds one: 1 swaps and leaves
// 2, 2 does not and leaves 3. The count is shared, so the turns alternate over beginnings of
// different sessions, not within one session.
TEST(SessionSchedule, EveryOtherBeginningSwitchesListsStartingWithTheFirst) {
  std::int32_t count = 1;  // as the station starts
  const bool expected[] = {true, false, true, false, true};
  for (int i = 0; i < 5; ++i) {
    SessionRecord s;
    EXPECT_EQ(beginSession(s, i % 20, count).swapLists, expected[i]) << "beginning " << i + 1;
    EXPECT_EQ(count, i + 2);
  }
}

struct NightCase {
  int lightsOn, lightsOff, hour;
  bool night;
};

// The hour of lights on is day and the hour of lights off is night already: with 9 and 21, the day
// is 9 to 20.
TEST(SessionSchedule, NightTimeIsOutsideTheLightPeriod) {
  const NightCase cases[] = {
      {9, 21, 20, false}, {9, 21, 21, true}, {9, 21, 8, true},  {9, 21, 9, false},
      {9, 21, 0, true},   {9, 21, 23, true}, {9, 21, 12, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(nightTime(c.hour, c.lightsOn, c.lightsOff), c.night)
        << c.lightsOn << "/" << c.lightsOff << " at " << c.hour;
}

// Night means before lights on or from lights off onwards. With 21 and 9 each hour meets at least
// one of the two: 12 is before 21 and also past 9. The light period does not wrap across midnight
// as a session's window does.
TEST(SessionSchedule, LightsOnAtOrAfterLightsOffMakeEveryHourNight) {
  for (const auto& [on, off] : {std::pair{21, 9}, std::pair{9, 9}})
    for (int hour = 0; hour < 24; ++hour)
      EXPECT_TRUE(nightTime(hour, on, off)) << on << "/" << off << " at " << hour;
}

// The array counts from 0 and the result from 1, so checked boxes 0 and 2 give channels 1 and 3.
// With no box checked the list is empty.
TEST(SessionSchedule, ChannelsToSwapAreTheCheckedChannelsOneToTen) {
  const std::pair<std::array<bool, 10>, std::vector<int>> cases[] = {
      {{true, false, true, false, false, false, false, false, false, false}, {1, 3}},
      {{false, false, false, false, false, false, false, false, true, true}, {9, 10}},
      {{}, {}},
      {{true, true, true, true, true, true, true, true, true, true},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
  };
  for (const auto& [checked, channels] : cases) EXPECT_EQ(channelsToSwap(checked), channels);
}

TEST(SessionSchedule, ANewTrainingDayTakesEverySessionAsNotBegun) {
  std::array<SessionRecord, 20> sessions{};
  for (int i = 0; i < 20; ++i) {
    sessions[i] = window(9, 0, 22, 0);
    // Steps of 3 and 2 give all four mixes of enabled and active within the first four sessions.
    sessions[i].enabled = i % 3 != 0;
    sessions[i].active = i % 2 == 0;
    sessions[i].songsPlayed = 10;
  }
  beginTrainingDay(sessions);
  for (int i = 0; i < 20; ++i) {
    EXPECT_FALSE(sessions[i].active) << i;
    EXPECT_EQ(sessions[i].enabled, i % 3 != 0) << i;
    // Inside its window, every enabled session now begins (which clears its count).
    ScriptedDraws draws;
    // A flag left active would give StaysActive here, and the session's count would not be
    // cleared. The onset is not random, so the empty script is enough.
    EXPECT_EQ(evaluateSession(sessions[i], 9, 0, draws.function()),
              sessions[i].enabled ? Evaluation::Begins : Evaluation::Inactive) << i;
  }
}

// The wording follows the rule of inWindow: an end before the start is overnight, equal times are
// never, and an end of 24:00 is printed as it stands.
TEST(SessionSchedule, TheWindowInWordsShowsANightSessionAsOvernight) {
  const std::pair<SessionRecord, const char*> cases[] = {
      {window(9, 0, 16, 0), "09:00 \u2013 16:00"},
      {window(20, 5, 24, 0), "20:05 \u2013 24:00"},
      {window(22, 0, 2, 0), "22:00 \u2013 02:00, overnight"},
      {window(10, 45, 10, 30), "10:45 \u2013 10:30, overnight"},
      {window(0, 0, 0, 0), "00:00 \u2013 00:00, never (no length)"},
      {window(14, 20, 14, 20), "14:20 \u2013 14:20, never (no length)"},
  };
  for (const auto& [s, text] : cases) EXPECT_EQ(describeWindow(s), text);
}

}  // namespace
}  // namespace tirra::training
