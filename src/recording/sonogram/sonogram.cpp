/*
 * Cuts the samples into overlapping frames, weights each frame by the window, transforms it and
 * stores the power of its bins as one row of decibels. A Plan owns the FFTW buffers for the length
 * of one call, so calls on different threads have only the planner lock in common.
 */
#include "recording/sonogram/sonogram.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>

namespace tirra::sono {

namespace {

// FFTW's planner is not thread-safe: only executing a plan is. Every plan of the station
// is made and destroyed under this lock.
std::mutex& plannerLock() {
  static std::mutex m;
  return m;
}

struct Plan {
  float* in = nullptr;
  fftwf_complex* out = nullptr;
  fftwf_plan plan = nullptr;
  explicit Plan(int n) {
    std::lock_guard<std::mutex> lock(plannerLock());
    in = fftwf_alloc_real(n);
    out = fftwf_alloc_complex(n / 2 + 1);
    // FFTW_ESTIMATE chooses a plan without timing trial transforms, so the lock is held only
    // briefly.
    if (in && out) plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
    // A constructor that throws gets no destructor call, so whatever was allocated is released
    // here.
    if (!plan) {
      release();
      throw std::runtime_error("the sonogram's transform could not be prepared");
    }
  }
  ~Plan() {
    std::lock_guard<std::mutex> lock(plannerLock());
    release();
  }
  // Runs with the planner lock already held by the caller; taking it again here would deadlock,
  // since std::mutex is not recursive.
  void release() {
    if (plan) fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
    plan = nullptr;
    in = nullptr;
    out = nullptr;
  }
};

}  // namespace

int Sonogram::peakBin(int frame) const {
  // The first maximum wins, so a frame of equal powers gives bin 0.
  const float* row = db.data() + std::size_t(frame) * bins;
  return int(std::max_element(row, row + bins) - row);
}

Sonogram computeSonogram(const float* samples, std::size_t count, double sampleRate, const SonogramSettings& s) {
  if (s.fftSize < 2 || s.hop < 1) throw std::invalid_argument("sonogram frame size and hop must be positive");
  Sonogram g;
  g.sampleRate = sampleRate;
  g.fftSize = s.fftSize;
  g.hop = s.hop;
  g.bins = s.fftSize / 2 + 1;
  if (count == 0) return g;
  // Rounds up so that the last samples get a frame too: 1000 samples with size 512 and hop 128
  // give (488 + 127) / 128 = 4, plus 1 = 5 frames. The short case is split off because the
  // unsigned subtraction would wrap.
  g.frames = count <= std::size_t(s.fftSize) ? 1 : int((count - s.fftSize + s.hop - 1) / s.hop) + 1;
  g.db.resize(std::size_t(g.frames) * g.bins);

  const int n = s.fftSize;
  std::vector<float> window(n);
  double windowSum = 0;
  for (int i = 0; i < n; ++i) {
    window[i] = float(0.5 - 0.5 * std::cos(2 * M_PI * i / n));
    windowSum += window[i];
  }
  // A full-scale sine then reads about 0 dB at its bin.
  const double norm = 2.0 / windowSum;
  Plan plan(n);
  for (int f = 0; f < g.frames; ++f) {
    const std::size_t start = std::size_t(f) * s.hop;
    for (int i = 0; i < n; ++i) {
      const std::size_t k = start + i;
      plan.in[i] = k < count ? samples[k] * window[i] : 0.0f;
    }
    fftwf_execute(plan.plan);
    float* row = g.db.data() + std::size_t(f) * g.bins;
    for (int b = 0; b < g.bins; ++b) {
      const double re = plan.out[b][0] * norm, im = plan.out[b][1] * norm;
      // The 1e-12 keeps the logarithm finite: pure silence reads -120 dB.
      row[b] = float(10.0 * std::log10(re * re + im * im + 1e-12));
    }
  }
  return g;
}

}  // namespace tirra::sono
