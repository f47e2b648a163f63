// A file input's pace: a minute of recorded song played into a channel's ring, the sound
// delivered compared with the time that passed, and how far behind the clock it fell at
// worst. A channel fed from a file must hear its song at the speed a bird sings it.
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "recording/component/file_input.h"
#include "recording/component/song_files.h"
#include "recording/component/wav_files.h"

namespace {

using namespace tirra::rec;

void BM_FileInputPaceOverAMinute(benchmark::State& state) {
  QTemporaryDir dir;
  {
    std::vector<std::int16_t> song(5 * kSampleRate);
    for (std::size_t n = 0; n < song.size(); ++n) song[n] = static_cast<std::int16_t>(8000 * std::sin(n * 0.3));
    WavWriter w;
    w.open(dir.filePath(QStringLiteral("song.wav")));
    w.write(song.data(), song.size());
    w.close();
  }
  const SongList songs = listSongs(dir.path());
  if (!songs.refusal.isEmpty()) {
    state.SkipWithError(songs.refusal.toStdString().c_str());
    return;
  }
  const auto seconds = std::chrono::seconds(state.range(0));
  double error = 0, maxLagMs = 0, played = 0;
  for (auto _ : state) {
    SpscRing<std::int16_t> ring(static_cast<std::size_t>(seconds.count() + 5) * kSampleRate);
    FileInput input(dir.path(), songs.files, 1, &ring);
    const auto start = std::chrono::steady_clock::now();
    input.start();
    for (auto now = start; now - start < seconds; now = std::chrono::steady_clock::now()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(97));
      const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      const double lagMs = (elapsed - double(ring.available()) / kSampleRate) * 1000;
      maxLagMs = std::max(maxLagMs, lagMs);
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    played = double(ring.available()) / kSampleRate;
    input.stop();
    error = 100.0 * (played - elapsed) / elapsed;
  }
  state.counters["played_s"] = played;
  state.counters["pace_error_pct"] = error;
  state.counters["max_lag_ms"] = maxLagMs;
  state.SetLabel("goal: |pace_error_pct| under 1 over a minute (a block is 23 ms, so lag stays near that)");
}
BENCHMARK(BM_FileInputPaceOverAMinute)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

tirra::bench::Program tirra::bench::program() { return {}; }
