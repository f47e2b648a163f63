#pragma once
// The sonogram of a recording: a short-time Fourier transform (Hann window, FFTW) giving
// the power of every frequency bin in every frame, in decibels. Plain C++, no window:
// a worker thread computes it, tests and benchmarks call it directly.
#include <cstddef>
#include <vector>

namespace tirra::sono {

struct SonogramSettings {
  int fftSize = 512;  // samples per frame (a power of two is fastest); 86 Hz bins at 44.1 kHz
  int hop = 128;      // samples from one frame to the next; 2.9 ms at 44.1 kHz
};

struct Sonogram {
  double sampleRate = 0;
  int fftSize = 0;
  int hop = 0;
  int frames = 0;
  int bins = 0;             // fftSize / 2 + 1, from 0 Hz to half the sample rate
  std::vector<float> db;    // frames x bins, frame-major: power in dB (full scale sine ~ 0 dB)

  float at(int frame, int bin) const { return db[std::size_t(frame) * bins + bin]; }
  // Centre of a frame in seconds from the recording's start.
  double frameTime(int frame) const { return (double(frame) * hop + fftSize / 2.0) / sampleRate; }
  double binFrequency(int bin) const { return bin * sampleRate / fftSize; }
  double binWidth() const { return sampleRate / fftSize; }
  // The bin of the largest power in a frame.
  int peakBin(int frame) const;
};

// Samples as floats in -1..1. Fewer samples than one frame give one frame, zero-padded;
// no samples give an empty sonogram (frames 0).
Sonogram computeSonogram(const float* samples, std::size_t count, double sampleRate,
                         const SonogramSettings& settings = {});

}  // namespace tirra::sono
