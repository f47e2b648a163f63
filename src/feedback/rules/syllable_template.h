#pragma once
// A syllable's template, made from a few examples of it that the user dragged over on a
// sonogram: the log spectra of its frames over the song band, averaged over the examples
// once they are aligned on one another. Plain C++, no Qt.
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace tirra::feedback {

struct DetectorSettings {
  int fftSize = 256;          // samples per frame: 5.8 ms, 172 Hz bins at 44.1 kHz
  int hop = 64;               // samples from frame to frame: 1.45 ms at 44.1 kHz
  double bandLowHz = 500;     // the song band; cage rumble and hiss outside it are ignored
  double bandHighHz = 10000;
  double floorDb = 30;        // range kept under each frame's peak: weaker bins are noise
  // Frames near the slice's end weigh more, falling to a third over this time back from
  // it (0: all alike). A rendition sung faster or slower is then placed by its end, where
  // the answer is timed from, not by its start.
  double endEmphasisMs = 8;
  // The share of the score given to the loudness contour over the template's frames (its
  // rise and its fall into the cage's noise: it times the end), the rest to the spectra.
  // The contour scores by how far, in dB, the stream's levels lie from the template's
  // once both have their weighted mean taken out: exp(-(d / contourToleranceDb)^2 / 2)
  // for a weighted RMS distance d. Its fall at the end is steep (several dB a hop), so a
  // frame early or late scores clearly less.
  double contourWeight = 0.3;
  double contourToleranceDb = 3;
  // A rendition is sung a few per cent higher or lower from one song to the next; on a
  // sweeping syllable that would move its best match in time. Each frame is scored at the
  // best of the template's pitches within this share either way, pitchStep apart, the
  // same pitch over the whole template (0: the template's pitch only).
  double pitchTolerance = 0.04;
  double pitchStep = 0.01;
  // A rendition is sung a little faster or slower: each template frame may match the
  // stream's frame this share of its distance from the template's end earlier or later
  // (rounded), at most maxWarpFrames; the frames at the end stay where they are, so the
  // match is still timed by the end (0: rigid).
  double warpShare = 0.08;
  int maxWarpFrames = 2;
  // The syllable's own band: the shapes and the loudness leave out the bins under its
  // lowest sound (the lowest bin whose loudest frame comes within ownBandDb of the
  // template's loudest, less the pitch tolerance and the window's spread). The cage's
  // noise there (wing flaps are low) says nothing about the syllable. 0: the whole band.
  double ownBandDb = 20;
  double threshold = 0.6;     // a score at or above it is a match (scores run 0..1)
  double refractoryMs = 100;  // no match sooner than this after the last one
  double markToleranceMs = 10;  // scoreRecordings: a mark's hit may end this far from it
};

// One example: the samples (-1..1) of the syllable, 5 to 50 ms of them.
struct ExampleSlice {
  std::vector<float> samples;
};

struct SyllableTemplate {
  double sampleRate = 0;
  int fftSize = 0;
  int hop = 0;
  int firstBin = 0;          // the band's first bin of the transform
  int bins = 0;              // bins in the band
  int frames = 0;            // frames of the template; the last ends at the slice's end
  int shapedFrames = 0;      // frames with a shape (silent frames carry none)
  std::size_t sliceSamples = 0;  // length of the first example, which the others align on
  double floorDb = 0;
  std::vector<float> logSpectra;  // frames x bins, frame-major: mean power in dB
  // frames x bins: each frame's shape (SpectralFrames::shape) times its weight, the
  // weights summing to 1 over the frames with a shape; a score is the sum of the products
  // with the stream's shapes.
  std::vector<float> shape;
  // frames: the band's loudness in dB, held no lower than floorDb under its loudest
  // frame, less its mean weighted as the shapes are (all zero for a one-frame template).
  std::vector<float> contour;
  double contourWeight = 0;
  double contourToleranceDb = 3;
  double pitchTolerance = 0;   // the settings' pitch and warp, which the scoring uses
  double pitchStep = 0.01;
  double warpShare = 0;
  int maxWarpFrames = 0;
  int shapeFrom = 0;         // the syllable's own band: its first bin, counted in the band

  double durationMs() const { return sampleRate > 0 ? 1000.0 * double(sliceSamples) / sampleRate : 0; }
};

// Input a template cannot be made from: no examples, one too short, too long or silent.
class TemplateError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// A frame's weight in the score: the length of its row of `shape` (0 for a frame without
// a shape).
float frameWeight(const SyllableTemplate& t, int frame);

// A loudness contour as the template keeps it: the levels (dB) held no lower than
// floorDb under the loudest, less their mean weighted by `weights`. False when the
// weights are all zero or the contour is flat. Allocates nothing; out may be levels.
bool levelContour(const float* levels, const float* weights, int frames, double floorDb, float* out);

// Throws TemplateError for bad examples (the message names the example and why), and
// std::invalid_argument for settings that make no frames.
SyllableTemplate buildTemplate(const std::vector<ExampleSlice>& examples, double sampleRate,
                               const DetectorSettings& settings);

}  // namespace tirra::feedback
