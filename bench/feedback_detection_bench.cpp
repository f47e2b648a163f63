// The syllable detector behind song-targeted feedback, on the generated song corpus:
// how many target renditions it answers, how often it answers anything else, how close
// to the target's end it decides, and what ten channels detecting at once cost.
//
// Each of four birds is trained as a user would train it: a template from four
// renditions, the threshold the evidence of three marked recordings suggests. It is then
// run over fresh songs at three levels of song and cage noise (20, 30 and 40 dB over the
// hiss, with wing flaps and clicks), where a third of the songs sing a similar syllable
// in the target's place and every song sings one after it.
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "feedback/rules/syllable_detector.h"
#include "feedback/rules/syllable_template.h"
#include "feedback/rules/threshold_evidence.h"
#include "feedback/song_corpus.h"

namespace {

using namespace tirra::feedback;
namespace corpus = tirra::feedback::corpus;

constexpr double kRate = 44100;
constexpr std::size_t kBlock = 64;  // the sound callback's block
// A match within this of a target's end answers that target; any other is false.
constexpr double kHitWindowMs = 10;

struct TrainedBird {
  corpus::Bird bird;
  DetectorSettings settings;
  SyllableTemplate syllable;
};

TrainedBird train(std::uint64_t birdSeed) {
  TrainedBird x;
  x.bird = corpus::makeBird(birdSeed);
  corpus::RenderSettings rs;
  rs.seed = 1000 + birdSeed;
  rs.songs = 6;
  rs.snrDb = 35;
  const corpus::Recording examples = corpus::render(x.bird, rs);
  std::vector<ExampleSlice> slices;
  for (auto& s : corpus::cutExamples(examples, 4, kRate, birdSeed, 0)) slices.push_back({s});
  x.syllable = buildTemplate(slices, kRate, x.settings);
  std::vector<MarkedRecording> training;
  for (int i = 0; i < 3; ++i) {
    rs.seed = 2000 + 10 * birdSeed + std::uint64_t(i);
    rs.songs = 8;
    rs.snrDb = 20 + 5 * i;
    rs.withoutTargetShare = 0.3;
    const corpus::Recording r = corpus::render(x.bird, rs);
    training.push_back({r.samples, r.targetEnds});
  }
  x.settings.threshold = scoreRecordings(x.syllable, training, x.settings).suggestedThreshold;
  return x;
}

struct Figures {
  std::size_t targets = 0, hits = 0, falseTriggers = 0;
  double seconds = 0;
  std::vector<double> lateMs;  // decision minus the target's end
  std::vector<double> endErrorMs;  // the match's placed end minus the target's end
};

void run(const TrainedBird& b, const corpus::Recording& r, Figures& f) {
  SyllableDetector d(b.syllable, b.settings);
  std::vector<Match> matches;
  for (std::size_t i = 0; i < r.samples.size(); i += kBlock)
    d.feed(r.samples.data() + i, std::min(kBlock, r.samples.size() - i), matches);
  const auto window = std::uint64_t(kHitWindowMs * kRate / 1000);
  std::vector<char> answered(r.targetEnds.size(), 0);
  for (const Match& m : matches) {
    bool hit = false;
    for (std::size_t k = 0; k < r.targetEnds.size() && !hit; ++k) {
      const std::uint64_t end = r.targetEnds[k];
      if (answered[k] || (m.decidedAt > end ? m.decidedAt - end : end - m.decidedAt) > window) continue;
      answered[k] = 1;
      hit = true;
      f.lateMs.push_back((double(m.decidedAt) - double(end)) * 1000 / kRate);
      f.endErrorMs.push_back((double(m.endSample) - double(end)) * 1000 / kRate);
    }
    if (!hit) ++f.falseTriggers;
  }
  f.targets += r.targetEnds.size();
  f.hits += std::size_t(std::count(answered.begin(), answered.end(), 1));
  f.seconds += r.seconds();
}

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, std::size_t(q * double(v.size() - 1) + 0.5))];
}

double deviation(const std::vector<double>& v) {
  if (v.size() < 2) return NAN;
  double mean = 0, sq = 0;
  for (double x : v) mean += x;
  mean /= double(v.size());
  for (double x : v) sq += (x - mean) * (x - mean);
  return std::sqrt(sq / double(v.size() - 1));
}

