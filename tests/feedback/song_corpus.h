#pragma once
// A generated song corpus for the syllable detector's tests and benchmark: a bird's song
// of 4-6 syllables (harmonic stacks with frequency modulation and envelopes, 30-150 ms),
// sung in renditions that vary in timing and pitch, with syllables like the target (its
// shape at another pitch or with another sweep) and cage noise (broadband hiss, wing
// flaps, clicks) at a chosen signal-to-noise ratio. Seeded and deterministic: the same
// seed gives the same samples on every machine.
#include <cstdint>
#include <utility>
#include <vector>

namespace tirra::feedback::corpus {

struct Syllable {
  double durationS = 0.05;
  double f0StartHz = 3000;  // the fundamental's linear sweep ...
  double f0EndHz = 3000;
  double fmDepth = 0;       // ... with a vibrato of this share of it
  double fmRateHz = 0;
  double harmonics[5] = {1, 0, 0, 0, 0};  // amplitude of each harmonic
  double attackS = 0.005;
  double releaseS = 0.01;
};

struct Bird {
  std::vector<Syllable> song;     // the motif, in order
  std::vector<double> gapsS;      // silence after each syllable of the motif
  int target = 0;                 // the target's place in the motif
  std::vector<Syllable> similar;  // like the target: shifted pitch or another FM slope
};

// A bird whose motif has `syllables` syllables (4-6) with a target of about 40 ms (a slice
// of it fits the 50 ms a template takes) and two syllables like it.
Bird makeBird(std::uint64_t seed, int syllables = 5);

struct RenderSettings {
  std::uint64_t seed = 1;
  double sampleRate = 44100;
  int songs = 10;
  double snrDb = 30;            // song against the cage's hiss, over each syllable's sound
  bool cageEvents = true;       // wing flaps and clicks besides the hiss
  double timingJitter = 0.07;   // each syllable's length and gap, +- this share
  double pitchJitter = 0.025;   // each syllable's pitch, +- this share
  double withoutTargetShare = 0;  // songs whose target is sung as a similar syllable
  bool similarInMotif = true;   // a similar syllable sung in every song, after the target
  double levelDb = -12;         // the syllables' peak level
  double pauseS = 0.6;          // silence (cage noise) between songs, +- half
  double leadS = 0.3;           // cage noise before the first song
};

struct Recording {
  double sampleRate = 44100;
  std::vector<float> samples;
  std::vector<std::uint64_t> targetBegins;  // each target rendition: its first sample
  std::vector<std::uint64_t> targetEnds;    // ... and one past its last
  std::vector<std::uint64_t> similarEnds;   // each similar syllable's end
  // The cage's events: each wing flap's and click's first sample and one past its last.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> flaps, clicks;
  double seconds() const;
};

Recording render(const Bird& bird, const RenderSettings& settings);

// `count` target renditions cut from a recording as a user drags over them: from each
// begin to each end, each moved by up to marginMs either way (seeded).
std::vector<std::vector<float>> cutExamples(const Recording& r, int count, double sampleRate, std::uint64_t seed,
                                           double marginMs);

}  // namespace tirra::feedback::corpus
