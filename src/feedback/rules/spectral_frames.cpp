/*
 * Turns a frame of samples into dB values over a frequency band, and those into a shape without
 * level that can be compared by a dot product. The constructor makes the transform and its buffers
 * once, so that bandDb can run on a stream without allocating. bandDb works in those buffers, so
 * one object must not be used by two threads at the same time. shape and pitchWarp are static and
 * touch only the caller's arrays: shape takes the dB values bandDb wrote, and pitchWarp shifts a
 * row along the band's bins.
 */
#include "feedback/rules/spectral_frames.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <string>

namespace tirra::feedback {

namespace {

// FFTW's planner is not thread-safe (executing a plan is): detectors are made on
// whichever thread sets a channel up, so every plan of this library is made and
// destroyed under one lock.
std::mutex& plannerLock() {
  static std::mutex m;
  return m;
}

}  // namespace

SpectralFrames::SpectralFrames(int fftSize, double sampleRate, double bandLowHz, double bandHighHz)
    : fftSize_(fftSize) {
  if (fftSize < 16) throw std::invalid_argument("the frame must hold at least 16 samples");
  if (!(sampleRate > 0)) throw std::invalid_argument("the sample rate must be positive");
  if (!(bandLowHz >= 0 && bandHighHz > bandLowHz))
    throw std::invalid_argument("the song band must run from a lower to a higher frequency");
  const double binHz = sampleRate / fftSize;
  const int last = std::min(fftSize / 2, int(std::floor(bandHighHz / binHz)));
  // Only bins whose centre lies in the band count, and bin 0, the constant offset, is left out.
  // With 512 samples at 44100 Hz a bin is 86.13 Hz wide, so 1000 to 8000 Hz gives bins 12 to 92,
  // 81 in all.
  firstBin_ = std::max(1, int(std::ceil(bandLowHz / binHz)));
  bins_ = last - firstBin_ + 1;
  if (bins_ < 4)
    throw std::invalid_argument("the song band " + std::to_string(int(bandLowHz)) + "-" +
                                std::to_string(int(bandHighHz)) + " Hz holds fewer than 4 bins of the transform");
  window_.resize(std::size_t(fftSize));
  double sum = 0;
  for (int i = 0; i < fftSize; ++i) {
    window_[std::size_t(i)] = float(0.5 - 0.5 * std::cos(2 * M_PI * i / fftSize));
    sum += window_[std::size_t(i)];
  }
  // For 512 samples the window sums to 256, and a full-scale sine centred on a bin reaches half of
  // that, 128; times 2 / 256 it becomes 1, which is 0 dB.
  norm_ = 2.0 / sum;  // a full-scale sine reads about 0 dB at its bin
  std::lock_guard<std::mutex> lock(plannerLock());
  in_ = fftwf_alloc_real(std::size_t(fftSize));
  out_ = fftwf_alloc_complex(std::size_t(fftSize / 2 + 1));
  if (in_ && out_) plan_ = fftwf_plan_dft_r2c_1d(fftSize, in_, out_, FFTW_ESTIMATE);
  if (!plan_) {
    // The destructor does not run when a constructor throws, so the buffers have to be released
    // here.
    fftwf_free(in_);
    fftwf_free(out_);
    throw std::runtime_error("the detector's transform could not be prepared");
  }
}

SpectralFrames::~SpectralFrames() {
  std::lock_guard<std::mutex> lock(plannerLock());
  fftwf_destroy_plan(plan_);
  fftwf_free(in_);
  fftwf_free(out_);
}

float SpectralFrames::bandDb(const float* a, std::size_t na, const float* b, std::size_t nb, float* outDb,
                             int totalFrom) {
  const float* w = window_.data();
  for (std::size_t i = 0; i < na; ++i) in_[i] = a[i] * w[i];
  // The window index runs on from the first piece, so the result is the same wherever the ring
  // happens to be split.
  for (std::size_t i = 0; i < nb; ++i) in_[na + i] = b[i] * w[na + i];
  fftwf_execute(plan_);
  const float n2 = float(norm_ * norm_);
  float total = 0;
  for (int k = 0; k < bins_; ++k) {
    const float re = out_[firstBin_ + k][0], im = out_[firstBin_ + k][1];
    const float p = (re * re + im * im) * n2;
    if (k >= totalFrom) total += p;
    // The small addend keeps the logarithm finite: a bin with no power reads -140 dB.
    outDb[k] = 10.0f * std::log10(p + 1e-14f);
  }
  return 10.0f * std::log10(total + 1e-14f);
}

bool SpectralFrames::shape(const float* db, int bins, double floorDb, float* out) {
  float peak = db[0];
  for (int k = 1; k < bins; ++k) peak = std::max(peak, db[k]);
  // With a peak of -10 dB and a floorDb of 40, anything under -50 dB is raised to -50, so faint
  // background between the partials does not shape the result.
  const float floor = peak - float(floorDb);
  double mean = 0;
  for (int k = 0; k < bins; ++k) {
    out[k] = std::max(db[k], floor);
    mean += out[k];
  }
  mean /= bins;
  double sq = 0;
  for (int k = 0; k < bins; ++k) {
    out[k] -= float(mean);
    sq += double(out[k]) * out[k];
  }
  // Less than a tenth of a dB of spread is no shape: silence, or a constant.
  if (sq < 0.01 * bins) {
    std::fill(out, out + bins, 0.0f);
    return false;
  }
  // At unit length the dot product of two shapes lies between -1 and 1, whatever their loudness
  // was.
  const float scale = float(1.0 / std::sqrt(sq));
  for (int k = 0; k < bins; ++k) out[k] *= scale;
  return true;
}

void SpectralFrames::pitchWarp(const float* in, int bins, int firstBin, double factor, float* out) {
  for (int k = 0; k < bins; ++k) {
    const double x = std::clamp(double(firstBin + k) / factor - firstBin, 0.0, double(bins - 1));
    // Held at the last pair of bins so that in[i + 1] stays inside the row; at the upper edge f is
    // then 1 and the last value itself is read.
    const int i = std::min(int(x), bins - 2 < 0 ? 0 : bins - 2);
    const float f = float(x - i);
    out[k] = bins > 1 ? in[i] + f * (in[i + 1] - in[i]) : in[0];
  }
}

}  // namespace tirra::feedback
