// What ten channels recording cost the whole station: the program's window shown, its
// main timer running, ten channels listening to sound fed at real-time pace (44.1 kHz,
// ten inputs of cage quiet and a song now and then on each, a whole device period per
// write), for a measured while. The figure is the process's CPU time (user and system)
// over that while, as a share of one core, less the feeder thread that stands in for the
// sound card (reported beside it); and the process's resident memory.
//
// Three ways the window may stand: the "Main" page with the channel views in front, another
// page in front (the views hidden), and the window minimised. A fourth run has the views
// in front and every channel answering its song (a target cut from the fed song, periods
// of 64 frames): beside the first run it shows what detecting on ten channels costs.
// Goal there: the detection under 10 % of one core in all, no sound lost.
//
//   channels_cpu_bench [--seconds=N] [benchmark options]     (default 30 s each)
//
// Offscreen by default (scripts/bench.sh); QT_QPA_PLATFORM=xcb under Xvfb runs it on a
// virtual display.
#include <QApplication>
#include <QEvent>

#include "recording_station.h"
#include "bench_main.h"

namespace {

int gSeconds = 30;
long gFeederThread = 0;

// Counts the paint events of the channel views.
class PaintCounter : public QObject {
 public:
  long paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

enum class Front { ChannelViews = 0, OtherPage = 1, Minimised = 2, AnsweringSong = 3 };


void BM_TenChannelsCpu(benchmark::State& state) {
  const auto front = static_cast<Front>(state.range(0));
  std::unique_ptr<tirra::bench::RecordingStation> st;
  try {
    st = front == Front::AnsweringSong ? std::make_unique<tirra::bench::RecordingStation>(tirra::bench::answerEverySong)
                                       : std::make_unique<tirra::bench::RecordingStation>();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  TForm1& form = *st->form;
  if (front == Front::OtherPage) form.controls->setCurrentIndex(form.controls->count() - 1);
  if (front == Front::Minimised) form.showMinimized();
  PaintCounter counter;
  for (int c = 0; c < tirra::test::kInputs; ++c) st->bird(c)->installEventFilter(&counter);

  tirra::bench::RecordingStation::run(3000);  // streams settled, first files open
  double cpuPct = 0, feederPct = 0, soundPerSecond = 0, paintsPerSecond = 0;
  for (auto _ : state) {
    std::uint64_t heard0 = 0, heard1 = 0;
    for (int c = 0; c < tirra::test::kInputs; ++c) heard0 += st->bird(c)->status().samplesProcessed;
    counter.paints = 0;
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = tirra::bench::processCpuSeconds();
    const double feeder0 = tirra::bench::threadCpuSeconds(gFeederThread);
    tirra::bench::RecordingStation::run(gSeconds * 1000);
    const double feeder = tirra::bench::threadCpuSeconds(gFeederThread) - feeder0;
    const double cpu = tirra::bench::processCpuSeconds() - cpu0 - feeder;
    const double seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    for (int c = 0; c < tirra::test::kInputs; ++c) heard1 += st->bird(c)->status().samplesProcessed;
    cpuPct = 100.0 * cpu / seconds;
    feederPct = 100.0 * feeder / seconds;
    soundPerSecond = static_cast<double>(heard1 - heard0) / tirra::test::kInputs / 44100.0 / seconds;
    paintsPerSecond = static_cast<double>(counter.paints) / seconds;
  }
  state.counters["cpu_pct_of_core"] = cpuPct;
  // The feeder thread, standing in for the sound card: not part of the figure above.
  state.counters["feeder_pct_of_core"] = feederPct;
  state.counters["rss_MB"] = tirra::bench::statusMB("VmRSS:");
  state.counters["peak_rss_MB"] = tirra::bench::statusMB("VmHWM:");
  // Seconds of sound each channel recorded per second: 1 when nothing is lost.
  state.counters["sound_s_per_s"] = soundPerSecond;
  state.counters["view_paints_per_s"] = paintsPerSecond;
  static const char* const fronts[] = {"channel views shown", "another page in front", "window minimised",
                                       "channel views shown, every channel answering its song"};
  if (front == Front::AnsweringSong) {
    std::uint64_t matches = 0;
    for (int c = 0; c < tirra::test::kInputs; ++c)
      if (st->bird(c)->feedbackArm()) matches += st->bird(c)->feedbackArm()->matchesSeen();
    state.counters["matches"] = double(matches);
    state.SetLabel(std::string(fronts[state.range(0)]) +
                   "; goal: cpu_pct_of_core less the first run's under 10, sound_s_per_s 1");
    return;
  }
  state.SetLabel(std::string(fronts[state.range(0)]) + "; goal: cpu_pct_of_core <= 2.5, sound_s_per_s 1");
}
BENCHMARK(BM_TenChannelsCpu)
    ->ArgName("front")
    ->Arg(static_cast<int>(Front::ChannelViews))
    ->Arg(static_cast<int>(Front::OtherPage))
    ->Arg(static_cast<int>(Front::Minimised))
    ->Arg(static_cast<int>(Front::AnsweringSong))
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

tirra::bench::Program tirra::bench::program() {
  return onSongFeeder(&gFeederThread, [](int& argc, char** argv) { gSeconds = takeSeconds(argc, argv, 30); });
}
