// The per-session tick on a running station: keys pressed on the stand-in card (with the
// real tirra-keys command) or chance give playbacks of the list's sound within gap and
// quota; keys, box and counters show it, and `key_pecks` holds the rows another program
// of the lab reads.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "platform/clock.h"
#include "recording/component/bird_values.h"
#include "recording/component/ztbird.h"
#include "standin_card.h"
#include "operant/journal/keypeck_journal.h"
#include "support/station_fixture.h"
#include "support/wait.h"
#include "widgets/colours.h"
#include "widgets/filelistbox.h"
#include "widgets/numlab.h"
#include "widgets/shape.h"

namespace {

using tirra::test::runKeys;

// A minimal 16-bit mono WAV of n samples.
void writeWav(const QString& path, int n) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  auto u32 = [&](quint32 v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](quint16 v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  f.write("RIFF");
  u32(36 + 2 * n);
  f.write("WAVEfmt ");
  u32(16);
  u16(1);
  u16(1);
  u32(44100);
  u32(88200);
  u16(2);
  u16(16);
  f.write("data");
  u32(2 * n);
  for (int i = 0; i < n; ++i) u16(static_cast<quint16>((i % 50) * 100));
}

// Channel 2 (c = 1) of a station whose keys are on the stand-in card: bird O'Neil, its
// first list a folder of three songs, recording started, training on from 9:00 to 17:00.
class SessionTick : public tirra::test::StationTest {
 protected:
  static constexpr int c = 1;
  static constexpr int s = 2;  // the channel's "Session 1"
  void beforeStart() override {
    card.install();
    tirra::setNow(QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0)));
    createTables();
    QDir().mkpath(home().path() + "/tirra/songs");
    for (const char* name : {"a1.wav", "it's.wav", "z9.wav"}) writeWav(home().path() + "/tirra/songs/" + name, 441);
    updateBirdRow(c, {{"training", 1}, {"bird_ID", "O'Neil"}});
    updateSessionRow(s, {{"enabled", 1}, {"start_hour", 9}, {"end_hour", 17}, {"operant", 1},
                         {"sound_folder", "c:\\tirra\\songs"}, {"song_index", 1}, {"gap", 0.7}});
  }
  void start() override {
    StationTest::start();
    form().NIcard_exists->setChecked(true);
    prepareChannel(c);
    form().autoScrollBoxes[2 * c]->setChecked(true);
    form().widget<QCheckBox>("key_track")->setChecked(false);  // playbacks only, unless a test tracks pecks
    form().btnStartEngine->click();
    ASSERT_TRUE(form().engineRunning) << messagesShown();
  }
  // Key j (1 or 2) of the channel: detector 2c+j, wired on a fresh table to port 0, line
  // 2k mod 8.
  void press(int j) { ASSERT_EQ(runKeys({"press", QString::number(2 * c + j)}).exitCode, 0); }
  void release(int j) { ASSERT_EQ(runKeys({"release", QString::number(2 * c + j)}).exitCode, 0); }
  // The rows in `key_pecks` once the journal's writer has written what waits.
  QVector<QVariantList> logRows() {
    settle();
    return db().rows("SELECT bird_ID, key_pecked, song_played, date, time FROM key_pecks");
  }
  void settle() {
    if (form().keypeckJournal_) {
      ASSERT_TRUE(tirra::test::waitFor([&] { return form().keypeckJournal_->waiting() == 0; }));
    }
  }
  SessionRecord& session() { return form().keyPath.unguarded().sessions[s]; }
  double key1Count() { return form().playbackCountLabels[2 * c]->value(); }
  tirra::test::StandInCard card;
};

