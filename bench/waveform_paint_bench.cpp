// The channel views' frames through the window's own paint path: the station recording
// ten channels from sound fed at real-time pace, the "Main" page with its ten channel views
// in front, and the window painting as it runs. Qt paints a window's widgets when the
// window handles its update request: that handling is timed here, for every one in which
// a channel view painted, and so is the whole time spent painting per second.
//
//   waveform_paint_bench [--seconds=N] [benchmark options]     (default 10 s)
//
// Offscreen by default (scripts/bench.sh); QT_QPA_PLATFORM=xcb under Xvfb runs it on a
// virtual display.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "recording_station.h"
#include "bench_main.h"

namespace {

int gSeconds = 10;

// Times the update requests of one window and counts the channel views' paint events in
// each.
class TimingApplication : public QApplication {
 public:
  using QApplication::QApplication;

  // The window's widget and its platform window: the request goes to either, by Qt's version.
  QObject* window = nullptr;
  QObject* windowHandle = nullptr;
  std::vector<QObject*> views;
  std::vector<double> frameMs;  // requests in which a view painted
  long viewPaints = 0;
  double allRequestsMs = 0;

  bool notify(QObject* receiver, QEvent* e) override {
    if (e->type() == QEvent::Paint && std::find(views.begin(), views.end(), receiver) != views.end()) ++viewPaints;
    if ((receiver != window && receiver != windowHandle) || e->type() != QEvent::UpdateRequest) return QApplication::notify(receiver, e);
    const long before = viewPaints;
    QElapsedTimer t;
    t.start();
    const bool r = QApplication::notify(receiver, e);
    const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    allRequestsMs += ms;
    if (viewPaints > before) frameMs.push_back(ms);
    return r;
  }
};

void BM_WaveformFrames(benchmark::State& state) {
  auto* app = static_cast<TimingApplication*>(QCoreApplication::instance());
  std::unique_ptr<tirra::bench::RecordingStation> st;
  try {
    st = std::make_unique<tirra::bench::RecordingStation>();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  app->window = st->form.get();
  app->windowHandle = st->form->windowHandle();
  app->views.clear();
  for (int c = 0; c < tirra::test::kInputs; ++c) app->views.push_back(st->bird(c));
  tirra::bench::RecordingStation::run(2000);

  for (auto _ : state) {
    app->frameMs.clear();
    app->viewPaints = 0;
    app->allRequestsMs = 0;
    QElapsedTimer wall;
    wall.start();
    tirra::bench::RecordingStation::run(gSeconds * 1000);
    const double seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    std::vector<double> sorted = app->frameMs;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double ms : sorted) sum += ms;
    const double frames = static_cast<double>(sorted.size());
    state.counters["ms_per_frame"] = frames > 0 ? sum / frames : 0;
    state.counters["p99_ms"] = sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    state.counters["frames_per_s"] = frames / seconds;
    state.counters["views_per_frame"] = frames > 0 ? static_cast<double>(app->viewPaints) / frames : 0;
    // The window's painting, all of it, as a share of one core.
    state.counters["paint_pct_of_core"] = 100.0 * app->allRequestsMs / 1000.0 / seconds;
  }
  app->window = app->windowHandle = nullptr;
  state.SetLabel("ten views recording; goal: ms_per_frame well under 1");
}
BENCHMARK(BM_WaveformFrames)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

tirra::bench::Program tirra::bench::program() {
  return onSongFeeder<TimingApplication>(nullptr, [](int& argc, char** argv) { gSeconds = takeSeconds(argc, argv, 10); });
}
