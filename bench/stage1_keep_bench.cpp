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

#include <cstdio>
#include <memory>
#include <vector>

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

// range(0): files already in the stage-1 folder.
void BM_KeepRecording(benchmark::State& state) {
  const int already = static_cast<int>(state.range(0));
  const QString stage1 = gWork->filePath(QStringLiteral("stage1-%1").arg(already));
  const QString temp = gWork->filePath(QStringLiteral("temp"));
  if (!QDir(stage1).exists() && !fillFolder(stage1, already)) {
    state.SkipWithError("cannot make the stage-1 folder");
    return;
  }
  QDir().mkpath(temp);
  QDateTime start(QDate(2026, 6, 1), QTime(7, 0));
  std::int64_t kept = 0;
  for (auto _ : state) {
    state.PauseTiming();
    start = start.addMSecs(1500);
    const QString recording = writeRecording(temp, start);
    state.ResumeTiming();
    QString error;
    if (recording.isEmpty() || tirra::rec::keepRecording(recording, stage1, &error).isEmpty()) {
      state.SkipWithError(("the recording was not kept: " + error).toStdString().c_str());
      return;
    }
    ++kept;
  }
  state.counters["kept"] = static_cast<double>(kept);
  state.SetLabel(already == 0 ? "empty stage-1 folder"
                              : "goal: per recording no more than into the empty folder");
}
BENCHMARK(BM_KeepRecording)->ArgName("files_in_folder")->Arg(0)->Arg(kFullFolder)->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  gWork = std::make_unique<QTemporaryDir>(QCoreApplication::applicationDirPath() + QStringLiteral("/stage1-keep-XXXXXX"));
  if (!gWork->isValid()) {
    std::fprintf(stderr, "stage1_keep_bench: cannot make its folder beside the program\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gWork.reset();  // removes the folders and their files
  return 0;
}