TEST_F(SessionTick, APeckPlaysTheSelectedSoundCountsItAndLogsTheRow) {
  ASSERT_TRUE(session().active);
  tick();  // all keys released
  EXPECT_TRUE(logRows().isEmpty());
  press(1);
  tick();
  EXPECT_EQ(key1Count(), 1);
  EXPECT_EQ(session().songsPlayed, 1);
  EXPECT_EQ(session().gapTimer, 6);  // 0.7 s at ten ticks a second
  EXPECT_EQ(form().playCountLabels[2 * c]->value(), 1);
  EXPECT_EQ(form().songLabels[2 * c]->text(), "it's.wav");
  EXPECT_EQ(form().keyShapes[2 * c]->brushColor(), colours::Red);
  EXPECT_EQ(form().boxShapes[c]->brushColor(), colours::Teal);
  EXPECT_EQ(form().soundListBoxes[2 * c]->itemIndex(), 2);  // auto-scroll moved on
  const auto rows = logRows();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0][0].toString(), "O'Neil");
  EXPECT_EQ(rows[0][1].toInt(), 1);
  EXPECT_EQ(rows[0][2].toString(), "it's.wav");
  EXPECT_EQ(rows[0][3].toDate(), QDate(2026, 3, 2));
  EXPECT_EQ(rows[0][4].toString(), form().timeText);
  // The gap: MoneyGreen for six ticks, however the key stands.
  release(1);
  tick();
  EXPECT_EQ(form().boxShapes[c]->brushColor(), colours::MoneyGreen);
  EXPECT_EQ(form().keyShapes[2 * c]->brushColor(), colours::Yellow);
}

TEST_F(SessionTick, AHeldKeyPlaysAgainAfterEachGapUnlessItMustBeLetGo) {
  struct Case {
    bool letGo;
    int playbacks;  // over 20 ticks with the key held: one, then one after each 6-tick gap
  } cases[] = {{false, 3}, {true, 1}};
  for (const Case& k : cases) {
    form().widget<QCheckBox>("let_go_of_key")->setChecked(k.letGo);
    session().songsPlayed = 0;
    session().gapTimer = 0;
    form().keyPath.unguarded().keys[2 * c].colour = KeyColour::yellow;
    press(1);
    tick(20);
    EXPECT_EQ(session().songsPlayed, k.playbacks) << k.letGo;
    release(1);
    tick();
  }
}

TEST_F(SessionTick, KeyTwoOfAKeyOneSessionTurnsBlueIsLoggedWithTrackingAndNeverPlays) {
  form().widget<QCheckBox>("key_track")->setChecked(true);
  press(2);
  tick();
  EXPECT_EQ(form().keyShapes[2 * c + 1]->brushColor(), colours::Blue);
  EXPECT_EQ(session().songsPlayed, 0);
  const auto rows = logRows();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0][1].toInt(), 2);
  EXPECT_EQ(rows[0][2].toString(), "keypeck event");
}

TEST_F(SessionTick, BothKeysInOneTickPlayOnceWithKeyCodeMinusOne) {
  session().control = 3;
  press(1);
  press(2);
  tick();
  EXPECT_EQ(session().songsPlayed, 1);
  EXPECT_EQ(key1Count(), 1);
  EXPECT_EQ(form().playbackCountLabels[2 * c + 1]->value(), 0);
  ASSERT_EQ(logRows().size(), 1);
  EXPECT_EQ(logRows()[0][1].toInt(), -1);
}

TEST_F(SessionTick, QuotaReachedTurnsTheBoxOliveAndPecksAreStillLogged) {
  form().widget<QCheckBox>("key_track")->setChecked(true);
  session().quotaEnabled = true;
  session().quota = 1;
  press(1);
  tick();
  release(1);
  tick(7);  // past the gap
  press(1);
  tick();
  EXPECT_EQ(form().boxShapes[c]->brushColor(), colours::Olive);
  EXPECT_EQ(session().songsPlayed, 1);
  // Two peck rows and one playback row.
  settle();
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM key_pecks WHERE song_played = 'keypeck event'").toInt(), 2);
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM key_pecks WHERE song_played <> 'keypeck event'").toInt(), 1);
}

