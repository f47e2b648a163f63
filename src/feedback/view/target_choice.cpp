/*
 * Turns slice lengths, marks and scores into the decisions and texts the editor shows, holding no
 * state between calls. A rejected slice comes back as a sentence to display and an accepted one as
 * an empty string, so callers test for emptiness. Marks are grouped before scoring; the evidence
 * that scoring yields is put into words and its threshold clamped afterwards.
 */
#include "feedback/view/target_choice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tirra::feedback {

namespace {

std::string fixed(double v, int decimals) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

std::string counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string sliceProblem(double lengthMs) {
  if (lengthMs >= kShortestTargetMs && lengthMs <= kLongestTargetMs) return {};
  // Just outside the range a tenth of a ms would read as within it (50.02 as "50.0").
  const double tenths = std::round(lengthMs * 10) / 10;
  // 50.02 rounds to 50.0 and is printed as 50.02, while 50.3 stays outside the range and is
  // printed as 50.3.
  const bool near = tenths >= kShortestTargetMs && tenths <= kLongestTargetMs;
  return "A target is 5 to 50 ms long; this is " + fixed(lengthMs, near ? 2 : 1) + " ms";
}

std::vector<RecordingMarks> marksByRecording(const std::vector<TargetExample>& examples,
                                             const std::vector<TargetMark>& marks, double toleranceMs) {
  std::vector<RecordingMarks> out;
  auto add = [&](const std::string& file, double ms) {
    auto it = std::find_if(out.begin(), out.end(), [&](const RecordingMarks& r) { return r.file == file; });
    if (it == out.end()) {
      out.push_back({file, {}});
      it = out.end() - 1;
    }
    // Only kept marks are compared, in order of arrival: with a tolerance of 5, 100 drops 104 but
    // 108 stays. Sorting waits until all are in.
    for (double m : it->ms)
      if (std::abs(m - ms) < toleranceMs) return;
    it->ms.push_back(ms);
  };
  for (const TargetExample& e : examples) add(e.file, e.endMs);
  for (const TargetMark& m : marks) add(m.file, m.ms);
  for (RecordingMarks& r : out) std::sort(r.ms.begin(), r.ms.end());
  return out;
}

std::string evidenceSummary(const ThresholdEvidence& e) {
  std::string s = counted(e.hits.size(), "mark", "marks");
  if (!e.hits.empty()) {
    const auto [lo, hi] = std::minmax_element(e.hits.begin(), e.hits.end());
    s += *lo == *hi ? ": hit " + fixed(*lo, 2) : ": hits " + fixed(*lo, 2) + "-" + fixed(*hi, 2);
  }
  if (e.elsewhere.empty())
    s += "; nothing scored elsewhere";
  else
    s += "; elsewhere at most " + fixed(*std::max_element(e.elsewhere.begin(), e.elsewhere.end()), 2);
  s += "; suggested threshold " + fixed(e.suggestedThreshold, 2) + " (" +
       counted(std::size_t(e.missesAtSuggested), "miss", "misses") + ", " +
       counted(std::size_t(e.falseAtSuggested), "false match", "false matches") + ")";
  return s;
}

double thresholdInRange(double t) {
  // std::clamp would hand NaN back unchanged. Infinities of either sign also end at the lowest
  // threshold.
  if (!std::isfinite(t)) return kLowestThreshold;
  return std::clamp(t, kLowestThreshold, kHighestThreshold);
}

}  // namespace tirra::feedback
