// What training costs the main timer, and how soon a peck is heard:
//  - one full tick of the main timer with recording running and all 20 sessions active
//    on keys, the three port reads going through the stand-in card to its state file,
//    no key pressed (no playback);
//  - peck to sound: from the stand-in card's level change (the state file rewritten, as
//    tirra-keys does) to the first sample of the earned sound reaching the test device's
//    output, which is drained at a sound card's pace (silence written ahead of a sound
//    counts, as on a card), with the station running in its own event loop and the main
//    timer firing by itself at 1 ms and at 100 ms.
// Run through scripts/bench.sh, which starts the server.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>
#include <functional>
#include <string>

#include "linestate.h"
#include "recording/component/bird_values.h"
#include "recording/component/device_streams.h"
#include "recording/component/sound_helpers.h"
#include "recording/component/test_devices.h"
#include "recording/component/ztbird.h"
#include "recording/component/ztbirdengine.h"
#include "started_station.h"
#include "bench_main.h"
#include "widgets/filelistbox.h"
#include "widgets/radiogroup.h"

namespace {

using tirra::rec::LongValue;
using tirra::rec::StringValue;
namespace daqsim = tirra::daqsim;

std::string statePath() { return qEnvironmentVariable("TIRRA_DAQSIM_STATE").toStdString(); }

// Key 3 (channel 2's key 1: port 0, line 4) pressed or released, as tirra-keys sets it.
bool setKey3(bool pressed) {
  daqsim::LineLevels levels = daqsim::LineLevels::allReleased();
  if (pressed) levels.set(0, 4, daqsim::kPressed);
  std::string problem;
  return daqsim::writeLevels(statePath().c_str(), levels, problem);
}

// Starts recording on channel 1 (c = 0), as a user activates it and presses "Start".
bool startRecording(TForm1* form) {
  form->channelModeGroups[0]->clickItem(0);
  form->tmpSoundEdits[0]->setText(QStringLiteral("c:\\tirra\\tmpSound0"));
  form->saveEdits[0]->setText(QStringLiteral("c:\\tirra\\in1"));
  form->btnStartEngine->click();
  return form->engineRunning;
}

// Every channel training, both its sessions enabled on keys (either key, then key 1) and
// in their window, evaluated as the half-minute work does.
void trainAllChannelsOnKeys(TForm1* form) {
  form->clockHour = 10;
  for (int c = 0; c < 10; ++c) {
    for (int s : {2 * c, 2 * c + 1}) {
      SessionRecord& r = form->keyPath.unguarded().sessions[s];
      r.enabled = true;
      r.control = s % 2 ? 1 : 3;
      r.startHour = 0;
      r.endHour = 24;
    }
    form->trainButtons[c]->setChecked(true);
    form->evaluateChannel(c);
  }
}

void BM_FullTickTwentyKeySessions(benchmark::State& state) {
  if (!setKey3(false)) return state.SkipWithError("the stand-in's state file cannot be written");
  tirra::bench::StartedStation started;
  TForm1* form = started.form.get();
  form->NIcard_exists->setChecked(true);
  if (!startRecording(form)) return state.SkipWithError("recording did not start");
  trainAllChannelsOnKeys(form);
  int active = 0;
  for (const SessionRecord& r : form->keyPath.unguarded().sessions) active += r.active && r.control != 0;
  if (active != 20) return state.SkipWithError("not every session is active on keys");
  for (auto _ : state) form->Timer1Timer();
  form->btnStopEngine->click();
  state.SetLabel("goal: at most 10 us (a 1 ms tick with 100x headroom)");
}
BENCHMARK(BM_FullTickTwentyKeySessions)->Unit(benchmark::kMicrosecond);

// The earned sound starts with a sample that is not silence, so its first sample is
// found in what the device wrote.
tirra::test::Samples earnedSound() {
  tirra::test::Samples s = tirra::test::tone(441, 8000, 1000);
  for (auto& v : s) v = static_cast<std::int16_t>(v + 1000);
  return s;
}

// Runs the program's event loop (the main timer, the engine's notifications, paints)
// until done() or ms have passed; done() is looked at every millisecond by a timer of
// the loop, so the station runs as it does on its own.
bool runEventsUntil(const std::function<bool()>& done, int ms) {
  if (done()) return true;
  QEventLoop loop;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  look.start(1);
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
  return done();
}

void BM_PeckToSound(benchmark::State& state) {
  const int interval = static_cast<int>(state.range(0));
  tirra::test::BirdBox& box = tirra::test::BirdBox::instance();
  if (!setKey3(false)) return state.SkipWithError("the stand-in's state file cannot be written");
  tirra::bench::StartedStation started;
  TForm1* form = started.form.get();
  constexpr int c = 1;  // channel 2, its first session and list, key 1 = key 3
  QDir().mkpath(started.home.file("tirra/songs"));
  if (!tirra::test::writeWav(started.home.file("tirra/songs/earned.wav"), earnedSound()))
    return state.SkipWithError("the sound file cannot be written");
  TztBird* bird = form->birdControls[c];
  bird->SetStringValue(StringValue::OutputModule, QStringLiteral("ALSA"));
  bird->SetStringValue(StringValue::OutputDevice, QStringLiteral("birdbox"));
  bird->SetLongValue(LongValue::OutputChannel, 0);
  form->NIcard_exists->setChecked(true);
  form->widget<QCheckBox>("let_go_of_key")->setChecked(true);
  form->widget<QCheckBox>("key_track")->setChecked(false);
  form->soundListBoxes[2 * c]->setFolder(QStringLiteral("c:\\tirra\\songs"));
  form->soundListBoxes[2 * c]->setItemIndex(0);
  SessionRecord& session = form->keyPath.unguarded().sessions[2 * c];
  session.enabled = true;
  session.control = 1;
  session.startHour = 0;
  session.endHour = 24;
  session.gap = 0;
  form->trainButtons[c]->setChecked(true);
  form->clockHour = 10;
  form->evaluateChannel(c);
  if (!session.active) return state.SkipWithError("the session is not active");
  if (!startRecording(form)) return state.SkipWithError("recording did not start");
  form->widget<QSlider>("timer_interval")->setValue(interval);
  form->Timer1->setInterval(interval);
  form->Timer1->start();

  tirra::test::PacedSink& out = box.output();
  out.setChannels(1);  // channel 2 plays on the device's first output alone
  const double soundMs = 1000.0 * earnedSound().size() / 44100.0;
  std::vector<double> heardMs;
  double pipeBytes = 0;
  std::mt19937 random(20261213);
  std::uniform_int_distribution<int> phase(0, interval);
  for (auto _ : state) {
    // The key let go and seen so, the last sound played out.
    setKey3(false);
    runEventsUntil([&] { return form->training()->keys[2 * c].colour == KeyColour::yellow; }, 10000);
    // The peck falls at any moment of a tick, as a bird's does.
    runEventsUntil([] { return false; }, static_cast<int>(soundMs) + 200 + phase(random));
    pipeBytes += out.queued();
    out.markSilence();
    const int played = form->training()->sessions[2 * c].songsPlayed;

    const auto pecked = std::chrono::steady_clock::now();
    setKey3(true);
    const bool heard =
        runEventsUntil([&] { return out.firstSoundSinceMark() != tirra::test::PacedSink::Clock::time_point{}; }, 10000);
    if (!heard || form->training()->sessions[2 * c].songsPlayed != played + 1)
      return state.SkipWithError("the peck was not heard");
    const double seconds = std::chrono::duration<double>(out.firstSoundSinceMark() - pecked).count();
    state.SetIterationTime(seconds);
    heardMs.push_back(1000.0 * seconds);
  }
  std::sort(heardMs.begin(), heardMs.end());
  if (!heardMs.empty()) {
    const auto at = [&](double q) { return heardMs[static_cast<std::size_t>(q * double(heardMs.size() - 1) + 0.5)]; };
    state.counters["median_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = heardMs.back();
    const double pipeMs = 1000.0 * pipeBytes / double(heardMs.size()) / (44100.0 * 2);
    state.counters["device_pipe_ms"] = pipeMs;
    // What the test device itself holds before a sample reaches its pipe, as the sound
    // system reports it, and what is left of the median beyond the device: the station's
    // own part (the key clock's tick, the worker, the wait for the next period).
    const double deviceMs = form->ztBirdEngine1->outputDeviceLatencyMs(bird);
    state.counters["device_buffer_ms"] = deviceMs;
    state.counters["median_beyond_device_ms"] = at(0.5) - pipeMs - deviceMs;
    // Times the device ran out of sound while the station played silence or a sound.
    state.counters["underflows"] = static_cast<double>(form->ztBirdEngine1->outputUnderflows(bird));
  }
  form->Timer1->stop();
  setKey3(false);
  form->btnStopEngine->click();
  const double goalMs = interval + 1000.0 * tirra::rec::kOutputFramesPerBuffer / 44100.0;
  state.SetLabel(QStringLiteral("floor %1 ms (one %2 ms tick and one output period of %3 frames); goal at 1 ms: "
                                "median <= 8, p99 <= 15; at 100 ms: always within the floor")
                     .arg(goalMs, 0, 'f', 1)
                     .arg(interval)
                     .arg(tirra::rec::kOutputFramesPerBuffer)
                     .toStdString());
}
BENCHMARK(BM_PeckToSound)->Arg(1)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

QString keysStatePath() { return QDir::tempPath() + "/tirra-training-bench-keys.state"; }

tirra::bench::Program tirra::bench::program() {
  Program p{Program::App::Widgets};
  p.setUp = [](int&, char**) {
    // Before anything opens the sound system: the bird box plays through the card that
    // keeps a sound card's time, so a sound is timed when a card would play it.
    tirra::test::BirdBox::instance(tirra::test::BirdBox::Playback::RealTimeCard);
    // Keys through the stand-in card, with a state file of the benchmark's own that the
    // reads really read.
    qputenv("TIRRA_DAQMX_LIBRARY", qgetenv("TIRRA_DAQSIM_LIBRARY"));
    qputenv("TIRRA_DAQSIM_STATE", QFile::encodeName(keysStatePath()));
    qunsetenv("TIRRA_DAQSIM_LOG");  // the station runs without the call log
    return 0;
  };
  p.takeDown = [] { QFile::remove(keysStatePath()); };
  return p;
}
