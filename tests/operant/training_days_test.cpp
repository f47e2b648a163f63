// Training as a lab runs it for weeks, on a running station whose clock is moved through
// evenings, nights and mornings: a new training day every morning with the full quota, no
// session beginning at night whoever asks, and the tick's less travelled branches (random
// onset, a list with nothing selected, the mute box, list choice 2, random advance, a bad
// file told once).
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QToolButton>

#include "platform/clock.h"
#include "platform/random.h"
#include "recording/component/bird_values.h"
#include "recording/component/sound_helpers.h"
#include "recording/component/ztbird.h"
#include "operant/journal/keypeck_journal.h"
#include "standin_card.h"
#include "support/station_fixture.h"
#include "support/wait.h"
#include "widgets/colours.h"
#include "widgets/filelistbox.h"
#include "widgets/numlab.h"
#include "widgets/radiogroup.h"
#include "widgets/shape.h"
#include "widgets/spinbutton.h"

namespace {

using tirra::test::runKeys;

// Channel 2 (c = 1): its Session 1 (s = 2) trains on key 1 from 9:00 to 22:00 with a
// quota of 3 and a gap of 0.7 s (6 ticks), its first list a folder of three songs; lights
// on at 9 and off at 21 (the defaults), "No playbacks at night" unchecked. The station is
// started at `startAt` and recording is started at once.
class TrainingDays : public tirra::test::StationTest {
 protected:
  static constexpr int c = 1;
  static constexpr int s = 2;
  QDateTime startAt{QDate(2026, 3, 2), QTime(10, 0, 0)};

  void beforeStart() override {
    card.install();
    tirra::setNow(startAt);
    createTables();
    QDir().mkpath(home().path() + "/tirra/songs");
    for (const char* name : {"a1.wav", "b2.wav", "c3.wav"})
      tirra::test::writeWav(home().path() + "/tirra/songs/" + name, tirra::test::burst(441, 8000));
    updateBirdRow(c, {{"training", 1}, {"bird_ID", "Dawn"}});
    updateSessionRow(s, {{"enabled", 1}, {"start_hour", 9}, {"end_hour", 22}, {"operant", 1},
                         {"enable_quota", 1}, {"quota", 3}, {"sound_folder", "c:\\tirra\\songs"},
                         {"song_index", 0}, {"gap", 0.7}});
  }
  void start() override {
    StationTest::start();
    form().NIcard_exists->setChecked(true);
    prepareChannel(c);
    form().autoScrollBoxes[2 * c]->setChecked(true);
    form().widget<QCheckBox>("key_track")->setChecked(false);
    form().btnStartEngine->click();
    ASSERT_TRUE(form().engineRunning) << messagesShown();
  }

  // The station's clock moves to `t`: the clock is read again and the half-minute work
  // runs at least once at the new time, as the running timer does.
  void moveClockTo(const QDateTime& t) {
    tirra::setNow(t);
    tick(12);
    tick(301);
  }
  QDateTime day(int d, int h, int m = 0) const { return QDateTime(startAt.date().addDays(d), QTime(h, m)); }

