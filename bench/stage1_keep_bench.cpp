// A recording kept into a stage-1 folder that already holds many files: the keep path
// (the free name chosen, the link into the folder, the folder synced, the temporary name
// removed) must cost no more per recording in a folder of 200,000 files than in an empty
// one, since labs leave months of recordings in stage 1.
//
// The full folder is made once, of empty files named as the station names recordings,
// in a folder beside this program (so on the disk the build is on), and removed after.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench_main.h"
#include "recording/component/wav_files.h"

namespace {

constexpr int kFullFolder = 200000;

std::unique_ptr<QTemporaryDir> gWork;

// Empty files named like a bird's recordings of earlier days, a few milliseconds apart.
bool fillFolder(const QString& folder, int files) {
  if (!QDir().mkpath(folder)) return false;
  const QDateTime first(QDate(2026, 1, 5), QTime(6, 0));
  for (int i = 0; i < files; ++i) {
    const QString name = tirra::rec::recordingFileName(QStringLiteral("bench"), QStringLiteral("a"),
                                                       first.addMSecs(static_cast<qint64>(i) * 7));
    const int fd = ::open(QFile::encodeName(folder + '/' + name).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ::close(fd);
  }
  return true;
}

// One recording in the temporary folder, finished as the recorder finishes it (synced).
QString writeRecording(const QString& tempFolder, const QDateTime& start) {
  const QString name = tirra::rec::recordingFileName(QStringLiteral("bench"), QStringLiteral("a"), start);
  tirra::rec::WavWriter w;
  if (!w.open(tirra::rec::unusedPath(tempFolder, name))) return {};
  const std::vector<std::int16_t> sound(4410, 1000);
  w.write(sound.data(), sound.size());
  const QString path = w.path();
  return w.close() ? path : QString();
}

// The keep itself, timed: the seconds it took, or a negative number when it failed.
double timedKeep(const QString& recording, const QString& stage1, QString* error) {
  const auto begin = std::chrono::steady_clock::now();
  if (recording.isEmpty() || tirra::rec::keepRecording(recording, stage1, error).isEmpty()) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Each iteration keeps one recording into the empty folder and one into the full one,
// one right after the other, so that the disk's moods fall on both alike; the figures are
// the median keep of each, in microseconds.
void BM_KeepRecording(benchmark::State& state) {
  const QString empty = gWork->filePath(QStringLiteral("stage1-empty"));
  const QString full = gWork->filePath(QStringLiteral("stage1-full"));
  const QString temp = gWork->filePath(QStringLiteral("temp"));
  if (!fillFolder(empty, 0) || !fillFolder(full, kFullFolder) || !QDir().mkpath(temp)) {
    state.SkipWithError("cannot make the stage-1 folders");
    return;
  }
  QDateTime start(QDate(2026, 6, 1), QTime(7, 0));
  std::vector<double> intoEmpty, intoFull;
  bool emptyFirst = true;
  for (auto _ : state) {
    double both = 0;
    // By turns which folder comes first, so that neither always follows the other's sync.
    const QString order[2] = {emptyFirst ? empty : full, emptyFirst ? full : empty};
    emptyFirst = !emptyFirst;
    for (const QString& stage1 : order) {
      start = start.addMSecs(1500);
      QString error;
      const double seconds = timedKeep(writeRecording(temp, start), stage1, &error);
      if (seconds < 0) {
        state.SkipWithError(("the recording was not kept: " + error).toStdString().c_str());
        return;
      }
      (stage1 == empty ? intoEmpty : intoFull).push_back(seconds * 1e6);
      both += seconds;
    }
    state.SetIterationTime(both);
  }
  state.counters["empty_us"] = median(intoEmpty);
  state.counters["full_us"] = median(intoFull);
  state.counters["full_over_empty"] = median(intoFull) / median(intoEmpty);
  state.SetLabel("200,000 files in the full folder; goal: full_us no more than empty_us");
}
BENCHMARK(BM_KeepRecording)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace

tirra::bench::Program tirra::bench::program() {
  Program p{Program::App::Core};
  p.start = [] {
    gWork = std::make_unique<QTemporaryDir>(QCoreApplication::applicationDirPath() + QStringLiteral("/stage1-keep-XXXXXX"));
    if (!gWork->isValid()) {
      std::fprintf(stderr, "stage1_keep_bench: cannot make its folder beside the program\n");
      return 1;
    }
    return 0;
  };
  p.takeDown = [] { gWork.reset(); };  // removes the folders and their files
  return p;
}