TEST_F(SessionTick, AnEmptyListShowsNothingToPlayOnARedBoxAndCountsNothing) {
  QDir().mkpath(home().path() + "/tirra/empty");
  form().soundListBoxes[2 * c]->setFolder("c:\\tirra\\empty");
  press(1);
  tick();
  EXPECT_EQ(form().boxShapes[c]->brushColor(), colours::Red);
  EXPECT_TRUE(!form().playbackErrorLabels[c]->isHidden());
  EXPECT_EQ(form().playbackErrorLabels[c]->text(), "Nothing to play");
  EXPECT_EQ(session().songsPlayed, 0);
  EXPECT_EQ(session().gapTimer, 0);
  EXPECT_TRUE(logRows().isEmpty());
}

TEST_F(SessionTick, PassiveOddsOfTwentyPlayOnEveryTickOutsideTheGap) {
  session().control = 0;
  form().passiveOddsLabels[s]->setValue(20);
  tick(14);  // plays on ticks 1 and 8: each playback holds the next 6 ticks back
  EXPECT_EQ(session().songsPlayed, 2);
  EXPECT_EQ(form().passivePlayedLabels[c]->value(), 2);
  const auto rows = logRows();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0][1].toInt(), 0);
}

TEST_F(SessionTick, NoPlaybacksAtNightWhenTheBoxIsChecked) {
  form().dont_train_at_night->setChecked(true);
  form().lightsOff->setValue(10);  // night has begun; the session is still active
  press(1);
  tick();
  EXPECT_TRUE(session().active);
  EXPECT_EQ(session().songsPlayed, 0);
  form().dont_train_at_night->setChecked(false);  // unchecked: the designed behaviour
  release(1);
  tick();
  press(1);
  tick();
  EXPECT_EQ(session().songsPlayed, 1);
}

// Self feedback: the lists are refreshed by another program, so a listed file may be gone
// when its turn comes. Then the channel's first list is read again and its file at the
// same place plays; a file still there plays from whichever list was chosen.
TEST_F(SessionTick, SelfFeedbackPlaysTheFirstListsFreshFileWhenTheChosenOneIsGone) {
  using tirra::rec::StringValue;
  const QString other = home().path() + "/tirra/other";
  QDir().mkpath(other);
  writeWav(other + "/x1.wav", 441);
  writeWav(other + "/y2.wav", 441);
  form().soundListBoxes[2 * c + 1]->setFolder("c:\\tirra\\other");
  form().soundListBoxes[2 * c + 1]->setItemIndex(0);
  session().playbackList = 1;
  form().biofeedbackBoxes[c]->setChecked(true);

  press(1);
  tick();  // x1.wav is there: it plays from the second list
  EXPECT_EQ(bird(c)->GetStringValue(StringValue::PlaybackSound), "c:\\tirra\\other\\x1.wav");

  form().soundListBoxes[2 * c + 1]->setItemIndex(1);
  // y2.wav is taken away, and a newer song of the bird's appears in the first list's folder.
  ASSERT_TRUE(QFile::remove(other + "/y2.wav"));
  writeWav(home().path() + "/tirra/songs/b2.wav", 441);
  release(1);
  tick(7);
  press(1);
  tick();
  EXPECT_EQ(session().songsPlayed, 2);
  EXPECT_EQ(form().songLabels[2 * c + 1]->text(), "y2.wav");  // the label names what was chosen
  EXPECT_EQ(form().soundListBoxes[2 * c]->count(), 4);       // the first list was read again
  EXPECT_EQ(form().soundListBoxes[2 * c]->itemIndex(), 1);   // at the place it had
  EXPECT_EQ(bird(c)->GetStringValue(StringValue::PlaybackSound), "c:\\tirra\\songs\\b2.wav");
  // The log says what the bird heard: the replacement, not the file that was gone.
  const auto rows = logRows();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0][2].toString(), "x1.wav");
  EXPECT_EQ(rows[1][2].toString(), "b2.wav");
}

}  // namespace
