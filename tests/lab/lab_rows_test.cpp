// The lab's rows without a server: every kind of journal line (a key-peck row, a health
// event, a heartbeat) reads back from the journal's file as it was written, a heartbeat
// keeping its place among the others, and today's counts follow counters that start again.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "lab/rows/day_count.h"
#include "lab/rows/heartbeat.h"
#include "operant/journal/journal_format.h"
#include "support/qt_print.h"

namespace {

using tirra::lab::ChannelBeat;
using tirra::lab::StationBeat;
using tirra::operant::JournalEntry;
using tirra::operant::KeyPeckRow;
using tirra::operant::StationEventRow;

// Sends journal entries through `rowLine` and `readJournal` in memory and compares what comes back
// field by field, then feeds series of counter readings to `countLook` and compares the day's
// total. The two heartbeats built first are inputs of the journal tests: one fills its values with
// characters that need escaping, the other leaves nearly everything at its defaults. A single-line
// case checks the values, and a mixed journal checks order and done marks. No test depends on
// another, as each builds its own bytes or its own `DayCount`.
StationBeat awkwardBeat() {
  StationBeat b;
  b.station = "Box \"3\"\tback\\slash";
  b.version = "1.12";
  b.started = "2026-03-02 09:58:01";
  b.lastSeen = "2026-03-02 10:00:30";
  b.engineRunning = true;
  b.closed = true;
  b.health = "red";
  // Numbers differ by channel so that a swapped channel or field shows up as an unequal beat:
  // index 3 gets 103 kept, 3000 pecks and 3 playbacks.
  for (int c = 0; c < tirra::lab::kChannels; ++c) {
    ChannelBeat& ch = b.channels[size_t(c)];
    ch.bird = c == 0 ? QStringLiteral("Grünfink O'Neil") : QStringLiteral("b%1").arg(c + 1);
    ch.recording = c % 2 ? "recording" : "off";
    ch.input = "file: c:\\tirra\\songs\nnew line, gap 1 s";
    ch.keptToday = 100 + c;
    // Index 3 has kept nothing yet, so an empty time among filled ones has to come back empty.
    ch.lastKept = c == 3 ? "" : "2026-03-02 09:59:59";
    ch.training = c == 4;
    ch.sessionActive = c % 3;
    ch.pecksToday = 1000 * c;
    ch.playbacksToday = c;
    ch.quotaToday = 50;
    ch.health = "amber";
  }
  return b;
}

// Only what the JSON requires: the station and the time of the heartbeat.
StationBeat bareBeat() {
  StationBeat b;
  b.station = "s";
  b.lastSeen = "2026-03-02 10:00:00";
  return b;
}

struct LineCase {
  const char* label;
  JournalEntry entry;
};
// GoogleTest finds this by argument-dependent lookup and prints the label for a failing case
// instead of the struct's raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.label; }

class JournalLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(JournalLine, ReadsBackAsWritten) {
  const JournalEntry& e = GetParam().entry;
  const QByteArray line = tirra::operant::rowLine(e);
  // The one newline is the line's own end. Newlines inside values, as in the heartbeat's `input`,
  // must be escaped, or one entry would be read as several lines.
  EXPECT_EQ(line.count('\n'), 1) << "one line, whatever the values hold";
  const auto c =
      tirra::operant::readJournal(tirra::operant::headerLine("6f1c2a8e-0000-4000-8000-00000000a1b0", 1) + line);
  EXPECT_TRUE(c.damagedLines.isEmpty());
  // Fatal, because `first()` below needs a non-empty list.
  ASSERT_EQ(c.waiting.size(), 1);
  const JournalEntry& back = c.waiting.first();
  EXPECT_EQ(back.sequence, e.sequence);
  EXPECT_EQ(back.database, e.database);
  EXPECT_EQ(back.row, e.row);
  EXPECT_EQ(back.event, e.event);
  // Compared as present or absent first, and fatally, so that `*back.beat` is not dereferenced
  // when only the written entry has a beat.
  ASSERT_EQ(back.beat.has_value(), e.beat.has_value());
  if (e.beat) {
    EXPECT_TRUE(*back.beat == *e.beat) << tirra::lab::toJson(*back.beat).toStdString();
  }
  // Numbering goes on after the highest sequence read: entry 7 gives 8, although it is the only
  // entry in the journal.
  EXPECT_EQ(c.nextSequence, e.sequence + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, JournalLine,
    ::testing::Values(LineCase{"key-peck row",
                               {7, "tirra",
                                KeyPeckRow{"O'Neil\t1", 2, "back\\slash\nit's.wav", "2026-03-02", "10:00:01"}}},
                      LineCase{"health event",
                               {8,
                                "lab db",
                                {},
                                StationEventRow{"box-room", 3, "input dead", "alarm", "2026-03-02 09:00:00", "",
                                                "Channel 3:\tflat", ""}}},
                      LineCase{"heartbeat with every value", {9, "tirra", {}, std::nullopt, awkwardBeat()}},
                      LineCase{"heartbeat with defaults", {10, "", {}, std::nullopt, bareBeat()}}));

// Heartbeats among the other rows keep their sequence; a done mark covers them as it
// covers the rows.
TEST(JournalLines, AHeartbeatKeepsItsPlaceAmongTheRows) {
  // Entries 1 and 2 come before the mark `doneLine(2)`, so both the key-peck row and the heartbeat
  // are done; 3 and 4 are left waiting, and the next sequence is 5.
  const QByteArray bytes =
      tirra::operant::headerLine("6f1c2a8e-0000-4000-8000-00000000a1b1", 1) +
      rowLine(JournalEntry{1, "tirra", KeyPeckRow{"b1", 1, "keypeck event", "2026-03-02", "10:00:01"}}) +
      rowLine(JournalEntry{2, "tirra", {}, std::nullopt, bareBeat()}) + tirra::operant::doneLine(2) +
      rowLine(JournalEntry{3, "tirra", {}, std::nullopt, awkwardBeat()}) +
      rowLine(JournalEntry{4, "tirra", KeyPeckRow{"b1", 2, "keypeck event", "2026-03-02", "10:00:02"}});
  const auto c = tirra::operant::readJournal(bytes);
  EXPECT_TRUE(c.damagedLines.isEmpty());
  ASSERT_EQ(c.waiting.size(), 2);
  EXPECT_EQ(c.waiting[0].sequence, 3);
  ASSERT_TRUE(c.waiting[0].beat);
  EXPECT_EQ(c.waiting[0].beat->station, awkwardBeat().station);
  EXPECT_FALSE(c.waiting[1].beat);
  // Key 2 tells entry 4 from entry 1, which has the same bird and text but key 1.
  EXPECT_EQ(c.waiting[1].row.key, 2);
  EXPECT_EQ(c.nextSequence, 5);
}

// Counters a day's count is made from, looked at in turn: (counter, day).
struct CountCase {
  const char* label;
  std::vector<std::pair<std::int64_t, std::int64_t>> looks;
  std::int64_t today;
};
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.label; }

class TodayCount : public ::testing::TestWithParam<CountCase> {};

// One `DayCount` is carried through all looks of a case, since each look is counted against the
// one before it.
TEST_P(TodayCount, FollowsItsCounter) {
  tirra::lab::DayCount count;
  for (const auto& [counter, day] : GetParam().looks) tirra::lab::countLook(count, counter, day);
  EXPECT_EQ(count.today, GetParam().today);
}

constexpr std::int64_t kDay = 2461102;  // 2026-03-02
// The first look counts whole. Later ones add the growth, or the whole counter when it fell: 4, 1,
// 3 gives 4 + 1 + 2 = 7. A new day clears the total but keeps the last reading to compare with, so
// 4 and then 6 on the next day gives 2, not 6.
INSTANTIATE_TEST_SUITE_P(
    Looks, TodayCount,
    ::testing::Values(CountCase{"what the station saw since its start", {{2, kDay}}, 2},
                      CountCase{"a growing counter", {{0, kDay}, {3, kDay}, {5, kDay}}, 5},
                      CountCase{"a counter that started again (the engine's new start)",
                                {{4, kDay}, {1, kDay}, {3, kDay}},
                                4 + 1 + 2},
                      CountCase{"a counter back at 0 and not grown", {{4, kDay}, {0, kDay}}, 4},
                      CountCase{"a new day starts at 0", {{4, kDay}, {4, kDay + 1}}, 0},
                      CountCase{"a new day counts what grew since the last look", {{4, kDay}, {6, kDay + 1}}, 2},
                      CountCase{"a new day and a new start", {{4, kDay}, {1, kDay + 1}, {2, kDay + 1}}, 2}));

}  // namespace