  // One peck on key 1, then the gap's ticks with the key released.
  void peck() {
    ASSERT_EQ(runKeys({"press", QString::number(2 * c + 1)}).exitCode, 0);
    tick();
    ASSERT_EQ(runKeys({"release", QString::number(2 * c + 1)}).exitCode, 0);
    tick(7);
  }
  QVector<QVariantList> playbackRows() {
    if (form().keypeckJournal_) {
      EXPECT_TRUE(tirra::test::waitFor([&] { return form().keypeckJournal_->waiting() == 0; }));
    }
    return db().rows("SELECT date, song_played FROM key_pecks WHERE song_played <> 'keypeck event' ORDER BY date, time");
  }
  SessionRecord& session() { return form().keyPath.unguarded().sessions[s]; }
  double key1Count() { return form().playbackCountLabels[2 * c]->value(); }
  tirra::test::StandInCard card;
};

TEST_F(TrainingDays, AQuotaUsedInTheEveningIsGivenAgainTheNextMorning) {
  moveClockTo(day(0, 20));
  for (int i = 0; i < 5; ++i) peck();
  EXPECT_EQ(session().songsPlayed, 3);
  EXPECT_EQ(form().boxShapes[c]->brushColor(), colours::Olive);

  // Lights off at 21:00: the session stays as it was through the night (its window runs
  // to 22:00 and the night is not evaluated); the used quota still holds.
  moveClockTo(day(0, 21, 30));
  EXPECT_TRUE(session().active);
  peck();
  moveClockTo(day(1, 3));
  moveClockTo(day(1, 8, 59));
  peck();
  EXPECT_EQ(session().songsPlayed, 3);
  EXPECT_EQ(playbackRows().size(), 3);

  // The first evaluation by day begins a new training day: full quota, counters cleared.
  moveClockTo(day(1, 9));
  EXPECT_TRUE(session().active);
  EXPECT_EQ(session().songsPlayed, 0);
  EXPECT_EQ(key1Count(), 0);
  EXPECT_EQ(form().boxShapes[c]->brushColor(), colours::Teal);
  for (int i = 0; i < 5; ++i) peck();
  EXPECT_EQ(session().songsPlayed, 3);
  EXPECT_EQ(key1Count(), 3);

  // And so on the third day.
  moveClockTo(day(1, 23));
  moveClockTo(day(2, 10));
  for (int i = 0; i < 4; ++i) peck();
  const auto rows = playbackRows();
  ASSERT_EQ(rows.size(), 9);
  for (int d = 0; d < 3; ++d)
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rows[3 * d + i][0].toDate(), startAt.date().addDays(d)) << d << " " << i;
}

// The morning renewal is the session's whole beginning: the lists of a channel that
// switches lists are swapped again.
TEST_F(TrainingDays, TheMorningBeginningSwitchesListsAsAnyBeginningDoes) {
  QDir().mkpath(home().path() + "/tirra/other");
  form().soundListBoxes[2 * c + 1]->setFolder("c:\\tirra\\other");
  form().switchListsBoxes[c]->setChecked(true);
  const QString first = form().soundListBoxes[2 * c]->folder();
  const int beginnings = form().sessionStartCount;
  moveClockTo(day(0, 22));
  moveClockTo(day(1, 9));
  EXPECT_EQ(form().sessionStartCount, beginnings + 1);
  // The count was even before, so this beginning swaps or not by the same parity rule
  // as every other beginning; what matters is that it happened once.
  const bool swapped = form().soundListBoxes[2 * c]->folder() != first;
  EXPECT_EQ(swapped, beginnings % 2 != 0);
}

// A station started before the lights come on begins nothing until they do, whoever
// evaluates: the start-up, "Start", the Train button and the session editor.
class NightStart : public TrainingDays {
 protected:
  void beforeStart() override {
    startAt = QDateTime(QDate(2026, 3, 2), QTime(6, 55));
    TrainingDays::beforeStart();
    updateSessionRow(s, {{"start_hour", 6}});  // the window is open from 6:00
  }
};

TEST_F(NightStart, NoSessionBeginsUntilTheLightsAreOn) {
  EXPECT_FALSE(session().active);
  EXPECT_EQ(form().boxShapes[c]->brushColor(), colours::Black);
  EXPECT_EQ(form().playbackErrorLabels[c]->text(), "Off Session");
  peck();
  EXPECT_EQ(session().songsPlayed, 0);

  // The Train button released and pressed again, and an edit of the window.
  form().trainButtons[c]->click();
  form().trainButtons[c]->click();
  EXPECT_FALSE(session().active);
  form().sessionMinuteButtons[2 * s]->clickUp();
  form().sessionMinuteButtons[2 * s]->clickDown();
  EXPECT_FALSE(session().active);
  moveClockTo(day(0, 8, 59));
  EXPECT_FALSE(session().active);
  peck();
  EXPECT_TRUE(playbackRows().isEmpty());

  moveClockTo(day(0, 9));
  EXPECT_TRUE(session().active);
  peck();
  EXPECT_EQ(session().songsPlayed, 1);
  EXPECT_EQ(playbackRows().size(), 1);
}

