// Start-up and main-timer costs of the station against the private server:
//  - start-up to "Please wait" hidden, on an empty database (tables created) and on one
//    that has its tables already;
//  - one tick of the main timer with no engine running.
//  - one tick's key reads and detector display with the stand-in card;
//  - the half-minute evaluation of ten training channels.
// Run through scripts/bench.sh, which starts the server.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QToolButton>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

#include "shell/tform1.h"
#include "started_station.h"
#include "bench_main.h"
#include "support/stationhome.h"
#include "support/testdb.h"

namespace {

using tirra::bench::StartedStation;
using tirra::bench::startStation;

void BM_StartUpOnEmptyDatabase(benchmark::State& state) {
  tirra::ScopedScriptedPrompts quiet;
  for (auto _ : state) {
    state.PauseTiming();
    auto db = std::make_unique<tirra::test::FreshDatabase>();
    auto home = std::make_unique<tirra::test::StationHome>();
    home->writeProperties(db->name());
    state.ResumeTiming();
    auto form = startStation();
    state.PauseTiming();
    form.reset();
    home.reset();
    db.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartUpOnEmptyDatabase)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StartUpOnExistingDatabase(benchmark::State& state) {
  tirra::ScopedScriptedPrompts quiet;
  tirra::test::FreshDatabase db;
  tirra::test::StationHome home;
  home.writeProperties(db.name());
  startStation();  // creates the tables once
  for (auto _ : state) {
    auto form = startStation();
    state.PauseTiming();
    form.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartUpOnExistingDatabase)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_MainTimerTickWithoutEngine(benchmark::State& state) {
  StartedStation started;
  TForm1* form = started.form.get();
  for (auto _ : state) form->Timer1Timer();
}
BENCHMARK(BM_MainTimerTickWithoutEngine)->Unit(benchmark::kMicrosecond);

// One tick's key work with the stand-in card, its state file present with key 3 pressed
// (port 0, line 4): three port reads and the 20 detector shapes.
void BM_KeyReadAndDetectorsPerTick(benchmark::State& state) {
  StartedStation started;
  TForm1* form = started.form.get();
  form->NIcard_exists->setChecked(true);
  form->feedKeyPath();   // the window's settings into the key path: the card is on
  form->keyPath.tick();  // the card's three ports read (no session ticks: the engine is off)
  if (form->keyPath.unguarded().ports[0][4] != 0 || form->keyPath.unguarded().ports[0][3] != 1) {
    state.SkipWithError("the reads do not see the stand-in's state file");
    return;
  }
  for (auto _ : state) {
    form->keyPath.tick();  // the card's three ports read (no session ticks: the engine is off)
    form->showDetectorStates();
  }
  state.SetLabel("goal: a few us, a vanishing part of a 1 ms tick");
}
BENCHMARK(BM_KeyReadAndDetectorsPerTick)->Unit(benchmark::kMicrosecond);

// The half-minute schedule work: all ten channels training, each with two enabled
// sessions (one in its window), evaluated in turn.
void BM_EvaluateTenChannels(benchmark::State& state) {
  StartedStation started;
  TForm1* form = started.form.get();
  for (int c = 0; c < 10; ++c) {
    for (int s : {2 * c, 2 * c + 1}) {
      SessionRecord& r = form->keyPath.unguarded().sessions[s];
      r.enabled = true;
      r.control = s % 2 ? 0 : 3;
      r.startHour = s % 2 ? 0 : 1;
      r.endHour = 24;
    }
    form->trainButtons[c]->setChecked(true);
  }
  form->clockHour = 10;
  for (auto _ : state)
    for (int c = 0; c < 10; ++c) form->evaluateChannel(c);
  // The half-minute work runs inside one tick of the main timer.
  state.SetLabel("goal: under 1 ms for the ten channels");
}
BENCHMARK(BM_EvaluateTenChannels)->Unit(benchmark::kMicrosecond);

}  // namespace

// The stand-in card's state file lives in this folder while the program runs.
std::unique_ptr<QTemporaryDir> gKeysFolder;

tirra::bench::Program tirra::bench::program() {
  Program p{Program::App::Widgets};
  p.setUp = [](int&, char**) {
    // Keys through the stand-in card, with a state file of its own that exists (key 3
    // down), as on a rig where tirra-keys has been used.
    qputenv("TIRRA_DAQMX_LIBRARY", qgetenv("TIRRA_DAQSIM_LIBRARY"));
    gKeysFolder = std::make_unique<QTemporaryDir>();
    const QString statePath = gKeysFolder->filePath("lines.state");
    {
      QFile stateFile(statePath);
      if (!stateFile.open(QIODevice::WriteOnly) || stateFile.write("11110111 11111111 11111111\n") != 27) {
        std::fprintf(stderr, "station_bench: cannot write %s\n", qPrintable(statePath));
        return 1;
      }
    }
    qputenv("TIRRA_DAQSIM_STATE", statePath.toLocal8Bit());
    return 0;
  };
  p.takeDown = [] { gKeysFolder.reset(); };
  return p;
}
