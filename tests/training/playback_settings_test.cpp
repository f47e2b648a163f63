// The Train and Reset buttons and the quota, gap and odds arrows, used as a person uses
// them; read on the window, in the message boxes shown, and in the rows another program
// reads (`sessions` after "Save", the `training` column of the bird rows at once).
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include "support/station.h"
#include "support/station_fixture.h"
#include "training/training_window.h"
#include "widgets/colours.h"
#include "widgets/filelistbox.h"
#include "widgets/numlab.h"
#include "widgets/shape.h"
#include "widgets/spinbutton.h"

namespace {

using tirra::test::shown;
using tirra::test::Station;
using tirra::test::step;

const QString kNoSession =
    "Both operant training and passive playbacks are off -- training cannot be done. Try setting a training "
    "session below.";
const QString kChannelOff =
    "You activated a training session but the recording channel is turned off. Training will not start unless "
    "you set valid input and output channels. Click the Setting button (right side of this button)";
const QString kNoSounds =
    "You activated a training session but no sounds are selected for playbacks. Go to Playbacks->sounds and "
    "select a sound for playbacks in the appropriate channel)";

// A station started at 10:00 on a fresh database (all sessions off, quota 10, gap 2 s,
// odds 0.1; the up-downs where those values put them: 10, 20 and 10).
class PlaybackSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    st = std::make_unique<Station>();
    st->start();
  }
  TForm1& form() { return st->form(); }
  QVariant sessionColumn(int s, const QString& column) { return tirra::test::sessionColumn(*st, s, column); }
  int trainingColumn(int c) {
    return st->db().scalar(QString("SELECT training FROM settings WHERE num = %1").arg(c + 3)).toInt();
  }
  QToolButton* train(int c) { return form().trainButtons[c]; }
  QToolButton* sessionsPageTrain(int c) { return form().sessionTrainButtons[c]; }

  std::unique_ptr<Station> st;
};

TEST_F(PlaybackSettings, ArrowsStepQuotaGapAndOddsFromTheValuesShown) {
  struct Case {
    int session;
    const char* control;     // the arrows' name without the session number
    std::vector<int> steps;  // clicks: up for positive counts, down for negative ones
    const char* shown;
    const char* column;
    float stored;
  } cases[] = {
      {0, "quota_UpDown", {+1}, "11", "quota", 11},
      {1, "quota_UpDown", {-1}, "9", "quota", 9},
      {2, "gap_UpDown", {-3}, "1.7s", "gap", 1.7f},
      {3, "gap_UpDown", {+1}, "2.1s", "gap", 2.1f},
      {4, "passive_odds_UpDown", {+1}, "0.1100/s", "odds", 0.11f},
      {5, "passive_odds_UpDown", {-1}, "0.0900/s", "odds", 0.09f},
      {6, "passive_odds_UpDown", {-8}, "0.0200/s", "odds", 0.02f},
      {7, "passive_odds_UpDown", {-9}, "0.0100/s", "odds", 0.01f},     // the step to 1 halves 0.02
      {8, "passive_odds_UpDown", {-10}, "0.0050/s", "odds", 0.005f},   // and the step to 0
      {9, "passive_odds_UpDown", {-11}, "0.0025/s", "odds", 0.0025f},  // and a step down at 0
      {10, "passive_odds_UpDown", {-10, +1}, "0.0025/s", "odds", 0.0025f},
      {11, "passive_odds_UpDown", {-10, +2}, "0.0200/s", "odds", 0.02f},
  };
  for (const Case& c : cases) {
    tirra::test::switchOn(form(), c.session);
    auto* arrows = form().widget<UpDown>(QString("%1%2").arg(c.control).arg(c.session + 1));
    const QString control(c.control);
    NumLab* value = control.startsWith("quota")  ? form().quotaLabels[c.session]
                    : control.startsWith("gap") ? form().gapLabels[c.session]
                                                : form().passiveOddsLabels[c.session];
    if (control.startsWith("quota")) {
      EXPECT_FALSE(shown(arrows));
      form().enableQuotaBoxes[c.session]->click();
    }
    ASSERT_TRUE(shown(arrows)) << c.control;
    ASSERT_TRUE(shown(value)) << c.control;
    for (int n : c.steps) step(arrows, n);
    EXPECT_EQ(value->text(), c.shown) << c.control << " of session " << c.session;
  }
  tirra::test::pressSave(form());
  for (const Case& c : cases)
    EXPECT_EQ(static_cast<float>(sessionColumn(c.session, c.column).toDouble()), c.stored)
        << c.column << " of session " << c.session;
  EXPECT_EQ(sessionColumn(0, "enable_quota").toInt(), 1);
}