// A random onset: while the session waits for it nothing of its beginning happens; when
// the onset comes (by chance, or 15 minutes before the window closes at the latest) the
// beginning's actions run once.
TEST_F(TrainingDays, ARandomOnsetBeginsTheSessionOnceWhenItComes) {
  tirra::seedRandom(20261213);
  form().onsetTimingGroups[s]->clickItem(1);
  form().trainButtons[c]->click();  // released: the session ends
  form().playbackCountLabels[2 * c]->setValue(7);
  moveClockTo(day(0, 11));  // outside the window of the next step
  session().endHour = 12;   // 9:00 - 12:00: one chance in 360 per evaluation
  form().trainButtons[c]->click();
  const int beginnings = form().sessionStartCount;
  int waited = 0;
  for (QDateTime t = day(0, 11); !session().active && t <= day(0, 11, 50); t = t.addSecs(30)) {
    EXPECT_EQ(form().sessionStartCount, beginnings);
    EXPECT_EQ(key1Count(), 7);  // not cleared while it waits
    moveClockTo(t);
    ++waited;
  }
  ASSERT_TRUE(session().active) << "no onset by 11:50";
  EXPECT_GT(waited, 0);
  EXPECT_EQ(form().sessionStartCount, beginnings + 1);
  EXPECT_EQ(key1Count(), 0);
  moveClockTo(day(0, 11, 55));
  EXPECT_EQ(form().sessionStartCount, beginnings + 1);  // once
}

// A list with files but nothing selected: the tick selects the first file and plays it.
TEST_F(TrainingDays, AListWithNothingSelectedPlaysItsFirstFile) {
  form().soundListBoxes[2 * c]->setItemIndex(-1);
  ASSERT_EQ(form().soundListBoxes[2 * c]->itemIndex(), -1);
  peck();
  EXPECT_EQ(session().songsPlayed, 1);
  const auto rows = playbackRows();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0][1].toString(), "a1.wav");
}

// "Don't record playbacks": recording is suspended while a session's sound plays and
// resumes when it has ended.
TEST_F(TrainingDays, TheMuteBoxSuspendsRecordingForASessionsPlayback) {
  using tirra::rec::LongValue;
  form().muteRecordingBoxes[c]->setChecked(true);
  ASSERT_EQ(runKeys({"press", QString::number(2 * c + 1)}).exitCode, 0);
  tick();
  EXPECT_EQ(session().songsPlayed, 1);
  EXPECT_EQ(bird(c)->GetLongValue(LongValue::Suspend), 1);
  EXPECT_TRUE(tirra::test::waitFor([&] { return bird(c)->GetLongValue(LongValue::Suspend) == 0; }));
  // Unchecked, a playback leaves recording alone.
  form().muteRecordingBoxes[c]->setChecked(false);
  ASSERT_EQ(runKeys({"release", QString::number(2 * c + 1)}).exitCode, 0);
  tick(7);
  ASSERT_EQ(runKeys({"press", QString::number(2 * c + 1)}).exitCode, 0);
  tick();
  EXPECT_EQ(session().songsPlayed, 2);
  EXPECT_EQ(bird(c)->GetLongValue(LongValue::Suspend), 0);
}

// List choice 2: key 1 plays the first list, key 2 the second.
TEST_F(TrainingDays, KeyOnePlaysTheFirstListAndKeyTwoTheSecond) {
  QDir().mkpath(home().path() + "/tirra/other");
  tirra::test::writeWav(home().path() + "/tirra/other/x1.wav", tirra::test::burst(441, 8000));
  form().soundListBoxes[2 * c + 1]->setFolder("c:\\tirra\\other");
  form().soundListBoxes[2 * c + 1]->setItemIndex(0);
  form().playbackListCombos[s]->setCurrentIndex(2);
  emit form().playbackListCombos[s]->activated(2);
  ASSERT_EQ(session().playbackList, 2);
  ASSERT_EQ(session().control, 3);
  ASSERT_EQ(runKeys({"press", QString::number(2 * c + 2)}).exitCode, 0);
  tick();
  ASSERT_EQ(runKeys({"release", QString::number(2 * c + 2)}).exitCode, 0);
  tick(7);
  peck();
  const auto rows = playbackRows();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0][1].toString(), "x1.wav");
  EXPECT_EQ(rows[1][1].toString(), "a1.wav");
  EXPECT_EQ(form().playCountLabels[2 * c + 1]->value(), 1);
  EXPECT_EQ(form().playCountLabels[2 * c]->value(), 1);
}

