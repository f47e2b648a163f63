// The sonogram of a 10 s recording (441 000 samples, 512-sample frames every 128), as a
// channel panel computes it for a kept recording, and its picture.
#include <benchmark/benchmark.h>

#include "bench_main.h"
#include <cmath>
#include <vector>

#include "recording/sonogram/sonogram.h"

namespace {

std::vector<float> tenSecondsOfSong() {
  std::vector<float> s(441000);
  for (std::size_t n = 0; n < s.size(); ++n) {
    const double t = n / 44100.0;
    s[n] = float(0.3 * std::sin(2 * M_PI * (2000 + 3000 * std::fmod(t, 0.25)) * t) + 0.01 * std::sin(n * 12.9898));
  }
  return s;
}

void BM_SonogramOfTenSeconds(benchmark::State& state) {
  const std::vector<float> s = tenSecondsOfSong();
  int frames = 0;
  for (auto _ : state) {
    const auto g = tirra::sono::computeSonogram(s.data(), s.size(), 44100);
    frames = g.frames;
    benchmark::DoNotOptimize(g.db.data());
  }
  state.counters["frames"] = frames;
  state.SetLabel("goal: well under a second on the worker, so a new recording's sonogram follows at once");
}
BENCHMARK(BM_SonogramOfTenSeconds)->Unit(benchmark::kMillisecond);

}  // namespace

tirra::bench::Program tirra::bench::program() { return {}; }
