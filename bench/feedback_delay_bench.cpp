// Song-targeted feedback on the station's own path: a started station whose channel 1
// answers its target with noise, its input and output at 64-frame periods on the paced
// test device (a pipe fed at real-time pace in 64-frame periods; playback drained at a
// card's pace, on the tenth of ten outputs so that the pipe holds 4.6 ms). Renditions of
// the target are sung between other syllables, and each answer is timed twice:
//  - `station_*`: the delay the station logs in feedback_events, from the target's end to
//    the answer's first sample as the sound system times both;
//  - `outside_*`: from the moment the target's end went into the device to the moment the
//    answer's first sample came out of it, which adds what the file-backed test device
//    holds without reporting it.
// Once as soon as it can, once with a steady delay of 3.5 ms (the answer starts then
// whenever the path is quicker).
// Goals (64-frame periods): median at most 2 periods + 1 ms (3.90 ms), 99th percentile
// at most 3 periods + 2 ms (6.35 ms), standard deviation under 1 ms.
// Run through scripts/bench.sh, which starts the server; --renditions=N (default 200).
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include "bench_main.h"
#include "feedback/data/plan_json.h"
#include "recording/component/ztbirdengine.h"
#include "platform/station_name.h"
#include "recording/component/ztbird.h"
#include "started_station.h"
#include "syllable_feeder.h"
#include "widgets/radiogroup.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kRate = 44100;
int renditions = 200;

std::vector<float> sweep(double ms, double fromHz, double toHz, float level) {
  const auto n = std::size_t(ms * kRate / 1000);
  std::vector<float> out(n);
  double phase = 0;
  for (std::size_t i = 0; i < n; ++i) {
    phase += 2 * M_PI * (fromHz + (toHz - fromHz) * double(i) / double(n)) / kRate;
    out[i] = float(level * std::sin(M_PI * double(i) / double(n)) * std::sin(phase));
  }
  return out;
}

tirra::test::SyllableFeeder& feeder() {
  // The answer is timed where a card plays it: on the real-time test card.
  static tirra::test::SyllableFeeder f(tirra::test::SyllableFeeder::Playback::RealTimeCard);
  return f;
}

void runFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

struct Spread {
  double median = 0, p99 = 0, sd = 0, max = 0;
};
Spread spreadOf(std::vector<double> v) {
  Spread s;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  s.median = v[v.size() / 2];
  s.p99 = v[std::min(v.size() - 1, std::size_t(std::ceil(0.99 * double(v.size()))) - 1)];
  s.max = v.back();
  const double mean = std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
  double sq = 0;
  for (double x : v) sq += (x - mean) * (x - mean);
  s.sd = std::sqrt(sq / double(v.size()));
  return s;
}

