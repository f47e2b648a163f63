// Vocal feedback and the operant-instrumentation page as a user works them: the
// self-feedback boxes mark their channel on the Main page, the peaks sliders set every
// channel's peak trigger, the instrumentation settings show their values, and a click on
// a key explains the colours without pecking.
#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include "recording/component/bird_values.h"
#include "recording/component/ztbird.h"
#include "support/station_fixture.h"
#include "widgets/numlab.h"
#include "widgets/shape.h"

// Shown or hidden as the user left it: pages of other tabs are hidden as a whole, so a
// control's own flag is what tells.
namespace {

using tirra::rec::LongValue;

using tirra::test::StationTest;

class VocalFeedback : public StationTest {};

TEST_F(VocalFeedback, EachSelfFeedbackBoxShowsAndHidesItsChannelsMark) {
  TForm1& f = form();
  for (int c = 0; c < 10; ++c) {
    SCOPED_TRACE(c + 1);
    ASSERT_TRUE(f.feedbackLabels[c]->isHidden());
    f.biofeedbackBoxes[c]->click();
    EXPECT_FALSE(f.feedbackLabels[c]->isHidden());
    for (int other = 0; other < 10; ++other)
      if (other != c) {
        EXPECT_TRUE(f.feedbackLabels[other]->isHidden()) << other + 1;
      }
    f.biofeedbackBoxes[c]->click();
    EXPECT_TRUE(f.feedbackLabels[c]->isHidden());
  }
}

TEST_F(VocalFeedback, SelfFeedbackIsStoredWithTheChannelAndBirdRowsOnlyWhenTheyAreSaved) {
  TForm1& f = form();
  f.biofeedbackBoxes[9]->click();
  EXPECT_EQ(channelColumn(9, "self_feedback").toInt(), 0);
  f.saveAllChannels();
  EXPECT_EQ(channelColumn(9, "self_feedback").toInt(), 1);
}

// Every channel's slider sets its read-out and its recording control's peak trigger,
// channels 5 to 10 as well as 1 to 4.
TEST_F(VocalFeedback, EveryPeaksSliderSetsItsLabelAndItsChannelsPeakTrigger) {
  TForm1& f = form();
  for (int c = 0; c < 10; ++c) {
    SCOPED_TRACE(c + 1);
    const int peaks = 100 * (c + 1) + 7;
    f.feedbackDelayBars[c]->setValue(peaks);
    EXPECT_EQ(f.delayLabels[c]->value(), peaks);
    EXPECT_EQ(bird(c)->GetLongValue(LongValue::PeakTrigger), peaks);
  }
  // The other channels keep theirs.
  EXPECT_EQ(bird(0)->GetLongValue(LongValue::PeakTrigger), 107);
  EXPECT_EQ(f.delayLabels[0]->value(), 107);
}

class Instrumentation : public StationTest {};

TEST_F(Instrumentation, ThePanelFollowsItsBoxAndTheLetGoBoxRefreshesIt) {
  TForm1& f = form();
  auto* enable = f.widget<QCheckBox>("enable_operant");
  auto* tasks = f.widget<QWidget>("operant_tasks");
  EXPECT_TRUE(tasks->isHidden());
  enable->click();
  EXPECT_FALSE(tasks->isHidden());
  f.widget<QCheckBox>("let_go_of_key")->click();
  EXPECT_FALSE(tasks->isHidden());
  enable->click();
  EXPECT_TRUE(tasks->isHidden());
}

TEST_F(Instrumentation, EverySliderShowsItsPositionAndTheSongNumberCountsFromOne) {
  TForm1& f = form();
  struct Case {
    const char* slider;
    const char* label;
    int position;
    int shown;
  };
  const Case cases[] = {
      {"effect_duration1", "effect_durationNum1", 37, 37}, {"effect_duration20", "effect_durationNum20", 100, 100},
      {"effect_delay1", "effect_delayNum1", 3600, 3600},   {"effect_delay13", "effect_delayNum13", 55, 55},
      {"passive_duration", "passive_durationN", 9, 9},     {"passive_delay", "passive_delayN", 71, 71},
      {"gonogo_thresh", "gonogo_num", 0, 1},               {"gonogo_thresh", "gonogo_num", 20, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slider);
    auto* slider = f.widget<QSlider>(c.slider);
    slider->setValue(slider->value() == c.position ? c.position - 1 : c.position);
    slider->setValue(c.position);
    EXPECT_EQ(f.widget<NumLab>(c.label)->value(), c.shown);
  }
}

class KeyHelp : public StationTest {};

TEST_F(KeyHelp, EveryKeyAndDetectorExplainsTheColoursAtTheTopLeftAndPecksNothing) {
  TForm1& f = form();
  const QString help =
      "An operant traning session is enabled. Circles represent keys (buttons) that the bird peck to trigger "
      "playbacks. \rThe keys are connected to a National Instruments digital I/O card. \r\rThe color of the key "
      "represents it's state: \rYellow = position off; \r Red = position on; \r Blue = training inactive (not in "
      "session or nothing to play); ";
  for (Shape* s : {f.keyShapes[0], f.keyShapes[15], f.keyShapes[19], f.detectShapes[0], f.detectShapes[19]}) {
    SCOPED_TRACE(s->objectName().toStdString());
    prompts().transcript.clear();
    const QColor before = s->brushColor();
    QTest::mouseClick(s, Qt::LeftButton);
    ASSERT_EQ(prompts().transcript.size(), 1u);
    EXPECT_EQ(prompts().transcript[0].kind, tirra::MsgKind::Information);
    EXPECT_EQ(prompts().transcript[0].text, help);
    EXPECT_EQ(prompts().transcript[0].position, QPoint(300, 20));
    EXPECT_EQ(s->brushColor(), before);
  }
  tick(2);
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM key_pecks").toInt(), 0);
}

}  // namespace
