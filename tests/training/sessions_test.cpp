// The twenty sessions of a running station: what a start-up reads from the `sessions`
// table, what "Save" and closing write back, and what each channel's training display
// shows as the clock passes the sessions' windows and the light period.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "platform/clock.h"
#include "support/station_fixture.h"
#include "widgets/colours.h"
#include "widgets/filelistbox.h"
#include "widgets/numlab.h"
#include "widgets/radiogroup.h"
#include "widgets/shape.h"

namespace {

using tirra::test::StationTest;

// Whether a control is shown where it sits (its page need not be the one on screen).
bool shown(const QWidget* w) { return !w->isHidden(); }

// Closes the window as the user does; the close saves channels and sessions.
void closeWindow(TForm1& f) {
  QCloseEvent ev;
  QCoreApplication::sendEvent(&f, &ev);
}

// A fresh table: twenty default rows, loaded as stored.
class FreshSessions : public StationTest {};

TEST_F(FreshSessions, LoadAsTheirDefaultRowsSay) {
  for (int s = 0; s < 20; ++s) {
    SCOPED_TRACE(s);
    const SessionRecord& r = form().keyPath.unguarded().sessions[s];
    EXPECT_FALSE(r.enabled);
    EXPECT_FALSE(r.active);
    EXPECT_EQ(r.quota, 10);
    EXPECT_FALSE(r.quotaEnabled);
    EXPECT_FLOAT_EQ(r.gap, 2.0f);
    EXPECT_FLOAT_EQ(r.odds, 0.1f);
    EXPECT_EQ(r.control, 0);
    EXPECT_EQ(r.playbackList, 0);
    EXPECT_FALSE(form().sessionBoxes[s]->isChecked());
    EXPECT_FALSE(shown(form().sessionPanels[s]));
    EXPECT_EQ(form().sessionStartLabels[s]->text(), "00:00AM");
    EXPECT_EQ(form().sessionEndLabels[s]->text(), "00:00AM");
    EXPECT_FALSE(shown(form().quotaLabels[s]));
    EXPECT_TRUE(shown(form().passivePanels[s]));  // passive: the odds controls
    EXPECT_EQ(form().quotaLabels[s]->value(), 10);
    EXPECT_DOUBLE_EQ(form().gapLabels[s]->value(), 2.0);
    EXPECT_NEAR(form().passiveOddsLabels[s]->value(), 0.1, 1e-7);
    EXPECT_EQ(form().playbackControlCombos[s]->currentIndex(), 0);  // passive
    EXPECT_TRUE(form().playbackControlCombos[s]->isEnabled());
    EXPECT_EQ(form().playbackListCombos[s]->currentIndex(), 0);
    EXPECT_EQ(form().onsetTimingGroups[s]->itemIndex(), 0);
  }
  // c:\tirra exists (the properties file lives there): every list reads it.
  for (int l = 0; l < 20; ++l) {
    EXPECT_EQ(form().soundListBoxes[l]->folder(), "c:\\tirra") << l;
    EXPECT_EQ(form().folderEdits[l]->text(), "c:\\tirra\\") << l;
  }
  // No channel trains: no keys, no passive sign.
  for (int c = 0; c < 10; ++c) {
    EXPECT_FALSE(shown(form().keyShapes[2 * c]));
    EXPECT_FALSE(shown(form().playingImages[c]));
  }
}

// Rows written by a lab before the start, loaded by it.
class StoredSessions : public StationTest {
 protected:
  void beforeStart() override {
    createTables();
    QDir().mkpath(home().path() + "/tirra/songs3");
    // Channel 2 (sessions 2, 3): list choice 2 with key 1 stored.
    updateSessionRow(2, {{"enabled", 1}, {"playback_list", 2}, {"operant", 1}, {"start_hour", 9},
                         {"end_hour", 16}, {"sound_folder", "c:\\tirra\\songs3"}});
    // Channel 4 (session 8): values no window can set.
    updateSessionRow(8, {{"gap_timer", -5}, {"quota", -3}, {"start_hour", 99}, {"start_min", 75},
                         {"end_hour", -2}, {"end_min", -1}, {"playback_list", 7}});
    // Channel 6 (session 12): active with a gap pending when the station last closed.
    updateSessionRow(12, {{"enabled", 1}, {"state", 1}, {"gap_timer", 25}, {"start_hour", 9},
                          {"end_hour", 17}, {"operant", 3}});
  }
};

TEST_F(StoredSessions, KeyOneToListOneKeyTwoToListTwoForcesEitherKey) {
  const SessionRecord& r = form().keyPath.unguarded().sessions[2];
  EXPECT_EQ(r.playbackList, 2);
  EXPECT_EQ(r.control, 3);
  EXPECT_EQ(form().playbackListCombos[2]->currentIndex(), 2);
  EXPECT_EQ(form().playbackControlCombos[2]->currentIndex(), 3);
  EXPECT_FALSE(form().playbackControlCombos[2]->isEnabled());
  EXPECT_FALSE(shown(form().passivePanels[2]));
  EXPECT_TRUE(shown(form().sessionPanels[2]));
  EXPECT_EQ(form().sessionStartLabels[2]->text(), "09:00AM");
  EXPECT_EQ(form().sessionEndLabels[2]->text(), "04:00PM");
  // Its folder exists, so its list reads it; the box shows it with a final backslash.
  EXPECT_EQ(form().soundListBoxes[2]->folder(), "c:\\tirra\\songs3");
  EXPECT_EQ(form().folderEdits[2]->text(), "c:\\tirra\\songs3\\");
}

TEST_F(StoredSessions, ImpossibleValuesLoadInRangeAndTheRowKeepsThemUntilASave) {
  const SessionRecord& r = form().keyPath.unguarded().sessions[8];
  EXPECT_EQ(r.gapTimer, 0);
  EXPECT_EQ(r.quota, 0);
  EXPECT_EQ(r.startHour, 24);
  EXPECT_EQ(r.startMinute, 59);
  EXPECT_EQ(r.endHour, 0);
  EXPECT_EQ(r.endMinute, 0);
  EXPECT_EQ(r.playbackList, 0);
  EXPECT_EQ(form().playbackListCombos[8]->currentIndex(), 0);
  EXPECT_EQ(sessionColumn(8, "gap_timer").toInt(), -5);
  EXPECT_EQ(sessionColumn(8, "start_hour").toInt(), 99);
  form().save_config->click();
  EXPECT_EQ(sessionColumn(8, "gap_timer").toInt(), 0);
  EXPECT_EQ(sessionColumn(8, "start_hour").toInt(), 24);
  EXPECT_EQ(sessionColumn(8, "playback_list").toInt(), 0);
}

TEST_F(StoredSessions, AnActiveSessionAndItsPendingGapSurviveARestart) {
  // Channel 6 is not training (its Train button is up), so nothing re-evaluates it.
  EXPECT_TRUE(form().keyPath.unguarded().sessions[12].active);
  EXPECT_EQ(form().keyPath.unguarded().sessions[12].gapTimer, 25);
  EXPECT_EQ(form().boxShapes[6]->brushColor(), colours::Teal);
  closeWindow(form());
  EXPECT_EQ(sessionColumn(12, "state").toInt(), 1);
  EXPECT_EQ(sessionColumn(12, "gap_timer").toInt(), 25);
  auto again = tirra::test::startStationHere();
  EXPECT_TRUE(again->keyPath.unguarded().sessions[12].active);
  EXPECT_EQ(again->keyPath.unguarded().sessions[12].gapTimer, 25);
  EXPECT_EQ(again->keyPath.unguarded().sessions[12].songsPlayed, 0);
}

// Every stored column of all twenty rows comes back unchanged through a load and a save.
class RoundTrip : public StationTest {
 protected:
  void beforeStart() override {
    createTables();
    for (int s = 0; s < 20; ++s) {
      const QString folder = QString("c:\\tirra\\list%1").arg(s);
      QDir().mkpath(home().path() + QString("/tirra/list%1").arg(s));
      updateSessionRow(s, {{"enabled", s % 3 == 0 ? 1 : 0},
                           {"state", s % 4 == 1 ? 1 : 0},
                           {"start_hour", 1 + s},
                           {"start_min", (7 * s) % 60},
                           {"end_hour", 1 + (s + 5) % 24},
                           {"end_min", (11 * s) % 60},
                           {"random_onset", s % 2},
                           {"random_onset_delay", 3 * s},
                           {"sound_folder", folder},
                           {"enable_quota", s % 5 == 0 ? 1 : 0},
                           {"quota", 100 + s},
                           {"gap", 0.5 + s * 0.1},
                           {"gap_timer", s},
                           {"operant", s % 3},  // 0..2: list choice 2 would force 3
                           {"odds", 0.01 * (s + 1)},
                           {"playback_list", s % 2}});
    }
  }
  static constexpr const char* kColumns =
      "session_ID, enabled, state, start_hour, start_min, end_hour, end_min, random_onset, "
      "random_onset_delay, sound_folder, enable_quota, quota, gap, gap_timer, operant, odds, "
      "playback_list, random_switch, auto_scroll, locked";
};

TEST_F(RoundTrip, AllTwentySessionsKeepEveryStoredColumn) {
  const auto before = db().rows(QString("SELECT %1 FROM sessions ORDER BY session_ID").arg(kColumns));
  ASSERT_EQ(before.size(), 20);
  form().save_config->click();
  EXPECT_EQ(db().rows(QString("SELECT %1 FROM sessions ORDER BY session_ID").arg(kColumns)), before);
  // song_played restarts at 0; an empty list stores song_index 0.
  EXPECT_EQ(db().scalar("SELECT SUM(song_played) + SUM(song_index) FROM sessions").toInt(), 0);
}

// The bird rows take the quota of their channel's own first session, from the stored
// sessions, on every close.
class BirdRowQuotas : public StationTest {
 protected:
  void beforeStart() override {
    createTables();
    for (int c = 0; c < 10; ++c) {
      updateSessionRow(2 * c, {{"enable_quota", c % 2}, {"quota", 30 + c}});
      updateSessionRow(2 * c + 1, {{"enable_quota", 1 - c % 2}, {"quota", 900 + c}});
    }
  }
};

TEST_F(BirdRowQuotas, AfterAStartAndACloseEachBirdRowHoldsItsFirstSessionsQuota) {
  closeWindow(form());
  for (int c = 0; c < 10; ++c) {
    EXPECT_EQ(birdColumn(c, "quota").toInt(), c % 2) << c;
    EXPECT_EQ(birdColumn(c, "song_quota").toInt(), 30 + c) << c;
  }
}

// A start that stops before the sessions are read must not save blank sessions over the
// lab's rows when the window closes.
class UnreadableBirdRows : public StationTest {
 protected:
  void beforeStart() override {
    createTables();
    updateSessionRow(5, {{"enabled", 1}, {"quota", 77}, {"start_hour", 8}});
    db().exec("RENAME TABLE settings TO settings_kept");
    db().makeUnreadable("settings");
  }
};

TEST_F(UnreadableBirdRows, ClosingLeavesTheStoredSessionsAsTheyWere) {
  const auto before = db().rows("SELECT * FROM sessions ORDER BY session_ID");
  closeWindow(form());
  EXPECT_EQ(db().rows("SELECT * FROM sessions ORDER BY session_ID"), before);
}

// Channel 3 (c = 2) trains: session 1 from 9:00 to 16:00 on either key, session 2 passive
// from 18:00 to 20:00. The clock moves; the half-minute work re-evaluates.
class TrainingDisplay : public StationTest {
 protected:
  static constexpr int c = 2;
  void beforeStart() override {
    tirra::setNow(QDateTime(QDate(2026, 3, 2), QTime(8, 59, 0)));
    createTables();
    updateBirdRow(c, {{"training", 1}});
    updateSessionRow(2 * c, {{"enabled", 1}, {"operant", 3}, {"start_hour", 9}, {"end_hour", 16}});
    updateSessionRow(2 * c + 1, {{"enabled", 1}, {"operant", 0}, {"start_hour", 18}, {"end_hour", 20}});
  }
  // Sets the clock and runs ticks until the next half-minute work has run.
  void at(int hour, int minute) {
    tirra::setNow(QDateTime(QDate(2026, 3, 2), QTime(hour, minute, 0)));
    tick(301);
  }
  Shape* box() { return form().boxShapes[c]; }
  QLabel* notice() { return form().playbackErrorLabels[c]; }
};

TEST_F(TrainingDisplay, BoxFollowsTheWindowsKeysAndPassiveSignFollowTheEnabledSessions) {
  ASSERT_TRUE(form().trainButtons[c]->isChecked());
  // Before the window: Black with "Off Session"; both keys (either-key session) and the
  // passive sign show all the same.
  EXPECT_EQ(box()->brushColor(), colours::Black);
  EXPECT_TRUE(shown(notice()));
  EXPECT_EQ(notice()->text(), "Off Session");
  EXPECT_TRUE(shown(form().keyShapes[2 * c]));
  EXPECT_TRUE(shown(form().keyShapes[2 * c + 1]));
  EXPECT_TRUE(shown(form().playingImages[c]));
  struct Moment {
    int hour, minute;
    bool firstActive, secondActive;
  } moments[] = {{9, 0, true, false},   {15, 59, true, false}, {16, 0, false, false},
                 {18, 30, false, true}, {19, 59, false, true}, {20, 0, false, false}};
  for (const Moment& m : moments) {
    SCOPED_TRACE(QString("%1:%2").arg(m.hour).arg(m.minute).toStdString());
    at(m.hour, m.minute);
    EXPECT_EQ(form().keyPath.unguarded().sessions[2 * c].active, m.firstActive);
    EXPECT_EQ(form().keyPath.unguarded().sessions[2 * c + 1].active, m.secondActive);
    const bool any = m.firstActive || m.secondActive;
    EXPECT_EQ(box()->brushColor(), any ? colours::Teal : colours::Black);
    EXPECT_EQ(shown(notice()), !any);
    EXPECT_EQ(birdColumn(c, "training").toInt(), 1);
  }
  // Other channels stay off.
  EXPECT_EQ(form().boxShapes[3]->brushColor(), colours::Black);
  EXPECT_EQ(birdColumn(3, "training").toInt(), 0);
}

TEST_F(TrainingDisplay, TrainingColumnFollowsTheTrainButton) {
  at(10, 0);
  EXPECT_EQ(birdColumn(c, "training").toInt(), 1);
  form().trainButtons[c]->setChecked(false);
  form().evaluateChannel(c);
  EXPECT_EQ(birdColumn(c, "training").toInt(), 0);
  EXPECT_FALSE(shown(form().keyShapes[2 * c]));
  EXPECT_FALSE(shown(form().playingImages[c]));
  // Sessions keep their state while the button is up, whatever the clock.
  at(17, 0);
  EXPECT_TRUE(form().keyPath.unguarded().sessions[2 * c].active);
}

TEST_F(TrainingDisplay, AtNightTheScheduleRestsAndSessionsKeepTheirState) {
  at(10, 0);
  ASSERT_TRUE(form().keyPath.unguarded().sessions[2 * c].active);
  form().lightsOff->setValue(15);  // lights off at 15:00
  at(15, 30);
  EXPECT_EQ(form().sessionLb->text(), "Lights off");
  EXPECT_TRUE(form().keyPath.unguarded().sessions[2 * c].active);  // not evaluated at night
  form().dont_train_at_night->setChecked(true);
  at(15, 31);
  EXPECT_EQ(form().sessionLb->text(), "Training off");
  form().lightsOff->setValue(21);
  at(16, 30);
  EXPECT_EQ(form().sessionLb->text(), "Playbacks");
  EXPECT_FALSE(form().keyPath.unguarded().sessions[2 * c].active);
}

TEST_F(TrainingDisplay, BeginningAgainResetsTheCountersItOwns) {
  at(10, 0);
  form().playbackCountLabels[2 * c]->setValue(7);
  form().playbackCountLabels[2 * c + 1]->setValue(5);
  form().passivePlayedLabels[c]->setValue(3);
  form().keyPath.unguarded().sessions[2 * c].songsPlayed = 4;
  // Train released and pressed again inside the window: the session begins again.
  form().trainButtons[c]->setChecked(false);
  form().keyPath.unguarded().sessions[2 * c].active = false;
  form().trainButtons[c]->setChecked(true);
  form().evaluateChannel(c);
  EXPECT_TRUE(form().keyPath.unguarded().sessions[2 * c].active);
  EXPECT_EQ(form().keyPath.unguarded().sessions[2 * c].songsPlayed, 0);
  EXPECT_EQ(form().playbackCountLabels[2 * c]->value(), 0);
  EXPECT_EQ(form().playbackCountLabels[2 * c + 1]->value(), 0);  // either key: both counts
  EXPECT_EQ(form().passivePlayedLabels[c]->value(), 3);          // a passive beginning clears it
}

}  // namespace

