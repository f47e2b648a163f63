#include "feedback/rules/syllable_template.h"

#include "feedback/rules/spectral_frames.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace tirra::feedback {

namespace {

constexpr double kShortestMs = 5;
constexpr double kLongestMs = 50;
// An example whose loudest sample is under -60 dBFS holds no syllable.
constexpr float kSilentPeak = 0.001f;

struct Frames {
  std::vector<float> level;  // frames: the band's power in dB
  std::vector<float> db;     // frames x bins
  std::vector<float> shape;  // frames x bins
  std::vector<char> shaped;
};

// The frames of samples[0..n) as the detector would see them in a stream of silence
// around it: `frames` frames, the last ending at `end` (which may lie past n), a hop apart.
Frames framesEndingAt(SpectralFrames& sf, const std::vector<float>& samples, long end, int frames, int hop,
                      double floorDb) {
  const int n = sf.fftSize(), bins = sf.bins();
  Frames f;
  f.db.resize(std::size_t(frames) * bins);
  f.shape.resize(f.db.size());
  f.shaped.resize(std::size_t(frames));
  f.level.resize(std::size_t(frames));
  std::vector<float> frame(static_cast<std::size_t>(n));
  for (int j = 0; j < frames; ++j) {
    const long start = end - long(frames - 1 - j) * hop - n;
    for (int i = 0; i < n; ++i) {
      const long k = start + i;
      frame[std::size_t(i)] = k >= 0 && k < long(samples.size()) ? samples[std::size_t(k)] : 0.0f;
    }
    float* db = f.db.data() + std::size_t(j) * bins;
    f.level[std::size_t(j)] = sf.bandDb(frame.data(), frame.size(), nullptr, 0, db);
    f.shaped[std::size_t(j)] = SpectralFrames::shape(db, bins, floorDb, f.shape.data() + std::size_t(j) * bins);
  }
  return f;
}

// How alike two examples' frames are, scored as the detector scores (SyllableDetector):
// their shapes' mean correlation, and how close their loudness contours lie, so that
// their ends are placed on one another and not only their sweeps.
double similarity(const Frames& a, const Frames& b, int frames, int bins, const DetectorSettings& s) {
  double sum = 0;
  for (std::size_t k = 0; k < std::size_t(frames) * bins; ++k) sum += double(a.shape[k]) * b.shape[k];
  sum /= frames;
  if (frames < 2) return sum;
  std::vector<float> ones(static_cast<std::size_t>(frames), 1.0f), ca(ones.size()), cb(ones.size());
  levelContour(a.level.data(), ones.data(), frames, s.floorDb, ca.data());
  levelContour(b.level.data(), ones.data(), frames, s.floorDb, cb.data());
  double d = 0;
  for (int j = 0; j < frames; ++j) d += double(ca[std::size_t(j)] - cb[std::size_t(j)]) * (ca[std::size_t(j)] - cb[std::size_t(j)]);
  d /= frames;
  const double w = std::clamp(s.contourWeight, 0.0, 1.0);
  return (1 - w) * sum + w * std::exp(-0.5 * d / (s.contourToleranceDb * s.contourToleranceDb));
}

}  // namespace

float frameWeight(const SyllableTemplate& t, int frame) {
  const float* row = t.shape.data() + std::size_t(frame) * t.bins;
  double sq = 0;
  for (int k = 0; k < t.bins; ++k) sq += double(row[k]) * row[k];
  return float(std::sqrt(sq));
}

bool levelContour(const float* levels, const float* weights, int frames, double floorDb, float* out) {
  float loudest = levels[0];
  for (int j = 1; j < frames; ++j) loudest = std::max(loudest, levels[j]);
  const float floor = loudest - float(floorDb);
  double mean = 0, total = 0;
  for (int j = 0; j < frames; ++j) {
    out[j] = std::max(levels[j], floor);
    mean += double(weights[j]) * out[j];
    total += weights[j];
  }
  if (total <= 0) return false;
  mean /= total;
  bool varies = false;
  for (int j = 0; j < frames; ++j) {
    out[j] -= float(mean);
    varies = varies || std::fabs(out[j]) > 0.1f;
  }
  return varies;
}

