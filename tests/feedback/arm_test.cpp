// A channel's feedback arm between its two sound callbacks, driven as they drive it: the
// input in 64-frame periods stamped with their times, the output's periods after them.
// It answers a match in the output period it mixes next, or at the steady delay after the
// target's end; a catch plays nothing; a closed arm neither answers nor reports; every
// match is reported once with the delay the times give.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "feedback/rules/feedback_plan.h"
#include "recording/component/feedback_arm.h"

namespace {

using tirra::rec::FeedbackArm;
using tirra::rec::FeedbackEvent;
constexpr double kRate = 44100;
constexpr std::size_t kPeriod = 64;

std::vector<float> target() {
  std::vector<float> out(std::size_t(0.03 * kRate));
  double phase = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    phase += 2 * M_PI * (2500 + 4000 * double(i) / double(out.size())) / kRate;
    out[i] = float(0.5 * std::sin(M_PI * double(i) / double(out.size())) * std::sin(phase));
  }
  return out;
}

struct Driven {
  std::vector<FeedbackEvent> events;
  std::optional<double> firstAnswerAt;  // the time of the first answered frame, by the output's clock
  double targetEnd = 0;                 // when the target's last sample was taken
};

// Feeds 100 ms of silence, the target, 200 ms of silence, one period at a time; after
// each input period the output mixes one period that leaves the device 2 ms later.
Driven drive(FeedbackArm& arm) {
  std::vector<float> song(std::size_t(0.1 * kRate), 0.0f);
  const std::vector<float> t = target();
  song.insert(song.end(), t.begin(), t.end());
  Driven run;
  run.targetEnd = double(song.size()) / kRate;
  song.resize(song.size() + std::size_t(0.2 * kRate), 0.0f);
  std::vector<std::int16_t> in(kPeriod);
  std::vector<float> out(kPeriod);
  for (std::size_t at = 0; at + kPeriod <= song.size(); at += kPeriod) {
    for (std::size_t i = 0; i < kPeriod; ++i) in[i] = std::int16_t(std::lround(song[at + i] * 32767));
    arm.feedInput(in.data(), kPeriod, 1, double(at) / kRate);
    const double leaves = double(at + kPeriod) / kRate + 0.002;
    std::fill(out.begin(), out.end(), 0.0f);
    arm.renderAnswer(out.data(), kPeriod, 1, leaves);
    for (std::size_t i = 0; i < kPeriod && !run.firstAnswerAt; ++i)
      if (out[i] != 0.0f) run.firstAnswerAt = leaves + double(i) / kRate;
    FeedbackEvent e;
    while (arm.takeEvent(e, std::chrono::steady_clock::now())) run.events.push_back(e);
  }
  return run;
}

std::unique_ptr<FeedbackArm> arm(double catchPercent, double steadyMs, bool open) {
  tirra::feedback::DetectorSettings settings;
  settings.threshold = 0.6;
  const auto t = tirra::feedback::buildTemplate({{target()}}, kRate, settings);
  auto a = std::make_unique<FeedbackArm>(t, settings, tirra::feedback::whiteNoise(20, -6, kRate, 3), catchPercent, 9,
                                         steadyMs);
  a->setOpen(open);
  return a;
}

