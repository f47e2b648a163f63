#include "syllable_feeder.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tirra::test {

namespace {
constexpr int kRate = 44100;
constexpr std::size_t kHeardAhead = 441;
}

SyllableFeeder::SyllableFeeder(Playback playback) : dir_(QStringLiteral("/tmp/tirra-syllbox-XXXXXX")) {
  fifo_ = dir_.filePath(QStringLiteral("in.pipe"));
  if (mkfifo(QFile::encodeName(fifo_).constData(), 0600) != 0) throw std::runtime_error("cannot make the input pipe");
  writeEnd_ = ::open(QFile::encodeName(fifo_).constData(), O_RDWR | O_NONBLOCK);
  if (writeEnd_ < 0) throw std::runtime_error("cannot open the input pipe");
  // A small pipe: what waits in it is sound the station has not heard yet.
  fcntl(writeEnd_, F_SETPIPE_SZ, 4096);
  const bool card = playback == Playback::RealTimeCard;
  output_ = std::make_unique<PacedSink>(dir_.filePath(QStringLiteral("out.pipe")), 1, false,
                                        card ? PacedSink::Pace::Writer : PacedSink::Pace::Card);
  QFile f(dir_.filePath(QStringLiteral("syllbox.conf")));
  if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write syllbox.conf");
  QString playing = QStringLiteral("type file slave.pcm \"null\" file \"%1\" format \"raw\"").arg(output_->path());
  if (card) {
    const QString lib = qEnvironmentVariable("TIRRA_REALTIME_CARD_LIBRARY");
    if (lib.isEmpty()) throw std::runtime_error("TIRRA_REALTIME_CARD_LIBRARY is not set");
    f.write(QStringLiteral("pcm_type.tirracard { lib \"%1\" }\n").arg(lib).toUtf8());
    playing = QStringLiteral("type tirracard file \"%1\"").arg(output_->path());
  }
  f.write(QStringLiteral("pcm.syllbox {\n"
                         "  type asym\n"
                         "  playback.pcm { %1 }\n"
                         "  capture.pcm { type file slave.pcm \"null\" file \"/dev/null\" infile \"%2\" format \"raw\" }\n"
                         "  hint { show on description \"Paced test device, short periods\" }\n"
                         "}\n")
              .arg(playing, fifo_)
              .toUtf8());
  f.close();
  qputenv("ALSA_CONFIG_PATH", "/usr/share/alsa/alsa.conf:" + QFile::encodeName(f.fileName()));
  thread_ = std::thread([this] { run(); });
}

void SyllableFeeder::hearOutput(int outputs, int output, float gain) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    outputs_ = outputs;
    heardOutput_ = output;
    gain_ = gain;
    heard_.clear();
    partial_.clear();
    hearing_ = false;
  }
  output_->setTap([this](const char* bytes, std::size_t n) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (gain_ == 0) return;
    partial_.append(bytes, n);
    const std::size_t frame = std::size_t(2 * outputs_);
    std::size_t at = 0;
    for (; at + frame <= partial_.size(); at += frame) {
      std::int16_t v = 0;
      std::memcpy(&v, partial_.data() + at + 2 * heardOutput_, 2);
      heard_.push_back(gain_ * float(v) / 32768.0f);
    }
    partial_.erase(0, at);
    // A sink draining while no one reads the input: keep the newest second.
    while (heard_.size() > 44100) heard_.pop_front();
  });
}

SyllableFeeder::~SyllableFeeder() {
  output_->setTap(nullptr);
  running_ = false;
  if (thread_.joinable()) thread_.join();
  if (writeEnd_ >= 0) ::close(writeEnd_);
}

int SyllableFeeder::sing(const std::vector<float>& clip, long markSample) {
  std::lock_guard<std::mutex> lock(mutex_);
  const int number = given_++;
  waiting_.push_back({clip, markSample, number});
  marks_.emplace_back();
  return number;
}

SyllableFeeder::Clock::time_point SyllableFeeder::markFed(int clip) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return clip >= 0 && clip < int(marks_.size()) ? marks_[size_t(clip)] : Clock::time_point{};
}

bool SyllableFeeder::allSung() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return fed_ == given_;
}

void SyllableFeeder::run() {
  std::vector<std::int16_t> slice(kFramesPerSlice);
  std::size_t inClip = 0;
  auto next = Clock::now();
  while (running_) {
    next += std::chrono::nanoseconds(1000000000LL * kFramesPerSlice / kRate);
    // Far behind (the pipe was full while nobody read): the pace starts again from now.
    if (Clock::now() - next > std::chrono::milliseconds(50)) next = Clock::now();
    std::this_thread::sleep_until(next);
    int markAt = -1, markClip = -1;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (int i = 0; i < kFramesPerSlice; ++i) {
        float v = 0;
        if (!waiting_.empty()) {
          const Clip& c = waiting_.front();
          v = c.samples[inClip];
          if (long(inClip) == c.mark) {
            markAt = i;
            markClip = c.number;
          }
          if (++inClip == c.samples.size()) {
            inClip = 0;
            waiting_.pop_front();
            ++fed_;
          }
        }
        // The drain comes in pieces of its own pace: what it heard is added once 10 ms of
        // it wait, so that a sound comes back whole, a steady 10 ms later.
        if (heard_.size() >= kHeardAhead) hearing_ = true;
        if (hearing_ && !heard_.empty()) {
          v += heard_.front();
          heard_.pop_front();
        } else {
          hearing_ = false;
        }
        slice[size_t(i)] = std::int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
      }
    }
    // A whole period in one write: the device takes a short read as a whole period. A
    // full pipe (nobody reading: the station not recording) is waited out.
    // The mark is the moment just before the write that hands the marked sample over:
    // the station cannot have heard it earlier. Taken after the write, a feeder kept
    // waiting by a busy machine (while the station's real-time threads ran on) would
    // stamp it after the answer had already been played.
    const auto* bytes = reinterpret_cast<const char*>(slice.data());
    const std::size_t total = slice.size() * sizeof(std::int16_t);
    const std::size_t markEnd = markClip >= 0 ? std::size_t(markAt + 1) * sizeof(std::int16_t) : 0;
    std::size_t written = 0;
    Clock::time_point handedOver{};
    while (written < total && running_) {
      const auto at = Clock::now();
      const ssize_t n = ::write(writeEnd_, bytes + written, total - written);
      if (n <= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        continue;
      }
      if (written < markEnd && written + size_t(n) >= markEnd) handedOver = at;
      written += size_t(n);
    }
    if (markClip >= 0 && handedOver != Clock::time_point{}) {
      // The marked sample was due this many samples before the slice's end.
      const auto before = std::chrono::microseconds(1000000LL * (kFramesPerSlice - 1 - markAt) / kRate);
      std::lock_guard<std::mutex> lock(mutex_);
      marks_[size_t(markClip)] = handedOver - before;
    }
  }
}

}  // namespace tirra::test
