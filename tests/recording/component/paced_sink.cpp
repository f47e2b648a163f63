#include "recording/component/paced_sink.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tirra::test {

namespace {
constexpr int kRate = 44100;
// How often the drain wakes; each wake takes what the time since the start allows.
constexpr auto kStep = std::chrono::milliseconds(2);
}  // namespace

PacedSink::PacedSink(const QString& path, int channels, bool keep, Pace pace)
    : path_(path), pace_(pace), bytesPerFrame_(2 * channels), keep_(keep) {
  const QByteArray name = QFile::encodeName(path);
  ::unlink(name.constData());
  if (mkfifo(name.constData(), 0600) != 0) throw std::runtime_error("cannot make the output pipe");
  // Held open for reading and writing: the device's open never waits for a reader, and a
  // device closed and opened again finds the same pipe.
  fd_ = ::open(name.constData(), O_RDWR | O_NONBLOCK);
  if (fd_ < 0) throw std::runtime_error("cannot open the output pipe");
  // As small as the system allows (a page): the pipe is the card's buffer.
  fcntl(fd_, F_SETPIPE_SZ, 4096);
  thread_ = std::thread([this] { run(); });
}

PacedSink::~PacedSink() {
  running_ = false;
  if (thread_.joinable()) thread_.join();
  if (fd_ >= 0) ::close(fd_);
  ::unlink(QFile::encodeName(path_).constData());
}

QByteArray PacedSink::kept() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return kept_;
}

std::int64_t PacedSink::queued() const {
  int n = 0;
  return ::ioctl(fd_, FIONREAD, &n) == 0 ? n : 0;
}

bool PacedSink::waitUntilEmpty() const {
  for (int i = 0; i < 500; ++i) {
    if (queued() == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return queued() == 0;
}

void PacedSink::markSilence() {
  firstSound_ = 0;
  marked_ = true;
}

PacedSink::Clock::time_point PacedSink::firstSoundSinceMark() const {
  return Clock::time_point(Clock::duration(firstSound_.load()));
}

void PacedSink::setTap(std::function<void(const char*, std::size_t)> tap) {
  std::lock_guard<std::mutex> lock(mutex_);
  tap_ = std::move(tap);
}

void PacedSink::took(const char* bytes, std::size_t n, Clock::time_point at) {
  drained_ += static_cast<std::int64_t>(n);
  // A sample is silence only when both its bytes are zero.
  if (marked_ && std::any_of(bytes, bytes + n, [](char c) { return c != 0; })) {
    firstSound_ = at.time_since_epoch().count();
    marked_ = false;
  }
  if (keep_) {
    std::lock_guard<std::mutex> lock(mutex_);
    kept_.append(bytes, static_cast<qsizetype>(n));
  }
  std::function<void(const char*, std::size_t)> tap;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tap = tap_;
  }
  if (tap) tap(bytes, n);
}

void PacedSink::run() {
  std::vector<char> buffer(65536);
  if (pace_ == Pace::Writer) {
    // The writer plays in time: what arrives is taken at once, timed as it arrives.
    while (running_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
      if (got > 0) took(buffer.data(), static_cast<std::size_t>(got), Clock::now());
    }
    return;
  }
  auto next = Clock::now();
  auto last = next;
  double credit = 0;  // bytes the card may take by now
  bool idle = false;  // the last wake found nothing written
  while (running_) {
    if (idle) {
      // No output stream plays into the device: wait for one without waking at the pace.
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      next = last = Clock::now();
      idle = false;
    }
    next += kStep;
    std::this_thread::sleep_until(next);
    const auto now = Clock::now();
    const int frameBytes = bytesPerFrame_;
    credit += std::chrono::duration<double>(now - last).count() * kRate * frameBytes;
    last = now;
    while (credit >= frameBytes) {
      const auto whole = static_cast<std::size_t>(credit) / static_cast<std::size_t>(frameBytes) * frameBytes;
      const ssize_t got = ::read(fd_, buffer.data(), std::min(whole, buffer.size()));
      if (got <= 0) {
        // Nothing waiting: a card plays silence it was not given, and the time is gone.
        credit = 0;
        idle = true;
        break;
      }
      credit -= static_cast<double>(got);
      took(buffer.data(), static_cast<std::size_t>(got), now);
    }
  }
}

}  // namespace tirra::test
