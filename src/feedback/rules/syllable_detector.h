#pragma once
// Looking for a syllable as the bird sings: samples come in blocks of any size, a frame
// is taken every hop, and each frame's score says how well the last template-length
// frames match the template. Made once per channel; feed() allocates nothing, so the
// channel's real-time thread may call it. One detector belongs to one thread.
#include "feedback/rules/spectral_frames.h"
#include "feedback/rules/syllable_template.h"

#include <cstdint>
#include <vector>

namespace tirra::feedback {

// A frame's score against a template: the weighted mean, over the template's frames with
// a shape, of the correlation of that frame's shape with the stream's frame at the same
// place counted back from the stream's last frame, and the correlation of the loudness
// contour over those frames with the template's, weighed by contourWeight; never under 0.
// A shape has its level taken out frame by frame, so a louder or softer rendition scores
// the same. The spectra are scored at the best of the template's pitches within its
// pitch tolerance (one pitch for the whole template), and each template frame at the best
// stream frame within its warp (none at the end), so that a rendition sung a little
// higher, lower, faster or slower still scores highest where it ends.
class FrameScorer {
 public:
  explicit FrameScorer(const SyllableTemplate& t);

  // Calls onFrame(endSample, score) for every frame the samples complete; endSample is
  // the stream's sample count at the frame's end (one past its last sample).
  template <class OnFrame>
  void feed(const float* samples, std::size_t n, OnFrame&& onFrame) {
    const std::size_t size = ring_.size();
    for (std::size_t i = 0; i < n; ++i) {
      ring_[ringPos_] = samples[i];
      ringPos_ = ringPos_ + 1 == size ? 0 : ringPos_ + 1;
      ++fed_;
      if (--untilFrame_ == 0) {
        untilFrame_ = std::uint64_t(hop_);
        onFrame(fed_, frame());
      }
    }
  }
  void reset();
  std::uint64_t samplesFed() const { return fed_; }
  const SyllableTemplate& syllable() const { return t_; }
  int pitches() const { return pitches_; }

 private:
  float frame();

  SyllableTemplate t_;
  SpectralFrames frames_;
  int hop_ = 0;
  int pitches_ = 1;
  int stride_ = 0;               // bins rounded up to a multiple of 8, zeros after them
  std::vector<float> warped_;    // pitches x frames x stride: the template's shapes at each pitch
  std::vector<float> weights_;  // frames: each frame's weight, summing to 1
  std::vector<int> warp_;        // frames: how many stream frames either way each may match
  std::vector<float> ring_;      // the last fftSize samples
  std::size_t ringPos_ = 0;      // oldest sample
  std::vector<float> db_;        // one frame's band in dB
  std::vector<float> shape_;     // its shape (stride values)
  int slots_ = 0;                // stream frames kept: the template's length and the warp
  std::vector<float> dots_;      // slots x pitches x frames: each kept stream frame against each template frame
  std::vector<float> levels_;    // slots: the kept stream frames' power in dB (own band), a ring
  std::vector<float> contour_;   // slots: those levels, newest first, held over the floor
  std::vector<float> sums_;      // pitches: one frame's spectral score at each pitch
  std::uint64_t framesSeen_ = 0;
  std::uint64_t fed_ = 0;
  std::uint64_t untilFrame_ = 0;
};

struct Match {
  std::uint64_t endSample = 0;  // the matched slice's end: samples from the stream's start
  float score = 0;
  // Where the stream was when the detector decided (samples from its start): the answer
  // can start no sooner. One hop after endSample.
  std::uint64_t decidedAt = 0;
  bool operator==(const Match&) const = default;
};

class SyllableDetector {
 public:
  // Uses settings.threshold and settings.refractoryMs; the frames are the template's.
  SyllableDetector(const SyllableTemplate& t, const DetectorSettings& settings);

  // Appends to `out` the matches these samples complete. A match is decided at the frame
  // after its best one (its score has stopped rising): decidedAt is endSample plus one
  // hop. Nothing is allocated as long as `out` has room (reserve a few).
  void feed(const float* samples, std::size_t n, std::vector<Match>& out);
  // The same, into a vector of its own (allocates: not for the real-time thread).
  std::vector<Match> feed(const float* samples, std::size_t n);

  void reset();
  std::uint64_t samplesFed() const { return scorer_.samplesFed(); }
  float lastScore() const { return lastScore_; }
  const SyllableTemplate& syllable() const { return scorer_.syllable(); }

 private:
  FrameScorer scorer_;
  float threshold_ = 0;
  std::uint64_t refractory_ = 0;
  bool pending_ = false;  // a score over the threshold that may still rise
  Match best_;
  bool matched_ = false;
  std::uint64_t lastMatchEnd_ = 0;
  float lastScore_ = 0;
};

}  // namespace tirra::feedback
