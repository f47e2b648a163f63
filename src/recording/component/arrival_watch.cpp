#include "recording/component/arrival_watch.h"

#include <algorithm>
#include <cmath>

namespace tirra::rec {

namespace {
constexpr double kWatchRate = 44100.0;
// The sound's beginning the window is searched for: long enough to stand out of a song,
// short enough for the worker (about 20 million products per sound at most).
constexpr std::size_t kReferenceSamples = 1764;  // 40 ms
// Correlation at which the sound counts as heard (1: the window holds the sound alone).
constexpr double kHeardCorrelation = 0.5;
}  // namespace

ArrivalWatch::ArrivalWatch() : window_(std::size_t(kWindowSeconds * kWatchRate)) {}

void ArrivalWatch::started(Kind kind, std::uint64_t id, double leaves) {
  startedAt_.store(leaves, std::memory_order_relaxed);
  // Answers and playbacks are numbered apart: the kind is part of what tells a new sound.
  startedKey_.store(id << 1 | std::uint64_t(kind == Kind::Playback), std::memory_order_release);
}

void ArrivalWatch::feed(const std::int16_t* src, std::size_t frames, std::size_t stride, double firstFrameTime) {
  const std::uint64_t key = startedKey_.load(std::memory_order_acquire);
  if (key != seen_) {
    seen_ = key;
    const double leaves = startedAt_.load(std::memory_order_relaxed);
    // One at a time: a window the worker still holds, or one being filled, keeps its sound.
    if (!capturing_ && !full_.load(std::memory_order_acquire) && leaves > 0 && firstFrameTime > 0) {
      capturing_ = true;
      filled_ = 0;
      capture_ = Capture{key & 1 ? Kind::Playback : Kind::Answer, key >> 1, leaves, 0, &window_};
    }
  }
  if (!capturing_ || firstFrameTime <= 0) return;
  for (std::size_t i = 0; i < frames && filled_ < window_.size(); ++i) {
    const double t = firstFrameTime + double(i) / kWatchRate;
    if (filled_ == 0) {
      if (t < capture_.leaves) continue;  // taken before the sound left
      capture_.firstTime = t;
    }
    window_[filled_++] = float(src[i * stride]) * (1.0f / 32768.0f);
  }
  if (filled_ == window_.size()) {
    capturing_ = false;
    full_.store(true, std::memory_order_release);
  }
}

bool ArrivalWatch::take(Capture& out) {
  if (!full_.load(std::memory_order_acquire)) return false;
  out = capture_;
  return true;
}

void ArrivalWatch::release() { full_.store(false, std::memory_order_release); }

double ArrivalWatch::heardIn(const std::vector<float>& window, const std::vector<float>& sound) {
  // The reference begins where the sound does: a file may open with silence.
  float peak = 0;
  for (float v : sound) peak = std::max(peak, std::abs(v));
  if (peak <= 0) return -1;
  std::size_t start = 0;
  while (start < sound.size() && std::abs(sound[start]) < 0.05f * peak) ++start;
  const std::size_t n = std::min(kReferenceSamples, sound.size() - start);
  if (n < 64 || window.size() < n) return -1;
  const float* ref = sound.data() + start;
  double refEnergy = 0;
  for (std::size_t i = 0; i < n; ++i) refEnergy += double(ref[i]) * ref[i];
  // The window's energy under the reference, slid along.
  double energy = 0;
  for (std::size_t i = 0; i < n; ++i) energy += double(window[i]) * window[i];
  double best = 0;
  std::size_t bestLag = 0;
  for (std::size_t lag = 0; lag + n <= window.size(); ++lag) {
    if (lag > 0) energy += double(window[lag + n - 1]) * window[lag + n - 1] - double(window[lag - 1]) * window[lag - 1];
    if (energy <= 1e-12) continue;
    double dot = 0;
    for (std::size_t i = 0; i < n; ++i) dot += double(window[lag + i]) * ref[i];
    const double c = dot / std::sqrt(energy * refEnergy);
    if (c > best) {
      best = c;
      bestLag = lag;
    }
  }
  if (best < kHeardCorrelation) return -1;
  // The sound's first sample arrived `start` samples before its reference did.
  return (double(bestLag) - double(start)) / kWatchRate;
}

}  // namespace tirra::rec