TEST_F(PlaybackSettings, UncheckingTheQuotaHidesItAndLiftsIt) {
  tirra::test::switchOn(form(), 0);
  QCheckBox* quota = form().enableQuotaBoxes[0];
  EXPECT_EQ(quota->text(), "quota");
  quota->click();
  EXPECT_TRUE(shown(form().quotaLabels[0]));
  EXPECT_TRUE(shown(form().quotaUpDowns[0]));
  quota->click();
  EXPECT_FALSE(shown(form().quotaLabels[0]));
  EXPECT_FALSE(shown(form().quotaUpDowns[0]));
  tirra::test::pressSave(form());
  EXPECT_EQ(sessionColumn(0, "enable_quota").toInt(), 0);
}

TEST_F(PlaybackSettings, TrainWarnsAboutWhatKeepsTheChannelFromTraining) {
  struct Case {
    int c;
    bool sessionOn, soundSelected;
    bool onSessionsPage;  // pressed beside the sessions rather than on the Main tab
    QStringList warnings;
    bool training;        // both Train buttons down afterwards, and the bird row's column
  } cases[] = {
      {0, false, false, false, {kNoSession}, false},
      {1, false, true, true, {kNoSession}, false},
      {2, true, false, true, {kChannelOff, kNoSounds}, true},
      {3, true, true, false, {kChannelOff}, true},
  };
  const QString sounds = tirra::test::soundFolder(st->home().path(), "sounds", {"song1.wav", "song2.wav"});
  for (const Case& c : cases) {
    if (c.sessionOn) tirra::test::switchOn(form(), 2 * c.c + 1);  // its "Session 2" alone
    if (c.soundSelected) {
      form().soundListBoxes[2 * c.c + 1]->setFolder(sounds);
      form().soundListBoxes[2 * c.c + 1]->setItemIndex(1);
    }
    const std::size_t from = st->prompts().transcript.size();
    (c.onSessionsPage ? sessionsPageTrain(c.c) : train(c.c))->click();

    QStringList texts;
    for (const tirra::PromptRecord& r : tirra::test::shownSince(st->prompts(), from)) {
      texts << r.text;
      EXPECT_EQ(r.kind, tirra::MsgKind::Warning);
      EXPECT_EQ(r.position, QPoint(80, 10));
    }
    EXPECT_EQ(texts, c.warnings) << "channel " << c.c + 1;
    EXPECT_EQ(train(c.c)->isChecked(), c.training) << "channel " << c.c + 1;
    EXPECT_EQ(sessionsPageTrain(c.c)->isChecked(), c.training) << "channel " << c.c + 1;
    EXPECT_EQ(trainingColumn(c.c), c.training ? 1 : 0) << "channel " << c.c + 1;
  }
}

TEST_F(PlaybackSettings, ReleasingTrainEndsBothSessionsAndHidesTheNotice) {
  // Channel 1: "Session 1" from 0:00 to 11:00 is in effect at 10:00, "Session 2" is not.
  tirra::test::switchOn(form(), 0);
  tirra::test::setSessionTime(form(), 0, true, 11, 0);
  tirra::test::switchOn(form(), 1);
  train(0)->click();
  ASSERT_EQ(form().boxShapes[0]->brushColor(), colours::Teal);
  EXPECT_TRUE(shown(form().playingImages[0]));
  tirra::test::pressSave(form());
  EXPECT_EQ(sessionColumn(0, "state").toInt(), 1);

  sessionsPageTrain(0)->click();
  EXPECT_FALSE(train(0)->isChecked());
  EXPECT_FALSE(sessionsPageTrain(0)->isChecked());
  EXPECT_EQ(form().boxShapes[0]->brushColor(), colours::Teal);  // the box is left as it was
  EXPECT_FALSE(shown(form().playingImages[0]));
  EXPECT_EQ(trainingColumn(0), 0);
  tirra::test::pressSave(form());
  EXPECT_EQ(sessionColumn(0, "state").toInt(), 0);
  EXPECT_EQ(sessionColumn(1, "state").toInt(), 0);

  // Channel 2 has no session in effect: its box says so until the switch goes up.
  tirra::test::switchOn(form(), 2);
  train(1)->click();
  EXPECT_TRUE(shown(form().playbackErrorLabels[1]));
  EXPECT_EQ(form().playbackErrorLabels[1]->text(), "Off Session");
  train(1)->click();
  EXPECT_FALSE(shown(form().playbackErrorLabels[1]));

  // Pressed again, channel 1's session in its window begins again at once.
  sessionsPageTrain(0)->click();
  EXPECT_TRUE(train(0)->isChecked());
  EXPECT_EQ(form().boxShapes[0]->brushColor(), colours::Teal);
  tirra::test::pressSave(form());
  EXPECT_EQ(sessionColumn(0, "state").toInt(), 1);
}