// Random advance: after each playback the list selects a file at random.
TEST_F(TrainingDays, RandomAdvancePlaysFilesOfTheListAtRandom) {
  form().randomSwitchBoxes[2 * c]->setChecked(true);
  session().control = 0;  // passive, every tick (odds 20), no gap, no quota
  session().quotaEnabled = false;
  session().gap = 0;
  form().passiveOddsLabels[s]->setValue(20);
  tick(30);
  EXPECT_EQ(session().songsPlayed, 30);
  QSet<QString> played;
  for (const QVariantList& r : playbackRows()) played << r[1].toString();
  EXPECT_GE(played.size(), 2);
  EXPECT_TRUE(played.subtract({"a1.wav", "b2.wav", "c3.wav"}).isEmpty());
}

// A file that cannot be played is refused at every pass of the list, but System Messages
// names it once until the list is read again; the notice fits the channel's box.
TEST_F(TrainingDays, ABadFileIsToldOnceUntilTheListIsReadAgain) {
  QFile bad(home().path() + "/tirra/songs/b2.wav");
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
  bad.write("not a sound");
  bad.close();
  session().control = 0;
  session().quotaEnabled = false;
  session().gap = 0;
  form().passiveOddsLabels[s]->setValue(20);
  tick(12);  // four passes through a1, b2, c3
  EXPECT_EQ(session().songsPlayed, 8);
  auto toldLines = [&] { return form().messages->toPlainText().count("cannot play c:\\tirra\\songs\\b2.wav"); };
  EXPECT_EQ(toldLines(), 1);
  QLabel* notice = form().playbackErrorLabels[c];
  // The notice shows on the box at its refusal; its words fit the box.
  form().soundListBoxes[2 * c]->setItemIndex(1);
  tick();
  EXPECT_EQ(notice->text(), "Bad sound file");
  notice->ensurePolished();
  const QRect needed = notice->fontMetrics().boundingRect(notice->rect(), Qt::AlignCenter | Qt::TextWordWrap, notice->text());
  EXPECT_TRUE(notice->rect().contains(needed)) << needed.width() << "x" << needed.height();
  form().widget<QPushButton>("Update_lists")->click();
  tick(3);
  EXPECT_EQ(toldLines(), 2);
}

// A sound file whose name holds a backslash (copied from another system) is listed,
// played and logged under its own name.
TEST_F(TrainingDays, AFileNamedWithABackslashIsListedPlayedAndLogged) {
  ASSERT_TRUE(tirra::test::writeWav(home().path() + "/tirra/songs/a\\b.wav", tirra::test::burst(441, 8000)));
  form().soundListBoxes[2 * c]->reread();
  form().soundListBoxes[2 * c]->setItemIndex(1);
  ASSERT_EQ(form().soundListBoxes[2 * c]->fileName(1), "a\\b.wav");
  peck();
  EXPECT_EQ(session().songsPlayed, 1);
  EXPECT_FALSE(form().messages->toPlainText().contains("cannot play")) << form().messages->toPlainText().toStdString();
  const auto rows = playbackRows();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0][1].toString(), "a\\b.wav");
}

// A sound file whose name is not UTF-8 (Latin-1 "café.wav", copied from an older
// machine) is listed, played, and logged with the byte it cannot show as "?".
TEST_F(TrainingDays, AFileNamedInAnotherEncodingIsListedPlayedAndLogged) {
  const QByteArray folder = QFile::encodeName(home().path() + "/tirra/songs/");
  {
    const QString made = home().path() + "/tirra/made.wav";
    ASSERT_TRUE(tirra::test::writeWav(made, tirra::test::burst(441, 8000)));
    ASSERT_EQ(::rename(QFile::encodeName(made).constData(), (folder + "b1caf\xe9.wav").constData()), 0);
  }
  form().soundListBoxes[2 * c]->reread();
  ASSERT_EQ(form().soundListBoxes[2 * c]->count(), 4);
  form().soundListBoxes[2 * c]->setItemIndex(1);  // a1.wav, b1caf?.wav, b2.wav, c3.wav
  ASSERT_TRUE(form().soundListBoxes[2 * c]->fileName(1).startsWith("b1caf"));
  peck();
  EXPECT_EQ(session().songsPlayed, 1);
  EXPECT_FALSE(form().messages->toPlainText().contains("cannot play")) << form().messages->toPlainText().toStdString();
  const auto rows = playbackRows();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0][1].toString(), "b1caf?.wav");
  // Qt's own removal of the home folder does not see the file: it goes here.
  EXPECT_EQ(::unlink((folder + "b1caf\xe9.wav").constData()), 0);
}

}  // namespace
