// The main timer's count of ticks due: a timer that wakes late runs the ticks that fell
// due meanwhile, at most a bounded number at once; a restarted timer counts afresh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tick_pacer.h"

namespace {

constexpr qint64 kMs = 1000000;

struct Firing {
  int run;           // the timer's start it belongs to
  qint64 atUs;       // when it fired, microseconds on the steady clock
  int expected;      // ticks it runs
  qint64 ranUs = -1; // when its ticks had run, if later than atUs
};

struct PacerCase {
  const char* label;
  qint64 intervalMs;
  std::vector<Firing> firings;
};

TEST(TickPacer, RunsTheTicksThatFellDueSinceTheLastOnes) {
  const PacerCase cases[] = {
      {"on time", 1, {{1, 0, 1}, {1, 1000, 1}, {1, 2000, 1}, {1, 3000, 1}}},
      {"woken 4 ms late", 1, {{1, 0, 1}, {1, 1000, 1}, {1, 5000, 4}, {1, 6000, 1}}},
      {"late by a part of an interval", 10, {{1, 0, 1}, {1, 14000, 1}, {1, 20000, 1}, {1, 30000, 1}}},
      {"late by half an interval", 10, {{1, 0, 1}, {1, 15000, 2}, {1, 29000, 1}, {1, 31000, 0}, {1, 40000, 1}}},
      {"a little early still ticks", 100, {{1, 0, 1}, {1, 95000, 1}, {1, 200000, 1}, {1, 300000, 1}}},
      {"late, then a little early", 10, {{1, 0, 1}, {1, 15000, 2}, {1, 19000, 0}, {1, 30000, 1}, {1, 39000, 1}}},
      {"far too early runs nothing", 10, {{1, 0, 1}, {1, 4000, 0}, {1, 10000, 1}, {1, 20000, 1}}},
      {"a long stall runs at most 50", 1, {{1, 0, 1}, {1, 400000, 50}, {1, 401000, 1}, {1, 402000, 1}}},
      {"exactly 50 due", 1, {{1, 0, 1}, {1, 50000, 50}, {1, 51000, 1}}},
      {"long ticks are not made up", 1, {{1, 0, 1, 300000}, {1, 301000, 1}, {1, 302000, 1}}},
      {"a restart counts afresh", 1, {{1, 0, 1}, {1, 1000, 1}, {2, 9000, 1}, {2, 10000, 1}, {2, 13000, 3}}},
  };
  for (const PacerCase& c : cases) {
    tirra::TickPacer pacer;
    std::vector<int> got, want;
    for (const Firing& f : c.firings) {
      got.push_back(pacer.fired(f.run, c.intervalMs * kMs, f.atUs * 1000));
      pacer.ran((f.ranUs < 0 ? f.atUs : f.ranUs) * 1000);
      want.push_back(f.expected);
    }
    EXPECT_EQ(got, want) << c.label;
  }
}

TEST(TickPacer, ANewIntervalCountsAfresh) {
  tirra::TickPacer pacer;
  EXPECT_EQ(pacer.fired(1, 10 * kMs, 0), 1);
  EXPECT_EQ(pacer.fired(1, 10 * kMs, 30 * kMs), 3);
  EXPECT_EQ(pacer.fired(1, 1 * kMs, 45 * kMs), 1);
  EXPECT_EQ(pacer.fired(1, 1 * kMs, 48 * kMs), 3);
}

TEST(TickPacer, CountsStayAtTheRateWhateverTheWakeUps) {
  // A timer at 1 ms whose wake-ups come 0.3 to 7 ms apart: the ticks run add up to the
  // time passed (and the first tick), to within one.
  tirra::TickPacer pacer;
  const qint64 steps[] = {300, 1000, 7000, 2500, 1200, 800, 4000, 1000, 6100, 900};
  qint64 at = 0;
  long ran = pacer.fired(1, kMs, 0);
  for (int round = 0; round < 100; ++round)
    for (qint64 s : steps) {
      at += s * 1000;
      ran += pacer.fired(1, kMs, at);
    }
  const long elapsedTicks = static_cast<long>(at / kMs);
  EXPECT_NEAR(ran, elapsedTicks + 1, 1);
}

}  // namespace
