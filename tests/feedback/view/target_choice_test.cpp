// The target editor's plain rules: which slices can be a target, the marks per recording,
// the evidence in words, the threshold's range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "feedback/view/target_choice.h"

namespace tirra::feedback {
namespace {

// Both ends of the range are accepted: 5.0 and 50.0 pass, 4.99 and 50.02 do not. A refusal shows
// the length with one decimal, but with two where one would round it onto the limit: 4.99 would
// read as 5.0 and seem to contradict the message.
TEST(SliceProblem, AcceptsFiveToFiftyMsAndSaysWhyNot) {
  struct Case {
    double ms;
    const char* problem;  // empty: accepted
  } cases[] = {
      {5.0, ""},
      {5.011, ""},  // 221 samples at 44.1 kHz
      {40.0, ""},
      {50.0, ""},
      {4.99, "A target is 5 to 50 ms long; this is 4.99 ms"},
      {50.02, "A target is 5 to 50 ms long; this is 50.02 ms"},  // not "50.0"
      {73.0, "A target is 5 to 50 ms long; this is 73.0 ms"},
      {0.0, "A target is 5 to 50 ms long; this is 0.0 ms"},
      {1250.4, "A target is 5 to 50 ms long; this is 1250.4 ms"},
  };
  for (const Case& c : cases) EXPECT_EQ(sliceProblem(c.ms), c.problem) << c.ms << " ms";
  // NaN compares false with both limits, so a check that refuses only what is below 5 or above 50
  // would let it through. The wording is left open; there must just be a reason.
  EXPECT_FALSE(sliceProblem(std::numeric_limits<double>::quiet_NaN()).empty());
}

// An example counts by its end, not its start, so 100 to 130 gives 130. Files that have examples
// come first, then files known only from marks.
TEST(MarksByRecording, GroupsExampleEndsAndMarksByFileOnceEach) {
  auto example = [](const char* file, double start, double end) {
    TargetExample e;
    e.file = file;
    e.startMs = start;
    e.endMs = end;
    return e;
  };
  struct Case {
    const char* name;
    std::vector<TargetExample> examples;
    std::vector<TargetMark> marks;
    std::vector<RecordingMarks> expected;
  } cases[] = {
      {"nothing", {}, {}, {}},
      {"examples only, files in first-seen order",
       {example("b.wav", 100, 130), example("a.wav", 50, 80), example("b.wav", 10, 40)},
       {},
       {{"b.wav", {40, 130}}, {"a.wav", {80}}}},
      {"a mark in a file without example",
       {example("a.wav", 50, 80)},
       {{"c.wav", 900}, {"c.wav", 300}},
       {{"a.wav", {80}}, {"c.wav", {300, 900}}}},
      {"an example also marked counts once (within the tolerance)",
       {example("a.wav", 50, 80)},
       {{"a.wav", 84}, {"a.wav", 91}},
       {{"a.wav", {80, 91}}}},
      {"the same place marked twice",
       {},
       {{"a.wav", 500}, {"a.wav", 500}},
       {{"a.wav", {500}}}},
  };
  for (const Case& c : cases) {
    // With a tolerance of 10 ms, the mark at 84 is 4 ms from the example's end at 80 and merges
    // into it, keeping 80; the mark at 91 is 11 ms away and stays.
    const std::vector<RecordingMarks> got = marksByRecording(c.examples, c.marks, 10);
    // The loop indexes expected by got's size, so a mismatch has to end the test here.
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].file, c.expected[i].file) << c.name;
      // Whole lists are compared, so order counts: marks given as 900, 300 must come back as 300,
      // 900.
      EXPECT_EQ(got[i].ms, c.expected[i].ms) << c.name;
    }
  }
}

TEST(EvidenceSummary, SaysHitsElsewhereAndTheSuggestion) {
  // The suggestion and its error counts are set by hand, so these cases check the wording alone
  // and not how a threshold is found.
  auto evidence = [](std::vector<float> hits, std::vector<float> elsewhere, float t, int misses, int falses) {
    ThresholdEvidence e;
    e.hits = std::move(hits);
    e.elsewhere = std::move(elsewhere);
    e.suggestedThreshold = t;
    e.missesAtSuggested = misses;
    e.falseAtSuggested = falses;
    return e;
  };
  // Scores arrive unsorted: 0.93, 0.71, 0.8 must read as 0.71-0.93. A single hit is shown as one
  // number, and an empty elsewhere has no maximum, so it gets its own phrase. The nouns follow
  // their counts: 1 miss, 0 misses.
  struct Case {
    ThresholdEvidence e;
    const char* text;
  } cases[] = {
      {evidence({0.93f, 0.71f, 0.8f}, {0.52f, 0.3f}, 0.615f, 0, 0),
       "3 marks: hits 0.71-0.93; elsewhere at most 0.52; suggested threshold 0.62 (0 misses, 0 false matches)"},
      {evidence({0.9f}, {}, 0.45f, 0, 0),
       "1 mark: hit 0.90; nothing scored elsewhere; suggested threshold 0.45 (0 misses, 0 false matches)"},
      {evidence({0.4f, 0.9f}, {0.6f, 0.2f}, 0.75f, 1, 1),
       "2 marks: hits 0.40-0.90; elsewhere at most 0.60; suggested threshold 0.75 (1 miss, 1 false match)"},
      {evidence({0.5f, 0.6f, 0.7f}, {0.8f, 0.65f, 0.1f}, 0.55f, 1, 2),
       "3 marks: hits 0.50-0.70; elsewhere at most 0.80; suggested threshold 0.55 (1 miss, 2 false matches)"},
  };
  for (const Case& c : cases) EXPECT_EQ(evidenceSummary(c.e), c.text);
}

TEST(ThresholdInRange, KeepsTheBoxsRange) {
  const double cases[][2] = {{0.0, 0.05}, {0.05, 0.05}, {0.62, 0.62}, {0.99, 0.99}, {1.0, 0.99}, {-3, 0.05}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(thresholdInRange(c[0]), c[1]) << c[0];
  // NaN would pass through a plain clamp unchanged, since its comparisons are all false; it must
  // land on the lower end instead.
  EXPECT_DOUBLE_EQ(thresholdInRange(std::numeric_limits<double>::quiet_NaN()), 0.05);
}

}  // namespace
}  // namespace tirra::feedback
