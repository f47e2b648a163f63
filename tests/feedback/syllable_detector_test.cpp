// The syllable detector behind targeted feedback, on a generated bird: its template's
// input errors, matches where the target ends and nowhere else, the refractory time,
// level, block sizes, and the evidence for the threshold.
#include "feedback/rules/syllable_detector.h"
#include "feedback/rules/syllable_template.h"
#include "feedback/rules/threshold_evidence.h"
#include "feedback/song_corpus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

// Allocations counted while a test asks (the detector's feed() must make none).
namespace {
std::atomic<bool> countAllocations{false};
std::atomic<long> allocations{0};
}  // namespace
void* operator new(std::size_t n) {
  if (countAllocations) ++allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace tirra::feedback;
namespace corpus = tirra::feedback::corpus;

constexpr double kRate = 44100;

struct Trained {
  corpus::Bird bird;
  DetectorSettings settings;
  SyllableTemplate syllable;
  ThresholdEvidence evidence;
  std::size_t trainingMarks = 0;
};

MarkedRecording marked(const corpus::Recording& r) { return {r.samples, r.targetEnds}; }

// One bird, its template from four renditions and its threshold from a few recordings,
// made once for all the tests.
const Trained& trained() {
  static const Trained t = [] {
    Trained x;
    x.bird = corpus::makeBird(7);
    corpus::RenderSettings rs;
    rs.seed = 100;
    rs.songs = 6;
    rs.snrDb = 35;
    const corpus::Recording examples = corpus::render(x.bird, rs);
    std::vector<ExampleSlice> slices;
    for (auto& s : corpus::cutExamples(examples, 4, kRate, 5, 0)) slices.push_back({s});
    x.syllable = buildTemplate(slices, kRate, x.settings);
    std::vector<MarkedRecording> training;
    for (int i = 0; i < 3; ++i) {
      rs.seed = 200 + std::uint64_t(i);
      rs.songs = 8;
      rs.snrDb = 20 + 5 * i;
      rs.withoutTargetShare = 0.3;
      training.push_back(marked(corpus::render(x.bird, rs)));
      x.trainingMarks += training.back().marks.size();
    }
    x.evidence = scoreRecordings(x.syllable, training, x.settings);
    x.settings.threshold = x.evidence.suggestedThreshold;
    return x;
  }();
  return t;
}

std::vector<Match> detect(const SyllableTemplate& t, const DetectorSettings& s, const std::vector<float>& samples,
                          std::size_t block) {
  SyllableDetector d(t, s);
  std::vector<Match> out;
  for (std::size_t i = 0; i < samples.size(); i += block)
    d.feed(samples.data() + i, std::min(block, samples.size() - i), out);
  return out;
}

// A match answers a target when the detector decided within the feedback's delay budget
// of the target's end: from two hops before it to three after (4.4 ms at 44.1 kHz).
// Where in that window it decides is measured over many renditions (DecidesCloseToTheEnd
// below, and the benchmark), as the goal is stated: a median and a spread.
bool answers(const Match& m, std::uint64_t end, int hop) {
  return m.decidedAt + 2 * std::uint64_t(hop) >= end && m.decidedAt <= end + 3 * std::uint64_t(hop);
}

double ms(double samples) { return samples * 1000 / kRate; }

// ---------------------------------------------------------------------------------------
// The template's input errors.

std::vector<float> tone(double ms, double hz, float level) {
  std::vector<float> x(std::size_t(ms * kRate / 1000));
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = level * float(std::sin(2 * M_PI * hz * double(i) / kRate));
  return x;
}

struct TemplateErrorCase {
  const char* name;
  std::vector<std::vector<float>> examples;
  const char* message;  // a part of the error's text
};

class TemplateErrors : public ::testing::TestWithParam<TemplateErrorCase> {};

TEST_P(TemplateErrors, AreRefusedWithAClearMessage) {
  std::vector<ExampleSlice> slices;
  for (const auto& e : GetParam().examples) slices.push_back({e});
  try {
    buildTemplate(slices, kRate, DetectorSettings{});
    FAIL() << "no error for " << GetParam().name;
  } catch (const TemplateError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateErrors,
    ::testing::Values(
        TemplateErrorCase{"none", {}, "no examples"},
        TemplateErrorCase{"short", {tone(20, 3000, 0.3f), tone(4, 3000, 0.3f)}, "example 2 is 3.99 ms long"},
        TemplateErrorCase{"long", {tone(51, 3000, 0.3f)}, "at most 50 ms"},
        TemplateErrorCase{"silent", {tone(20, 3000, 0.3f), std::vector<float>(882, 0.0f)}, "example 2 is silent"},
        TemplateErrorCase{"quiet", {tone(20, 3000, 0.0005f)}, "example 1 is silent"},
        TemplateErrorCase{"outOfBand", {tone(30, 120, 0.5f)}, "no sound in the song band"},
        TemplateErrorCase{"notANumber", {std::vector<float>(882, std::nanf(""))}, "not a number"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SyllableTemplate, ShortAndLongestSlicesMakeFrames) {
  for (double ms : {5.1, 50.0}) {
    const SyllableTemplate t = buildTemplate({{tone(ms, 3000, 0.3f)}}, kRate, DetectorSettings{});
    const int expected = ms < 256 * 1000 / kRate ? 1 : int((std::size_t(ms * kRate / 1000) - 256) / 64) + 1;
    EXPECT_EQ(t.frames, expected) << ms;
    EXPECT_GE(t.shapedFrames, 1) << ms;
    EXPECT_EQ(t.logSpectra.size(), std::size_t(t.frames) * t.bins);
  }
}

// ---------------------------------------------------------------------------------------
// Matches in song.

struct SongCase {
  const char* name;
  double snrDb;
  double withoutTargetShare;
  bool similarInMotif;
  std::uint64_t seed;
};

class Songs : public ::testing::TestWithParam<SongCase> {};

// Every target rendition is matched once, close to its end; nothing else is (similar
// syllables, cage noise, the rest of the song). A match is decided one hop after the
// frame it places the slice's end at.
TEST_P(Songs, MatchEachTargetAtItsEndAndNothingElse) {
  const Trained& t = trained();
  corpus::RenderSettings rs;
  rs.seed = GetParam().seed;
  rs.songs = 8;
  rs.snrDb = GetParam().snrDb;
  rs.withoutTargetShare = GetParam().withoutTargetShare;
  rs.similarInMotif = GetParam().similarInMotif;
  const corpus::Recording r = corpus::render(t.bird, rs);
  if (GetParam().withoutTargetShare < 1) {
    ASSERT_GT(r.targetEnds.size(), 0u);
  }
  ASSERT_GT(r.similarEnds.size(), 0u);
  const std::vector<Match> matches = detect(t.syllable, t.settings, r.samples, 64);
  std::vector<std::uint64_t> unmatched = r.targetEnds;
  for (const Match& m : matches) {
    EXPECT_EQ(m.decidedAt, m.endSample + std::uint64_t(t.settings.hop));
    auto near = std::find_if(unmatched.begin(), unmatched.end(),
                             [&](std::uint64_t end) { return answers(m, end, t.settings.hop); });
    long nearest = 1L << 40;
    for (std::uint64_t end : r.targetEnds)
      if (std::labs(long(m.decidedAt) - long(end)) < std::labs(nearest)) nearest = long(m.decidedAt) - long(end);
    EXPECT_NE(near, unmatched.end()) << "a match decided at " << m.decidedAt << " (" << nearest
                                     << " from the nearest target's end, score " << m.score << ", threshold "
                                     << t.settings.threshold << ") answers no target";
    if (near != unmatched.end()) unmatched.erase(near);
  }
  EXPECT_TRUE(unmatched.empty()) << unmatched.size() << " of " << r.targetEnds.size() << " targets unmatched";
}

INSTANTIATE_TEST_SUITE_P(Cases, Songs,
                         ::testing::Values(SongCase{"quietCage", 40, 0.0, true, 11},
                                           SongCase{"noisyCage", 20, 0.0, true, 12},
                                           SongCase{"someSongsWithoutTarget", 30, 0.5, true, 13},
                                           SongCase{"noSongWithTarget", 30, 1.0, true, 14},
                                           SongCase{"withoutTargetOnlyNearMisses", 30, 1.0, false, 15}),
                         [](const auto& info) { return std::string(info.param.name); });

// Over many renditions (four levels of cage noise, timing and pitch jitter as sung), the
// detector decides close to the target's end: the median within about a hop after it (at
// most one and a half: the decision waits a hop to see the score fall), the spread under
// a millisecond.
TEST(SyllableDetector, DecidesCloseToTheEnd) {
  const Trained& t = trained();
  std::vector<double> late;
  for (double snr : {20.0, 25.0, 30.0, 40.0}) {
    corpus::RenderSettings rs;
    rs.seed = 70 + std::uint64_t(snr);
    rs.songs = 12;
    rs.snrDb = snr;
    const corpus::Recording r = corpus::render(t.bird, rs);
    for (const Match& m : detect(t.syllable, t.settings, r.samples, 64))
      for (std::uint64_t end : r.targetEnds)
        if (answers(m, end, t.settings.hop)) late.push_back(ms(double(m.decidedAt) - double(end)));
  }
  ASSERT_GE(late.size(), 40u);
  std::sort(late.begin(), late.end());
  double mean = 0, sq = 0;
  for (double x : late) mean += x;
  mean /= double(late.size());
  for (double x : late) sq += (x - mean) * (x - mean);
  const double median = late[late.size() / 2], sd = std::sqrt(sq / double(late.size() - 1));
  EXPECT_GE(median, -0.5) << "decided before the target had ended";
  EXPECT_LE(median, 1.5 * ms(t.settings.hop)) << "about one hop after the end";
  EXPECT_LT(sd, 1.0);
}

// A rendition sung a few per cent off the template's pitch, or faster or slower, still
// matches at its end (the pitch tolerance and the warp); a syllable like the target a
// tenth or more away does not.
struct OffKeyCase {
  const char* name;
  double pitch;  // the target's fundamental, times this
  double tempo;  // its length, times this
  bool matches;
};

class OffKey : public ::testing::TestWithParam<OffKeyCase> {};

TEST_P(OffKey, MatchesWithinTheTolerancesOnly) {
  const Trained& t = trained();
  corpus::Bird bird = t.bird;
  corpus::Syllable& target = bird.song[std::size_t(bird.target)];
  target.f0StartHz *= GetParam().pitch;
  target.f0EndHz *= GetParam().pitch;
  target.durationS *= GetParam().tempo;
  corpus::RenderSettings rs;
  rs.seed = 91;
  rs.songs = 6;
  rs.snrDb = 30;
  rs.timingJitter = 0;
  rs.pitchJitter = 0;
  rs.similarInMotif = false;
  const corpus::Recording r = corpus::render(bird, rs);
  const std::vector<Match> matches = detect(t.syllable, t.settings, r.samples, 64);
  std::size_t answered = 0;
  for (const Match& m : matches)
    for (std::uint64_t end : r.targetEnds) answered += answers(m, end, t.settings.hop);
  if (GetParam().matches) {
    EXPECT_EQ(answered, r.targetEnds.size());
    EXPECT_EQ(matches.size(), r.targetEnds.size());
  } else {
    EXPECT_EQ(answered, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, OffKey,
                         ::testing::Values(OffKeyCase{"asTrained", 1.0, 1.0, true},
                                           OffKeyCase{"higher3pc", 1.03, 1.0, true},
                                           OffKeyCase{"lower3pc", 0.97, 1.0, true},
                                           OffKeyCase{"faster7pc", 1.0, 0.93, true},
                                           OffKeyCase{"slower7pc", 1.0, 1.07, true},
                                           OffKeyCase{"higherAndSlower", 1.025, 1.07, true},
                                           OffKeyCase{"tenPcHigher", 1.10, 1.0, false},
                                           OffKeyCase{"tenPcLower", 0.90, 1.0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// The refractory time: two renditions close together.

struct RefractoryCase {
  const char* name;
  double gapMs;        // from the first rendition's end to the second's
  double refractoryMs;
  std::size_t matches;
};

class Refractory : public ::testing::TestWithParam<RefractoryCase> {};

TEST_P(Refractory, HoldsBackASecondMatch) {
  const Trained& t = trained();
  corpus::RenderSettings rs;
  rs.seed = 21;
  rs.songs = 1;
  rs.snrDb = 40;
  rs.cageEvents = false;
  const corpus::Recording r = corpus::render(t.bird, rs);
  ASSERT_EQ(r.targetEnds.size(), 1u);
  const std::vector<float> one(r.samples.begin() + long(r.targetBegins[0]), r.samples.begin() + long(r.targetEnds[0]));
  std::vector<float> stream(std::size_t(0.1 * kRate), 0.0f);
  const std::size_t gap = std::size_t(GetParam().gapMs * kRate / 1000);
  const std::size_t firstEnd = stream.size() + one.size();
  stream.insert(stream.end(), one.begin(), one.end());
  stream.resize(firstEnd + gap - one.size(), 0.0f);
  stream.insert(stream.end(), one.begin(), one.end());
  stream.resize(stream.size() + std::size_t(0.1 * kRate), 0.0f);
  DetectorSettings s = t.settings;
  s.refractoryMs = GetParam().refractoryMs;
  const std::vector<Match> matches = detect(t.syllable, s, stream, 64);
  ASSERT_EQ(matches.size(), GetParam().matches);
  EXPECT_TRUE(answers(matches[0], firstEnd, s.hop)) << matches[0].decidedAt << " for " << firstEnd;
  if (matches.size() == 2) {
    EXPECT_TRUE(answers(matches[1], firstEnd + gap, s.hop)) << matches[1].decidedAt << " for " << firstEnd + gap;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Refractory,
                         ::testing::Values(RefractoryCase{"secondWithin", 80, 100, 1},
                                           RefractoryCase{"secondAfter", 120, 100, 2},
                                           RefractoryCase{"shortRefractory", 60, 30, 2},
                                           RefractoryCase{"longRefractory", 250, 300, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Level, and blocks of any size.

class Level : public ::testing::TestWithParam<double> {};

TEST_P(Level, ChangesOf20DbStillMatch) {
  const Trained& t = trained();
  corpus::RenderSettings rs;
  rs.seed = 31;
  rs.songs = 6;
  rs.snrDb = 30;
  rs.levelDb = -26;  // room for +20 dB without clipping
  corpus::Recording r = corpus::render(t.bird, rs);
  const float gain = float(std::pow(10.0, GetParam() / 20));
  for (float& v : r.samples) v *= gain;
  const std::vector<Match> matches = detect(t.syllable, t.settings, r.samples, 256);
  ASSERT_EQ(matches.size(), r.targetEnds.size());
  for (std::size_t i = 0; i < matches.size(); ++i)
    EXPECT_TRUE(answers(matches[i], r.targetEnds[i], t.settings.hop)) << i << ": " << matches[i].decidedAt << " for "
                                                                       << r.targetEnds[i];
}

INSTANTIATE_TEST_SUITE_P(Gains, Level, ::testing::Values(-20.0, 0.0, 20.0));

TEST(SyllableDetector, BlocksOfAnySizeGiveTheSameMatches) {
  const Trained& t = trained();
  corpus::RenderSettings rs;
  rs.seed = 41;
  rs.songs = 5;
  rs.snrDb = 25;
  rs.withoutTargetShare = 0.3;
  const corpus::Recording r = corpus::render(t.bird, rs);
  DetectorSettings loose = t.settings;
  loose.threshold = t.settings.threshold * 0.6;  // more matches, near misses among them
  const std::vector<Match> whole = detect(t.syllable, loose, r.samples, r.samples.size());
  ASSERT_GE(whole.size(), r.targetEnds.size());
  for (std::size_t block : {1, 7, 63, 64, 65, 441, 4096})
    EXPECT_EQ(detect(t.syllable, loose, r.samples, block), whole) << "blocks of " << block;
}

TEST(SyllableDetector, FeedAllocatesNothing) {
  const Trained& t = trained();
  corpus::RenderSettings rs;
  rs.seed = 51;
  rs.songs = 3;
  const corpus::Recording r = corpus::render(t.bird, rs);
  SyllableDetector d(t.syllable, t.settings);
  std::vector<Match> out;
  out.reserve(16);
  allocations = 0;
  countAllocations = true;
  for (std::size_t i = 0; i < r.samples.size(); i += 64) {
    d.feed(r.samples.data() + i, std::min<std::size_t>(64, r.samples.size() - i), out);
    if (out.size() > 8) out.clear();
  }
  countAllocations = false;
  EXPECT_EQ(allocations.load(), 0);
  EXPECT_EQ(d.samplesFed(), r.samples.size());
}

// ---------------------------------------------------------------------------------------
// The threshold's evidence.

TEST(ThresholdEvidence, SeparatesHitsFromElsewhere) {
  const Trained& t = trained();
  const ThresholdEvidence& ev = t.evidence;
  ASSERT_EQ(ev.hits.size(), t.trainingMarks);
  ASSERT_FALSE(ev.elsewhere.empty());
  const float lowestHit = *std::min_element(ev.hits.begin(), ev.hits.end());
  EXPECT_GT(lowestHit, ev.elsewhere.front());
  EXPECT_GT(ev.suggestedThreshold, ev.elsewhere.front());
  EXPECT_LT(ev.suggestedThreshold, lowestHit);
  EXPECT_EQ(ev.missesAtSuggested, 0);
  EXPECT_EQ(ev.falseAtSuggested, 0);
  EXPECT_TRUE(std::is_sorted(ev.elsewhere.begin(), ev.elsewhere.end(), std::greater<float>()));
}

TEST(ThresholdEvidence, HitsFollowTheMarks) {
  const Trained& t = trained();
  corpus::RenderSettings rs;
  rs.seed = 61;
  rs.songs = 4;
  const corpus::Recording r = corpus::render(t.bird, rs);
  // The true marks, then each moved by a syllable's length: hits there are poor.
  MarkedRecording moved = marked(r);
  for (auto& m : moved.marks) m -= std::uint64_t(0.06 * kRate);
  const ThresholdEvidence right = scoreRecordings(t.syllable, {marked(r)}, t.settings);
  const ThresholdEvidence wrong = scoreRecordings(t.syllable, {moved}, t.settings);
  ASSERT_EQ(right.hits.size(), r.targetEnds.size());
  ASSERT_EQ(wrong.hits.size(), r.targetEnds.size());
  for (std::size_t i = 0; i < right.hits.size(); ++i) EXPECT_GT(right.hits[i], wrong.hits[i] + 0.2f) << i;
  EXPECT_NEAR(right.seconds, r.seconds(), 1e-9);
}

TEST(ThresholdEvidence, RecordingsWithoutMarksAreRefused) {
  const Trained& t = trained();
  EXPECT_THROW(scoreRecordings(t.syllable, {}, t.settings), std::invalid_argument);
  EXPECT_THROW(scoreRecordings(t.syllable, {MarkedRecording{std::vector<float>(44100, 0.0f), {}}}, t.settings),
               std::invalid_argument);
}

}  // namespace