SyllableTemplate buildTemplate(const std::vector<ExampleSlice>& examples, double sampleRate,
                               const DetectorSettings& s) {
  if (examples.empty()) throw TemplateError("no examples: drag over at least one rendition of the syllable");
  if (!(sampleRate > 0)) throw TemplateError("the sample rate must be positive");
  if (s.hop < 1 || s.hop > s.fftSize) throw std::invalid_argument("the hop must be from 1 sample to one frame");
  if (!(s.contourToleranceDb > 0)) throw std::invalid_argument("the contour's tolerance must be positive");
  if (s.pitchTolerance > 0 && !(s.pitchStep > 0))
    throw std::invalid_argument("a pitch tolerance needs a positive pitch step");
  for (std::size_t i = 0; i < examples.size(); ++i) {
    const auto& x = examples[i].samples;
    const double ms = 1000.0 * double(x.size()) / sampleRate;
    const std::string which = "example " + std::to_string(i + 1) + " ";
    char length[32];
    std::snprintf(length, sizeof length, "%.2f ms", ms);
    if (ms < kShortestMs) throw TemplateError(which + "is " + length + " long: a syllable needs at least 5 ms");
    if (ms > kLongestMs) throw TemplateError(which + "is " + length + " long: a slice may hold at most 50 ms");
    float peak = 0;
    for (float v : x) {
      if (!std::isfinite(v)) throw TemplateError(which + "holds a sample that is not a number");
      peak = std::max(peak, std::fabs(v));
    }
    if (peak < kSilentPeak) throw TemplateError(which + "is silent (its loudest sample is under -60 dBFS)");
  }

  SpectralFrames sf(s.fftSize, sampleRate, s.bandLowHz, s.bandHighHz);
  // A slice of rumble or hiss outside the band is no syllable: most of its power must lie
  // in the band.
  SpectralFrames whole(s.fftSize, sampleRate, 0, sampleRate / 2);
  for (std::size_t i = 0; i < examples.size(); ++i) {
    const auto& x = examples[i].samples;
    const int n = x.size() < std::size_t(s.fftSize) ? 1 : int((x.size() - std::size_t(s.fftSize)) / std::size_t(s.hop)) + 1;
    const Frames inBand = framesEndingAt(sf, x, long(x.size()), n, s.hop, s.floorDb);
    const Frames all = framesEndingAt(whole, x, long(x.size()), n, s.hop, s.floorDb);
    double band = 0, total = 0;
    for (float db : inBand.db) band += std::pow(10.0, db / 10);
    for (float db : all.db) total += std::pow(10.0, db / 10);
    if (band < 0.1 * total)
      throw TemplateError("example " + std::to_string(i + 1) + " has no sound in the song band (" +
                          std::to_string(int(s.bandLowHz)) + "-" + std::to_string(int(s.bandHighHz)) +
                          " Hz): under a tenth of its power lies there");
  }
  const int bins = sf.bins();
  const std::vector<float>& ref = examples.front().samples;
  const long refLen = long(ref.size());
  // Frames whose ends lie in the slice (a short slice still has one, padded with the
  // silence before it).
  const int nFrames = refLen < s.fftSize ? 1 : int((refLen - s.fftSize) / s.hop) + 1;

  Frames sum = framesEndingAt(sf, ref, refLen, nFrames, s.hop, s.floorDb);
  std::vector<int> shapedCount(static_cast<std::size_t>(nFrames));
  for (int j = 0; j < nFrames; ++j) shapedCount[std::size_t(j)] = sum.shaped[std::size_t(j)];
  const Frames refFrames = sum;

  // Each other example is placed where its frames best match the first's: its end moved
  // in steps of a quarter hop over a quarter of the slice either way, and its pitch
  // brought to the first's. Pitch and time are found together: on a sweeping syllable a
  // rendition sung higher looks like one placed earlier, and placing it so would blur the
  // template's end.
  const int step = std::max(1, s.hop / 4);
  const long reach = std::max<long>(s.hop, refLen / 4);
  const double pitchReach = 2 * std::max(0.0, s.pitchTolerance);
  const double pitchStep = std::max(0.002, s.pitchStep / 2);
  const int pitchSteps = int(std::floor(pitchReach / pitchStep + 1e-9));
  double relativePitch = 1;  // the examples' pitches over the first's, summed
  std::vector<float> warped(static_cast<std::size_t>(bins));
  for (std::size_t i = 1; i < examples.size(); ++i) {
    const auto& x = examples[i].samples;
    const long len = long(x.size());
    double best = -2;
    Frames bestFrames;
    double bestFactor = 1;
    for (long end = len - reach; end <= len + reach; end += step) {
      const Frames f = framesEndingAt(sf, x, end, nFrames, s.hop, s.floorDb);
      for (int q = -pitchSteps; q <= pitchSteps; ++q) {
        const double factor = 1 + q * pitchStep;
        Frames g = f;
        for (int j = 0; j < nFrames; ++j) {
          float* db = g.db.data() + std::size_t(j) * bins;
          SpectralFrames::pitchWarp(db, bins, sf.firstBin(), factor, warped.data());
          std::copy(warped.begin(), warped.end(), db);
          g.shaped[std::size_t(j)] = SpectralFrames::shape(db, bins, s.floorDb, g.shape.data() + std::size_t(j) * bins);
        }
        const double sim = similarity(refFrames, g, nFrames, bins, s);
        if (sim > best) {
          best = sim;
          bestFrames = std::move(g);
          bestFactor = factor;
        }
      }
    }
    relativePitch += 1 / bestFactor;
    for (std::size_t k = 0; k < sum.level.size(); ++k) sum.level[k] += bestFrames.level[k];
    for (std::size_t k = 0; k < sum.db.size(); ++k) {
      sum.db[k] += bestFrames.db[k];
      sum.shape[k] += bestFrames.shape[k];
    }
    for (int j = 0; j < nFrames; ++j) shapedCount[std::size_t(j)] += bestFrames.shaped[std::size_t(j)];
  }
  // The template is put at the examples' mean pitch rather than the first's, so that the
  // renditions it meets lie either side of it.
  const double meanPitch = relativePitch / double(examples.size());
  if (std::fabs(meanPitch - 1) > 1e-4) {
    for (int j = 0; j < nFrames; ++j) {
      for (float* rows : {sum.db.data(), sum.shape.data()}) {
        float* row = rows + std::size_t(j) * bins;
        SpectralFrames::pitchWarp(row, bins, sf.firstBin(), meanPitch, warped.data());
        std::copy(warped.begin(), warped.end(), row);
      }
    }
  }

  SyllableTemplate t;
  t.sampleRate = sampleRate;
  t.fftSize = s.fftSize;
  t.hop = s.hop;
  t.firstBin = sf.firstBin();
  t.bins = bins;
  t.frames = nFrames;
  t.sliceSamples = ref.size();
  t.floorDb = s.floorDb;
  t.logSpectra = std::move(sum.db);
  for (float& v : t.logSpectra) v /= float(examples.size());
  if (s.ownBandDb > 0) {
    std::vector<float> loudest(static_cast<std::size_t>(bins), -1e30f);
    for (int j = 0; j < nFrames; ++j)
      for (int k = 0; k < bins; ++k)
        loudest[std::size_t(k)] = std::max(loudest[std::size_t(k)], t.logSpectra[std::size_t(j) * bins + k]);
    const float peak = *std::max_element(loudest.begin(), loudest.end());
    int lowest = 0;
    while (lowest < bins && loudest[std::size_t(lowest)] < peak - float(s.ownBandDb)) ++lowest;
    const int from = int(std::floor((t.firstBin + lowest) * (1 - std::max(0.0, s.pitchTolerance)))) - t.firstBin - 2;
    // At least four bins stay, as in any band.
    t.shapeFrom = std::clamp(from, 0, bins - 4);
  }
  const int from = t.shapeFrom, own = bins - from;
  t.shape.assign(t.logSpectra.size(), 0.0f);
  // The mean of the examples' shapes over the syllable's own band, made unit length again;
  // a frame silent in most examples keeps no shape, so that silence before a short
  // syllable scores nothing.
  for (int j = 0; j < nFrames; ++j) {
    if (2 * shapedCount[std::size_t(j)] <= int(examples.size())) continue;
    float* row = t.shape.data() + std::size_t(j) * bins;
    const float* src = sum.shape.data() + std::size_t(j) * bins;
    double mean = 0, sq = 0;
    for (int k = from; k < bins; ++k) mean += src[k];
    mean /= own;
    for (int k = from; k < bins; ++k) {
      row[k] = src[k] - float(mean);
      sq += double(row[k]) * row[k];
    }
    if (sq <= 0) continue;
    const float scale = float(1.0 / std::sqrt(sq));
    for (int k = from; k < bins; ++k) row[k] *= scale;
    ++t.shapedFrames;
  }
  // The loudness over the own band, from the mean spectra.
  for (int j = 0; j < nFrames; ++j) {
    double power = 0;
    for (int k = from; k < bins; ++k) power += std::pow(10.0, t.logSpectra[std::size_t(j) * bins + k] / 10);
    sum.level[std::size_t(j)] = float(10 * std::log10(power + 1e-14));
  }
  if (t.shapedFrames == 0) throw TemplateError("the examples hold no sound in the song band");
  std::vector<double> weight(static_cast<std::size_t>(nFrames), 1.0);
  const double tau = s.endEmphasisMs * sampleRate / 1000.0 / s.hop;  // in frames
  double total = 0;
  for (int j = 0; j < nFrames; ++j) {
    if (tau > 0) weight[std::size_t(j)] = 1.0 / 3 + 2.0 / 3 * std::exp(-double(nFrames - 1 - j) / tau);
    bool shaped = false;
    for (int k = 0; k < bins && !shaped; ++k) shaped = t.shape[std::size_t(j) * bins + k] != 0;
    if (shaped) total += weight[std::size_t(j)];
  }
  for (int j = 0; j < nFrames; ++j)
    for (int k = 0; k < bins; ++k) t.shape[std::size_t(j) * bins + k] *= float(weight[std::size_t(j)] / total);
  t.contour.assign(static_cast<std::size_t>(nFrames), 0.0f);
  if (nFrames > 1) {
    std::vector<float> w(static_cast<std::size_t>(nFrames));
    for (int j = 0; j < nFrames; ++j) w[std::size_t(j)] = frameWeight(t, j);
    if (levelContour(sum.level.data(), w.data(), nFrames, s.floorDb, t.contour.data()))
      t.contourWeight = std::clamp(s.contourWeight, 0.0, 1.0);
  }
  t.contourToleranceDb = s.contourToleranceDb;
  t.pitchTolerance = std::clamp(s.pitchTolerance, 0.0, 0.2);
  t.pitchStep = s.pitchStep;
  t.warpShare = std::clamp(s.warpShare, 0.0, 0.5);
  t.maxWarpFrames = std::clamp(s.maxWarpFrames, 0, 8);
  return t;
}

}  // namespace tirra::feedback
