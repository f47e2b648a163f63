/*
 * Checks the rules that turn clicks on the session controls into stored values and back: times of
 * day, gap, odds and quota. Positions are whole numbers, and the tables cover both directions, the
 * range ends and the rounding between them. The last test joins the two directions, since a click
 * must start from the position computed for the loaded value.
 */
#include "training/rules/session_editing.h"

#include <cmath>
#include <gtest/gtest.h>

namespace tirra::training {
namespace {

struct StepCase {
  // The step's name is only for the failure message; apply is the function under test, so all four
  // steps share one loop.
  const char* step;
  SessionTime (*apply)(SessionTime);
  SessionTime from, to;
};

// An hour of 0 is accepted as input but not produced: 0:00 goes down to 24:59, and 0:30 goes up an
// hour to 1:30.
TEST(SessionEditing, TimeStepsWrapHoursThroughOneToTwentyFour) {
  const StepCase cases[] = {
      {"minute up", minuteUp, {9, 5}, {9, 6}},
      {"minute up", minuteUp, {9, 59}, {10, 0}},
      {"minute up", minuteUp, {23, 59}, {24, 0}},
      {"minute up", minuteUp, {24, 59}, {1, 0}},
      {"minute down", minuteDown, {10, 0}, {9, 59}},
      {"minute down", minuteDown, {9, 6}, {9, 5}},
      {"minute down", minuteDown, {1, 0}, {24, 59}},
      {"minute down", minuteDown, {0, 0}, {24, 59}},
      {"hour up", hourUp, {12, 30}, {13, 30}},
      {"hour up", hourUp, {23, 15}, {24, 15}},
      {"hour up", hourUp, {24, 0}, {1, 0}},
      {"hour up", hourUp, {0, 30}, {1, 30}},
      {"hour down", hourDown, {13, 30}, {12, 30}},
      {"hour down", hourDown, {2, 10}, {1, 10}},
      {"hour down", hourDown, {1, 10}, {24, 10}},
      {"hour down", hourDown, {0, 0}, {24, 0}},
  };
  for (const auto& c : cases) {
    const SessionTime got = c.apply(c.from);
    EXPECT_EQ(got, c.to) << c.step << " at " << c.from.hour << ":" << c.from.minute << " gave "
                         << got.hour << ":" << got.minute;
  }
}

TEST(SessionEditing, FormatSessionTimeCountsHoursUpToTwelveAsMorning) {
  // Hours above 12 lose 12 and read PM, so 24:00 shows as 12:00PM while 12:30 stays AM.
  const std::tuple<int, int, const char*> cases[] = {
      {0, 0, "00:00AM"},  {9, 5, "09:05AM"},  {1, 0, "01:00AM"}, {12, 30, "12:30AM"},
      {13, 5, "01:05PM"}, {21, 45, "09:45PM"}, {22, 10, "10:10PM"}, {23, 59, "11:59PM"},
      {24, 0, "12:00PM"},
  };
  for (const auto& [h, m, text] : cases) EXPECT_EQ(formatSessionTime(h, m), text) << h << ":" << m;
}

TEST(SessionEditing, GapIsATenthOfASecondAStepAsASingleFloat) {
  // Positions are held to 0 through 999 before the division by 10, so 1000 still gives 99.9.
  const std::pair<int, float> cases[] = {
      {0, 0.0f}, {7, 0.7f}, {10, 1.0f}, {20, 2.0f}, {25, 2.5f}, {999, 99.9f},
      {1000, 99.9f}, {-1, 0.0f},
  };
  for (const auto& [position, gap] : cases) EXPECT_EQ(gapFromPosition(position), gap) << position;
  // The single float, not the double: the tick count of a 0.7 s gap depends on it.
  EXPECT_LT(static_cast<double>(gapFromPosition(7)), 0.7);
}

struct OddsCase {
  int position;
  float previous, expected;
};

TEST(SessionEditing, OddsFollowThePositionAboveOneAndHalveAtOneAndZero) {
  // From 2 up the result is position / 100 and the previous odds do not matter: 2 after 0.03 gives
  // 0.02. Position 150 is held to 100, while -4 acts like 0 and halves 0.4 to 0.2.
  const OddsCase cases[] = {
      {11, 0.1f, 0.11f}, {9, 0.1f, 0.09f}, {2, 0.03f, 0.02f}, {100, 0.99f, 1.0f},
      {1, 0.1f, 0.05f},  {0, 0.05f, 0.025f}, {1, 0.02f, 0.01f}, {0, 0.0f, 0.0f},
      {150, 0.5f, 1.0f}, {-4, 0.4f, 0.2f},
  };
  for (const auto& c : cases)
    EXPECT_EQ(oddsAfterStep(c.position, c.previous), c.expected)
        << "position " << c.position << " after " << c.previous;
}

TEST(SessionEditing, RepeatedStepsAtTheBottomKeepHalvingTheOdds) {
  // From 0.1: down to 1, down to 0, down at 0, up to 1; then up to 2 leaves the halving.
  const std::pair<int, float> steps[] = {
      {1, 0.05f}, {0, 0.025f}, {0, 0.0125f}, {1, 0.00625f}, {2, 0.02f}};
  float odds = 0.1f;
  for (const auto& [position, expected] : steps) {
    // Each result is fed back as the previous odds, because the position alone cannot tell them
    // apart: here 1 stands for 0.05 and later for 0.00625.
    odds = oddsAfterStep(position, odds);
    EXPECT_EQ(odds, expected) << "step to " << position;
  }
}

TEST(SessionEditing, QuotaIsThePositionWithinTheUpDownRange) {
  const std::pair<int, int> cases[] = {{0, 0}, {10, 10}, {999, 999}, {1200, 999}, {-3, 0}};
  for (const auto& [position, quota] : cases) EXPECT_EQ(quotaFromPosition(position), quota);
}

struct PositionCase {
  const char* what;
  int quota;
  float gap, odds;
  int quotaAt, gapAt, oddsAt;
};

// The arrows stand where the stored values put them, so one click steps from the value
// shown: a quota of 5 steps to 6 and 4, a gap of 3.0 s to 3.1 and 2.9 s.
TEST(SessionEditing, UpDownsTakeTheirPositionsFromTheStoredValues) {
  // Positions are rounded, not truncated: 0.7f times 10 is just under 7 and must give 7, or the
  // next click up would show 0.7 again. 0.025 times 100 is about 2.5 and gives 3. Values outside a
  // range go to its nearer end, and NaN goes to 0.
  const PositionCase cases[] = {
      {"defaults", 10, 2.0f, 0.1f, 10, 20, 10},
      {"quota 5, gap 3.0 s, odds 0.25", 5, 3.0f, 0.25f, 5, 30, 25},
      {"gap 0.7 s held as 0.699999988", 0, 0.7f, 0.02f, 0, 7, 2},
      {"halved odds round to the nearest step", 999, 99.9f, 0.025f, 999, 999, 3},
      {"values past the ranges", 1200, 250.0f, 20.0f, 999, 999, 100},
      {"negative and zero values", -3, -1.0f, 0.0f, 0, 0, 0},
      {"not a number", 0, std::nanf(""), std::nanf(""), 0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quotaPosition(c.quota), c.quotaAt) << c.what;
    EXPECT_EQ(gapPosition(c.gap), c.gapAt) << c.what;
    EXPECT_EQ(oddsPosition(c.odds), c.oddsAt) << c.what;
  }
  // One step up from the loaded position gives the next value.
  EXPECT_EQ(quotaFromPosition(quotaPosition(5) + 1), 6);
  EXPECT_FLOAT_EQ(gapFromPosition(gapPosition(3.0f) + 1), 3.1f);
  // 0.25 loads at 25 and one step down is 24, still above 1, so the result is 0.24 and not a
  // halving.
  EXPECT_FLOAT_EQ(oddsAfterStep(oddsPosition(0.25f) - 1, 0.25f), 0.24f);
}

}  // namespace
}  // namespace tirra::training
