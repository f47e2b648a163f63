#include "feedback/rules/syllable_detector.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tirra::feedback {

namespace {

// The dot product of two rows of `n` floats, n a multiple of 8: eight partial sums, which
// the compiler keeps in one vector register.
inline float dot8(const float* a, const float* b, int n) {
  float acc[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  for (int k = 0; k < n; k += 8)
    for (int l = 0; l < 8; ++l) acc[l] += a[k + l] * b[k + l];
  return ((acc[0] + acc[4]) + (acc[1] + acc[5])) + ((acc[2] + acc[6]) + (acc[3] + acc[7]));
}

}  // namespace

FrameScorer::FrameScorer(const SyllableTemplate& t)
    // Half a bin either side of the template's band gives back the same bins.
    : t_(t), frames_(t.fftSize, t.sampleRate, (t.firstBin - 0.5) * t.sampleRate / t.fftSize,
                     (t.firstBin + t.bins - 0.5) * t.sampleRate / t.fftSize) {
  if (t.frames < 1 || t.bins < 1 || t.shape.size() != std::size_t(t.frames) * t.bins || t.shapedFrames < 1)
    throw std::invalid_argument("the syllable template is empty: build it from examples first");
  if (frames_.bins() != t.bins || frames_.firstBin() != t.firstBin)
    throw std::invalid_argument("the syllable template's band does not fit its own transform");
  const int bins = t.bins, frames = t.frames;
  if (t.shapeFrom < 0 || t.shapeFrom > bins - 4) throw std::invalid_argument("the syllable template's own band lies outside its band");
  const int from = t.shapeFrom;
  hop_ = t.hop;
  stride_ = (bins + 7) / 8 * 8;
  const int half = t.pitchTolerance > 0 && t.pitchStep > 0 ? int(std::floor(t.pitchTolerance / t.pitchStep + 1e-9)) : 0;
  pitches_ = 2 * half + 1;
  // Each template frame's shape at each pitch: warped, its mean taken out again and
  // scaled back to the frame's weight (the row's length).
  warped_.assign(std::size_t(pitches_) * frames * stride_, 0.0f);
  std::vector<float> row(static_cast<std::size_t>(bins));
  for (int p = 0; p < pitches_; ++p) {
    const double factor = 1 + (p - half) * t.pitchStep;
    for (int j = 0; j < frames; ++j) {
      const float* src = t.shape.data() + std::size_t(j) * bins;
      double weight = 0;
      for (int k = 0; k < bins; ++k) weight += double(src[k]) * src[k];
      if (weight <= 0) continue;
      weight = std::sqrt(weight);
      SpectralFrames::pitchWarp(src, bins, t.firstBin, factor, row.data());
      double mean = 0;
      for (int k = from; k < bins; ++k) mean += row[std::size_t(k)];
      mean /= bins - from;
      double sq = 0;
      for (int k = from; k < bins; ++k) {
        row[std::size_t(k)] -= float(mean);
        sq += double(row[std::size_t(k)]) * row[std::size_t(k)];
      }
      if (sq <= 0) continue;
      float* dst = warped_.data() + (std::size_t(p) * frames + j) * stride_;
      for (int k = from; k < bins; ++k) dst[k] = float(row[std::size_t(k)] * weight / std::sqrt(sq));
    }
  }
  weights_.assign(std::size_t(frames), 0.0f);
  float total = 0;
  for (int j = 0; j < frames; ++j) total += weights_[std::size_t(j)] = frameWeight(t, j);
  for (float& w : weights_) w /= total;
  warp_.assign(std::size_t(frames), 0);
  int widest = 0;
  for (int j = 0; j < frames; ++j) {
    warp_[std::size_t(j)] = std::min(t.maxWarpFrames, int(std::lround(t.warpShare * (frames - 1 - j))));
    widest = std::max(widest, warp_[std::size_t(j)]);
  }
  slots_ = frames + widest;
  ring_.assign(std::size_t(t.fftSize), 0.0f);
  db_.assign(std::size_t(bins), 0.0f);
  shape_.assign(std::size_t(stride_), 0.0f);
  dots_.assign(std::size_t(slots_) * pitches_ * frames, 0.0f);
  levels_.assign(std::size_t(slots_), -140.0f);
  contour_.assign(std::size_t(slots_), 0.0f);
  sums_.assign(std::size_t(pitches_), 0.0f);
  reset();
}

void FrameScorer::reset() {
  std::fill(ring_.begin(), ring_.end(), 0.0f);
  std::fill(dots_.begin(), dots_.end(), 0.0f);
  std::fill(levels_.begin(), levels_.end(), -140.0f);
  ringPos_ = 0;
  // Counted from the ring's length, so that looking back never goes below frame 0; the
  // frames before the stream's first are silence (all-zero products).
  framesSeen_ = std::uint64_t(slots_);
  fed_ = 0;
  // The first frame ends when a whole frame has come; then one every hop.
  untilFrame_ = std::uint64_t(t_.fftSize);
}

float FrameScorer::frame() {
  const std::size_t n = ring_.size();
  const int bins = t_.bins, frames = t_.frames, pitches = pitches_;
  const int from = t_.shapeFrom;
  const int slot = int(framesSeen_ % std::uint64_t(slots_));
  levels_[std::size_t(slot)] = frames_.bandDb(ring_.data() + ringPos_, n - ringPos_, ring_.data(), ringPos_, db_.data(), from);
  SpectralFrames::shape(db_.data() + from, bins - from, t_.floorDb, shape_.data() + from);

  // This frame against every template frame at every pitch, kept for the next frames.
  const std::size_t perSlot = std::size_t(pitches) * frames;
  float* dots = dots_.data() + std::size_t(slot) * perSlot;
  for (std::size_t r = 0; r < perSlot; ++r) dots[r] = dot8(warped_.data() + r * stride_, shape_.data(), stride_);

  // Template frame j lies frames-1-j frames back from this one, give or take its warp
  // (never past this frame).
  std::fill(sums_.begin(), sums_.end(), 0.0f);
  for (int j = 0; j < frames; ++j) {
    const int back = frames - 1 - j, w = warp_[std::size_t(j)];
    const int nearest = std::max(0, back - w), farthest = back + w;
    for (int p = 0; p < pitches; ++p) {
      float best = -1;
      for (int b = nearest; b <= farthest; ++b) {
        const int at = slot - b < 0 ? slot - b + slots_ : slot - b;
        best = std::max(best, dots_[std::size_t(at) * perSlot + std::size_t(p) * frames + std::size_t(j)]);
      }
      sums_[std::size_t(p)] += best;
    }
  }
  const float spectral = *std::max_element(sums_.begin(), sums_.end());
  ++framesSeen_;
  if (t_.contourWeight <= 0) return std::max(0.0f, spectral);
  // The stream's contour, b frames back in contour_[b]: its levels held no lower than
  // floorDb under the loudest of the template's length, less their mean weighted as the
  // template frames they lie under. Each template frame then takes the nearest level
  // within its warp, as its shape did.
  float loudest = -1e30f;
  for (int b = 0; b < frames; ++b) loudest = std::max(loudest, levels_[std::size_t(slot - b < 0 ? slot - b + slots_ : slot - b)]);
  const float floor = loudest - float(t_.floorDb);
  float mean = 0;
  for (int b = 0; b < slots_; ++b) {
    const float level = std::max(floor, levels_[std::size_t(slot - b < 0 ? slot - b + slots_ : slot - b)]);
    contour_[std::size_t(b)] = level;
    if (b < frames) mean += weights_[std::size_t(frames - 1 - b)] * level;
  }
  float distance = 0;  // weighted mean square, dB^2 (the weights sum to 1)
  for (int j = 0; j < frames; ++j) {
    const int back = frames - 1 - j, w = warp_[std::size_t(j)];
    float nearest = 1e30f;
    for (int b = std::max(0, back - w); b <= back + w; ++b) {
      const float d = contour_[std::size_t(b)] - mean - t_.contour[std::size_t(j)];
      nearest = std::min(nearest, d * d);
    }
    distance += weights_[std::size_t(j)] * nearest;
  }
  const float c = std::exp(-0.5f * distance / float(t_.contourToleranceDb * t_.contourToleranceDb));
  const float wc = float(t_.contourWeight);
  return std::max(0.0f, (1 - wc) * spectral + wc * c);
}

SyllableDetector::SyllableDetector(const SyllableTemplate& t, const DetectorSettings& s) : scorer_(t) {
  if (!(s.threshold > 0 && s.threshold <= 1)) throw std::invalid_argument("the threshold must lie in (0, 1]");
  if (!(s.refractoryMs >= 0)) throw std::invalid_argument("the refractory time must not be negative");
  threshold_ = float(s.threshold);
  refractory_ = std::uint64_t(std::llround(s.refractoryMs * t.sampleRate / 1000.0));
}

void SyllableDetector::reset() {
  scorer_.reset();
  pending_ = false;
  matched_ = false;
  lastMatchEnd_ = 0;
  lastScore_ = 0;
}

void SyllableDetector::feed(const float* samples, std::size_t n, std::vector<Match>& out) {
  scorer_.feed(samples, n, [&](std::uint64_t end, float score) {
    lastScore_ = score;
    if (pending_ && score > best_.score) {
      best_ = {end, score, 0};
      return;
    }
    if (pending_) {
      // The score stopped rising: the best frame was the match.
      best_.decidedAt = end;
      out.push_back(best_);
      matched_ = true;
      lastMatchEnd_ = best_.endSample;
      pending_ = false;
    }
    if (score >= threshold_ && (!matched_ || end - lastMatchEnd_ >= refractory_)) {
      pending_ = true;
      best_ = {end, score, 0};
    }
  });
}

std::vector<Match> SyllableDetector::feed(const float* samples, std::size_t n) {
  std::vector<Match> out;
  feed(samples, n, out);
  return out;
}

}  // namespace tirra::feedback
