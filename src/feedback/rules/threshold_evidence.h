#pragma once
// Evidence for a channel's threshold: its last kept recordings scored against the
// template, with the marks where the user says the target is. The scores at the marks
// (hits) and those of the best-matching places elsewhere (what would be false matches at
// a low threshold) show where a threshold can go; the suggestion lies between them.
#include "feedback/rules/syllable_template.h"

#include <cstdint>
#include <vector>

namespace tirra::feedback {

struct MarkedRecording {
  std::vector<float> samples;
  std::vector<std::uint64_t> marks;  // where a target rendition ends: samples from the start
};

struct ThresholdEvidence {
  std::vector<float> hits;       // per mark, in order: the best score ending near it
  std::vector<float> elsewhere;  // the score peaks away from every mark, highest first
  float suggestedThreshold = 0;
  int missesAtSuggested = 0;     // hits under the suggestion
  int falseAtSuggested = 0;      // peaks elsewhere at or over it
  double seconds = 0;            // sound scored
};

// A hit is the best frame ending within settings.markToleranceMs of its mark. Peaks
// elsewhere are the frames that outscore every other frame within settings.refractoryMs
// either side (as the detector would take them), ending farther than the tolerance from
// every mark. The suggestion is the middle of the widest gap between sorted scores that
// leaves the fewest hits under it plus peaks elsewhere at or over it. Throws
// std::invalid_argument when no recording has a mark.
ThresholdEvidence scoreRecordings(const SyllableTemplate& t, const std::vector<MarkedRecording>& recordings,
                                  const DetectorSettings& settings);

}  // namespace tirra::feedback
