#include "recording/component/feedback_arm.h"

#include <algorithm>

#include "feedback/rules/feedback_plan.h"

namespace tirra::rec {

namespace {
constexpr double kRate = 44100.0;
// The input callback's samples are converted in pieces of this many frames.
constexpr std::size_t kScratchFrames = 1024;
// Longer than this without its answer starting, a match is reported without one.
constexpr auto kAnswerWait = std::chrono::milliseconds(1500);

// xorshift64*: a draw without locks or allocation for the callback.
double nextDraw(std::uint64_t& s) {
  s ^= s >> 12;
  s ^= s << 25;
  s ^= s >> 27;
  return double((s * 0x2545F4914F6CDD1DULL) >> 11) / double(1ULL << 53);
}
}  // namespace

FeedbackArm::FeedbackArm(const tirra::feedback::SyllableTemplate& target,
                         const tirra::feedback::DetectorSettings& settings, std::vector<float> answer,
                         double catchPercent, std::uint64_t seed, double steadyDelayMs)
    : detector_(target, settings),
      answer_(std::move(answer)),
      catchShare_(catchPercent),
      steadyDelay_(steadyDelayMs / 1000.0),
      scratch_(kScratchFrames),
      rng_(seed ? seed : 0x9E3779B97F4A7C15ULL),
      matched_(256),
      started_(256) {
  matches_.reserve(64);
}

void FeedbackArm::feedInput(const std::int16_t* src, std::size_t frames, std::size_t stride, double firstFrameTime) {
  // The buffer's last frame has just arrived: earlier ones are timed back from it.
  const auto arrived = std::chrono::steady_clock::now();
  const std::uint64_t fedAfter = detector_.samplesFed() + frames;
  std::size_t done = 0;
  while (done < frames) {
    const std::size_t n = std::min(frames - done, kScratchFrames);
    for (std::size_t i = 0; i < n; ++i) scratch_[i] = float(src[(done + i) * stride]) * (1.0f / 32768.0f);
    const std::uint64_t before = detector_.samplesFed();
    matches_.clear();
    detector_.feed(scratch_.data(), n, matches_);
    for (const tirra::feedback::Match& m : matches_) {
      matchesSeen_.fetch_add(1, std::memory_order_relaxed);
      if (!open_.load(std::memory_order_acquire)) continue;
      Matched rec{nextSeq_++, {}};
      rec.event.endSample = m.endSample;
      rec.event.score = m.score;
      // The slice's end, from this piece's first frame (it may lie in an earlier one).
      const double offset = (double(m.endSample) - double(before)) / kRate;
      rec.event.targetEndTime = firstFrameTime + double(done) / kRate + offset;
      rec.event.heardAt = arrived - std::chrono::microseconds(std::int64_t(
                                        1e6 * (double(fedAfter) - double(m.endSample)) / kRate));
      rec.event.delivered = !tirra::feedback::isCatch(catchShare_, nextDraw(rng_));
      if (rec.event.delivered) {
        askedEnd_.store(rec.event.targetEndTime, std::memory_order_relaxed);
        asked_.store(rec.seq, std::memory_order_release);
      }
      matched_.push(&rec, 1);
    }
    done += n;
  }
  fed_.store(detector_.samplesFed(), std::memory_order_relaxed);
}

void FeedbackArm::renderAnswer(float* dst, std::size_t frames, std::size_t stride, double firstFrameTime,
                               ArrivalWatch* watch) {
  const std::uint64_t asked = asked_.load(std::memory_order_acquire);
  std::size_t first = 0;  // where in this buffer the answer's frames begin
  if (asked != playing_ && asked != 0) {
    const double end = askedEnd_.load(std::memory_order_relaxed);
    bool now = true;
    if (steadyDelay_ > 0 && firstFrameTime > 0 && end > 0) {
      const double offset = (end + steadyDelay_ - firstFrameTime) * kRate;
      if (offset >= double(frames)) {
        now = false;  // its moment is in a later buffer
      } else if (offset > 0) {
        first = std::size_t(offset + 0.5);
      }
    }
    if (now) {
      playing_ = asked;
      pos_ = 0;
      const Started s{asked, firstFrameTime > 0 ? firstFrameTime + double(first) / kRate : 0.0, watch != nullptr};
      started_.push(&s, 1);
      if (watch) watch->started(ArrivalWatch::Kind::Answer, asked, s.time);
    }
  }
  if (playing_ == 0 || pos_ >= answer_.size() || first >= frames) return;
  const std::size_t n = std::min(frames - first, answer_.size() - pos_);
  const float* a = answer_.data() + pos_;
  for (std::size_t i = 0; i < n; ++i) dst[(first + i) * stride] += a[i];
  pos_ += n;
}

bool FeedbackArm::takeEvent(FeedbackEvent& out, std::chrono::steady_clock::time_point now) {
  Matched m;
  while (matched_.pop(&m, 1) == 1) waiting_.push_back({m, now});
  Started s;
  while (started_.pop(&s, 1) == 1) startedSeen_.push_back(s);
  if (waiting_.empty()) {
    startedSeen_.clear();  // answers whose matches were reported already
    return false;
  }
  Matched& first = waiting_.front().match;
  bool ready = !first.event.delivered;
  if (!ready) {
    bool started = false;
    for (const Started& st : startedSeen_) {
      if (st.seq == first.seq) {
        first.event.answerTime = st.time;
        started = true;
        if (!st.watched) ready = true;
      } else if (st.seq > first.seq) {
        ready = true;  // a newer answer took its place before it began
      }
    }
    // Started: reported once its arrival at the input is known too.
    if (started && first.event.answerTime <= 0) ready = true;
    for (const Started& a : arrivals_)
      if (started && a.seq == first.seq) {
        first.event.arrivedTime = a.time;
        ready = true;
      }
    if (!ready && now - waiting_.front().since > kAnswerWait) ready = true;
  }
  if (!ready) return false;
  out = first.event;
  const std::uint64_t seq = first.seq;
  waiting_.erase(waiting_.begin());
  startedSeen_.erase(std::remove_if(startedSeen_.begin(), startedSeen_.end(),
                                    [seq](const Started& st) { return st.seq <= seq; }),
                     startedSeen_.end());
  arrivals_.erase(std::remove_if(arrivals_.begin(), arrivals_.end(), [seq](const Started& a) { return a.seq <= seq; }),
                  arrivals_.end());
  return true;
}

void FeedbackArm::noteArrival(std::uint64_t seq, double time) { arrivals_.push_back({seq, time, true}); }

}  // namespace tirra::rec
