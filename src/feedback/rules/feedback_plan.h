#pragma once
// A channel's song-targeted feedback as the user set it, and the decisions made on every
// match: whether the station answers (within its hours, outside the refractory time,
// the catch ratio drawn) and what it plays. Plain C++, no Qt: the sound thread, the
// window and the tests share it.
#include <cstdint>
#include <string>
#include <vector>

#include "feedback/rules/syllable_template.h"

namespace tirra::feedback {

// One example of the target: a slice of a kept recording the user dragged over.
struct TargetExample {
  std::string file;       // the kept recording it came from (for the user; may be gone later)
  double startMs = 0;     // the slice within it
  double endMs = 0;
  std::vector<float> samples;  // the slice itself (-1..1), kept with the target
};

enum class AnswerKind { Noise, Sound };

struct FeedbackPlan {
  bool on = false;
  std::vector<TargetExample> examples;  // the template is made from these
  double threshold = 0.6;
  double refractoryMs = 100;
  double catchPercent = 0;   // matches answered by nothing, at random
  // The answer's first sample this long after the target's end, where the path is quicker
  // (a steady delay: less jitter); 0: as soon as it can.
  double steadyDelayMs = 0;
  AnswerKind answer = AnswerKind::Noise;
  double noiseMs = 50;       // white noise: its length and level (dB below full scale)
  double noiseLevelDb = -10;
  std::string soundFile;     // AnswerKind::Sound: a WAV file
  // When it answers: from..to in minutes of the day (to < from spans midnight; equal:
  // all day), or only while one of the channel's sessions runs.
  int fromMinute = 0;
  int toMinute = 0;
  bool onlyInSessions = false;
};

// Where a plan cannot be used as it stands: the user's words for it, empty when fine.
std::string planProblem(const FeedbackPlan& plan);

// True when the plan answers at this minute of the day (0..1439), sessions aside.
bool withinHours(const FeedbackPlan& plan, int minuteOfDay);

// The catch draw: a match is a catch when the draw (uniform in [0, 1)) falls under the
// catch share.
bool isCatch(double catchPercent, double draw);

// White noise of the plan's length and level at the rate given, from a seeded generator
// (the same seed, the same noise).
std::vector<float> whiteNoise(double ms, double levelDb, double sampleRate, std::uint64_t seed);

}  // namespace tirra::feedback