TEST(FeedbackArmPath, AnswersInTheNextPeriodOrAtTheSteadyDelay) {
  struct Case {
    const char* what;
    double steadyMs;
    // The answer's first sample after the end the detector placed (within a few ms of
    // the true end: checked below).
    double earliestMs, latestMs;
  } cases[] = {
      // Decided within a few hops of the end, then the next period, which leaves 2 ms
      // after its input period.
      {"as soon as it can", 0, 2.0, 2.0 + 1000.0 * 6 * kPeriod / kRate},
      {"a steady 8 ms", 8, 8.0 - 1000.0 / kRate, 8.0 + 1000.0 / kRate},
      {"a steady 20 ms", 20, 20.0 - 1000.0 / kRate, 20.0 + 1000.0 / kRate},
  };
  for (const Case& c : cases) {
    auto a = arm(0, c.steadyMs, true);
    const Driven run = drive(*a);
    ASSERT_EQ(run.events.size(), 1u) << c.what;
    const FeedbackEvent& e = run.events[0];
    EXPECT_TRUE(e.delivered) << c.what;
    ASSERT_TRUE(run.firstAnswerAt) << c.what << ": nothing played";
    const double heardMs = 1000.0 * (*run.firstAnswerAt - e.targetEndTime);
    EXPECT_GE(heardMs, c.earliestMs) << c.what;
    EXPECT_LE(heardMs, c.latestMs) << c.what;
    // The delay reported is the one the times give, from the matched end.
    EXPECT_NEAR(e.delayMs(), 1000.0 * (*run.firstAnswerAt - e.targetEndTime), 1e-6) << c.what;
    EXPECT_NEAR(e.targetEndTime, run.targetEnd, 0.003) << c.what;
  }
}

TEST(FeedbackArmPath, ACatchPlaysNothingAndAClosedArmNeitherAnswersNorReports) {
  auto caught = arm(100, 0, true);
  const Driven c = drive(*caught);
  ASSERT_EQ(c.events.size(), 1u);
  EXPECT_FALSE(c.events[0].delivered);
  EXPECT_LT(c.events[0].delayMs(), 0.0);
  EXPECT_FALSE(c.firstAnswerAt);

  auto closed = arm(0, 0, false);
  const Driven d = drive(*closed);
  EXPECT_TRUE(d.events.empty());
  EXPECT_FALSE(d.firstAnswerAt);
  EXPECT_EQ(closed->matchesSeen(), 1u) << "heard all the same";
}

// Where a sound lies in what the microphone took: found under a song as loud as it,
// a sound opening with silence placed by its first sample, a sound too faint under the
// song or absent not heard.
TEST(ArrivalWatchSearch, FindsTheSoundWhereItArrived) {
  using tirra::rec::ArrivalWatch;
  const std::vector<float> noise = tirra::feedback::whiteNoise(20, -6, kRate, 5);
  std::vector<float> quietFirst(441, 0.0f);
  quietFirst.insert(quietFirst.end(), noise.begin(), noise.end());
  // A song in the window: a loud sweep all along.
  std::vector<float> song(std::size_t(ArrivalWatch::kWindowSeconds * kRate));
  double phase = 0;
  for (std::size_t i = 0; i < song.size(); ++i) {
    phase += 2 * M_PI * (2000 + 3000 * double(i % 4410) / 4410) / kRate;
    song[i] = float(0.4 * std::sin(phase));
  }
  struct Case {
    const char* what;
    const std::vector<float>* sound;
    std::size_t at;     // where the sound's first sample goes into the window
    float gain;         // the sound as loud as this in the window
    bool overSong;
    double expected;    // seconds; < 0 not heard
  } cases[] = {
      {"alone", &noise, 1000, 0.5f, false, 1000 / kRate},
      {"under a song as loud", &noise, 4321, 1.0f, true, 4321 / kRate},
      {"opening with silence", &quietFirst, 2000, 0.5f, false, 2000 / kRate},
      {"at the window's start", &noise, 0, 0.5f, false, 0.0},
      {"too faint under the song", &noise, 3000, 0.02f, true, -1},
      {"not there", &noise, 0, 0.0f, true, -1},
  };
  for (const Case& c : cases) {
    std::vector<float> window = c.overSong ? song : std::vector<float>(song.size(), 0.0f);
    for (std::size_t i = 0; i < c.sound->size() && c.at + i < window.size(); ++i) window[c.at + i] += c.gain * (*c.sound)[i];
    const double found = ArrivalWatch::heardIn(window, *c.sound);
    if (c.expected < 0)
      EXPECT_LT(found, 0.0) << c.what;
    else
      EXPECT_NEAR(found, c.expected, 0.5 / kRate) << c.what;
  }
}

}  // namespace
