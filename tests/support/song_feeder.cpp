#include "support/song_feeder.h"

#include <QFile>
#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "recording/component/sound_helpers.h"

namespace tirra::test {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 44100;
// One read of the device's input: the device reads a whole period from the pipe and
// takes a short read as a whole one, so the pipe gets whole periods, each in one write.
constexpr int kFramesPerSlice = 1024;
// Quiet must last this long after a song before the device may stop, so that no
// recording is cut by the stop itself.
constexpr double kQuietBeforePause = 2.0;

long long nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

}  // namespace

SongFeeder::SongFeeder() : dir_(QStringLiteral("/tmp/tirra-songbox-XXXXXX")) {
  fifo_ = dir_.filePath(QStringLiteral("in.pipe"));
  if (mkfifo(QFile::encodeName(fifo_).constData(), 0600) != 0) throw std::runtime_error("cannot make the input pipe");
  // Held open for reading and writing, so that the device's open never waits for a writer
  // and the pipe never reports its end while the feeder lives.
  writeEnd_ = ::open(QFile::encodeName(fifo_).constData(), O_RDWR | O_NONBLOCK);
  if (writeEnd_ < 0) throw std::runtime_error("cannot open the input pipe");
  pipeSize_ = fcntl(writeEnd_, F_SETPIPE_SZ, 1 << 20);
  if (pipeSize_ <= 0) pipeSize_ = fcntl(writeEnd_, F_GETPIPE_SZ);
  output_ = std::make_unique<PacedSink>(dir_.filePath(QStringLiteral("out.pipe")), kInputs, false);
  const QString conf = dir_.filePath(QStringLiteral("songbox.conf"));
  QFile f(conf);
  if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write songbox.conf");
  // Playback and capture are separate file devices: a file device also writes what it
  // captures to its file, which must not mix into what is played.
  f.write(QStringLiteral("pcm.songbox {\n"
                         "  type asym\n"
                         "  playback.pcm { type file slave.pcm \"null\" file \"%1\" format \"raw\" }\n"
                         "  capture.pcm { type file slave.pcm \"null\" file \"/dev/null\" infile \"%2\" format \"raw\" }\n"
                         "  hint { show on description \"Paced test device\" }\n"
                         "}\n")
              .arg(output_->path(), fifo_)
              .toUtf8());
  f.close();
  qputenv("ALSA_CONFIG_PATH", "/usr/share/alsa/alsa.conf:" + QFile::encodeName(conf));
}

SongFeeder::~SongFeeder() {
  stop();
  if (writeEnd_ >= 0) ::close(writeEnd_);
}

void SongFeeder::start(double meanSecondsBetweenSongs, double spacing) {
  mean_ = meanSecondsBetweenSongs;
  spacing_ = spacing;
  running_ = true;
  thread_ = std::thread([this] { run(); });
}

void SongFeeder::stop() {
  running_ = false;
  if (thread_.joinable()) thread_.join();
}

void SongFeeder::pauseFor(double seconds) { pauseUntilMs_ = -static_cast<long long>(seconds * 1000); }

std::array<int, kInputs> SongFeeder::songsSung() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sung_;
}

void SongFeeder::run() {
  const test::Samples song = test::burst(17641, 20000, 10);
  std::mt19937 random(20261212);
  std::exponential_distribution<double> between(1.0 / mean_);
  struct Input {
    double nextSong = 0;    // seconds of fed sound at which the next song begins
    std::size_t inSong = 0;  // samples of the current song already fed; 0 when quiet
    double quietSince = 0;
  };
  std::array<Input, kInputs> inputs;
  for (Input& in : inputs) in.nextSong = spacing_ + between(random);

  std::vector<std::int16_t> slice(static_cast<std::size_t>(kFramesPerSlice * kInputs));
  long long fedFrames = 0;
  auto next = Clock::now();
  while (running_) {
    next += std::chrono::microseconds(1000000LL * kFramesPerSlice / kRate);
    std::this_thread::sleep_until(next);
    const double fed = static_cast<double>(fedFrames) / kRate;

    // A pause asked for begins once every input has been quiet for a while.
    const long long asked = pauseUntilMs_.load();
    if (asked < 0) {
      bool quiet = true;
      for (const Input& in : inputs) quiet = quiet && in.inSong == 0 && fed - in.quietSince >= kQuietBeforePause;
      if (quiet) pauseUntilMs_ = nowMs() - asked;
    }
    if (pauseUntilMs_.load() > 0) {
      if (nowMs() < pauseUntilMs_.load()) continue;
      pauseUntilMs_ = 0;
    }

    for (int c = 0; c < kInputs; ++c) {
      Input& in = inputs[static_cast<std::size_t>(c)];
      for (int i = 0; i < kFramesPerSlice; ++i) {
        std::int16_t v = 0;
        const double t = fed + static_cast<double>(i) / kRate;
        if (in.inSong == 0 && t >= in.nextSong && singing_) {
          std::lock_guard<std::mutex> lock(mutex_);
          ++sung_[static_cast<std::size_t>(c)];
          in.inSong = 1;
          v = song[0];
        } else if (in.inSong > 0) {
          v = song[in.inSong];
          if (++in.inSong == song.size()) {
            in.inSong = 0;
            in.quietSince = t;
            in.nextSong = t + spacing_ + between(random);
          }
        }
        slice[static_cast<std::size_t>(i * kInputs + c)] = v;
      }
    }
    const char* bytes = reinterpret_cast<const char*>(slice.data());
    std::size_t left = slice.size() * sizeof(std::int16_t);
    while (left > 0 && running_) {
      // Written only when the whole slice fits, so that it goes in at once; the pipe is
      // full while nobody reads (the stream restarting): wait, and let a stop through.
      int queued = 0;
      if (::ioctl(writeEnd_, FIONREAD, &queued) != 0 || pipeSize_ - queued < static_cast<int>(left)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      const ssize_t n = ::write(writeEnd_, bytes, left);
      if (n <= 0) continue;
      bytes += n;
      left -= static_cast<std::size_t>(n);
    }
    fedFrames += kFramesPerSlice;
  }
}

}  // namespace tirra::test
