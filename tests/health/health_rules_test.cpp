// The health rules over plain facts, and the facts made from looks at the station, by
// tables of cases.
#include <gtest/gtest.h>

#include "health/rules/facts.h"
#include "health/rules/health_rules.h"

namespace {

using namespace tirra::health;

// Times are in seconds and written as offsets from this moment. It is large enough that going back
// hours never reaches 0, which the since fields use for "not happening".
constexpr std::int64_t kT0 = 1'800'000'000;  // a moment on the station's clock

// Keeps the order of the conditions, so comparing its result checks their sequence as well as
// their kind and severity, as in "disk low/alarm".
std::vector<std::string> kindsOf(const std::vector<Condition>& open) {
  std::vector<std::string> out;
  for (const Condition& c : open) out.push_back(std::string(kindName(c.kind)) + "/" + severityName(c.severity));
  return out;
}

// Cases come mostly in pairs on either side of a limit. Silence, a flat input, a held key, waiting
// rows and an absent server open exactly at their limit; clipping must exceed 1 % and the tick
// share must fall below 99 %.
TEST(HealthRules, EachRuleOpensAtItsThresholdAndNotBefore) {
  // The limits are the defaults of Settings, so changing a default moves the edges these cases
  // stand on.
  const Settings s;
  struct Case {
    const char* what;
    std::function<void(StationFacts&)> make;
    std::int64_t now;
    std::vector<std::string> open;
  };
  // Disk cases give free bytes and bytes per hour: 20'000 / 1000 is 20 h and warns, 500 / 1000 is
  // half an hour and alarms. A rate of 0 means unknown, so even 5 free bytes open nothing. A
  // silent key needs an active session, no pecks in the window and a day before known to have had
  // some; a count of 0 or an unknown one is no evidence against the key.
  const std::vector<Case> cases = {
      {"nothing wrong", [](StationFacts&) {}, kT0, {}},
      {"silent 3 h 59 min", [](StationFacts& f) { f.channels[2] = {true, kT0 - 4 * 3600 + 60}; }, kT0, {}},
      {"silent 4 h", [](StationFacts& f) { f.channels[2] = {true, kT0 - 4 * 3600}; }, kT0,
       {"channel silent/warning"}},
      {"silent 4 h at night", [](StationFacts& f) { f.channels[2] = {true, kT0 - 5 * 3600}; f.lightsOn = false; },
       kT0, {}},
      {"silent 4 h, not recording", [](StationFacts& f) { f.channels[2] = {false, kT0 - 5 * 3600}; }, kT0, {}},
      {"flat 9 min", [](StationFacts& f) { f.channels[0] = {true, kT0, kT0 - 9 * 60}; }, kT0, {}},
      {"flat 10 min", [](StationFacts& f) { f.channels[0] = {true, kT0, kT0 - 10 * 60}; }, kT0,
       {"input dead/alarm"}},
      {"1 % clipped", [](StationFacts& f) { f.channels[0] = {true, kT0, 0, 1.0}; }, kT0, {}},
      {"1.5 % clipped", [](StationFacts& f) { f.channels[0] = {true, kT0, 0, 1.5}; }, kT0,
       {"input clipping/warning"}},
      {"device failed", [](StationFacts& f) { f.channels[4] = {true, kT0, 0, 0, kT0 - 5}; }, kT0,
       {"device failed/alarm"}},
      {"key held 59 s", [](StationFacts& f) { f.channels[1].keyPressedSince[1] = kT0 - 59; }, kT0, {}},
      {"key held 60 s", [](StationFacts& f) { f.channels[1].keyPressedSince[1] = kT0 - 60; }, kT0,
       {"key stuck/warning"}},
      {"folder not writable",
       [](StationFacts& f) { f.folders.push_back({"c:\\tirra\\in1", 0, false, "Read-only file system"}); }, kT0,
       {"folder not writable/alarm"}},
      {"room for 30 h", [](StationFacts& f) { f.folders.push_back({"c:\\in", 0, true, {}, 30'000, 1000}); }, kT0, {}},
      {"room for 20 h", [](StationFacts& f) { f.folders.push_back({"c:\\in", 0, true, {}, 20'000, 1000}); }, kT0,
       {"disk low/warning"}},
      {"room for half an hour", [](StationFacts& f) { f.folders.push_back({"c:\\in", 0, true, {}, 500, 1000}); },
       kT0, {"disk low/alarm"}},
      {"no rate yet", [](StationFacts& f) { f.folders.push_back({"c:\\in", 0, true, {}, 5, 0}); }, kT0, {}},
      {"rows wait 4 min", [](StationFacts& f) { f.rowsWaitingSince = kT0 - 240; f.rowsWaiting = 3; }, kT0, {}},
      {"rows wait 5 min", [](StationFacts& f) { f.rowsWaitingSince = kT0 - 300; f.rowsWaiting = 3; }, kT0,
       {"rows waiting/warning"}},
      {"ticks 99 %", [](StationFacts& f) { f.tickHeldPercent = 99.0; }, kT0, {}},
      {"ticks 98.9 %", [](StationFacts& f) { f.tickHeldPercent = 98.9; }, kT0, {"tick behind/warning"}},
      {"session played", [](StationFacts& f) { f.sessions.push_back({2, 0, "07:00 – 09:00", kT0 - 60, true, false, 5, 4}); },
       kT0, {}},
      {"session played nothing",
       [](StationFacts& f) { f.sessions.push_back({2, 0, "07:00 – 09:00", kT0 - 60, false, true, 0, std::nullopt}); },
       kT0, {"session played nothing/warning"}},
      {"no peck, none the day before either",
       [](StationFacts& f) { f.sessions.push_back({2, 1, "07:00 – 09:00", kT0 - 60, true, true, 0, 0}); }, kT0,
       {"session played nothing/warning"}},
      {"no peck, 12 the day before",
       [](StationFacts& f) { f.sessions.push_back({2, 1, "07:00 – 09:00", kT0 - 60, true, true, 0, 12}); }, kT0,
       {"session played nothing/warning", "key silent/warning"}},
      {"no peck, the day before unknown",
       [](StationFacts& f) { f.sessions.push_back({2, 1, "07:00 – 09:00", kT0 - 60, true, false, 0, std::nullopt}); },
       kT0, {}},
      {"passive session, no peck",
       [](StationFacts& f) { f.sessions.push_back({2, 1, "07:00 – 09:00", kT0 - 60, false, false, 0, 12}); }, kT0, {}},
      {"server away 1 min", [](StationFacts& f) { f.serverAwaySince = kT0 - 60; }, kT0, {}},
      {"server away 2 min", [](StationFacts& f) { f.serverAwaySince = kT0 - 120; }, kT0, {"server away/alarm"}},
  };
  for (const Case& c : cases) {
    // Fresh facts for each case, so nothing carries over. The complete list is compared, which
    // also catches a rule that opens when it should not.
    StationFacts f;
    c.make(f);
    EXPECT_EQ(kindsOf(evaluate(f, s, c.now)), c.open) << c.what;
  }
}

TEST(HealthRules, ATextSaysWhereAndForHowLong) {
  StationFacts f;
  // Indexes count from 0 and the texts from 1: channels[6] is told as Channel 7, and
  // keyPressedSince[0] as key 1.
  f.channels[6] = {true, kT0, kT0 - 12 * 60};
  f.channels[1].keyPressedSince[0] = kT0 - 75;
  const auto open = evaluate(f, Settings{}, kT0);
  ASSERT_EQ(open.size(), 2u);
  // By channel, in order.
  EXPECT_EQ(open[0].text, "Channel 2: key 1 pressed for 75 s");
  EXPECT_EQ(open[1].text, "Channel 7: the input is flat (silent or below -80 dBFS) for 12 min");
  // The condition dates from when the input went flat, 12 min ago, not from when the 10 min limit
  // was passed.
  EXPECT_EQ(open[1].since, kT0 - 12 * 60);
}

// Each update is given everything open at that moment; the tracker compares it with what it held
// before and returns only the differences.
TEST(HealthTracker, ConditionsBeginOnceEndOnceAndASeverityChangeIsANewCondition) {
  Tracker t;
  Condition low{Kind::DiskLow, 0, Severity::Warning, kT0, "room for 20 h", "c:\\in"};
  auto changes = t.update({low}, kT0);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_TRUE(changes[0].began);
  EXPECT_TRUE(t.update({low}, kT0 + 5).empty()) << "still open: nothing new";
  Condition lower = low;
  lower.severity = Severity::Alarm;
  // Severity is part of what identifies a condition, so the step from warning to alarm gives two
  // changes, the old one's end before the new one's beginning.
  changes = t.update({lower}, kT0 + 10);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_FALSE(changes[0].began);
  EXPECT_EQ(changes[0].condition.severity, Severity::Warning);
  EXPECT_TRUE(changes[1].began);
  EXPECT_EQ(changes[1].condition.severity, Severity::Alarm);
  // A condition ends by being absent from the list; nothing has to announce it.
  changes = t.update({}, kT0 + 20);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_FALSE(changes[0].began);
  // An end is dated by the update that missed the condition, not by the condition's own since,
  // which is still kT0.
  EXPECT_EQ(changes[0].at, kT0 + 20);
  EXPECT_TRUE(t.open().empty());
  EXPECT_FALSE(worstOf(t.open(), 0));
}

// A look carries running totals, not amounts since the last look, so the collector has to keep the
// previous look and work from the differences.
TEST(HealthFacts, LooksBecomeSinceTimesAndShares) {
  FactsCollector facts;
  StationLook look;
  look.now = kT0;
  look.channels[0] = {true, 44100, 100, 0, 0};
  facts.look(look, {});
  EXPECT_EQ(facts.facts().channels[0].lastKeptAt, kT0) << "silence is counted from the start of recording";
  EXPECT_EQ(facts.facts().channels[0].flatSince, 0);
  // A minute of sound that never rose above the floor: flat since the look before.
  look.now = kT0 + 60;
  // The samples grow by 60 s while the third value, the count above the floor, stays at 100. The
  // flatness covers the whole interval, so it dates from kT0 and not from this look.
  look.channels[0] = {true, 44100 * 61, 100, 0, 0};
  facts.look(look, {});
  EXPECT_EQ(facts.facts().channels[0].flatSince, kT0);
  // Half a percent, then two percent of a minute's samples at full scale.
  look.now = kT0 + 120;
  // 44100 * 60 / 200 is 13,230 clipped samples of the minute's 2,646,000, which is 0.5 %. The last
  // value, the recordings kept, goes from 0 to 1 and so moves lastKeptAt.
  look.channels[0] = {true, 44100 * 121, 200, 44100 * 60 / 200, 1};
  facts.look(look, {});
  EXPECT_EQ(facts.facts().channels[0].flatSince, 0) << "sound above the floor ends it";
  EXPECT_EQ(facts.facts().channels[0].lastKeptAt, kT0 + 120) << "a recording kept";
  EXPECT_NEAR(facts.facts().channels[0].clippedPercent, 0.5, 0.01);
  look.now = kT0 + 180;
  // The clipped total is now 66,150, of which 52,920 are new: 2 % of this minute. Dividing the
  // total by all samples so far would give about 0.8 %.
  look.channels[0] = {true, 44100 * 181, 300, 44100 * 60 / 200 + 44100 * 60 / 50, 1};
  facts.look(look, {});
  EXPECT_NEAR(facts.facts().channels[0].clippedPercent, 2.0, 0.01);
  // A key pressed at two looks is pressed since the first; released, since nothing.
  look.channels[3].keyPressed = {false, true};
  // The clock has not moved, so the press is dated kT0 + 180; the look a minute later must leave
  // that time alone.
  facts.look(look, {});
  look.now = kT0 + 240;
  facts.look(look, {});
  EXPECT_EQ(facts.facts().channels[3].keyPressedSince[1], kT0 + 180);
  look.channels[3].keyPressed = {false, false};
  facts.look(look, {});
  EXPECT_EQ(facts.facts().channels[3].keyPressedSince[1], 0);
}

// A session's window as the looks see it: begun, played or not, pecked or not, passed;
// the day before's pecks carried to the next day; a window cut by recording stopping
// says nothing.
TEST(HealthFacts, SessionsAreJudgedWhenTheirWindowPasses) {
  FactsCollector facts;
  StationLook look;
  // A window is judged only while its channel records; day 3 below turns this off.
  look.channels[1].recordingOn = true;
  // The look is shared between calls, so what a call does not set stays as it was. The sessions
  // are returned as a copy, which keeps day1 and day2 valid after later looks.
  auto at = [&](std::int64_t day, std::int64_t now, bool active, int played, std::uint64_t presses) {
    look.day = day;
    look.now = now;
    look.sessions[2] = {active, 1, played, "07:00 – 09:00"};  // channel 2's first session, key 1
    look.keyPresses[2] = presses;
    facts.look(look, {});
    return facts.facts().sessions;
  };
  EXPECT_TRUE(at(100, kT0, false, 0, 0).empty());
  EXPECT_TRUE(at(100, kT0 + 10, true, 0, 0).empty()) << "judged only when the window has passed";
  EXPECT_TRUE(at(100, kT0 + 20, true, 3, 7).empty());
  // The window was active at the last look and is not now, so it is judged here. Presses stood at
  // 0 when it opened and at 7 now: 7 pecks.
  auto day1 = at(100, kT0 + 30, false, 3, 7);
  ASSERT_EQ(day1.size(), 1u);
  EXPECT_EQ(day1[0].channel, 1);
  EXPECT_EQ(day1[0].session, 0);
  // The end is the time of the first look that found the window over, so it is only as exact as
  // the looks are frequent.
  EXPECT_EQ(day1[0].windowEndedAt, kT0 + 30);
  EXPECT_FALSE(day1[0].playedNothing);
  EXPECT_EQ(day1[0].pecksInWindow, 7);
  // With no earlier day seen the count is empty rather than 0: unknown, not "no pecks".
  EXPECT_FALSE(day1[0].pecksDayBefore);
  EXPECT_TRUE(at(101, kT0 + 86400, false, 0, 7).empty()) << "a new day: yesterday's window is not today's";
  // The press total runs on across days. It is 7 when this window opens and 7 when it closes, so
  // day 2 has no pecks although the total is not 0.
  at(101, kT0 + 86410, true, 0, 7);
  auto day2 = at(101, kT0 + 86430, false, 0, 7);
  ASSERT_EQ(day2.size(), 1u);
  EXPECT_TRUE(day2[0].playedNothing);
  EXPECT_EQ(day2[0].pecksInWindow, 0);
  EXPECT_EQ(day2[0].pecksDayBefore, 7);
  Settings noSilence;
  noSilence.silentHours = 1000;  // no recording kept in these looks, and that is not what is tested
  EXPECT_EQ(kindsOf(evaluate(facts.facts(), noSilence, kT0 + 86440)),
            (std::vector<std::string>{"session played nothing/warning", "key silent/warning"}));
  // Day 3: recording stops mid-window.
  at(102, kT0 + 2 * 86400 + 10, true, 0, 7);
  // The look that finds the window over also finds recording off. Without this rule the session
  // would be reported as having played nothing.
  look.channels[1].recordingOn = false;
  EXPECT_TRUE(at(102, kT0 + 2 * 86400 + 20, false, 0, 7).empty());
}

// The answer has three values: 1 answered, 0 did not, -1 not asked at this look.
TEST(HealthFacts, TheServerIsAwayFromTheFirstLookThatFoundItAway) {
  FactsCollector facts;
  StationLook look;
  auto at = [&](std::int64_t now, int answered) {
    look.now = now;
    look.serverAnswered = answered;
    look.serverWhy = answered == 0 ? "Can't connect" : "";
    facts.look(look, {});
    return facts.facts().serverAwaySince;
  };
  EXPECT_EQ(at(kT0, 1), 0);
  EXPECT_EQ(at(kT0 + 15, 0), kT0 + 15);
  EXPECT_EQ(at(kT0 + 20, -1), kT0 + 15) << "a look that did not ask changes nothing";
  // A repeated failure keeps the first time; otherwise each look would restart the count and the 2
  // min limit might never be reached.
  EXPECT_EQ(at(kT0 + 30, 0), kT0 + 15);
  EXPECT_EQ(facts.facts().serverWhy, "Can't connect");
  EXPECT_EQ(at(kT0 + 45, 1), 0);
}

TEST(HealthFacts, AFolderFillsAtTheRateSeenSinceTheDaysFirstLook) {
  FactsCollector facts;
  StationLook look;
  look.now = kT0;
  facts.look(look, {{"c:\\in1", 0, true, {}, 10'000'000}});
  // evaluate takes a rate of 0 as unknown, so a folder seen once raises no alarm.
  EXPECT_EQ(facts.facts().folders[0].bytesPerHour, 0) << "no rate from one look";
  look.now = kT0 + 1800;
  facts.look(look, {{"c:\\in1", 0, true, {}, 9'000'000}});
  // 1,000,000 bytes went in 1800 s, so 2,000,000 an hour; the 9,000,000 left then last 4.5 h, the
  // figure in the text below.
  EXPECT_DOUBLE_EQ(facts.facts().folders[0].bytesPerHour, 2'000'000);
  const auto open = evaluate(facts.facts(), Settings{}, look.now);
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].text, "Channel 1: c:\\in1 has room for 4.5 h of recording at today's rate");
}

TEST(HealthFacts, TheKeysTickShareNeedsAMinuteOfTicks) {
  FactsCollector facts;
  StationLook look;
  look.keyTickIntervalMs = 10;
  // Starting at 1000 rather than 0 shows that the share comes from differences: 60,000 ms at 10 ms
  // each is 6000 ticks due, and 5940 of them is 99 %. Counting from 0 would make 6100 due and give
  // about 97.4 %.
  look.steadyMs = 1000;
  look.keyTicksRun = 0;
  facts.look(look, {});
  EXPECT_FALSE(facts.facts().tickHeldPercent);
  look.steadyMs = 61'000;
  look.keyTicksRun = 5940;  // 6000 due
  facts.look(look, {});
  // The optional is dereferenced next, so an empty one must end the test here.
  ASSERT_TRUE(facts.facts().tickHeldPercent);
  EXPECT_DOUBLE_EQ(*facts.facts().tickHeldPercent, 99.0);
  // A stopped clock drops the share instead of keeping the last one, so no judgement rests on an
  // old figure.
  look.keyTicksRun = -1;  // the clock stopped
  facts.look(look, {});
  EXPECT_FALSE(facts.facts().tickHeldPercent);
}

}  // namespace
