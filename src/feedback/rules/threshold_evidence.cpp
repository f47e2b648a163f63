/*
 * Scores whole recordings against a template and picks the threshold that best parts marked
 * renditions from everything else. Each recording runs through one FrameScorer into a trace of
 * frame scores. Frames near a mark give that mark's hit, and the trace's peaks away from the marks
 * go to the other list. Both lists, pooled over the recordings, then supply the candidate cuts.
 */
#include "feedback/rules/threshold_evidence.h"

#include "feedback/rules/syllable_detector.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tirra::feedback {

namespace {

struct Scored {
  std::uint64_t end;
  float score;
};

// The peaks of a score trace, each the highest frame within `radius` samples of it.
std::vector<Scored> peaks(const std::vector<Scored>& trace, std::uint64_t radius) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < trace.size(); ++i)
    if (trace[i].score > 0) order.push_back(i);
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    // Equal scores go earlier frame first, which keeps the result the same from run to run.
    return trace[a].score != trace[b].score ? trace[a].score > trace[b].score : a < b;
  });
  std::vector<char> covered(trace.size(), 0);
  std::vector<Scored> out;
  // Frames lie evenly one hop apart, so the radius becomes a count of indices, rounded down: 4410
  // samples at a hop of 64 give 68 frames.
  const std::uint64_t hop = trace.size() > 1 ? trace[1].end - trace[0].end : 1;
  const std::size_t span = std::size_t(radius / hop);
  for (std::size_t i : order) {
    if (covered[i]) continue;
    out.push_back(trace[i]);
    const std::size_t lo = i > span ? i - span : 0, hi = std::min(trace.size() - 1, i + span);
    // A covered frame is never taken and so covers nothing itself.
    for (std::size_t k = lo; k <= hi; ++k) covered[k] = 1;
  }
  return out;
}

}  // namespace

ThresholdEvidence scoreRecordings(const SyllableTemplate& t, const std::vector<MarkedRecording>& recordings,
                                  const DetectorSettings& s) {
  std::size_t marks = 0;
  for (const auto& r : recordings) marks += r.marks.size();
  if (marks == 0) throw std::invalid_argument("no marks: mark where the target syllable ends in at least one recording");
  const std::uint64_t tolerance = std::uint64_t(std::llround(s.markToleranceMs * t.sampleRate / 1000.0));
  const std::uint64_t refractory = std::uint64_t(std::llround(s.refractoryMs * t.sampleRate / 1000.0));

  ThresholdEvidence ev;
  FrameScorer scorer(t);
  std::vector<Scored> trace;
  for (const auto& r : recordings) {
    // Ends must count from this recording's start, as its marks do.
    scorer.reset();
    trace.clear();
    scorer.feed(r.samples.data(), r.samples.size(), [&](std::uint64_t end, float score) { trace.push_back({end, score}); });
    ev.seconds += double(r.samples.size()) / t.sampleRate;
    auto nearMark = [&](std::uint64_t end) {
      for (std::uint64_t m : r.marks)
        if ((end > m ? end - m : m - end) <= tolerance) return true;
      return false;
    };
    for (std::uint64_t m : r.marks) {
      // A mark with no frame in reach still gets a 0, keeping one hit per mark.
      float best = 0;
      for (const Scored& f : trace)
        if ((f.end > m ? f.end - m : m - f.end) <= tolerance) best = std::max(best, f.score);
      ev.hits.push_back(best);
    }
    // Peaks are taken before marks are checked, so a marked rendition's peak also covers the lower
    // frames around it.
    for (const Scored& p : peaks(trace, refractory))
      if (!nearMark(p.end)) ev.elsewhere.push_back(p.score);
  }
  std::sort(ev.elsewhere.begin(), ev.elsewhere.end(), std::greater<float>());

  // Every cut between two neighbouring scores (and below the lowest, above the highest),
  // counted for the hits it would miss and the peaks elsewhere it would let through.
  std::vector<float> all(ev.hits);
  all.insert(all.end(), ev.elsewhere.begin(), ev.elsewhere.end());
  // With 0 and 1 present there are at least two distinct values, hence at least one cut.
  all.push_back(0.0f);
  all.push_back(1.0f);
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  std::vector<float> hits(ev.hits), other(ev.elsewhere);
  std::sort(hits.begin(), hits.end());
  std::sort(other.begin(), other.end());
  long bestErrors = -1;
  float bestGap = -1;
  for (std::size_t i = 0; i + 1 < all.size(); ++i) {
    const float cut = 0.5f * (all[i] + all[i + 1]);
    const long missed = std::lower_bound(hits.begin(), hits.end(), cut) - hits.begin();
    const long falses = other.end() - std::lower_bound(other.begin(), other.end(), cut);
    const float gap = all[i + 1] - all[i];
    // Ties in errors go to the wider gap. Hits 0.5 and 0.9 with peaks 0.3 and 0.6: cuts 0.4 and
    // 0.75 each cost one error, and 0.75 wins with a gap of 0.3 over 0.2.
    if (bestErrors < 0 || missed + falses < bestErrors || (missed + falses == bestErrors && gap > bestGap)) {
      bestErrors = missed + falses;
      bestGap = gap;
      ev.suggestedThreshold = cut;
      ev.missesAtSuggested = int(missed);
      ev.falseAtSuggested = int(falses);
    }
  }
  return ev;
}

}  // namespace tirra::feedback
