#pragma once
// What the target editor decides without its window: whether a dragged slice can be an
// example, where the marks of the target's renditions lie in which recording, and the
// words that sum up the threshold's evidence. Plain C++, no Qt.
#include <string>
#include <vector>

#include "feedback/rules/feedback_plan.h"
#include "feedback/rules/threshold_evidence.h"

namespace tirra::feedback {

inline constexpr double kShortestTargetMs = 5;
inline constexpr double kLongestTargetMs = 50;
inline constexpr double kLowestThreshold = 0.05;
inline constexpr double kHighestThreshold = 0.99;

// Why a slice of this length cannot be a target; empty when it can (5 to 50 ms).
std::string sliceProblem(double lengthMs);

// A rendition of the target marked without making an example of it: where it ends.
struct TargetMark {
  std::string file;
  double ms = 0;
};

// The marks of one recording, in ms from its start, ascending.
struct RecordingMarks {
  std::string file;
  std::vector<double> ms;
};

// The recordings to score and their marks: every example's end and every mark, grouped
// by file in the order the files first appear (examples first). Marks closer than
// toleranceMs to one kept before them in the same file are the same rendition (an
// example also marked) and are kept once.
std::vector<RecordingMarks> marksByRecording(const std::vector<TargetExample>& examples,
                                             const std::vector<TargetMark>& marks, double toleranceMs);

// The evidence in a line: "12 marks: hits 0.71-0.93; elsewhere at most 0.52; suggested
// threshold 0.62 (0 misses, 0 false matches)".
std::string evidenceSummary(const ThresholdEvidence& e);

// A threshold the editor's box can hold: 0.05 to 0.99.
double thresholdInRange(double t);

}  // namespace tirra::feedback
