// The "sessions" page as a person uses it: the time buttons and their wraps, switching
// sessions on and off, trigger and list, onset, the lock, the shortcuts of the "settings"
// page. What they set is read where a person or another program sees it: the labels and
// boxes, the channel's training box on the Main tab, and the `sessions` rows after "Save".
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include "support/station.h"
#include "training/training_window.h"
#include "widgets/colours.h"
#include "widgets/numlab.h"
#include "widgets/radiogroup.h"
#include "widgets/shape.h"
#include "widgets/spinbutton.h"

namespace {

using tirra::test::choose;
using tirra::test::setSessionTime;
using tirra::test::shown;
using tirra::test::step;
using tirra::test::Station;

// A station started at 10:00 on a fresh database: twenty sessions switched off, each from
// 0:00 to 0:00, passive, quota 10 not enabled, gap 2 s, odds 0.1.
class SessionEditor : public ::testing::Test {
 protected:
  // googletest builds a new fixture for each test and calls this first, so sessions and locks left
  // by one test do not reach the next.
  void SetUp() override {
    st = std::make_unique<Station>();
    st->start();
  }
  TForm1& form() { return st->form(); }

  // The time buttons of session s: its start (end = false) or its end.
  SpinButton* hours(int s, bool end) { return form().widget<SpinButton>(QString("session_hours%1").arg(2 * s + 1 + end)); }
  // Buttons count from 1 in pairs, odd for a start and even for an end: session 0 has 1 and 2,
  // session 4 has 9 and 10. The bool adds 0 or 1.
  SpinButton* minutes(int s, bool end) { return form().widget<SpinButton>(QString("session_min%1").arg(2 * s + 1 + end)); }
  QLabel* timeLabel(int s, bool end) { return end ? form().sessionEndLabels[s] : form().sessionStartLabels[s]; }
  // Takes a channel index, not a session: channel c covers sessions 2c and 2c + 1, so channel 0
  // goes with sessions 0 and 1.
  void pressTrain(int c) { form().trainButtons[c]->click(); }
  void switchOn(int s) { tirra::test::switchOn(form(), s); }
  void setTime(int s, bool end, int hour, int minute) { setSessionTime(form(), s, end, hour, minute); }
  void pressSave() { tirra::test::pressSave(form()); }
  // Reads the saved row, not the form, so a test has to call pressSave before it.
  QVariant sessionColumn(int s, const QString& column) { return tirra::test::sessionColumn(*st, s, column); }

