// Activity at a glance: the hourly counts behind the chart, from plain counts (the model)
// and from key_pecks rows through the station's window.
#include <QPushButton>
#include <QSpinBox>
#include <QLabel>
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "records/activity_chart.h"
#include "records/activity_window.h"
#include "records/data/activity.h"
#include "support/station_fixture.h"
#include "support/wait.h"

namespace {

using tirra::records::ActivityModel;
using tirra::records::buildActivity;
using tirra::records::HourCount;

// The window tests rely on the fixture's clock giving this same date, so changing one without the
// other moves their rows to the wrong days.
const QDate kToday(2026, 3, 2);

// Three days ending today run from 28 February to 2 March, so the first day is today minus two,
// not minus three.
TEST(ActivityModel, CountsLandInTheirBirdsDayAndHour) {
  const QVector<HourCount> counts{
      {"ch2bird", kToday, 9, true, 4},
      {"ch2bird", kToday, 9, false, 1},
      {"ch1bird", kToday.addDays(-1), 23, true, 7},
      {"ch1bird", kToday.addDays(-2), 0, false, 3},  // the first day shown
      {"ch1bird", kToday.addDays(-3), 12, true, 99},  // before the days shown
      {"gone", kToday, 14, false, 2},                 // on no channel now
      {"also gone", kToday, 15, true, 1},
  };
  // A bird's channel is its position in this list plus one, whatever order the counts come in. The
  // two empty names must add no bird, which the size of four below proves.
  const ActivityModel m = buildActivity(counts, {"ch1bird", "ch2bird", "", ""}, kToday, 3, 7, 21);
  ASSERT_EQ(m.firstDay, kToday.addDays(-2));
  // Channel birds in channel order, then the others by name.
  ASSERT_EQ(m.birds.size(), 4);
  EXPECT_EQ(m.birds[0].bird, "ch1bird");
  EXPECT_EQ(m.birds[0].channel, 1);
  EXPECT_EQ(m.birds[1].channel, 2);
  EXPECT_EQ(m.birds[2].bird, "also gone");
  EXPECT_EQ(m.birds[2].channel, 0);
  EXPECT_EQ(m.birds[3].bird, "gone");

  struct Case {
    const char* bird;
    QDate date;
    int hour;
    int pecks, playbacks;
  } cases[] = {
      {"ch2bird", kToday, 9, 4, 1},
      {"ch2bird", kToday, 10, 0, 0},
      {"ch1bird", kToday.addDays(-1), 23, 7, 0},
      {"ch1bird", kToday.addDays(-2), 0, 0, 3},
      {"ch1bird", kToday.addDays(-3), 12, 0, 0},  // outside: not counted anywhere
      {"gone", kToday, 14, 0, 2},
      {"also gone", kToday, 15, 1, 0},
  };
  for (const Case& c : cases) {
    // Birds are looked up by name because their order in the model differs from that of the
    // counts.
    const int b = m.indexOf(c.bird);
    ASSERT_GE(b, 0) << c.bird;
    EXPECT_EQ(m.pecksAt(b, c.date, c.hour), c.pecks) << c.bird << " " << c.hour;
    EXPECT_EQ(m.playbacksAt(b, c.date, c.hour), c.playbacks) << c.bird << " " << c.hour;
  }
  EXPECT_EQ(m.birds[0].totalPecks, 7);
  EXPECT_EQ(m.birds[0].totalPlaybacks, 3);
  // The peak is ch1bird's 7 pecks at 23:00. A leak of the 99 from before the days shown would
  // surface here.
  EXPECT_EQ(m.maxPerHour, 7);
}

TEST(ActivityModel, TheLightPeriodFollowsTheLightsHours) {
  const ActivityModel m = buildActivity({}, {}, kToday, 1, 7, 21);
  // The first light hour is included and the last is not: with 7 and 21, hour 7 is lit, 20 is lit
  // and 21 is dark.
  struct Case {
    int hour;
    bool lit;
  } cases[] = {{0, false}, {6, false}, {7, true}, {12, true}, {20, true}, {21, false}, {23, false}};
  for (const Case& c : cases) EXPECT_EQ(m.lit(c.hour), c.lit) << c.hour;
  // Nothing counted and no channel birds: an empty chart, not an error.
  EXPECT_TRUE(m.birds.isEmpty());
  EXPECT_EQ(m.maxPerHour, 0);
}

class ActivityView : public tirra::test::StationTest {
 protected:
  // An ASSERT cannot be used in a function that returns a value, so a missing window is only
  // recorded here and each caller must check the pointer before using it.
  ActivityWindow* open() {
    form().widget<QPushButton>("activity")->click();
    auto* w = form().findChild<ActivityWindow*>("activityWindow");
    EXPECT_NE(w, nullptr);
    return w;
  }
};

TEST_F(ActivityView, DrawsEachChannelBirdsPecksAndPlaybacksPerHourFromTheTable) {
  const QString a = form().birdNames[0], b = form().birdNames[1];
  ASSERT_FALSE(a.isEmpty());
  // Today is 2026-03-02 on the station's clock.
  const QString insert = "INSERT INTO key_pecks VALUES (?, ?, ?, ?, ?)";
  // Peck rows carry a non-zero number and "keypeck event", playback rows 0 and a song's file name.
  // The minutes differ but all seven rows fall in hour 9.
  for (int i = 0; i < 5; ++i) db().exec(insert, {a, 1, "keypeck event", "2026-03-02", QString("09:%1:00").arg(10 + i)});
  for (int i = 0; i < 2; ++i) db().exec(insert, {a, 0, "song1.wav", "2026-03-02", QString("09:%1:30").arg(20 + i)});
  // The last second of the day must stay in hour 23 of 28 February, not slip into the next day.
  db().exec(insert, {b, 2, "keypeck event", "2026-02-28", "23:59:59"});
  db().exec(insert, {"retired", 0, "song2.wav", "2026-03-01", "13:00:00"});
  // This is 29 days before today: outside the seven days, which begin on 24 February, but exactly
  // the first day when 30 are shown.
  db().exec(insert, {a, 1, "keypeck event", "2026-02-01", "09:00:00"});  // long ago

  ActivityWindow* w = open();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  const ActivityModel& m = w->chart->model();
  ASSERT_EQ(m.days, 7);
  const int ia = m.indexOf(a), ib = m.indexOf(b), ir = m.indexOf("retired");
  ASSERT_GE(ia, 0);
  ASSERT_GE(ib, 0);
  ASSERT_GE(ir, 0);
  EXPECT_EQ(m.birds[ia].channel, 1);
  EXPECT_EQ(m.birds[ir].channel, 0);
  EXPECT_EQ(m.pecksAt(ia, kToday, 9), 5);
  EXPECT_EQ(m.playbacksAt(ia, kToday, 9), 2);
  EXPECT_EQ(m.pecksAt(ib, kToday.addDays(-2), 23), 1);
  EXPECT_EQ(m.playbacksAt(ir, kToday.addDays(-1), 13), 1);
  EXPECT_EQ(m.birds[ia].totalPecks, 5);  // the row of February is outside the week
  // The summary also counts birds on no channel: 5 + 1 pecks, and 2 playbacks plus the retired
  // bird's one.
  EXPECT_TRUE(w->summary->text().contains("6 pecks, 3 playbacks")) << w->summary->text().toStdString();

  // More days reach the row of February.
  w->days->setValue(30);
  // The wait allows for the new model arriving after setValue returns. The bird's index is then
  // looked up afresh, since the list may have changed with the days.
  ASSERT_TRUE(tirra::test::waitFor([&] { return w->chart->model().days == 30; }));
  EXPECT_EQ(w->chart->model().birds[w->chart->model().indexOf(a)].totalPecks, 6);
  EXPECT_TRUE(prompts().messages().isEmpty()) << messagesShown();
}

TEST_F(ActivityView, AnEmptyTableShowsTheChannelBirdsWithNothingCounted) {
  ActivityWindow* w = open();
  ASSERT_TRUE(w);
  const ActivityModel& m = w->chart->model();
  EXPECT_EQ(m.maxPerHour, 0);
  for (const auto& bird : m.birds) {
    // With no rows to bring in other names, a bird can only come from a channel.
    EXPECT_GT(bird.channel, 0);
    EXPECT_EQ(bird.totalPecks + bird.totalPlaybacks, 0);
  }
  EXPECT_TRUE(prompts().messages().isEmpty()) << messagesShown();
  // Grabbing renders the chart at once, so its painting runs with a peak of 0.
  w->chart->grab();  // paints without trouble
}

}  // namespace