TEST_F(PlaybackSettings, ResetGivesBothSessionsTheirFullQuotaAgain) {
  tirra::test::switchOn(form(), 0);
  tirra::test::switchOn(form(), 1);
  form().enableQuotaBoxes[0]->click();
  tirra::test::setSessionTime(form(), 0, true, 11, 0);
  train(0)->click();
  // What a morning of training leaves behind: session 1 has used its quota of 10 and
  // waits out a gap, the counters and the recordings bar are up (channel 2's too).
  form().keyPath.unguarded().sessions[0].songsPlayed = 10;
  form().keyPath.unguarded().sessions[0].gapTimer = 7;
  form().keyPath.unguarded().sessions[1].songsPlayed = 4;
  form().playbackCountLabels[0]->setValue(6);
  form().playbackCountLabels[1]->setValue(4);
  form().passivePlayedLabels[0]->setValue(3);
  form().recordingsToday[0] = 12;
  form().recordedBars[0]->setValue(12);
  form().playbackCountLabels[2]->setValue(5);
  form().recordingsToday[1] = 8;

  auto* reset = form().widget<QPushButton>("Reset1");
  EXPECT_EQ(reset->toolTip(), "erase pecks");
  reset->click();
  EXPECT_EQ(form().playbackCountLabels[0]->text(), "0");
  EXPECT_EQ(form().playbackCountLabels[1]->text(), "0");
  EXPECT_EQ(form().passivePlayedLabels[0]->text(), "0");
  EXPECT_EQ(form().recordedBars[0]->value(), 0);
  EXPECT_EQ(form().recordingsToday[0], 0);
  EXPECT_EQ(form().playbackCountLabels[2]->text(), "5");
  EXPECT_EQ(form().recordingsToday[1], 8);

  tirra::test::pressSave(form());
  EXPECT_EQ(sessionColumn(0, "song_played").toInt(), 0);  // ten playbacks to go again
  EXPECT_EQ(sessionColumn(1, "song_played").toInt(), 0);
  EXPECT_EQ(sessionColumn(0, "gap_timer").toInt(), 7);    // the gap runs on
  EXPECT_EQ(sessionColumn(0, "state").toInt(), 1);
}

// Rows another program (or an earlier run) stored: quota 5, gap 3.0 s, odds 0.25 on
// session 1 of channel 3, and channels 2 and 5 training.
class StoredSettings : public tirra::test::StationTest {
 protected:
  void beforeStart() override {
    createTables();
    updateSessionRow(4, {{"enabled", 1}, {"enable_quota", 1}, {"quota", 5}, {"gap", 3.0}, {"odds", 0.25}});
    updateBirdRow(1, {{"training", 1}});
    updateBirdRow(4, {{"training", 1}});
  }
};

// One click on an arrow after a start changes the value shown by one step (the arrows
// do not stand at a position of their own).
TEST_F(StoredSettings, OneClickStepsFromTheValueLoaded) {
  struct Case {
    const char* control;
    int clicks;
    const char* shown;
  } cases[] = {
      {"quota_UpDown5", +1, "6"}, {"quota_UpDown5", -2, "4"},
      {"gap_UpDown5", +1, "3.1s"}, {"gap_UpDown5", -2, "2.9s"},
      {"passive_odds_UpDown5", +1, "0.2600/s"}, {"passive_odds_UpDown5", -2, "0.2400/s"},
  };
  for (const Case& c : cases) {
    step(form().widget<UpDown>(c.control), c.clicks);
    const QString control(c.control);
    NumLab* value = control.startsWith("quota") ? form().quotaLabels[4]
                    : control.startsWith("gap") ? form().gapLabels[4]
                                                : form().passiveOddsLabels[4];
    EXPECT_EQ(value->text(), c.shown) << c.control << " " << c.clicks;
  }
  EXPECT_EQ(form().keyPath.unguarded().sessions[4].quota, 4);
  EXPECT_FLOAT_EQ(form().keyPath.unguarded().sessions[4].gap, 2.9f);
  EXPECT_FLOAT_EQ(form().keyPath.unguarded().sessions[4].odds, 0.24f);
}

// The sessions page's Train buttons stand as the Main page's from the start.
TEST_F(StoredSettings, BothTrainButtonsOfAChannelAgreeFromTheStart) {
  for (int c = 0; c < 10; ++c) {
    const bool training = c == 1 || c == 4;
    EXPECT_EQ(form().trainButtons[c]->isChecked(), training) << "channel " << c + 1;
    EXPECT_EQ(form().sessionTrainButtons[c]->isChecked(), training) << "channel " << c + 1;
  }
  // Released on the sessions page, both stand up, and the bird row follows.
  form().sessionTrainButtons[4]->click();
  EXPECT_FALSE(form().trainButtons[4]->isChecked());
  EXPECT_FALSE(form().sessionTrainButtons[4]->isChecked());
  EXPECT_EQ(birdColumn(4, "training").toInt(), 0);
}

}  // namespace