void BM_DetectionOnTheSongCorpus(benchmark::State& state) {
  Figures f;
  for (auto _ : state) {
    f = {};
    for (std::uint64_t birdSeed : {7, 17, 27, 37}) {
      const TrainedBird b = train(birdSeed);
      int level = 0;
      for (double snr : {20.0, 30.0, 40.0}) {
        corpus::RenderSettings rs;
        rs.seed = 5000 + 10 * birdSeed + std::uint64_t(level++);
        rs.songs = 150;
        rs.snrDb = snr;
        rs.levelDb = snr == 20 ? -24 : snr == 30 ? -12 : -6;
        rs.withoutTargetShare = 0.3;
        run(b, corpus::render(b.bird, rs), f);
      }
    }
  }
  const double hitPct = 100.0 * double(f.hits) / double(f.targets);
  const double falsePer10Min = double(f.falseTriggers) / (f.seconds / 600);
  const double median = percentile(f.lateMs, 0.5), p99 = percentile(f.lateMs, 0.99), sd = deviation(f.lateMs);
  state.counters["hit_pct"] = hitPct;
  state.counters["false_per_10min"] = falsePer10Min;
  state.counters["late_median_ms"] = median;
  state.counters["late_p99_ms"] = p99;
  state.counters["late_sd_ms"] = sd;
  state.SetLabel("goals: hits >= 99 %, <= 1 false per 10 min, lateness ~1.45 ms median, sd < 1 ms");
  std::printf("\nsong corpus: %zu target renditions in %.1f min of song (4 birds, 20/30/40 dB over the cage's hiss)\n",
              f.targets, f.seconds / 60);
  std::printf("  hits                 %6.2f %%  (%zu of %zu)       goal: at least 99 %%\n", hitPct, f.hits, f.targets);
  std::printf("  false triggers       %6.2f per 10 min (%zu)    goal: at most 1 per 10 min\n", falsePer10Min,
              f.falseTriggers);
  std::printf("  decided after end    median %.2f ms, 99th percentile %.2f ms, sd %.2f ms\n", median, p99, sd);
  std::printf("                       goal: median within about one hop (1.45 ms), spread under 1 ms\n");
  std::printf("  placed end - end     median %.2f ms, sd %.2f ms\n\n", percentile(f.endErrorMs, 0.5),
              deviation(f.endErrorMs));
}
BENCHMARK(BM_DetectionOnTheSongCorpus)->Unit(benchmark::kSecond)->Iterations(1);

// Ten channels, each with its own bird's detector, fed block by block as the sound
// callback feeds them: the CPU time over the sound's time, as a share of one core.
double threadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
}

struct TenChannels {
  std::vector<TrainedBird> birds;
  std::vector<corpus::Recording> sound;
};

// Made once: Google Benchmark runs the function more than once to choose its iterations.
const TenChannels& tenChannels() {
  static const TenChannels ten = [] {
    TenChannels x;
    for (std::uint64_t c = 0; c < 10; ++c) {
      x.birds.push_back(train(7 + 10 * (c % 4)));
      corpus::RenderSettings rs;
      rs.seed = 9000 + c;
      rs.songs = 8;
      rs.snrDb = 30;
      rs.withoutTargetShare = 0.3;
      x.sound.push_back(corpus::render(x.birds.back().bird, rs));
    }
    return x;
  }();
  return ten;
}

void BM_TenChannelsCpu(benchmark::State& state) {
  const auto& [birds, sound] = tenChannels();
  std::vector<std::unique_ptr<SyllableDetector>> detectors;
  for (auto& b : birds) detectors.push_back(std::make_unique<SyllableDetector>(b.syllable, b.settings));
  std::vector<Match> out;
  out.reserve(64);
  std::size_t at = 0, matches = 0;
  const double cpuStart = threadCpuSeconds();
  for (auto _ : state) {
    for (std::size_t c = 0; c < detectors.size(); ++c) {
      const auto& s = sound[c].samples;
      const std::size_t from = at % (s.size() - kBlock);
      detectors[c]->feed(s.data() + from, kBlock, out);
    }
    at += kBlock;
    matches += out.size();
    out.clear();
  }
  benchmark::DoNotOptimize(matches);
  const double cpuS = threadCpuSeconds() - cpuStart;
  const double soundS = double(state.iterations()) * double(kBlock) / kRate;
  // CPU seconds per second of sound, in per cent of one core.
  const double pct = 100 * cpuS / soundS;
  state.counters["core_pct_10ch"] = pct;
  if (soundS > 5)
    std::printf("\nten channels: %.2f %% of one core (%.1f s of sound each, 64-sample blocks)   goal: under 10 %%\n\n", pct,
                soundS);
  state.SetLabel("goal: ten channels under 10 % of one core (a 64-sample block for each)");
}
BENCHMARK(BM_TenChannelsCpu)->Unit(benchmark::kMicrosecond);

}  // namespace

tirra::bench::Program tirra::bench::program() { return {}; }
