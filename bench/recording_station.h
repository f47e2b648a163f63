#pragma once
// A station recording ten channels, for the benchmarks that measure it as it runs: started
// on a fresh database of the private server as the program starts it, its window shown,
// the ten channels (trigger mode) listening to the ten inputs of the paced test sound
// device (tests/support/song_feeder.h), "Start" clicked and the main timer running at its own interval.
//
// The sound device must be chosen before anything opens the sound system: build the
// tirra::test::SongFeeder first (main() does, before QApplication), then this.
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <memory>
#include <stdexcept>
#include <string>

#include "started_station.h"
#include "platform/window_system.h"
#include "recording/component/ztbird.h"
#include "bench_main.h"
#include "feedback/data/plan_json.h"
#include "platform/station_name.h"
#include "recording/component/sound_helpers.h"
#include "support/song_feeder.h"

namespace tirra::bench {

// Every channel active, listening to its input of the paced test sound device, with a
// temporary folder of its own (c:\tirra\<prefix><channel>).
inline void listenToSongFeeder(const tirra::test::FreshDatabase& db, const QString& tempPrefix) {
  for (int c = 0; c < tirra::test::kInputs; ++c)
    db.exec(QStringLiteral("UPDATE channels SET m_lBirdState = 1, m_sIOM_InputModuleID = 'ALSA', "
                           "m_sIOM_InputDeviceID = ?, m_lIOM_InputChannel = ?, m_sTempFilePath = ? WHERE chan = ?"),
            {QString::fromLatin1(tirra::test::SongFeeder::kDeviceName), c,
             QStringLiteral("c:\\tirra\\%1%2").arg(tempPrefix).arg(c), c + 1});
}

// Every channel answers its song: the target is 20 ms of the song the feeder sings, the
// channel's periods 64 frames (no output device: the answers are decided and logged).
inline void answerEverySong(const tirra::test::FreshDatabase& db) {
  const tirra::test::Samples song = tirra::test::burst(17641, 20000, 10);
  tirra::feedback::FeedbackPlan p;
  p.on = true;
  std::vector<float> slice;
  for (std::size_t i = 4410; i < 4410 + 882; ++i) slice.push_back(float(song[i]) / 32768.0f);
  p.examples.push_back({"bench", 100, 120, slice});
  p.refractoryMs = 100;
  db.exec("CREATE TABLE IF NOT EXISTS `feedback_targets` (`station` varchar(64) NOT NULL, `channel` tinyint NOT "
          "NULL, `plan` mediumtext NOT NULL, PRIMARY KEY (`station`, `channel`)) DEFAULT CHARSET=utf8mb4");
  db.exec("CREATE TABLE IF NOT EXISTS `channel_outputs` (`chan` INT NOT NULL PRIMARY KEY, `output_period` INT NOT NULL)");
  for (int c = 1; c <= 10; ++c) {
    db.exec("REPLACE INTO feedback_targets VALUES (?, ?, ?)",
            {tirra::stationName(), c, QString::fromUtf8(tirra::feedback::planToJson(p))});
    db.exec("REPLACE INTO channel_outputs VALUES (?, 64)", {c});
  }
}

class RecordingStation {
 public:
  // beforeStart: more of the database as the lab left it, before the station starts.
  explicit RecordingStation(const std::function<void(const tirra::test::FreshDatabase&)>& beforeStart = {}) {
    home.writeProperties(db.name());
    startStation();  // makes the tables, closed again at once
    listenToSongFeeder(db, QStringLiteral("tmpBench"));
    if (beforeStart) beforeStart(db);
    form = startStation();
    form->btnStartEngine->click();
    if (!form->engineRunning) throw std::runtime_error("the recording did not start");
    form->Timer1->start();  // as the running program has it, at the interval it was given
  }
  ~RecordingStation() {
    if (form && form->engineRunning) form->btnStopEngine->click();
  }

  // Runs the window's event loop for that long, as the running program does.
  static void run(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
  }

  TztBird* bird(int c) const { return form->birdControls[static_cast<std::size_t>(c)]; }

  tirra::ScopedScriptedPrompts quiet;
  tirra::test::FreshDatabase db;
  tirra::test::StationHome home;
  std::unique_ptr<TForm1> form;
};

// CPU time (user and system) this process has used so far, in seconds.
inline double processCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The threads of this process now (their kernel ids).
inline std::set<long> processThreads() {
  std::set<long> ids;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') ids.insert(std::atol(e->d_name));
    closedir(d);
  }
  return ids;
}

// CPU time one thread of this process has used so far, in seconds (the kernel's clock of a
// thread, named by its id).
inline double threadCpuSeconds(long tid) {
  const clockid_t clock = static_cast<clockid_t>((~static_cast<unsigned long>(tid) << 3) | 6);
  timespec t{};
  if (clock_gettime(clock, &t) != 0) return 0;
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Starts the paced sound device's feeder and tells which thread it runs on: the feeder
// stands in for the sound card, so its work is counted apart from the station's.
inline long startFeeder(tirra::test::SongFeeder& feeder) {
  const std::set<long> before = processThreads();
  feeder.start(30, 4);  // a song about every 30 s on each input
  for (long id : processThreads())
    if (!before.count(id)) return id;
  return 0;
}

// A line of /proc/self/status in MB (VmRSS: resident now, VmHWM: its peak).
inline double statusMB(const char* key) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, key, std::strlen(key)) == 0) kb = std::atof(line + std::strlen(key));
  std::fclose(f);
  return kb / 1024.0;
}

// A benchmark program on the paced test device (for bench_main.cpp): offscreen unless a
// display is asked for, the device chosen and fed before anything opens the sound system
// (startFeeder tells the feeder's thread, for the programs that count it apart), then an
// App and the benchmarks. ownArguments takes the program's own arguments out first.
template <typename App = QApplication>
Program onSongFeeder(long* feederThread = nullptr, void (*ownArguments)(int&, char**) = nullptr) {
  static std::unique_ptr<tirra::test::SongFeeder> feeder;
  Program p{Program::App::Widgets};
  p.setUp = [feederThread, ownArguments](int& argc, char** argv) {
    if (ownArguments) ownArguments(argc, argv);
    tirra::prepareWindowSystem();  // as main() does
    feeder = std::make_unique<tirra::test::SongFeeder>();
    const long thread = startFeeder(*feeder);
    if (feederThread) *feederThread = thread;
    return 0;
  };
  p.makeApp = [](int& argc, char** argv) -> std::unique_ptr<QCoreApplication> { return std::make_unique<App>(argc, argv); };
  p.takeDown = [] { feeder.reset(); };
  return p;
}

// Takes --seconds=N out of the arguments (the time measured), leaving the rest.
inline int takeSeconds(int& argc, char** argv, int fallback) {
  int seconds = fallback;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--seconds=", 10) == 0)
      seconds = std::max(1, std::atoi(argv[i] + 10));
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  return seconds;
}

}  // namespace tirra::bench