// state.range(0): the steady delay in tenths of a ms (0: as soon as it can).
void BM_TargetToAnswer(benchmark::State& state) {
  for (auto _ : state) {
    tirra::ScopedScriptedPrompts quiet;
    tirra::test::FreshDatabase db;
    tirra::test::StationHome home;
    home.writeProperties(db.name());
    tirra::bench::startStation();  // makes the tables, closed again at once
    feeder().output().setChannels(10);
    db.exec(QStringLiteral("UPDATE channels SET m_lBirdState = 1, m_sIOM_InputModuleID = 'ALSA', m_sIOM_InputDeviceID = "
                           "?, m_lIOM_InputChannel = 0, m_sIOM_OutputModuleID = 'ALSA', m_sIOM_OutputDeviceID = ?, "
                           "m_lIOM_OutputChannel = 9, m_sTempFilePath = 'c:\\\\tirra\\\\tmpFeedback' WHERE chan = 1"),
            {QString::fromLatin1(tirra::test::SyllableFeeder::kDeviceName),
             QString::fromLatin1(tirra::test::SyllableFeeder::kDeviceName)});
    db.exec("CREATE TABLE IF NOT EXISTS `channel_outputs` (`chan` INT NOT NULL PRIMARY KEY, `output_period` INT NOT NULL)");
    db.exec("REPLACE INTO channel_outputs VALUES (1, 64)");
    tirra::feedback::FeedbackPlan p;
    p.on = true;
    const std::vector<float> target = sweep(30, 2500, 6500, 0.5f);
    p.examples.push_back({"bench", 0, 30, target});
    p.refractoryMs = 50;
    p.noiseMs = 20;
    p.noiseLevelDb = -6;
    p.steadyDelayMs = double(state.range(0)) / 10.0;
    db.exec("CREATE TABLE IF NOT EXISTS `feedback_targets` (`station` varchar(64) NOT NULL, `channel` tinyint NOT "
            "NULL, `plan` mediumtext NOT NULL, PRIMARY KEY (`station`, `channel`)) DEFAULT CHARSET=utf8mb4");
    db.exec("REPLACE INTO feedback_targets VALUES (?, 1, ?)",
            {tirra::stationName(), QString::fromUtf8(tirra::feedback::planToJson(p))});
    auto form = tirra::bench::startStation();
    form->btnStartEngine->click();
    if (!form->engineRunning || !form->birdControls[0]->feedbackArm()) {
      state.SkipWithError("channel 1 did not start answering");
      return;
    }
    form->Timer1->start();
    runFor(500);

    std::vector<float> clip = sweep(40, 1800, 1800, 0.3f);
    clip.resize(clip.size() + std::size_t(0.03 * kRate));
    clip.insert(clip.end(), target.begin(), target.end());
    const long end = long(clip.size()) - 1;
    const std::vector<float> after = sweep(30, 6500, 2500, 0.5f);
    clip.resize(clip.size() + std::size_t(0.04 * kRate));
    clip.insert(clip.end(), after.begin(), after.end());
    clip.resize(clip.size() + std::size_t(0.15 * kRate));

    std::vector<double> outside;
    int unanswered = 0;
    for (int i = 0; i < renditions; ++i) {
      feeder().output().markSilence();
      const int n = feeder().sing(clip, end);
      const auto give = Clock::now() + std::chrono::seconds(2);
      while (feeder().output().firstSoundSinceMark() == Clock::time_point{} && Clock::now() < give) runFor(2);
      const auto heard = feeder().output().firstSoundSinceMark();
      if (heard == Clock::time_point{}) {
        ++unanswered;
      } else {
        outside.push_back(std::chrono::duration<double, std::milli>(heard - feeder().markFed(n)).count());
      }
      while (!feeder().allSung()) runFor(5);
    }
    runFor(500);
    const std::vector<double> logged = form->feedbackToday[0].delaysMs;
    // Times the output ran out of sound meanwhile (each a gap, and a jump in its timing).
    const auto underflows = form->ztBirdEngine1->outputUnderflows(form->birdControls[0]);
    form->btnStopEngine->click();

    const Spread st = spreadOf(logged), out = spreadOf(outside);
    state.counters["renditions"] = renditions;
    state.counters["unanswered"] = unanswered;
    state.counters["underflows"] = static_cast<double>(underflows);
    state.counters["station_median_ms"] = st.median;
    state.counters["station_p99_ms"] = st.p99;
    state.counters["station_sd_ms"] = st.sd;
    state.counters["outside_median_ms"] = out.median;
    state.counters["outside_p99_ms"] = out.p99;
    state.counters["outside_sd_ms"] = out.sd;
    state.counters["goal_median_ms"] = 2 * 64 / 44.1 + 1;
    state.counters["goal_p99_ms"] = 3 * 64 / 44.1 + 2;
    state.counters["goal_sd_ms"] = 1;
  }
}
BENCHMARK(BM_TargetToAnswer)->ArgName("steady_tenth_ms")->Arg(0)->Arg(35)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

tirra::bench::Program tirra::bench::program() {
  Program p{Program::App::Widgets};
  p.setUp = [](int& argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
      if (std::strncmp(argv[i], "--renditions=", 13) != 0) continue;
      renditions = std::max(1, std::atoi(argv[i] + 13));
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      break;
    }
    feeder();  // before anything opens the sound system
    return 0;
  };
  return p;
}
