/*
 * Checks the arithmetic behind playbacks with tables of inputs and expected results: ticks per
 * second, odds turned into a one-in-n draw, and gaps turned into ticks. Scripted draws replace
 * chance, so the n asked for can be checked too.
 */
#include "training/rules/playback_rules.h"

#include <gtest/gtest.h>

#include <limits>

#include "scripted_draws.h"

namespace tirra::training {
namespace {

using test::ScriptedDraws;

TEST(PlaybackRules, TickRateIsWholeTicksPerSecond) {
  // 1000 divided by the interval, cut to a whole number: 300 gives 3 and 2000 gives 0. Zero and
  // negative intervals count as 1.
  const std::pair<int, int> cases[] = {{100, 10}, {300, 3}, {1, 1000}, {1000, 1}, {2000, 0},
                                       {0, 1000}, {-50, 1000}};
  for (const auto& [interval, rate] : cases) EXPECT_EQ(tickRate(interval), rate) << interval;
}

TEST(PlaybackRules, OddsToNWorksOnTheWidenedSingleFloat) {
  // The result is 10 / odds, truncated. 0.1f widens to slightly more than 0.1, so the quotient
  // falls just below 100 and gives 99.
  const std::pair<float, int> cases[] = {
      {0.1f, 99}, {0.25f, 40}, {0.5f, 20}, {0.3f, 33}, {0.02f, 500}, {20.0f, 0}, {1.0f, 10},
      {10.0f, 1}, {0.05f, 199},
  };
  for (const auto& [odds, n] : cases) EXPECT_EQ(oddsToN(odds), n) << odds;
}

TEST(PlaybackRules, OddsTooSmallForAnIntGiveTheLongestChance) {
  constexpr int kLongest = std::numeric_limits<int>::max();
  for (const float odds : {1e-12f, 0.0f, std::numeric_limits<float>::denorm_min()})
    EXPECT_EQ(oddsToN(odds), kLongest) << odds;
}

struct PassiveCase {
  float odds;
  std::vector<int> draws;
  std::vector<int> askedFor;
  bool fires;
};

TEST(PlaybackRules, PassiveFiresWhenTheDrawOfOneInNIsZero) {
  // Odds of 20 give n = 0, which answers 0 without a draw and so fires; zero, negative and NaN
  // odds ask for nothing and do not fire.
  const PassiveCase cases[] = {
      {0.1f, {0}, {99}, true},   {0.1f, {1}, {99}, false}, {0.1f, {98}, {99}, false},
      {0.25f, {0}, {40}, true},  {0.0f, {}, {}, false},    {-0.5f, {}, {}, false},
      {20.0f, {}, {}, true},     {std::numeric_limits<float>::quiet_NaN(), {}, {}, false},
  };
  for (const auto& c : cases) {
    ScriptedDraws draws(c.draws);
    EXPECT_EQ(passiveFires(c.odds, draws.function()), c.fires) << c.odds;
    EXPECT_EQ(draws.askedFor(), c.askedFor) << c.odds;
  }
}

struct GapCase {
  float gap;
  int rate;
  std::int32_t ticks;
};

TEST(PlaybackRules, GapToTicksTruncatesTheWidenedProduct) {
  // 0.7f widens to about 0.69999999, so ten ticks a second give 6, not 7.
  const GapCase cases[] = {
      {2.0f, 10, 20}, {2.5f, 10, 25}, {0.3f, 10, 3},  {0.7f, 10, 6},  {1.3f, 10, 12},
      {2.0f, 3, 6},   {99.9f, 10, 999}, {0.0f, 10, 0}, {-1.5f, 10, 0}, {2.0f, 0, 0},
      {std::numeric_limits<float>::quiet_NaN(), 10, 0},
      {std::numeric_limits<float>::infinity(), 10, std::numeric_limits<std::int32_t>::max()},
  };
  for (const auto& c : cases)
    EXPECT_EQ(gapToTicks(c.gap, c.rate), c.ticks) << c.gap << " s at " << c.rate << " ticks/s";
}

}  // namespace
}  // namespace tirra::training
