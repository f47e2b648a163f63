// Ticks of the main timer held per second on a running station: the station started on a
// fresh database of the private server, offscreen, its ten channels recording (trigger
// mode) from the file-backed test device, and the main timer left to run at 1, 10 and
// 100 ms for a while. Every tick is timed as it happens; the figures are the ticks run
// against the ticks due, and the tick-to-tick intervals (median, 99th percentile, max).
//
// The test device reads its input from a named pipe that a feeder thread here fills at
// real-time pace (44.1 kHz, ten channels of quiet cage noise), so the sound arrives as a
// sound card delivers it rather than as fast as a file can be read.
//
//   tick_rate_bench [--seconds=N] [--no-sound] [--coarse-timer] [benchmark options]
//
// N is the time each interval runs (default 30 s, so three intervals take about 1.5 min).
// --no-sound runs the timer without starting the recording; --coarse-timer gives the main
// timer the coarse type whatever its interval, as stations had it before short intervals
// got a precise timer, for comparison. Run through scripts/bench.sh.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "platform/errorguard.h"
#include "platform/prompts.h"
#include "shell/tform1.h"
#include "support/buildenv.h"
#include "support/stationhome.h"
#include "support/testdb.h"

namespace {

using Clock = std::chrono::steady_clock;

int gSeconds = 30;
bool gSound = true;
bool gCoarse = false;

constexpr int kChannels = 10;
constexpr int kRate = 44100;

// The test device, its input a named pipe filled at real-time pace while this lives.
class PacedBirdBox {
 public:
  bool select() {
    if (!dir_.isValid()) return false;
    const QString pipe = dir_.filePath(QStringLiteral("in.pipe"));
    if (::mkfifo(QFile::encodeName(pipe).constData(), 0600) != 0) return false;
    // Read-write, so neither side blocks on opening and the pipe outlives a closed reader.
    fd_ = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return false;
    QFile t(qEnvironmentVariable("TIRRA_SOURCE_DIR") + QStringLiteral("/tests/recording/component/birdbox.conf.in"));
    if (!t.open(QIODevice::ReadOnly)) return false;
    QByteArray text = t.readAll();
    text.replace("@IN_FILE@", QFile::encodeName(pipe));
    text.replace("@OUT_FILE@", QFile::encodeName(dir_.filePath(QStringLiteral("out.raw"))));
    QFile c(dir_.filePath(QStringLiteral("birdbox.conf")));
    if (!c.open(QIODevice::WriteOnly) || c.write(text) != text.size()) return false;
    c.close();
    qputenv("ALSA_CONFIG_PATH", "/usr/share/alsa/alsa.conf:" + QFile::encodeName(c.fileName()));
    feeder_ = std::thread([this] { feed(); });
    return true;
  }
  ~PacedBirdBox() {
    stop_ = true;
    if (feeder_.joinable()) feeder_.join();
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  // 10 ms of sound every 10 ms; what the pipe cannot take (no reader) is dropped.
  void feed() {
    constexpr int kFramesPerChunk = kRate / 100;
    std::vector<std::int16_t> chunk(static_cast<std::size_t>(kFramesPerChunk) * kChannels);
    std::mt19937 noise(7);
    std::normal_distribution<float> quiet(0.0f, 200.0f);
    auto due = Clock::now();
    while (!stop_) {
      for (auto& s : chunk) s = static_cast<std::int16_t>(std::clamp(quiet(noise), -32000.0f, 32000.0f));
      const ssize_t wrote = ::write(fd_, chunk.data(), chunk.size() * sizeof(std::int16_t));
      (void)wrote;
      due += std::chrono::milliseconds(10);
      std::this_thread::sleep_until(due);
    }
  }

  QTemporaryDir dir_{QDir::tempPath() + QStringLiteral("/tirra-tickbench-XXXXXX")};
  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::thread feeder_;
};

std::unique_ptr<TForm1> startStation() {
  auto form = std::make_unique<TForm1>();
  form->Timer1->stop();
  form->show();
  tirra::guard([&] { form->Timer1Timer(); });
  if (form->wait->isVisible()) throw std::runtime_error("the start-up did not finish");
  return form;
}

double percentile(std::vector<double> sorted, double p) {
  if (sorted.empty()) return 0;
  const std::size_t i = std::min(sorted.size() - 1, static_cast<std::size_t>(std::ceil(p * sorted.size())) - 1);
  return sorted[i];
}

void BM_TicksHeld(benchmark::State& state) {
  const int intervalMs = static_cast<int>(state.range(0));
  tirra::ScopedScriptedPrompts quiet;
  tirra::test::FreshDatabase db;
  tirra::test::StationHome home;
  home.writeProperties(db.name());
  startStation();  // makes the tables, closed again at once
  if (gSound) {
    for (int c = 0; c < kChannels; ++c) {
      db.exec(QStringLiteral("UPDATE channels SET m_lBirdState = 1, m_sIOM_InputModuleID = 'ALSA', "
                             "m_sIOM_InputDeviceID = 'birdbox', m_lIOM_InputChannel = ?, m_sTempFilePath = ? "
                             "WHERE chan = ?"),
              {c, QStringLiteral("c:\\tirra\\tmpTick%1").arg(c), c + 1});
    }
  }
  auto form = startStation();
  if (gSound) {
    form->btnStartEngine->click();
    if (!form->engineRunning) {
      state.SkipWithError("the recording did not start");
      return;
    }
  }
  form->timer_interval->setValue(intervalMs);  // as on the "Operant devices" page
  if (gCoarse) form->Timer1->setTimerType(Qt::CoarseTimer);

  std::vector<Clock::time_point> ticks;
  ticks.reserve(static_cast<std::size_t>(gSeconds) * 1000 / intervalMs + 1000);
  QObject::connect(form->Timer1, &QTimer::timeout, form.get(), [&ticks] { ticks.push_back(Clock::now()); });
  for (auto _ : state) {
    ticks.clear();
    QEventLoop loop;
    QTimer::singleShot(gSeconds * 1000, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    const auto begin = Clock::now();
    form->Timer1->start();
    loop.exec();
    form->Timer1->stop();
    const double ran = std::chrono::duration<double>(Clock::now() - begin).count();

    std::vector<double> gaps;
    for (std::size_t i = 1; i < ticks.size(); ++i)
      gaps.push_back(std::chrono::duration<double, std::milli>(ticks[i] - ticks[i - 1]).count());
    std::sort(gaps.begin(), gaps.end());
    const double due = ran * 1000.0 / intervalMs;
    state.counters["held_pct"] = 100.0 * static_cast<double>(ticks.size()) / due;
    state.counters["median_ms"] = percentile(gaps, 0.5);
    state.counters["p99_ms"] = percentile(gaps, 0.99);
    state.counters["max_ms"] = gaps.empty() ? 0 : gaps.back();
    state.counters["ticks"] = static_cast<double>(ticks.size());
  }
  if (gSound) form->btnStopEngine->click();
  state.SetLabel(std::string(gSound ? "ten channels recording; " : "not recording; ") +
                 (gCoarse ? "coarse timer; " : "") +
                 (intervalMs == 1 ? "goal: held_pct >= 99.5" : "goal: held_pct >= 99.5, p99 near the interval"));
}
BENCHMARK(BM_TicksHeld)->ArgName("interval_ms")->Arg(1)->Arg(10)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond);

// Takes --seconds=N and --no-sound out of the arguments.
void takeOwnArguments(int& argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--seconds=", 10) == 0) {
      gSeconds = std::max(1, std::atoi(argv[i] + 10));
    } else if (std::strcmp(argv[i], "--no-sound") == 0) {
      gSound = false;
    } else if (std::strcmp(argv[i], "--coarse-timer") == 0) {
      gCoarse = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
}

}  // namespace

int main(int argc, char** argv) {
  takeOwnArguments(argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  tirra::test::applyBuildEnvironment();
  // The card stays off: its reads have a benchmark of their own.
  std::unique_ptr<PacedBirdBox> box;
  if (gSound) {
    box = std::make_unique<PacedBirdBox>();
    if (!box->select()) {
      std::fprintf(stderr, "tick_rate_bench: cannot set up the paced test device\n");
      return 1;
    }
  }
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
