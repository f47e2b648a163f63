/*
 * Judges whether a plan can be used and supplies the small calculations around an answer: the
 * hours, the catch draw and the noise itself. The functions keep no state, so a result depends on
 * the arguments alone and they can be called from different threads.
 */
#include "feedback/rules/feedback_plan.h"

#include <cmath>
#include <random>

namespace tirra::feedback {

std::string planProblem(const FeedbackPlan& plan) {
  if (plan.examples.empty()) return "no target yet: drag over the syllable on a kept recording's sonogram";
  // The range tests are written as "not inside" because each comparison with NaN is false: a NaN
  // is refused here, where a plain "outside" test would let it pass.
  if (!(plan.threshold > 0 && plan.threshold < 1)) return "the threshold must lie between 0 and 1";
  if (!(plan.refractoryMs >= 0 && plan.refractoryMs <= 60000)) return "the refractory time must lie between 0 and 60000 ms";
  if (!(plan.catchPercent >= 0 && plan.catchPercent <= 100)) return "the catch share must lie between 0 and 100 %";
  if (!(plan.steadyDelayMs >= 0 && plan.steadyDelayMs <= 100)) return "the steady delay must lie between 0 and 100 ms";
  if (plan.answer == AnswerKind::Noise) {
    if (!(plan.noiseMs >= 1 && plan.noiseMs <= 5000)) return "the noise must last between 1 and 5000 ms";
    if (!(plan.noiseLevelDb <= 0 && plan.noiseLevelDb >= -90)) return "the noise level must lie between -90 and 0 dB";
  } else if (plan.soundFile.empty()) {
    return "no sound file chosen for the answer";
  }
  if (plan.fromMinute < 0 || plan.fromMinute >= 1440 || plan.toMinute < 0 || plan.toMinute >= 1440)
    return "the hours must lie within the day";
  return {};
}

// The last minute is excluded. From 1320 to 360 (22:00 to 6:00) minutes 1380 and 300 are inside,
// 360 is not.
bool withinHours(const FeedbackPlan& plan, int minuteOfDay) {
  if (plan.fromMinute == plan.toMinute) return true;
  if (plan.fromMinute < plan.toMinute) return minuteOfDay >= plan.fromMinute && minuteOfDay < plan.toMinute;
  return minuteOfDay >= plan.fromMinute || minuteOfDay < plan.toMinute;  // over midnight
}

// With a share of 25 a draw of 0.2 is a catch and 0.3 is not. As the draw stays below 1, a share
// of 0 gives no catches and 100 gives nothing else.
bool isCatch(double catchPercent, double draw) { return draw * 100.0 < catchPercent; }

std::vector<float> whiteNoise(double ms, double levelDb, double sampleRate, std::uint64_t seed) {
  const auto n = static_cast<std::size_t>(std::llround(ms * sampleRate / 1000.0));
  std::vector<float> out(n);
  // Uniform noise in -a..a has an RMS of a / sqrt(3); the level is the peak's.
  const float a = static_cast<float>(std::pow(10.0, levelDb / 20.0));
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<float> u(-a, a);
  for (float& s : out) s = u(gen);
  return out;
}

}  // namespace tirra::feedback
