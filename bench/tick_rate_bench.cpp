// Ticks of the main timer held per second on a running station: the station started on a
// fresh database of the private server, offscreen, its ten channels recording (trigger
// mode) from a test sound device fed at real-time pace, and the main timer left to run at
// 1, 10 and 100 ms for a while.
//
// Two figures, each against the ticks due in the time run:
//  - held_pct: ticks the station ran (its tick counter), what gaps, odds and key timing
//    count;
//  - fired_pct: times the timer fired; with the tick-to-tick intervals between firings
//    (median, 99th percentile, max) it shows how late the event loop wakes;
//  - within_2ms_pct, late_p99_ms and latest_ms: how late each tick ran against its
//    deadline (the ticks of one firing taken as the latest deadlines passed; ticks let go
//    after a long stall count as late);
//  - key_ticks_pct, key_within_2ms_pct and key_latest_ms: the same for the key clock, the
//    thread that reads the keys, decides and starts the playbacks at its own deadlines
//    (key_realtime 1 when the system granted it its real-time priority). The goals of
//    the keys' tick are met here; the window's tick shows what the window keeps doing.
//  - bare_within_2ms_pct and bare_latest_ms: a bare thread of the key clock's priority
//    that does nothing but sleep to the same 1 ms deadlines, run beside the station in the
//    same minutes. It shows what the machine itself did to a thread of that priority at the
//    same moments: where it is late too, the lateness is the machine's (a kernel that
//    does not preempt its own work, a virtual processor held by its host), not the
//    station's.
//
//   tick_rate_bench [--seconds=N] [--no-sound] [--coarse-timer] [benchmark options]
//
// N is the time each interval runs (default 30 s, so three intervals take about 1.5 min).
// --no-sound runs the timer without starting the recording; --coarse-timer gives the main
// timer the coarse type whatever its interval, for comparison; --answering-song has every
// channel answering its song (detecting on every 64-frame period). Run through
// scripts/bench.sh.
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <pthread.h>
#include <time.h>
#include <thread>
#include <vector>

#include "recording_station.h"
#include "started_station.h"
#include "bench_main.h"
#include "operant/key_path/key_clock.h"
#include "operant/key_path/key_path.h"
#include "support/song_feeder.h"

namespace {

using Clock = std::chrono::steady_clock;

int gSeconds = 30;
bool gSound = true;
bool gCoarse = false;
bool gAnswering = false;  // --answering-song

double percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  const std::size_t i = std::min(sorted.size() - 1, static_cast<std::size_t>(std::ceil(p * sorted.size())) - 1);
  return sorted[i];
}

// A thread of the key clock's real-time priority sleeping to absolute 1 ms deadlines and
// counting how late it woke; nothing else.
class BareSleeper {
 public:
  BareSleeper() : thread_([this] { run(); }) {}
  ~BareSleeper() {
    stop_.store(true);
    thread_.join();
  }
  std::int64_t ticks() const { return ticks_.load(); }
  std::int64_t within2ms() const { return within2ms_.load(); }
  double latestMs() const { return static_cast<double>(latestNs_.load()) / 1e6; }

 private:
  static std::int64_t now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
  }
  void run() {
    sched_param p{};
    p.sched_priority = 10;  // the key clock's
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &p);
    std::int64_t deadline = now();
    while (!stop_.load()) {
      deadline += 1'000'000;
      const timespec d{static_cast<time_t>(deadline / 1'000'000'000), static_cast<long>(deadline % 1'000'000'000)};
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &d, nullptr);
      const std::int64_t late = now() - deadline;
      ticks_.fetch_add(1);
      if (late <= 2'000'000) within2ms_.fetch_add(1);
      if (late > latestNs_.load()) latestNs_.store(late);
    }
  }
  std::atomic<bool> stop_{false};
  std::atomic<std::int64_t> ticks_{0}, within2ms_{0}, latestNs_{0};
  std::thread thread_;
};

