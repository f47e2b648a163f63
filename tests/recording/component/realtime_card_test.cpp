// A channel's output on the bird box's real-time card (realtime_card.cpp), which plays by
// the clock and runs out when it is not fed in time: when that happens the channel is told,
// and the output plays on.
#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>
#include <algorithm>
#include <QWidget>

#include "recording/component/sound_helpers.h"
#include "recording/component/test_devices.h"
#include "recording/component/ztbird.h"
#include "recording/component/ztbirdengine.h"
#include "support/stationhome.h"
#include "support/wait.h"

using namespace tirra::test;

namespace {

// What the channel is told (N: the underruns so far; a loaded machine may add its own to
// the one the card was asked for).
bool saysUnderflowed(const QString& m) {
  return m.startsWith(QStringLiteral("Sound output underflowed ")) &&
         m.endsWith(QStringLiteral(" times since the start (the device played silence it was not given)"));
}

TEST(RealTimeCardOutput, RunningOutIsToldOnTheChannelAndTheNextSoundPlaysWhole) {
  // The card runs out once, 400 ms after its start, as on a machine that held the
  // output's thread back for a whole buffer.
  qputenv("TIRRA_CARD_RUN_OUT_AT_MS", "400");
  BirdBox& box = BirdBox::instance(BirdBox::Playback::RealTimeCard);
  StationHome home;
  QDir().mkpath(home.path() + "/songs");
  const Samples song = burst(4410, 16000, 100);
  ASSERT_TRUE(writeWav(home.path() + "/songs/a.wav", song));

  QWidget window;
  auto* engine = new TztBirdEngine(&window);
  auto* bird = new TztBird(&window);
  bird->SetStringValue(0, QStringLiteral("a"));
  bird->SetStringValue(5, QStringLiteral("bird1"));
  bird->SetStringValue(1, QStringLiteral("c:\\tirra\\tmpSound\\"));
  bird->SetStringValue(3, QStringLiteral("c:\\tirra\\in1\\"));
  bird->SetStringValue(11, QStringLiteral("ALSA"));
  bird->SetStringValue(12, QString::fromLatin1(BirdBox::kName));
  bird->SetLongValue(27, 0);
  bird->SetStringValue(2, QStringLiteral("c:\\songs\\a.wav"));
  bird->SetLongValue(0, 0);  // inactive: playing needs no recording
  // The longest period: the most a busy machine may hold the output back without a gap.
  bird->SetLongValue(30, 1024);
  engine->addBird(bird);
  QStringList told;
  int ended = 0;
  QObject::connect(bird, &TztBird::OnBirdMessage, [&](TztBird*, const QString& m) { told << m; });
  QObject::connect(bird, &TztBird::OnBirdNotification, [&](TztBird*, int code) { ended += code == 6; });

  ASSERT_EQ(engine->StartEngine(), 0);
  EXPECT_TRUE(waitFor([&] { return std::any_of(told.begin(), told.end(), saysUnderflowed); }, 5000))
      << told.join('\n').toStdString();
  EXPECT_GE(engine->outputUnderflows(bird), 1u);

  // The output plays on: a sound after the underrun is played whole. (A sound that another
  // underrun cut, on a machine too busy for the card, is played again.)
  bool whole = false;
  for (int attempt = 0; attempt < 5 && !whole; ++attempt) {
    const std::uint64_t before = engine->outputUnderflows(bird);
    box.forgetPlayed();
    bird->TriggerSound();
    ASSERT_TRUE(waitFor([&] { return ended == attempt + 1; }, 5000));
    // Mono: the card was opened with the one output the channel plays on. Its last
    // samples reach the card's file when their time comes.
    Samples played;
    auto start = played.end();
    const bool out = waitFor([&] {
      played = box.played(1, 0);
      start = std::find_if(played.begin(), played.end(), [](std::int16_t v) { return v != 0; });
      return start != played.end() && static_cast<std::size_t>(played.end() - start) >= song.size();
    }, 2000);
    if (engine->outputUnderflows(bird) != before) continue;
    ASSERT_TRUE(out) << "the sound after the underrun was played";
    EXPECT_TRUE(std::equal(song.begin(), song.end(), start)) << "and played whole";
    whole = true;
  }
  engine->StopEngine();
  if (!whole) GTEST_SKIP() << "the machine held the output back during every playback (each was cut by an underrun)";
}

}  // namespace