  std::unique_ptr<Station> st;
};

// The arrows keep the hour between 1 and 24, and a minute step past 59 or 0 carries into the hour:
// 24:59 goes up to 1:00, and 1:00 goes down to 24:59. Each row has a start or an end of its own,
// so no row overwrites another's result and a single save serves them all.
TEST_F(SessionEditor, TimeButtonsStepHoursThroughOneToTwentyFour) {
  struct Case {
    int session;
    bool end;
    const char* button;  // "minute" or "hour"
    int direction;       // +1 up, -1 down
    int fromHour, fromMinute;
    // What the saved row must hold. The label alone would not do: it writes hour 24 as 12 PM and
    // 13 as 01 PM, while the column keeps the 24-hour number.
    int hour, minute;
    const char* shown;
  } cases[] = {
      {0, false, "minute", +1, 9, 59, 10, 0, "10:00AM"},
      {0, true, "minute", -1, 10, 0, 9, 59, "09:59AM"},
      {1, false, "minute", +1, 24, 59, 1, 0, "01:00AM"},
      {1, true, "minute", -1, 1, 0, 24, 59, "12:59PM"},
      {2, false, "hour", -1, 0, 0, 24, 0, "12:00PM"},  // the stored 0 never comes back
      {2, true, "hour", -1, 1, 0, 24, 0, "12:00PM"},
      {3, false, "hour", +1, 24, 0, 1, 0, "01:00AM"},
      {3, true, "hour", +1, 12, 30, 13, 30, "01:30PM"},
      {4, false, "minute", +1, 0, 0, 0, 1, "00:01AM"},
      {4, true, "minute", -1, 0, 0, 24, 59, "12:59PM"},
      {5, false, "hour", +1, 0, 0, 1, 0, "01:00AM"},
      {5, true, "minute", +1, 23, 59, 24, 0, "12:00PM"},
  };
  for (const Case& c : cases) {
    switchOn(c.session);
    setTime(c.session, c.end, c.fromHour, c.fromMinute);
    SpinButton* b = std::string(c.button) == "hour" ? hours(c.session, c.end) : minutes(c.session, c.end);
    step(b, c.direction);
    EXPECT_EQ(timeLabel(c.session, c.end)->text(), c.shown)
        << c.button << (c.direction > 0 ? " up" : " down") << " at " << c.fromHour << ":" << c.fromMinute;
  }
  pressSave();
  for (const Case& c : cases) {
    const QString prefix = c.end ? "end" : "start";
    SCOPED_TRACE(prefix.toStdString() + " of session " + std::to_string(c.session));
    EXPECT_EQ(sessionColumn(c.session, prefix + "_hour").toInt(), c.hour);
    EXPECT_EQ(sessionColumn(c.session, prefix + "_min").toInt(), c.minute);
  }
}

// The window in words under the session's times: an end before the start (a slip of the
// arrows, or a night session) reads as running across midnight.
TEST_F(SessionEditor, TheWindowInWordsShowsAnEndBeforeTheStartAsOvernight) {
  // Sessions count from 0 in the code and from 1 in the widget names: session 4 is described by
  // session_window5, and its end has session_hours10, from 2 * 4 + 2.
  const int s = 4;
  tirra::test::switchOn(form(), s);
  QLabel* span = form().widget<QLabel>("session_window5");
  EXPECT_EQ(span->text(), QString::fromUtf8("00:00 \u2013 00:00, never (no length)"));
  setSessionTime(form(), s, false, 10, 45);
  setSessionTime(form(), s, true, 10, 30);
  EXPECT_EQ(span->text(), QString::fromUtf8("10:45 \u2013 10:30, overnight"));
  step(form().widget<SpinButton>("session_hours10"), 2);  // the end to 12:30
  // The end, 12:30, is now past the start, 10:45, so the word "overnight" has to go.
  EXPECT_EQ(span->text(), QString::fromUtf8("10:45 \u2013 12:30"));
  EXPECT_TRUE(shown(span));
}

TEST_F(SessionEditor, ASessionMovedIntoOrOutOfItsWindowStartsOrStopsAtOnce) {
  QLabel* notice = form().playbackErrorLabels[0];
  Shape* box = form().boxShapes[0];
  switchOn(0);
  // Session 0 is on but still runs from 0:00 to 0:00, so training starts with no session in effect
  // and the notice says so.
  pressTrain(0);
  EXPECT_EQ(box->brushColor(), colours::Black);
  EXPECT_TRUE(shown(notice));
  EXPECT_EQ(notice->text(), "Off Session");

  // The clock stands at 10:00: 0:00 to 10:00 has just ended, 0:00 to 11:00 is in effect.
  step(hours(0, true), 10);
  EXPECT_EQ(box->brushColor(), colours::Black);
  // The end minute is outside the window, which is why 10:00 was not enough. One more step takes
  // the end to 11:00, and with its onset on time the session begins without the clock moving.
  step(hours(0, true), 1);
  EXPECT_EQ(box->brushColor(), colours::Teal);
  EXPECT_FALSE(shown(notice));

  // The start minute belongs to the window, so a start of 10:00 still holds the clock's 10:00. The
  // starts passed on the way, 1:00 to 9:00, hold it as well.
  step(hours(0, false), 10);  // 10:00 to 11:00
  EXPECT_EQ(box->brushColor(), colours::Teal);
  step(minutes(0, false), 1);  // 10:01 to 11:00
  EXPECT_EQ(box->brushColor(), colours::Black);
  EXPECT_TRUE(shown(notice));
  EXPECT_EQ(notice->text(), "Off Session");
}

TEST_F(SessionEditor, UncheckingTheOnlyActiveSessionTurnsTheBoxBlackAtOnce) {
  switchOn(0);
  // An end at 11:00 puts the station's 10:00 inside the window, so there is a running session to
  // switch off.
  setTime(0, true, 11, 0);
  pressTrain(0);
  // Asserted because the checks after the click prove something only if the box was teal and the
  // panel open before it.
  ASSERT_EQ(form().boxShapes[0]->brushColor(), colours::Teal);
  ASSERT_TRUE(shown(form().sessionPanels[0]));

  form().sessionBoxes[0]->click();
  EXPECT_FALSE(shown(form().sessionPanels[0]));
  EXPECT_EQ(form().boxShapes[0]->brushColor(), colours::Black);
  EXPECT_TRUE(shown(form().playbackErrorLabels[0]));
  EXPECT_EQ(form().playbackErrorLabels[0]->text(), "Off Session");
  pressSave();
  // A session that is switched off must not be saved with its state still set, so both columns are
  // read.
  EXPECT_EQ(sessionColumn(0, "enabled").toInt(), 0);
  EXPECT_EQ(sessionColumn(0, "state").toInt(), 0);
}

// The passive row stands last because a fresh session is passive already; by then the box holds
// item 3, and choosing item 0 is a real change. The session keeps its window of no length, so the
// signs must follow the trigger even while the session is not in effect.
TEST_F(SessionEditor, TheTriggerShowsTheOddsOrTheKeysAtOnce) {
  struct Case {
    int item;
    const char* text;
    bool odds, key1, key2, passiveSign;
  } cases[] = {
      {1, "Key 1 activated", false, true, false, false},
      {2, "Key 2 activated", false, false, true, false},
      {3, "Key 1 | 2 activated", false, true, true, false},
      {0, "Passive playbacks", true, false, false, true},
  };
  switchOn(0);
  pressTrain(0);
  ASSERT_TRUE(shown(form().playingImages[0]));
  for (const Case& c : cases) {
    ASSERT_TRUE(choose(form().playbackControlCombos[0], c.item));
    EXPECT_EQ(form().playbackControlCombos[0]->currentText(), c.text);
    EXPECT_EQ(shown(form().passivePanels[0]), c.odds) << c.text;
    EXPECT_EQ(shown(form().keyShapes[0]), c.key1) << c.text;
    EXPECT_EQ(shown(form().keyShapes[1]), c.key2) << c.text;
    EXPECT_EQ(shown(form().playingImages[0]), c.passiveSign) << c.text;
    pressSave();
    // The column holds the item's position in the box, so reordering the items would change what
    // saved rows mean.
    EXPECT_EQ(sessionColumn(0, "operant").toInt(), c.item) << c.text;
  }
}

TEST_F(SessionEditor, KeyPerListFixesTheTriggerToEitherKeyUntilAnotherListIsChosen) {
  form().widget<RadioGroup>("mode")->clickItem(1);  // "Two lists per session"
  switchOn(0);
  pressTrain(0);
  QComboBox* trigger = form().playbackControlCombos[0];
  QComboBox* list = form().playbackListCombos[0];
  EXPECT_EQ(list->itemText(2), "Key1->list1 ; Key2->list1a");

  // Item 2 uses both keys, so choosing it moves the trigger from passive to item 3 and greys the
  // trigger box.
  ASSERT_TRUE(choose(list, 2));
  EXPECT_EQ(trigger->currentText(), "Key 1 | 2 activated");
  EXPECT_FALSE(trigger->isEnabled());
  // choose reports false for a greyed box: there is no way back to passive playbacks while item 2
  // stands.
  EXPECT_FALSE(choose(trigger, 0));
  EXPECT_TRUE(form().passivePanels[0]->isHidden());
  // The channel is not evaluated by the list: its keys follow at the next evaluation.
  EXPECT_FALSE(shown(form().keyShapes[0]));
  EXPECT_TRUE(shown(form().playingImages[0]));
  // A change of time evaluates the channel, and only then do the key signs replace the passive
  // one.
  step(minutes(0, true), 1);
  EXPECT_TRUE(shown(form().keyShapes[0]));
  EXPECT_TRUE(shown(form().keyShapes[1]));
  EXPECT_FALSE(shown(form().playingImages[0]));

  // Leaving item 2 frees the trigger box but does not bring back the earlier passive choice; the
  // trigger stays on item 3, and that is what gets saved.
  ASSERT_TRUE(choose(list, 0));  // "sounds list 1"
  EXPECT_TRUE(trigger->isEnabled());
  EXPECT_EQ(trigger->currentText(), "Key 1 | 2 activated");
  pressSave();
  EXPECT_EQ(sessionColumn(0, "playback_list").toInt(), 0);
  EXPECT_EQ(sessionColumn(0, "operant").toInt(), 3);
}

// Saves once for each choice, so that setting the option and clearing it again are both seen to
// reach the row.
TEST_F(SessionEditor, OnsetIsOnTimeOrRandom) {
  switchOn(3);
  RadioGroup* onset = form().onsetTimingGroups[3];
  EXPECT_EQ(onset->item(onset->itemIndex()), "on time");
  onset->clickItem(1);
  pressSave();
  EXPECT_EQ(sessionColumn(3, "random_onset").toInt(), 1);
  onset->clickItem(0);
  pressSave();
  EXPECT_EQ(sessionColumn(3, "random_onset").toInt(), 0);
}

TEST_F(SessionEditor, LockGreysTheChannelsSessionsAndUnlockFreesEveryOne) {
  form().widget<RadioGroup>("mode")->clickItem(1);
  switchOn(2);
  switchOn(3);
  ASSERT_TRUE(choose(form().playbackListCombos[2], 2));  // greys out that session's trigger box
  QToolButton* lock = form().sessionLockButtons[1];
  // The controls that the lock greys out. The time buttons are not in the list because the lock
  // hides them instead, which is checked separately below.
  const auto lockedControls = [&](int s) {
    TForm1& f = form();
    return std::vector<QWidget*>{f.sessionBoxes[s],     f.sessionStartLabels[s],   f.sessionEndLabels[s],
                                 f.onsetTimingGroups[s], f.enableQuotaBoxes[s],     f.quotaUpDowns[s],
                                 f.gapUpDowns[s],        f.passiveOddsUpDowns[s],   f.playbackControlCombos[s],
                                 f.playbackListCombos[s]};
  };
  // auto takes a copy, so the sessions after the lock are compared with what they were before it.
  const auto before = form().keyPath.unguarded().sessions;

  lock->click();
  EXPECT_EQ(lock->text(), "Unlock");
  for (int s : {2, 3})
    for (QWidget* w : lockedControls(s)) EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  // Buttons 5 to 8 are the starts and ends of sessions 2 and 3: 2 * 2 + 1 = 5 up to 2 * 3 + 2 = 8.
  for (int k = 5; k <= 8; ++k) {
    EXPECT_TRUE(form().widget<SpinButton>(QString("session_hours%1").arg(k))->isHidden()) << k;
    EXPECT_TRUE(form().widget<SpinButton>(QString("session_min%1").arg(k))->isHidden()) << k;
  }
  // The neighbours stay free.
  EXPECT_TRUE(form().sessionBoxes[1]->isEnabled());
  // Button 4 is the end of session 1 and button 9 the start of session 4. Neither session is
  // switched on here, so the test asks isHidden, which reads the widget's own flag and does not
  // count a hidden parent.
  EXPECT_FALSE(form().widget<SpinButton>("session_hours4")->isHidden());
  EXPECT_FALSE(form().widget<SpinButton>("session_min9")->isHidden());
  EXPECT_EQ(form().keyPath.unguarded().sessions, before);  // the lock changes no session

  lock->click();
  EXPECT_EQ(lock->text(), "Lock");
  // The trigger box of session 2 was grey before the lock because of its list, but unlocking
  // enables it with the rest.
  for (int s : {2, 3})
    for (QWidget* w : lockedControls(s)) EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_TRUE(choose(form().playbackControlCombos[2], 1));  // selectable again, list 2 or not
  for (int k = 5; k <= 8; ++k) {
    EXPECT_FALSE(form().widget<SpinButton>(QString("session_hours%1").arg(k))->isHidden()) << k;
    EXPECT_FALSE(form().widget<SpinButton>(QString("session_min%1").arg(k))->isHidden()) << k;
  }
}

TEST_F(SessionEditor, ALockedChannelIsLockedAgainAfterTheNextStart) {
  // Session 4 is the first of the third channel, which has index 2 among the buttons and chan 3 in
  // the table.
  switchOn(4);
  form().sessionLockButtons[2]->click();
  pressSave();
  EXPECT_EQ(st->db().scalar("SELECT lock_sessions FROM channels WHERE chan = 3").toInt(), 1);
  EXPECT_EQ(st->db().scalar("SELECT lock_sessions FROM channels WHERE chan = 2").toInt(), 0);

  auto again = tirra::test::startStationHere();
  // The button names what a click would do, so a locked channel reads "Unlock". This form's button
  // has not been clicked, so the lock comes from what was saved.
  EXPECT_EQ(again->sessionLockButtons[2]->text(), "Unlock");
  EXPECT_FALSE(again->sessionBoxes[4]->isEnabled());
  EXPECT_TRUE(again->widget<SpinButton>("session_min9")->isHidden());
  // The second channel was left unlocked; a start that locked them all would fail here.
  EXPECT_EQ(again->sessionLockButtons[1]->text(), "Lock");
  EXPECT_TRUE(again->sessionBoxes[2]->isEnabled());
}

TEST_F(SessionEditor, ShortcutsOfTheSettingsPageShowTheirPages) {
  struct Case {
    const char* button;
    const char* caption;
    const char* page;       // the main tab shown
    const char* subPage;    // the Playbacks page shown, or none
  } cases[] = {
      {"BitBtn2", "Select playback sounds", "TabSheet5", "playbacks_sounds"},
      {"BitBtn3", "Set playback sessions", "TabSheet5", "playbacks_sessions"},
      {"BitBtn5", "Auditory feedback", "TabSheet5", "playbacks_feedback"},
      {"BitBtn4", "Configure Operant playbacks", "devices", nullptr},
  };
  auto* playbacks = form().widget<QTabWidget>("playbacks_tabs");
  for (const Case& c : cases) {
    // Goes back to the settings page before each click, so a page left open by the row before
    // cannot pass for the result of this one.
    form().controls->setCurrentWidget(form().widget<QWidget>("TabSheet5"));
    playbacks->setCurrentWidget(form().widget<QWidget>("playback_settings"));
    auto* b = form().widget<QPushButton>(c.button);
    EXPECT_EQ(b->text(), c.caption);
    b->click();
    EXPECT_EQ(form().controls->currentWidget()->objectName(), c.page) << c.button;
    // A null subPage marks the shortcut that leaves the Playbacks pages, where there is no inner
    // page to compare.
    if (c.subPage) {
      EXPECT_EQ(playbacks->currentWidget()->objectName(), c.subPage) << c.button;
    }
  }
}

}  // namespace
