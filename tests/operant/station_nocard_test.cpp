// The station on a machine without the card's library: nothing complains, the keys read
// as released (no bird pressed them), a key session gives no playback and logs no peck,
// and the window still closes.
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include "operant/daqmx.h"
#include "operant/journal/keypeck_journal.h"
#include "recording/component/bird_values.h"
#include "recording/component/sound_helpers.h"
#include "recording/component/ztbird.h"
#include "support/station_fixture.h"
#include "support/wait.h"
#include "widgets/numlab.h"
#include "widgets/shape.h"

namespace {

// A station on a machine where the card's library is not to be found.
class StationWithoutCard : public tirra::test::StationTest {
 protected:
  void beforeStart() override { qputenv("TIRRA_DAQMX_LIBRARY", "/nonexistent/libnidaqmx.so"); }
};

TEST_F(StationWithoutCard, EnablingSaysNothingDetectorsShowReleasedAndClosingWorks) {
  TForm1& f = form();
  f.NIcard_exists->setChecked(true);
  EXPECT_FALSE(tirra::daqmx::libraryLoaded());
  f.controls->setCurrentWidget(f.devices);
  tick(3);
  EXPECT_TRUE(prompts().transcript.empty());
  for (int k = 0; k < 20; ++k) {
    EXPECT_EQ(f.detectShapes[k]->brushColor(), QColor(255, 255, 0)) << k;
    EXPECT_NE(f.keyLevel(k), 0) << k;
  }
  QCloseEvent ev;
  QCoreApplication::sendEvent(&f, &ev);
  EXPECT_TRUE(ev.isAccepted());
  EXPECT_EQ(f.windowTitle(), "Please wait");
  EXPECT_TRUE(prompts().transcript.empty());
}

// Channel 2 trains on key 1 all day, every peck tracked, recording started: without the
// card's library, with "Enable Operant Training" checked or not, ten seconds of ticks
// play nothing and log nothing.
class KeySessionWithoutCard : public StationWithoutCard {
 protected:
  void beforeStart() override {
    StationWithoutCard::beforeStart();
    createTables();
    QDir().mkpath(home().path() + "/tirra/songs");
    tirra::test::writeWav(home().path() + "/tirra/songs/a1.wav", tirra::test::burst(441, 8000));
    updateBirdRow(1, {{"training", 1}});
    updateSessionRow(2, {{"enabled", 1}, {"start_hour", 0}, {"end_hour", 24}, {"operant", 1},
                         {"sound_folder", "c:\\tirra\\songs"}, {"gap", 0.1}});
  }
};

TEST_F(KeySessionWithoutCard, TenSecondsGiveNoPlaybackAndNoRow) {
  TForm1& f = form();
  int played = 0;
  QObject::connect(bird(1), &TztBird::OnBirdNotification, [&played](TztBird*, int code) {
    if (code == tirra::rec::Notification::PlaybackEnded) ++played;
  });
  f.widget<QCheckBox>("key_track")->setChecked(true);
  prepareChannel(1);
  f.btnStartEngine->click();
  ASSERT_TRUE(f.engineRunning) << messagesShown();
  ASSERT_TRUE(f.keyPath.unguarded().sessions[2].active);
  for (bool enabled : {true, false}) {
    f.NIcard_exists->setChecked(enabled);
    tick(100);  // ten seconds at the default interval
    QCoreApplication::processEvents();
    EXPECT_EQ(f.keyPath.unguarded().sessions[2].songsPlayed, 0) << enabled;
    EXPECT_EQ(f.playbackCountLabels[2]->value(), 0) << enabled;
  }
  if (f.keypeckJournal_) {
    ASSERT_TRUE(tirra::test::waitFor([&] { return f.keypeckJournal_->waiting() == 0; }));
  }
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM key_pecks").toInt(), 0);
  EXPECT_EQ(played, 0);
}

}  // namespace
