// The sonogram: where the power of a known sound lies, frame by frame.
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

#include "recording/sonogram/sonogram.h"

namespace {

using tirra::sono::computeSonogram;
using tirra::sono::Sonogram;

constexpr double kRate = 44100;

// A linear sweep from f0 to f1 Hz over seconds, at the given amplitude.
std::vector<float> sweep(double f0, double f1, double seconds, double amplitude = 0.5) {
  std::vector<float> s(std::size_t(seconds * kRate));
  for (std::size_t n = 0; n < s.size(); ++n) {
    const double t = n / kRate;
    s[n] = float(amplitude * std::sin(2 * M_PI * (f0 * t + (f1 - f0) * t * t / (2 * seconds))));
  }
  return s;
}

// The frame whose centre lies nearest a moment.
int frameAt(const Sonogram& g, double t) {
  int best = 0;
  for (int f = 0; f < g.frames; ++f)
    if (std::abs(g.frameTime(f) - t) < std::abs(g.frameTime(best) - t)) best = f;
  return best;
}

TEST(Sonogram, ARisingSweepPeaksAtItsFrequencyOverTime) {
  // 1 kHz to 8 kHz in two seconds: the sweep's frequency at each moment.
  const std::vector<float> s = sweep(1000, 8000, 2.0);
  const Sonogram g = computeSonogram(s.data(), s.size(), kRate);
  ASSERT_GT(g.frames, 600);
  ASSERT_EQ(g.bins, 257);
  struct Case {
    double t;
    double hz;
  } cases[] = {{0.05, 1175}, {0.25, 1875}, {0.5, 2750}, {1.0, 4500}, {1.5, 6250}, {1.75, 7125}, {1.95, 7825}};
  for (const Case& c : cases) {
    const int f = frameAt(g, c.t);
    EXPECT_NEAR(g.binFrequency(g.peakBin(f)), c.hz, g.binWidth()) << "at " << c.t << " s";
  }
}

TEST(Sonogram, AFallingSweepAndPureTonesPeakWhereTheyShould) {
  struct Case {
    double f0, f1;
    double t, hz;
  } cases[] = {
      {9000, 2000, 0.5, 7250},  // falling: 9 kHz to 2 kHz over 2 s
      {9000, 2000, 1.5, 3750},
      {3000, 3000, 1.0, 3000},  // a steady tone
      {440, 440, 0.2, 440},     // a low one, five bins up
      {15000, 15000, 1.0, 15000},
  };
  for (const Case& c : cases) {
    const std::vector<float> s = sweep(c.f0, c.f1, 2.0);
    const Sonogram g = computeSonogram(s.data(), s.size(), kRate);
    EXPECT_NEAR(g.binFrequency(g.peakBin(frameAt(g, c.t))), c.hz, g.binWidth()) << c.f0 << "->" << c.f1 << " at " << c.t;
  }
}

TEST(Sonogram, LevelsAreInDecibelsOfFullScale) {
  const std::vector<float> half = sweep(3000, 3000, 0.5, 0.5);
  const Sonogram g = computeSonogram(half.data(), half.size(), kRate);
  const int f = g.frames / 2;
  EXPECT_NEAR(g.at(f, g.peakBin(f)), -6.0, 1.5);  // half of full scale
  EXPECT_LT(g.at(f, 200), -60.0);                  // far from the tone: near silence
}

TEST(Sonogram, ShortAndEmptyRecordingsAndTheFrameCount) {
  const std::vector<float> s = sweep(2000, 2000, 1.0);
  struct Case {
    std::size_t samples;
    int frames;
  } cases[] = {{0, 0}, {1, 1}, {100, 1}, {512, 1}, {513, 2}, {640, 2}, {641, 3}, {44100, 342}};
  for (const Case& c : cases) {
    const Sonogram g = computeSonogram(s.data(), c.samples, kRate);
    EXPECT_EQ(g.frames, c.frames) << c.samples << " samples";
    EXPECT_EQ(g.db.size(), std::size_t(c.frames) * g.bins);
  }
}

}  // namespace