void BM_TicksHeld(benchmark::State& state) {
  const int intervalMs = static_cast<int>(state.range(0));
  tirra::bench::StartedStation station;  // makes the tables
  if (gSound) {
    tirra::bench::listenToSongFeeder(station.db, QStringLiteral("tmpTick"));
    if (gAnswering) tirra::bench::answerEverySong(station.db);
    station.form.reset();
    station.form = tirra::bench::startStation();  // on the channels as set
  }
  TForm1& form = *station.form;
  if (gSound) {
    form.btnStartEngine->click();
    if (!form.engineRunning) {
      state.SkipWithError("the recording did not start");
      return;
    }
  }
  form.timer_interval->setValue(intervalMs);  // as on the "Operant devices" page
  if (gCoarse) form.Timer1->setTimerType(Qt::CoarseTimer);

  std::vector<Clock::time_point> firings;
  firings.reserve(static_cast<std::size_t>(gSeconds) * 1000 / intervalMs + 1000);
  // How late each tick ran against its deadline (the first firing plus a whole number of
  // intervals): this runs after the station's own handler in the same firing, when the
  // ticks that firing ran have just run. They are taken as the latest deadlines passed, the
  // last for the newest: after a stall the station runs at most 50 at once and lets the
  // older ones go, and those count as late through the ticks due.
  std::vector<double> lateMs;
  lateMs.reserve(firings.capacity());
  std::uint64_t ticksBefore = 0;
  QObject::connect(form.Timer1, &QTimer::timeout, &form, [&] {
    const auto now = Clock::now();
    firings.push_back(now);
    const auto interval = std::chrono::milliseconds(intervalMs);
    const long newest = static_cast<long>((now - firings.front()) / interval);
    const long ran = static_cast<long>(form.ticksRun - ticksBefore) - static_cast<long>(lateMs.size());
    for (long j = ran - 1; j >= 0; --j) {
      const auto deadline = firings.front() + interval * std::max(0L, newest - j);
      lateMs.push_back(std::chrono::duration<double, std::milli>(now - deadline).count());
    }
  });
  for (auto _ : state) {
    firings.clear();
    lateMs.clear();
    QEventLoop loop;
    QTimer::singleShot(gSeconds * 1000, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    ticksBefore = form.ticksRun;
    const auto begin = Clock::now();
    std::optional<BareSleeper> bare;
    if (intervalMs == 1) bare.emplace();
    form.Timer1->start();
    loop.exec();
    form.Timer1->stop();
    const double ran = std::chrono::duration<double>(Clock::now() - begin).count();
    // The key clock starts at the timer's first firing and runs until stopped: its figures
    // are this run's, and the next run starts it afresh.
    const tirra::operant::KeyClock::Lateness key =
        form.keyClock ? form.keyClock->lateness() : tirra::operant::KeyClock::Lateness{};
    const bool realTime = form.keyClock && form.keyClock->realTime();
    form.stopKeyClock();
    const double ticks = static_cast<double>(form.ticksRun - ticksBefore);

    std::vector<double> gaps;
    for (std::size_t i = 1; i < firings.size(); ++i)
      gaps.push_back(std::chrono::duration<double, std::milli>(firings[i] - firings[i - 1]).count());
    std::sort(gaps.begin(), gaps.end());
    const double due = ran * 1000.0 / intervalMs;
    state.counters["held_pct"] = 100.0 * ticks / due;
    state.counters["fired_pct"] = 100.0 * static_cast<double>(firings.size()) / due;
    state.counters["median_ms"] = percentile(gaps, 0.5);
    state.counters["p99_ms"] = percentile(gaps, 0.99);
    state.counters["max_ms"] = gaps.empty() ? 0 : gaps.back();
    state.counters["ticks"] = ticks;
    // Of the ticks due, those run within 2 ms of their deadline; a tick never run counts
    // as late.
    const auto onTime = std::count_if(lateMs.begin(), lateMs.end(), [](double ms) { return ms <= 2.0; });
    state.counters["within_2ms_pct"] = 100.0 * static_cast<double>(onTime) / due;
    state.counters["latest_ms"] = lateMs.empty() ? 0 : *std::max_element(lateMs.begin(), lateMs.end());
    std::vector<double> lateSorted = lateMs;
    std::sort(lateSorted.begin(), lateSorted.end());
    state.counters["late_p99_ms"] = percentile(lateSorted, 0.99);
    state.counters["key_ticks_pct"] = 100.0 * static_cast<double>(key.ticks) / due;
    state.counters["key_within_2ms_pct"] = 100.0 * static_cast<double>(key.within2ms) / due;
    state.counters["key_latest_ms"] = static_cast<double>(key.latestNs) / 1e6;
    state.counters["key_realtime"] = realTime ? 1 : 0;
    if (bare) {
      state.counters["bare_within_2ms_pct"] = 100.0 * static_cast<double>(bare->within2ms()) / static_cast<double>(std::max<std::int64_t>(1, bare->ticks()));
      state.counters["bare_latest_ms"] = bare->latestMs();
    }
  }
  if (gSound) form.btnStopEngine->click();
  state.SetLabel(std::string(gSound ? "ten channels recording; " : "not recording; ") +
                 (gCoarse ? "coarse timer; " : "") + (gAnswering ? "every channel answering its song; " : "") +
                 (intervalMs == 1 ? "goal (the keys' tick): key_within_2ms_pct >= 99 and key_latest_ms <= 10"
                                  : "goal: held_pct >= 99.5, p99 near the interval"));
}
BENCHMARK(BM_TicksHeld)->ArgName("interval_ms")->Arg(1)->Arg(10)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond);

