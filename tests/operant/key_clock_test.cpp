// The key clock: the keys, the sessions' decisions and the playbacks run on a thread of
// their own at absolute deadlines. Alone, it runs its ticks at their deadlines, stops when
// told and lets a long stall go rather than run it in a burst. In a running station, a
// peck is played and logged while the window's thread is held up, and the window shows
// what the tick did once it runs again.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <thread>

#include "operant/journal/keypeck_journal.h"
#include "operant/key_path/key_clock.h"
#include "operant/key_path/key_path.h"
#include "platform/clock.h"
#include "recording/component/test_devices.h"
#include "recording/component/ztbird.h"
#include "standin_card.h"
#include "support/station_fixture.h"
#include "support/wait.h"
#include "widgets/filelistbox.h"
#include "widgets/numlab.h"

namespace {

using namespace std::chrono_literals;
using tirra::operant::KeyClock;
using tirra::operant::KeyPath;

// Ticks run so far: with the card on, every tick reads the ports (here without a card,
// which reads released) and says so.
std::int64_t ticksRun(const KeyClock& clock) { return clock.lateness().ticks; }

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds most) {
  const auto end = std::chrono::steady_clock::now() + most;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(KeyClockAlone, RunsTicksUntilStoppedAndNoneAfter) {
  KeyPath path;
  path.lock()->cardOn = true;
  KeyClock clock(path);
  clock.start(5);
  EXPECT_TRUE(clock.running());
  ASSERT_TRUE(waitUntil([&] { return ticksRun(clock) >= 20; }, 5000ms)) << ticksRun(clock);
  EXPECT_TRUE(path.takeShown().keyLevelsRead);
  clock.stop();
  EXPECT_FALSE(clock.running());
  const std::int64_t stopped = ticksRun(clock);
  path.takeShown();
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(ticksRun(clock), stopped);
  EXPECT_FALSE(path.takeShown().keyLevelsRead) << "a tick ran after stop()";
  // Started again, it ticks again.
  clock.start(5);
  EXPECT_TRUE(waitUntil([&] { return ticksRun(clock) >= 5; }, 5000ms));
}

// A stall of far more than kMostBehind intervals (here the window holding the key path's
// lock for 100 intervals) is let go: the clock goes on from now, not with a hundred ticks
// at once that would turn a held key into a burst of pecks and gaps into nothing.
TEST(KeyClockAlone, AStallIsLetGoRatherThanRunInABurst) {
  KeyPath path;
  KeyClock clock(path);
  clock.start(4);
  ASSERT_TRUE(waitUntil([&] { return ticksRun(clock) >= 3; }, 5000ms));
  std::int64_t before = 0;
  {
    auto held = path.lock();
    before = ticksRun(clock);
    std::this_thread::sleep_for(400ms);
  }
  ASSERT_TRUE(waitUntil([&] { return clock.lateness().letGo > 0; }, 5000ms));
  EXPECT_GE(clock.lateness().letGo, KeyClock::kMostBehind);
  // Right after the stall: the one late tick and a few more, never the hundred missed.
  std::this_thread::sleep_for(20ms);
  EXPECT_LT(ticksRun(clock) - before, KeyClock::kMostBehind) << ticksRun(clock) - before;
  EXPECT_GE(clock.lateness().latestNs, 300'000'000) << "the stalled tick counts as late";
}

TEST(KeyClockAlone, ANewIntervalTakesEffectAtOnce) {
  KeyPath path;
  KeyClock clock(path);
  clock.start(1000);  // a tick a second
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(ticksRun(clock), 0);
  clock.setInterval(2);
  EXPECT_TRUE(waitUntil([&] { return ticksRun(clock) >= 10; }, 2000ms)) << ticksRun(clock);
}

// ------------------------------------------------------------------ in a running station

// Channel 1 plays into the file-backed test device; its Session 1 trains on key 1 from
// 9:00 to 22:00 without gap, its first list a folder of three songs scrolling on; the card
// is the stand-in card; recording runs and the main timer runs by itself at 10 ms.
class KeyClockStation : public tirra::test::StationTest {
 protected:
  static constexpr int c = 0;
  static constexpr int s = 0;
  void SetUp() override {
    tirra::test::BirdBox::instance();  // ALSA's configuration, before anything opens the sound system
    StationTest::SetUp();
  }
  void beforeStart() override {
    card.install();
    createTables();
    QDir().mkpath(home().path() + "/tirra/songs");
    for (const char* name : {"a1.wav", "b2.wav", "c3.wav"})
      tirra::test::writeWav(home().path() + "/tirra/songs/" + name, tirra::test::burst(441, 8000));
    updateBirdRow(c, {{"training", 1}, {"bird_ID", "Kiwi"}});
    updateSessionRow(s, {{"enabled", 1}, {"start_hour", 9}, {"end_hour", 22}, {"operant", 1},
                         {"sound_folder", "c:\\tirra\\songs"}, {"song_index", 0}, {"gap", 0}});
  }
  void start() override {
    StationTest::start();
    auto& box = tirra::test::BirdBox::instance();
    box.setInput({tirra::test::silence(44100)});
    box.forgetPlayed();
    box.output().setChannels(1);
    prompts().dialogScripts.push_back(&tirra::test::chooseBirdBoxInSetupDialog);
    form().widget<QPushButton>("options1")->click();
    prepareChannel(c);
    form().NIcard_exists->setChecked(true);
    form().autoScrollBoxes[2 * c]->setChecked(true);
    form().widget<QCheckBox>("key_track")->setChecked(false);
    form().btnStartEngine->click();
    ASSERT_TRUE(form().engineRunning) << messagesShown();
    form().Timer1->setInterval(10);
    form().Timer1->start();
    ASSERT_TRUE(tirra::test::waitFor([&] { return form().keyClockRunning(); }));
  }
  void TearDown() override {
    tirra::test::runKeys({"release", "1"});
    form().Timer1->stop();
    form().stopKeyClock();
    if (form().engineRunning) form().btnStopEngine->click();
    StationTest::TearDown();
  }
  int rowsOf(const QString& song) {
    return db().scalar("SELECT COUNT(*) FROM key_pecks WHERE bird_ID = 'Kiwi' AND song_played = ?", {song}).toInt();
  }
  tirra::test::StandInCard card;
};

TEST_F(KeyClockStation, APeckIsPlayedAndLoggedWhileTheWindowIsHeldUpAndShownOnceItRuns) {
  tirra::test::PacedSink& out = tirra::test::BirdBox::instance().output();
  // Let the output stream run: silence flows before the peck.
  ASSERT_TRUE(tirra::test::waitFor([&] { return out.drained() > 0; }));
  out.markSilence();

  // From here the window's thread is held, as a long redraw or a slow handler holds it:
  // no event, no timer and no paint runs on it until the sound has come out.
  ASSERT_EQ(tirra::test::runKeys({"press", "1"}).exitCode, 0);
  EXPECT_TRUE(waitUntil([&] { return out.firstSoundSinceMark() != tirra::test::PacedSink::Clock::time_point{}; },
                        5000ms))
      << "the peck was not played while the window waited";
  // Its row went through the journal to the server meanwhile.
  EXPECT_TRUE(waitUntil([&] { return rowsOf("a1.wav") == 1; }, 10000ms));
  // Nothing of it is on screen yet: the window has not run.
  EXPECT_EQ(form().playbackCountLabels[2 * c]->value(), 0);

  // Once the window runs, it shows what the tick did.
  EXPECT_TRUE(tirra::test::waitFor([&] { return form().playbackCountLabels[2 * c]->value() == 1; }));
  EXPECT_EQ(form().songLabels[2 * c]->text(), "a1.wav");
  EXPECT_EQ(form().soundListBoxes[2 * c]->itemIndex(), 1) << "the list moved on to the next song";
  EXPECT_EQ(form().playCountLabels[2 * c]->value(), 1);
  EXPECT_EQ(form().training()->sessions[s].songsPlayed, 1);
  EXPECT_EQ(form().birdControls[c]->GetStringValue(2), "c:\\tirra\\songs\\a1.wav");

  // A file clicked in the list is what the next peck plays.
  ASSERT_EQ(tirra::test::runKeys({"release", "1"}).exitCode, 0);
  // The key is seen let go (a held key plays once) before it is pressed again.
  ASSERT_TRUE(tirra::test::waitFor([&] { return form().training()->keys[0].colour == KeyColour::yellow; }));
  form().soundListBoxes[2 * c]->setItemIndex(2);
  ASSERT_TRUE(tirra::test::waitFor([&] { return form().training()->lists[2 * c].index == 2; }));
  ASSERT_EQ(tirra::test::runKeys({"press", "1"}).exitCode, 0);
  EXPECT_TRUE(tirra::test::waitFor([&] { return rowsOf("c3.wav") == 1; }, 10000));
  EXPECT_TRUE(tirra::test::waitFor([&] { return form().playbackCountLabels[2 * c]->value() == 2; }));
  EXPECT_EQ(rowsOf("b2.wav"), 0);
}

}  // namespace
