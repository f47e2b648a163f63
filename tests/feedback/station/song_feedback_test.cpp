// Song-targeted feedback through the running station: a channel set to answer its target
// hears the bird (a paced input in 64-frame periods), answers each rendition with the
// noise burst at its output and logs every match, answered or a catch, as one
// feedback_events row; a song without the target gets nothing; the target itself is made
// by dragging over a kept recording's sonogram in the target editor.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "feedback/data/plan_json.h"
#include "feedback/view/target_editor.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/station_name.h"
#include "recording/component/bird_values.h"
#include "recording/component/sound_helpers.h"
#include "recording/component/ztbird.h"
#include "support/station_fixture.h"
#include "support/wait.h"
#include "syllable_feeder.h"

namespace {

using tirra::test::SyllableFeeder;
using Clock = std::chrono::steady_clock;
constexpr double kRate = 44100;

// The target: a 30 ms rising sweep; the other syllables: a steady harmonic stack and a
// falling sweep, as loud.
std::vector<float> sweep(double ms, double fromHz, double toHz, float level) {
  const auto n = std::size_t(ms * kRate / 1000);
  std::vector<float> out(n);
  double phase = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double f = fromHz + (toHz - fromHz) * double(i) / double(n);
    phase += 2 * M_PI * f / kRate;
    const double env = std::sin(M_PI * double(i) / double(n));
    out[i] = float(level * env * std::sin(phase));
  }
  return out;
}
std::vector<float> target() { return sweep(30, 2500, 6500, 0.5f); }
std::vector<float> stack() {
  std::vector<float> a = sweep(40, 1800, 1800, 0.25f), b = sweep(40, 3600, 3600, 0.25f);
  for (std::size_t i = 0; i < a.size(); ++i) a[i] += b[i];
  return a;
}
std::vector<float> falling() { return sweep(30, 6500, 2500, 0.5f); }
std::vector<float> silence(double ms) { return std::vector<float>(std::size_t(ms * kRate / 1000), 0.0f); }
std::vector<float> joined(std::initializer_list<std::vector<float>> parts) {
  std::vector<float> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

SyllableFeeder& feeder() {
  static SyllableFeeder f;  // ALSA's configuration is read once per process
  return f;
}

class SongFeedback : public tirra::test::StationTest {
 protected:
  void SetUp() override {
    feeder();
    StationTest::SetUp();
  }
  void TearDown() override {
    if (form().engineRunning) form().btnStopEngine->click();
    feeder().hearOutput(10, 9, 0);
    StationTest::TearDown();
  }
  // A plan saved for channel 1 while the station is closed, as a lab leaves it.
  // The station closes, and starts again with it.
  void savePlanAndRestart(double catchPercent, int fromMinute = 0, int toMinute = 0) {
    endStation();
    tirra::feedback::FeedbackPlan p;
    p.on = true;
    p.examples.push_back({"c:\\tirra\\in1\\example.wav", 100, 130, target()});
    p.threshold = 0.6;
    p.refractoryMs = 50;
    p.catchPercent = catchPercent;
    p.noiseMs = 20;
    p.noiseLevelDb = -6;
    p.fromMinute = fromMinute;
    p.toMinute = toMinute;
    db().exec("CREATE TABLE IF NOT EXISTS `feedback_targets` (`station` varchar(64) NOT NULL, `channel` tinyint NOT "
              "NULL, `plan` mediumtext NOT NULL, PRIMARY KEY (`station`, `channel`)) DEFAULT CHARSET=utf8mb4");
    db().exec("REPLACE INTO feedback_targets VALUES (?, 1, ?)",
              {tirra::stationName(), QString::fromUtf8(tirra::feedback::planToJson(p))});
    startStationAgain(false);
  }
  // Channel 1 hears and plays through the test box at 64-frame periods, and records. It
  // plays on the box's tenth output: ten outputs of 16 bits make the box's pipe (a page,
  // the least the system allows) hold 4.6 ms, about what a card at these periods holds.
  void listenAndStart() {
    feeder().output().setChannels(10);
    prompts().dialogScripts.push_back([](QDialog* d) {
      for (const char* name : {"inputDevice", "outputDevice"}) {
        auto* box = d->findChild<QComboBox*>(name);
        box->setCurrentIndex(box->findText(SyllableFeeder::kDevice));
      }
      d->findChild<QComboBox*>("outputChannel")->setCurrentIndex(9);
      auto* period = d->findChild<QComboBox*>(QStringLiteral("outputPeriod"));
      period->setCurrentIndex(period->findData(64));
      return int(QDialog::Accepted);
    });
    form().widget<QPushButton>("options1")->click();
    prepareChannel(0);
    form().armFeedback(0);  // the period is the output's as chosen now
    form().btnStartEngine->click();
    ASSERT_TRUE(form().engineRunning) << messagesShown();
    QTest::qWait(300);
  }
  QVector<QVariantList> feedbackRows() {
    if (!db().tables().contains("feedback_events")) return {};
    return db().rows("SELECT channel, bird, delivered, delay_ms, score FROM feedback_events ORDER BY id");
  }
};

TEST_F(SongFeedback, EachRenditionOfTheTargetIsAnsweredByTheNoiseAndLogged) {
  savePlanAndRestart(0);
  listenAndStart();
  EXPECT_EQ(form().findChild<QLabel*>("feedbackTargetText1")->text(), "1 example, 30.0 ms");
  EXPECT_EQ(bird(0)->GetLongValue(tirra::rec::LongValue::InputPeriod), 64);

  constexpr int kRenditions = 20;
  std::vector<double> delays;
  for (int i = 0; i < kRenditions; ++i) {
    // The target between other syllables, as in a song.
    const std::vector<float> clip = joined({silence(150), stack(), silence(30), target(), silence(40), falling(), silence(200)});
    const long end = long(silence(150).size() + stack().size() + silence(30).size() + target().size()) - 1;
    feeder().output().markSilence();
    const int n = feeder().sing(clip, end);
    ASSERT_TRUE(tirra::test::waitFor([&] { return feeder().output().firstSoundSinceMark() != Clock::time_point{}; }, 3000))
        << "rendition " << i << " was not answered";
    const auto fed = feeder().markFed(n);
    ASSERT_NE(fed, Clock::time_point{});
    delays.push_back(std::chrono::duration<double, std::milli>(feeder().output().firstSoundSinceMark() - fed).count());
    ASSERT_TRUE(tirra::test::waitFor([&] { return feeder().allSung(); }, 3000));
  }
  std::sort(delays.begin(), delays.end());
  RecordProperty("median_delay_ms", std::to_string(delays[delays.size() / 2]));
  std::printf("delay from the target's end to the first noise sample drained: min %.2f, median %.2f, max %.2f ms\n",
              delays.front(), delays[delays.size() / 2], delays.back());
  // The goal's figures are the benchmark's; here: every answer follows its target, and
  // soon (the test device holds about a buffer of its own).
  EXPECT_GT(delays.front(), 0.0);
  EXPECT_LT(delays.back(), 60.0) << "median " << delays[delays.size() / 2];

  ASSERT_TRUE(tirra::test::waitFor([&] { return feedbackRows().size() >= kRenditions; }, 10000))
      << feedbackRows().size() << " rows";
  const auto rows = feedbackRows();
  ASSERT_EQ(rows.size(), kRenditions) << "one row per match";
  std::vector<double> logged;
  for (const QVariantList& r : rows) logged.push_back(r[3].toDouble());
  std::sort(logged.begin(), logged.end());
  std::printf("delay the station logged (the sound system's times): min %.2f, median %.2f, max %.2f ms\n",
              logged.front(), logged[logged.size() / 2], logged.back());
  for (const QVariantList& r : rows) {
    EXPECT_EQ(r[0].toInt(), 1);
    EXPECT_EQ(r[2].toInt(), 1) << "answered";
    EXPECT_FALSE(r[3].isNull());
    EXPECT_GT(r[3].toDouble(), 0.0);
    EXPECT_LT(r[3].toDouble(), 60.0);
    EXPECT_GE(r[4].toDouble(), 0.6);
  }
  EXPECT_TRUE(form().findChild<QLabel*>("feedbackToday1")->text().startsWith("20 matches, 20 answered, 0 catches"))
      << form().findChild<QLabel*>("feedbackToday1")->text().toStdString();
}

TEST_F(SongFeedback, ASongWithoutTheTargetGetsNothing) {
  savePlanAndRestart(0);
  listenAndStart();
  feeder().output().markSilence();
  for (int i = 0; i < 15; ++i)
    feeder().sing(joined({silence(100), stack(), silence(30), falling(), silence(20), stack(), silence(100)}), -1);
  ASSERT_TRUE(tirra::test::waitFor([&] { return feeder().allSung(); }, 20000));
  QTest::qWait(500);
  EXPECT_EQ(feeder().output().firstSoundSinceMark(), Clock::time_point{}) << "something was played";
  EXPECT_EQ(bird(0)->feedbackArm()->matchesSeen(), 0u);
  EXPECT_TRUE(feedbackRows().isEmpty());
}

// 500 matches at a 20 % catch share: the catches fall within four standard deviations of
// 100, each one a row without a delay, and nothing is played for them.
TEST_F(SongFeedback, TheCatchShareHoldsOverFiveHundredMatchesEachOneRow) {
  savePlanAndRestart(20);
  listenAndStart();
  constexpr int kMatches = 500;
  for (int i = 0; i < kMatches; ++i) feeder().sing(joined({target(), silence(90)}), -1);
  ASSERT_TRUE(tirra::test::waitFor([&] { return feeder().allSung(); }, 120000));
  ASSERT_TRUE(tirra::test::waitFor([&] { return feedbackRows().size() >= kMatches; }, 20000))
      << feedbackRows().size() << " rows";
  QTest::qWait(300);
  const auto rows = feedbackRows();
  EXPECT_EQ(rows.size(), kMatches);
  EXPECT_EQ(bird(0)->feedbackArm()->matchesSeen(), std::uint64_t(kMatches));
  int catches = 0;
  for (const QVariantList& r : rows) {
    if (r[2].toInt() == 0) {
      ++catches;
      EXPECT_TRUE(r[3].isNull()) << "a catch has no delay";
    } else {
      EXPECT_FALSE(r[3].isNull());
    }
  }
  EXPECT_GE(catches, 64);
  EXPECT_LE(catches, 136);
}

// The target made in the window: a kept recording of the channel, its sonogram in the
// target editor, a drag over the syllable, "Add example", "Use this target", "Save".
TEST_F(SongFeedback, ATargetDraggedOnAKeptRecordingIsSavedAndArmed) {
  const QString folder = tirra::localPath(QStringLiteral("c:\\tirra\\in1"));
  QDir().mkpath(folder);
  const std::vector<float> song = joined({silence(200), stack(), silence(50), target(), silence(200)});
  tirra::test::Samples samples;
  for (float v : song) samples.push_back(std::int16_t(std::lround(v * 32767)));
  tirra::test::writeWav(folder + "/A_kept.wav", samples);
  form().saveEdits[0]->setText(QStringLiteral("c:\\tirra\\in1"));

  form().widget<QPushButton>("feedbackTarget1")->click();
  auto* editor = form().findChild<tirra::feedback::TargetEditor*>("targetEditor1");
  ASSERT_NE(editor, nullptr);
  auto* list = editor->findChild<QListWidget*>("targetRecordings");
  ASSERT_EQ(list->count(), 1);
  list->setCurrentRow(0);
  auto* plot = editor->findChild<tirra::feedback::TargetSonogramPlot*>("targetSonogram");
  ASSERT_TRUE(tirra::test::waitFor([&] { return !editor->busy() && plot->recording().samples; }, 10000));
  const double begin = 200 + 40 + 50, end = begin + 30;
  if (plot->msPerPixel() > 0.5) plot->setMsPerPixel(0.25);
  plot->setViewStartMs(begin - 20);
  const int y = plot->plotRect().center().y();
  QTest::mousePress(plot, Qt::LeftButton, {}, QPoint(int(std::lround(plot->xAtMs(begin))), y));
  QTest::mouseMove(plot, QPoint(int(std::lround(plot->xAtMs(end))), y));
  QTest::mouseRelease(plot, Qt::LeftButton, {}, QPoint(int(std::lround(plot->xAtMs(end))), y));
  ASSERT_TRUE(plot->hasSelection());
  EXPECT_NEAR(plot->selectionLengthMs(), 30, 1.0);
  editor->findChild<QPushButton*>("targetAdd")->click();
  ASSERT_TRUE(tirra::test::waitFor([&] { return editor->syllableTemplate().has_value(); }, 5000));
  editor->findChild<QPushButton*>("targetUse")->click();
  EXPECT_TRUE(form().findChild<QLabel*>("feedbackTargetText1")->text().startsWith("1 example, "))
      << form().findChild<QLabel*>("feedbackTargetText1")->text().toStdString();

  form().findChild<QCheckBox*>("feedbackOn1")->setChecked(true);
  form().widget<QPushButton>("feedbackSave")->click();
  EXPECT_NE(bird(0)->feedbackArm(), nullptr) << messagesShown();
  const QVector<QVariantList> stored = db().rows("SELECT plan FROM feedback_targets WHERE channel = 1");
  ASSERT_EQ(stored.size(), 1);
  QString why;
  const auto plan = tirra::feedback::planFromJson(stored[0][0].toString().toUtf8(), &why);
  ASSERT_TRUE(plan) << why.toStdString();
  ASSERT_EQ(plan->examples.size(), 1u);
  EXPECT_NEAR(plan->examples[0].startMs, begin, 1.0);
  EXPECT_NEAR(plan->examples[0].endMs, end, 1.0);
  // The example holds the target's own sound.
  const auto& got = plan->examples[0].samples;
  const std::size_t from = std::size_t(std::lround((begin - plan->examples[0].startMs) * kRate / 1000));
  double error = 0;
  const std::vector<float> want = target();
  for (std::size_t i = 0; i + from < got.size() && i < want.size(); ++i) error = std::max(error, double(std::abs(got[i + from] - want[i])));
  EXPECT_LT(error, 0.05);
}

// Hours from 12:00 to 18:00: the morning's renditions get nothing and no row; the clock
// moved to 12:30 opens the channel within a second; the next day's counts start at 0.
TEST_F(SongFeedback, OnlyWithinItsHoursAndTheCountsStartAgainTheNextDay) {
  savePlanAndRestart(0, 12 * 60, 18 * 60);
  listenAndStart();
  const QDateTime morning = tirra::now();
  ASSERT_LT(morning.time().hour(), 12);
  auto singTargets = [&](int n) {
    for (int i = 0; i < n; ++i) feeder().sing(joined({silence(100), target(), silence(150)}), -1);
    ASSERT_TRUE(tirra::test::waitFor([&] { return feeder().allSung(); }, 10000));
    QTest::qWait(400);
  };
  feeder().output().markSilence();
  singTargets(3);
  EXPECT_EQ(feeder().output().firstSoundSinceMark(), Clock::time_point{}) << "answered before its hours";
  EXPECT_EQ(bird(0)->feedbackArm()->matchesSeen(), 3u) << "heard, not answered";
  EXPECT_TRUE(feedbackRows().isEmpty());

  tirra::setNow(QDateTime(morning.date(), QTime(12, 30)));
  QTest::qWait(1300);
  singTargets(3);
  EXPECT_NE(feeder().output().firstSoundSinceMark(), Clock::time_point{});
  ASSERT_TRUE(tirra::test::waitFor([&] { return feedbackRows().size() == 3; }, 10000)) << feedbackRows().size();
  EXPECT_TRUE(form().findChild<QLabel*>("feedbackToday1")->text().startsWith("3 matches, 3 answered"))
      << form().findChild<QLabel*>("feedbackToday1")->text().toStdString();
  // Each match's time: the station's clock (held at 12:30 here) less how long ago it was sung.
  const QVector<QVariantList> at = db().rows("SELECT TIME_TO_SEC(TIME(`at`)) FROM feedback_events");
  for (const QVariantList& r : at) {
    EXPECT_LE(r[0].toDouble(), 12.5 * 3600);
    EXPECT_GT(r[0].toDouble(), 12.5 * 3600 - 10);
  }

  tirra::setNow(QDateTime(morning.date().addDays(1), QTime(12, 30)));
  QTest::qWait(1300);
  EXPECT_TRUE(form().findChild<QLabel*>("feedbackToday1")->text().startsWith("0 matches"))
      << form().findChild<QLabel*>("feedbackToday1")->text().toStdString();
}

// Where the box's microphone hears its loudspeaker (the test box adds what it plays to
// what it records), every answer and every playback is found at the input: its arrival
// is logged with its row, later than the answer left and soon after; a box that does not
// hear gets NULL.
TEST_F(SongFeedback, TheAnswersAndPlaybacksArrivalAtTheMicrophoneIsLogged) {
  savePlanAndRestart(0);
  listenAndStart();
  feeder().hearOutput(10, 9, 0.5f);
  for (int i = 0; i < 8; ++i) feeder().sing(joined({silence(100), target(), silence(400)}), -1);
  ASSERT_TRUE(tirra::test::waitFor([&] { return feeder().allSung(); }, 20000));
  ASSERT_TRUE(tirra::test::waitFor([&] { return feedbackRows().size() == 8; }, 10000)) << feedbackRows().size();
  const auto rows = db().rows("SELECT delay_ms, arrival_ms FROM feedback_events ORDER BY id");
  for (const QVariantList& r : rows) {
    ASSERT_FALSE(r[1].isNull()) << "not heard";
    // Out of the device, through the box (the test device holds about 22 ms it does not
    // report, and the box's pipe a period), back in.
    EXPECT_GT(r[1].toDouble(), r[0].toDouble());
    EXPECT_LT(r[1].toDouble() - r[0].toDouble(), 80.0);
  }
  EXPECT_TRUE(form().findChild<QLabel*>("feedbackToday1")->text().contains(", heard "))
      << form().findChild<QLabel*>("feedbackToday1")->text().toStdString();

  // A playback of the channel: heard, then with the microphone away not heard.
  const QString songs = tirra::localPath(QStringLiteral("c:\\tirra\\songs"));
  QDir().mkpath(songs);
  tirra::test::Samples tutor;
  for (float v : joined({sweep(60, 1200, 3000, 0.4f), silence(20), sweep(60, 3000, 1500, 0.4f)}))
    tutor.push_back(std::int16_t(std::lround(v * 32767)));
  ASSERT_TRUE(tirra::test::writeWav(songs + "/tutor.wav", tutor));
  bird(0)->SetStringValue(tirra::rec::StringValue::PlaybackSound, QStringLiteral("c:\\tirra\\songs\\tutor.wav"));
  bird(0)->TriggerSound();
  auto arrivals = [&] {
    return db().tables().contains("playback_arrivals")
               ? db().rows("SELECT song, arrival_ms, channel FROM playback_arrivals ORDER BY id")
               : QVector<QVariantList>{};
  };
  ASSERT_TRUE(tirra::test::waitFor([&] { return arrivals().size() == 1; }, 10000));
  QTest::qWait(500);
  feeder().hearOutput(10, 9, 0);
  bird(0)->TriggerSound();
  ASSERT_TRUE(tirra::test::waitFor([&] { return arrivals().size() == 2; }, 10000));
  const auto played = arrivals();
  EXPECT_EQ(played[0][0].toString(), "tutor.wav");
  EXPECT_EQ(played[0][2].toInt(), 1);
  ASSERT_FALSE(played[0][1].isNull()) << "the first playback was not heard";
  EXPECT_GT(played[0][1].toDouble(), 0.0);
  EXPECT_LT(played[0][1].toDouble(), 80.0);
  EXPECT_TRUE(played[1][1].isNull()) << "heard without a microphone: " << played[1][1].toDouble();
}

}  // namespace
