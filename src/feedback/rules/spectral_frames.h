#pragma once
// The frames both the template and the detector are made of: a Hann-windowed FFT (FFTW,
// single precision) of one frame, its power in dB over the song band, and that band's
// shape with the level taken out. Shared so that a template and the stream it is looked
// for in are measured the same way.
#include <cstddef>
#include <vector>

typedef struct fftwf_plan_s* fftwf_plan;

namespace tirra::feedback {

class SpectralFrames {
 public:
  // Throws std::invalid_argument when the band holds no bin of the transform.
  SpectralFrames(int fftSize, double sampleRate, double bandLowHz, double bandHighHz);
  ~SpectralFrames();
  SpectralFrames(const SpectralFrames&) = delete;
  SpectralFrames& operator=(const SpectralFrames&) = delete;

  int fftSize() const { return fftSize_; }
  int firstBin() const { return firstBin_; }
  int bins() const { return bins_; }  // bins in the band

  // The band's power in dB (bins() values) of one frame given as up to two pieces (a ring
  // read from its oldest sample): a[0..na) then b[0..nb), na + nb == fftSize().
  // Returns the power in dB of the band's bins from totalFrom on. Allocates nothing.
  float bandDb(const float* a, std::size_t na, const float* b, std::size_t nb, float* outDb, int totalFrom = 0);

  // The band's shape: the dB values held no lower than floorDb under the frame's peak,
  // less their mean, scaled to unit length. A frame with no shape (flat, as silence is)
  // gives zeros and false. Allocates nothing.
  static bool shape(const float* db, int bins, double floorDb, float* out);

  // The band's values as they would read with every frequency times `factor` (a rendition
  // sung that much higher): out[k] is in[] read at bin (firstBin + k) / factor, linearly
  // between bins and held at the band's edges. in and out must not overlap. Allocates
  // nothing.
  static void pitchWarp(const float* in, int bins, int firstBin, double factor, float* out);

 private:
  int fftSize_ = 0;
  int firstBin_ = 0;
  int bins_ = 0;
  double norm_ = 1;
  std::vector<float> window_;
  float* in_ = nullptr;
  float (*out_)[2] = nullptr;
  fftwf_plan plan_ = nullptr;
};

}  // namespace tirra::feedback
