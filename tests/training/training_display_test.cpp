// The training display explains itself: a press on a channel's box shows the summary of
// its two sessions as they stand, a press on a counter, the passive sign or the
// recordings bar what it counts. Read back word for word from the message boxes shown.
#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include "support/station.h"
#include "training/training_window.h"
#include "widgets/radiogroup.h"
#include "widgets/shape.h"
#include "widgets/spinbutton.h"

namespace {

using tirra::test::Station;

const QString kColourKey =
    "The color of the box represents the state of training sessions:\r"
    "Black - no training session is currently active \r"
    "Teal - at least one training session is currently active \r"
    "MoneyGreen - playback event (during gap)\r"
    "Olive - playback quota for this playback is finished \r"
    "Red - if key - pecking event, if the box is red -- playback error \r";

// A station started at 10:00 on a fresh database.
class TrainingDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    st = std::make_unique<Station>();
    st->start();
  }
  TForm1& form() { return st->form(); }
  // The one message box that the action showed; fails the test when it showed another
  // number of them.
  tirra::PromptRecord shownBy(const std::function<void()>& action) {
    const std::size_t from = st->prompts().transcript.size();
    action();
    const auto shown = tirra::test::shownSince(st->prompts(), from);
    EXPECT_EQ(shown.size(), 1u);
    return shown.empty() ? tirra::PromptRecord{} : shown.back();
  }
  void expectInformation(const tirra::PromptRecord& r, const QString& text) {
    EXPECT_EQ(r.kind, tirra::MsgKind::Information);
    EXPECT_EQ(r.position, QPoint(300, 20));
    EXPECT_EQ(r.text, text);
  }

  std::unique_ptr<Station> st;
};

TEST_F(TrainingDisplay, TheBoxShowsTheChannelsTwoSessions) {
  TForm1& f = form();
  // Session 1: passive at 0.1 a second, from 9:05 to 16:00, quota 10, gap 1.7 s.
  tirra::test::switchOn(f, 0);
  tirra::test::setSessionTime(f, 0, false, 9, 5);
  tirra::test::setSessionTime(f, 0, true, 16, 0);
  f.enableQuotaBoxes[0]->click();
  tirra::test::step(f.gapUpDowns[0], -3);
  // Session 2: passive at 0.05 a second with a random onset, its window never open.
  tirra::test::switchOn(f, 1);
  tirra::test::step(f.passiveOddsUpDowns[1], -5);
  f.onsetTimingGroups[1]->clickItem(1);
  f.trainButtons[0]->click();

  const tirra::PromptRecord summary = shownBy([&] { tirra::test::pressMouse(f.boxShapes[0]); });
  expectInformation(summary,
                    kColourKey +
                        "\r\rSession 1: passive playbacks, odds per sec=0.100 \r Session Enabled=true\r"
                        " Currently active=true\r Active from 9:5 To 16:0 Random onset=false;\r"
                        " Quota enabled=true, 10\r Song played=0\r Minimum gap between playbacks=1.70 sec"
                        "\r\rSession 2: passive playbacks, odds per sec=0.050 \r Session Enabled=true\r"
                        " Currently active=false\r Active from 0:0 To 0:0 Random onset=true;\r"
                        " Quota enabled=false\r Song played=0\r Minimum gap between playbacks=2 sec");

  // Any button opens it; channel 3 has never been touched.
  const tirra::PromptRecord untouched =
      shownBy([&] { tirra::test::pressMouse(f.boxShapes[2], Qt::RightButton); });
  const QString fresh =
      "passive playbacks, odds per sec=0.100 \r Session Enabled=false\r Currently active=false\r"
      " Active from 0:0 To 0:0 Random onset=false;\r Quota enabled=false\r Song played=0\r"
      " Minimum gap between playbacks=2 sec";
  expectInformation(untouched, kColourKey + "\r\rSession 1: " + fresh + "\r\rSession 2: " + fresh);
}

TEST_F(TrainingDisplay, EveryCounterExplainsWhatItCounts) {
  const QString operant =
      "This is the number of operant playbacks (usually trigered by key-peck) the bird heard during the current "
      "session\r\rFor operant playabacks to work you will need to have appropriate NI card, and you need to set "
      "the Digital I/O channels\r For more information see help chapter 9, step 6: setting playbacks. Note that "
      "setting passive playbacks is much easier.";
  const QString passive =
      "This is the number of passive playbacks (usually trigered by key-peck) the bird heard during the current "
      "sessionsetting passive playbacks is easy and requires no additional hardware. See help chapter 9 step 6: "
      "setting playbacks";
  const QString sign = "A passive playbacks session is enabled";
  const QString bar =
      "This bar represents the number of recording sessions (when sound passed threshold)  since the morning. "
      "Max in this bar is 1000.";
  // The passive signs show on channels training with a passive session.
  for (int c : {0, 1}) {
    tirra::test::switchOn(form(), 2 * c);
    form().trainButtons[c]->click();
  }
  struct Case {
    const char* control;
    Qt::MouseButton button;
    bool click;  // pressed and released on it, rather than pressed
    QString text;
  } cases[] = {
      {"Playbacks1", Qt::LeftButton, false, operant},
      {"Playbacks2", Qt::LeftButton, false, operant},
      {"Playbacks18", Qt::RightButton, false, operant},
      {"Playbacks20", Qt::LeftButton, false, operant},
      {"passive_played1", Qt::LeftButton, false, passive},
      {"passive_played7", Qt::RightButton, false, passive},
      {"passive_played10", Qt::LeftButton, false, passive},
      {"playing1", Qt::LeftButton, true, sign},
      {"playing2", Qt::LeftButton, true, sign},
      {"recorded1", Qt::LeftButton, false, bar},
      {"recorded10", Qt::MiddleButton, false, bar},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    QWidget* w = form().widget<QWidget>(c.control);
    ASSERT_TRUE(tirra::test::shown(w));
    expectInformation(shownBy([&] { tirra::test::pressMouse(w, c.button, c.click); }), c.text);
  }
}

TEST_F(TrainingDisplay, KeysHelpNamesTheManual) {
  auto* help = form().widget<QPushButton>("help_keys");
  expectInformation(shownBy([&] { help->click(); }),
                    "How to wire and test the keys is described in the station's manual, docs/manual.html.");
}

}  // namespace