// The key clock alone, ticking an empty key path at 1 ms for the same time: what the
// machine itself allows a thread of its priority, the floor of the figures above.
void BM_KeyClockAlone(benchmark::State& state) {
  tirra::operant::KeyPath path;
  tirra::operant::KeyClock clock(path);
  for (auto _ : state) {
    const auto begin = Clock::now();
    clock.start(1);
    std::this_thread::sleep_for(std::chrono::seconds(gSeconds));
    const tirra::operant::KeyClock::Lateness key = clock.lateness();
    const bool realTime = clock.realTime();
    clock.stop();
    const double due = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    state.counters["key_ticks_pct"] = 100.0 * static_cast<double>(key.ticks) / due;
    state.counters["key_within_2ms_pct"] = 100.0 * static_cast<double>(key.within2ms) / due;
    state.counters["key_latest_ms"] = static_cast<double>(key.latestNs) / 1e6;
    state.counters["key_realtime"] = realTime ? 1 : 0;
  }
}
BENCHMARK(BM_KeyClockAlone)->Iterations(1)->Unit(benchmark::kSecond);

// Takes --seconds=N, --no-sound and --coarse-timer out of the arguments.
void takeOwnArguments(int& argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--seconds=", 10) == 0) {
      gSeconds = std::max(1, std::atoi(argv[i] + 10));
    } else if (std::strcmp(argv[i], "--no-sound") == 0) {
      gSound = false;
    } else if (std::strcmp(argv[i], "--coarse-timer") == 0) {
      gCoarse = true;
    } else if (std::strcmp(argv[i], "--answering-song") == 0) {
      gAnswering = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
}

}  // namespace

std::unique_ptr<tirra::test::SongFeeder> gFeeder;

tirra::bench::Program tirra::bench::program() {
  Program p{Program::App::Widgets};
  p.setUp = [](int& argc, char** argv) {
    takeOwnArguments(argc, argv);
    // The card stays off: its reads have a benchmark of their own. The device is selected
    // before the sound system starts; it is fed quiet, whole periods at real-time pace.
    if (gSound) {
      gFeeder = std::make_unique<tirra::test::SongFeeder>();
      gFeeder->hush();
      gFeeder->start(20, 4);
    }
    tirra::prepareWindowSystem();  // as main() does
    return 0;
  };
  p.takeDown = [] { gFeeder.reset(); };
  return p;
}