namespace {

// Channels 1 and 3 switch lists every other session beginning, counted over all channels.
class ListSwitching : public StationTest {
 protected:
  void beforeStart() override {
    tirra::setNow(QDateTime(QDate(2026, 3, 2), QTime(8, 0, 0)));
    createTables();
    for (int l : {0, 1, 2, 3, 4, 5}) {
      QDir().mkpath(home().path() + QString("/tirra/l%1").arg(l));
      updateSessionRow(l, {{"sound_folder", QString("c:\\tirra\\l%1").arg(l)}});
    }
    for (int c : {0, 1, 2}) updateBirdRow(c, {{"training", 1}});
    // Channel 2's two sessions begin at 9:00, 10:00 and channel 1's at 11:00.
    updateSessionRow(2, {{"enabled", 1}, {"start_hour", 9}, {"end_hour", 23}});
    updateSessionRow(3, {{"enabled", 1}, {"start_hour", 10}, {"end_hour", 23}});
    updateSessionRow(0, {{"enabled", 1}, {"start_hour", 11}, {"end_hour", 23}});
  }
  QString folder(int l) { return form().soundListBoxes[l]->folder(); }
  void at(int hour) {
    tirra::setNow(QDateTime(QDate(2026, 3, 2), QTime(hour, 0, 0)));
    tick(301);
  }
};

TEST_F(ListSwitching, EveryOtherBeginningSwapsTheListsOfEveryCheckedChannel) {
  form().switchListsBoxes[0]->setChecked(true);
  form().switchListsBoxes[2]->setChecked(true);
  const QString channel2First = folder(2);
  const QString channel2Second = folder(3);
  struct Step {
    int hour;
    const char* list0;
    const char* list4;
  } steps[] = {{9, "l1", "l5"}, {10, "l1", "l5"}, {11, "l0", "l4"}};
  for (const Step& s : steps) {
    at(s.hour);
    EXPECT_EQ(folder(0), QString("c:\\tirra\\") + s.list0) << s.hour;
    EXPECT_EQ(folder(4), QString("c:\\tirra\\") + s.list4) << s.hour;
    EXPECT_EQ(form().folderEdits[0]->text(), QString("c:\\tirra\\") + s.list0 + "\\") << s.hour;
  }
  // Channel 2's lists never moved: its box is not checked.
  EXPECT_EQ(folder(2), channel2First);
  EXPECT_EQ(folder(3), channel2Second);
  EXPECT_EQ(form().sessionStartCount, 4);
}

}  // namespace
