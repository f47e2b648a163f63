// What training costs the main timer, and how soon a peck is heard:
//  - one full tick of the main timer with recording running and all 20 sessions active
//    on keys, the three port reads going through the stand-in card to its state file,
//    no key pressed (no playback);
//  - peck to sound: from the stand-in card's level change (the state file rewritten, as
//    tirra-keys does) to the first sample of the earned sound written to the file-backed
//    sound device by its output stream, with the main timer running by itself at 1 ms
//    and at 100 ms.
// Run through scripts/bench.sh, which starts the server.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <string>

#include "linestate.h"
#include "recording/component/bird_values.h"
#include "recording/component/device_streams.h"
#include "recording/component/sound_helpers.h"
#include "recording/component/test_devices.h"
#include "recording/component/ztbird.h"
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
      SessionRecord& r = form->sessionRecords[s];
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
  for (const SessionRecord& r : form->sessionRecords) active += r.active && r.control != 0;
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

qint64 fileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

// True once the device's output file holds a sample that is not silence after offset.
bool soundWrittenAfter(const std::string& path, qint64 offset) {
  if (fileSize(path) <= offset) return false;
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::ReadOnly) || !f.seek(offset)) return false;
  const QByteArray raw = f.readAll();
  const auto* s = reinterpret_cast<const std::int16_t*>(raw.constData());
  for (qsizetype i = 0; i < raw.size() / 2; ++i)
    if (s[i] != 0) return true;
  return false;
}

// Runs the window's events (the main timer among them) until done() or ms have passed.
bool runEventsUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  return true;
}

// A sound file stays the same while nothing plays: the output has gone quiet.
void waitForQuietOutput(const std::string& path) {
  qint64 last = -1;
  while (fileSize(path) != last) {
    last = fileSize(path);
    runEventsUntil([] { return false; }, 30);
  }
}

void BM_PeckToSound(benchmark::State& state) {
  const int interval = static_cast<int>(state.range(0));
  tirra::test::BirdBox& box = tirra::test::BirdBox::instance();
  const std::string out = box.outputFile().toStdString();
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
  SessionRecord& session = form->sessionRecords[2 * c];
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

  for (auto _ : state) {
    // The key let go and seen so, the last sound played out.
    setKey3(false);
    runEventsUntil([&] { return form->keyInputs[2 * c].colour == KeyColour::yellow; }, 10000);
    waitForQuietOutput(out);
    const qint64 before = fileSize(out);
    const int played = session.songsPlayed;

    const auto pecked = std::chrono::steady_clock::now();
    setKey3(true);
    const bool heard = runEventsUntil([&] { return soundWrittenAfter(out, before); }, 10000);
    const auto heardAt = std::chrono::steady_clock::now();
    if (!heard || session.songsPlayed != played + 1) return state.SkipWithError("the peck was not heard");
    state.SetIterationTime(std::chrono::duration<double>(heardAt - pecked).count());
  }
  form->Timer1->stop();
  setKey3(false);
  form->btnStopEngine->click();
  const double goalMs = interval + 1000.0 * tirra::rec::kFramesPerBuffer / 44100.0;
  state.SetLabel(QStringLiteral("goal: at most %1 ms (one %2 ms tick and one buffer of %3 frames)")
                     .arg(goalMs, 0, 'f', 1)
                     .arg(interval)
                     .arg(tirra::rec::kFramesPerBuffer)
                     .toStdString());
}
BENCHMARK(BM_PeckToSound)->Arg(1)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

QString keysStatePath() { return QDir::tempPath() + "/tirra-training-bench-keys.state"; }

tirra::bench::Program tirra::bench::program() {
  Program p{Program::App::Widgets};
  p.setUp = [](int&, char**) {
    tirra::test::BirdBox::instance();  // before anything opens the sound system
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
