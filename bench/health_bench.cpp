// The health watch's evaluation on its own thread, for a station of ten recording
// channels, twenty sessions, twenty folders and a running key clock: the facts made from
// one look and the rules over them, as the monitor does every five seconds. None of it
// runs on the window's thread; the window's share is the look (memory reads only).
#include <benchmark/benchmark.h>

#include "bench_main.h"
#include "health/rules/facts.h"
#include "health/rules/health_rules.h"

namespace {

using namespace tirra::health;

StationLook lookAt(std::int64_t n) {
  StationLook look;
  look.now = 1'800'000'000 + 5 * n;
  look.steadyMs = 5000 * n;
  look.day = look.now / 86400;
  look.keyTicksRun = 5000 * n;  // a 1 ms clock that keeps up
  look.keyTickIntervalMs = 1;
  look.rowsWaiting = int(n % 3);
  look.serverAnswered = n % 3 == 0 ? 1 : -1;
  for (int c = 0; c < 10; ++c) {
    ChannelLook& ch = look.channels[c];
    ch.recordingOn = true;
    ch.samplesProcessed = std::uint64_t(44100) * 5 * n;
    ch.samplesAboveFloor = c == 3 ? 0 : ch.samplesProcessed / 2;  // one input flat
    ch.samplesAtFullScale = c == 5 ? ch.samplesProcessed / 20 : 0;  // one clipping
    ch.recordingsKept = c == 7 ? 0 : n / 10;
    ch.keyPressed = {c == 1, false};
  }
  for (int s = 0; s < 20; ++s) {
    look.sessions[s] = {(n / 50 + s) % 3 != 0, s % 4, int(n % 7), "07:00 – 09:00"};
    look.keyPresses[s] = std::uint64_t(n / (s + 1));
  }
  return look;
}

std::vector<FolderLook> foldersAt(std::int64_t n) {
  std::vector<FolderLook> folders;
  for (int c = 0; c < 10; ++c) {
    folders.push_back({"c:\\tirra\\tmpSound" + std::to_string(c), c, true, {}, 50'000'000'000 - 1'000'000 * n});
    folders.push_back({"c:\\tirra\\in" + std::to_string(c + 1), c, true, {}, 8'000'000'000 - 4'000'000 * n});
  }
  return folders;
}

void BM_HealthEvaluationTenChannels(benchmark::State& state) {
  FactsCollector collector;
  Tracker tracker;
  const Settings settings;
  // An hour of looks first, so that the minute windows and the day's rates are full.
  std::int64_t n = 0;
  for (; n < 720; ++n) {
    collector.look(lookAt(n), foldersAt(n));
    tracker.update(evaluate(collector.facts(), settings, lookAt(n).now), lookAt(n).now);
  }
  std::vector<StationLook> looks;
  std::vector<std::vector<FolderLook>> folders;
  for (std::int64_t i = 0; i < 256; ++i) {
    looks.push_back(lookAt(n + i));
    folders.push_back(foldersAt(n + i));
  }
  std::size_t i = 0, open = 0;
  for (auto _ : state) {
    // Each look comes once, in order, as the monitor takes them.
    const StationLook& look = looks[i % looks.size()];
    collector.look(look, folders[i % folders.size()]);
    const auto changes = tracker.update(evaluate(collector.facts(), settings, look.now), look.now);
    open = tracker.open().size();
    benchmark::DoNotOptimize(changes.data());
    ++i;
  }
  state.counters["open_conditions"] = double(open);
  state.SetLabel("goal: under 50 us per evaluation, on the monitor's thread");
}
BENCHMARK(BM_HealthEvaluationTenChannels)->Unit(benchmark::kMicrosecond);

}  // namespace

tirra::bench::Program tirra::bench::program() { return {}; }
