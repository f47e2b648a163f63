// A channel's feedback plan: when it answers (its hours, over midnight too), the catch
// draw, what makes a plan unusable, and the plan as the station keeps it (JSON with the
// examples' sound) read back as written, or refused with the reason.
#include <gtest/gtest.h>

#include <cmath>

#include "feedback/data/plan_json.h"
#include "feedback/rules/feedback_plan.h"

namespace {

using namespace tirra::feedback;

// All but the two minutes stays at the plan's defaults, so a case turns on its window alone.
FeedbackPlan hours(int from, int to) {
  FeedbackPlan p;
  p.fromMinute = from;
  p.toMinute = to;
  return p;
}

// Minutes count from midnight, 0 to 1439. The window holds its first minute but not its end, equal
// ends mean the whole day, and a start later than the end wraps over midnight: in 1320 to 360,
// minute 1380 is past the start and 59 is before the end, while 720 is neither.
TEST(FeedbackHours, AnswersWithinTheDaysWindowOnly) {
  struct Case {
    const char* what;
    int from, to, minute;
    bool answers;
  } cases[] = {
      {"all day when equal", 0, 0, 0, true},
      {"all day when equal, late", 600, 600, 1439, true},
      {"at the first minute", 420, 1200, 420, true},
      {"before it", 420, 1200, 419, false},
      {"at its end: over", 420, 1200, 1200, false},
      {"the last minute in it", 420, 1200, 1199, true},
      {"over midnight, late evening", 1320, 360, 1380, true},
      {"over midnight, early morning", 1320, 360, 59, true},
      {"over midnight, at its end", 1320, 360, 360, false},
      {"over midnight, midday", 1320, 360, 720, false},
  };
  for (const Case& c : cases) EXPECT_EQ(withinHours(hours(c.from, c.to), c.minute), c.answers) << c.what;
}

// The draw is a fraction and the share a percentage, compared strictly: 20 % takes 0.1999 but not
// 0.2. That strictness is what keeps a share of 0 from catching even a draw of 0.0.
TEST(FeedbackCatch, TheDrawFallsUnderTheShare) {
  struct Case {
    double percent, draw;
    bool isCatch;
  } cases[] = {{0, 0.0, false}, {20, 0.0, true}, {20, 0.1999, true}, {20, 0.2, false},
               {100, 0.9999, true}, {50, 0.75, false}};
  for (const Case& c : cases) EXPECT_EQ(isCatch(c.percent, c.draw), c.isCatch) << c.percent << " " << c.draw;
}

// Each case spoils one value of a plan that has just passed, so the problem reported can only come
// from that value. Minute 1440 is refused because the day's last minute is 1439.
TEST(FeedbackPlanProblem, EachUnusableValueIsNamed) {
  FeedbackPlan good;
  good.on = true;
  // The length fits the times: 10 to 40 ms is 30 ms, and 0.030 * 44100 = 1323 samples.
  good.examples.push_back({"a.wav", 10, 40, std::vector<float>(1323, 0.1f)});
  EXPECT_EQ(planProblem(good), "");
  struct Case {
    const char* what;
    // A plain function pointer takes only lambdas without captures, so a case has to carry its
    // values in its own body.
    void (*spoil)(FeedbackPlan&);
    const char* said;
  } cases[] = {
      {"no target", [](FeedbackPlan& p) { p.examples.clear(); }, "no target yet"},
      {"threshold 1", [](FeedbackPlan& p) { p.threshold = 1; }, "threshold"},
      {"threshold not a number", [](FeedbackPlan& p) { p.threshold = std::nan(""); }, "threshold"},
      {"negative refractory", [](FeedbackPlan& p) { p.refractoryMs = -1; }, "refractory"},
      {"catch over 100", [](FeedbackPlan& p) { p.catchPercent = 101; }, "catch"},
      {"a negative steady delay", [](FeedbackPlan& p) { p.steadyDelayMs = -1; }, "steady delay"},
      {"noise of no length", [](FeedbackPlan& p) { p.noiseMs = 0; }, "noise must last"},
      {"noise above full scale", [](FeedbackPlan& p) { p.noiseLevelDb = 3; }, "noise level"},
      {"a sound without its file", [](FeedbackPlan& p) { p.answer = AnswerKind::Sound; }, "no sound file"},
      {"an hour past the day", [](FeedbackPlan& p) { p.toMinute = 1440; }, "hours"},
  };
  for (const Case& c : cases) {
    // A fresh copy each time, or the faults would pile up and an earlier one could be reported in
    // place of this one.
    FeedbackPlan p = good;
    c.spoil(p);
    // Only a part of the message is looked for, so its wording can change as long as it still
    // names the value.
    EXPECT_NE(planProblem(p).find(c.said), std::string::npos) << c.what << ": " << planProblem(p);
  }
}

TEST(FeedbackNoise, HasItsLengthAndPeakAndIsTheSameForTheSameSeed) {
  // Length in ms, peak level in dB, sample rate and seed; only the seed differs in c.
  const std::vector<float> a = whiteNoise(20, -6, 44100, 7), b = whiteNoise(20, -6, 44100, 7), c = whiteNoise(20, -6, 44100, 8);
  // 20 ms at 44100 Hz is 0.020 * 44100 = 882 samples.
  ASSERT_EQ(a.size(), 882u);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  float peak = 0;
  for (float v : a) peak = std::max(peak, std::abs(v));
  // The level is a peak, not an average: -6 dB is 10^(-0.3), about 0.501 of full scale. The small
  // allowance covers float rounding.
  EXPECT_LE(peak, std::pow(10.0f, -6 / 20.0f) + 1e-6f);
  // The bound from below, about 0.451, catches noise that keeps under its level merely by being
  // too quiet.
  EXPECT_GT(peak, 0.9f * std::pow(10.0f, -6 / 20.0f));
}

// Plan values are compared exactly, so the JSON text must carry every digit that matters; only the
// sound may lose precision.
TEST(FeedbackPlanJson, ReadsBackAsWrittenTheSoundTo16Bits) {
  FeedbackPlan p;
  p.on = true;
  std::vector<float> sound(441);
  for (std::size_t i = 0; i < sound.size(); ++i) sound[i] = float(std::sin(double(i) * 0.3) * 0.7);
  // Both ends of full scale are covered: a 16-bit sample stops at 32767, so +1.0 scaled by 32768
  // would not fit.
  sound[0] = 1.0f;
  sound[1] = -1.0f;
  // Backslashes and quotes must be escaped in JSON, so this name fails to come back if the writer
  // or the reader skips that.
  p.examples.push_back({"c:\\tirra\\in1\\bird1 \"a\".wav", 120.5, 130.5, sound});
  // A name outside ASCII has to survive the trip through the JSON's bytes.
  p.examples.push_back({"ü.wav", 0, 10, std::vector<float>(441, 0.25f)});
  p.threshold = 0.71;
  p.refractoryMs = 80;
  p.catchPercent = 12.5;
  p.steadyDelayMs = 3.5;
  p.answer = AnswerKind::Sound;
  p.soundFile = "c:\\tirra\\noise\\burst.wav";
  // A window over midnight must come back in this order, not swapped.
  p.fromMinute = 1320;
  p.toMinute = 360;
  p.onlyInSessions = true;
  QString why;
  const auto back = planFromJson(planToJson(p), &why);
  // Fatal on failure, because the lines below dereference the result.
  ASSERT_TRUE(back) << why.toStdString();
  EXPECT_EQ(back->on, p.on);
  EXPECT_EQ(back->threshold, p.threshold);
  EXPECT_EQ(back->refractoryMs, p.refractoryMs);
  EXPECT_EQ(back->catchPercent, p.catchPercent);
  EXPECT_EQ(back->steadyDelayMs, p.steadyDelayMs);
  EXPECT_EQ(back->answer, p.answer);
  EXPECT_EQ(back->soundFile, p.soundFile);
  EXPECT_EQ(back->fromMinute, p.fromMinute);
  EXPECT_EQ(back->toMinute, p.toMinute);
  EXPECT_EQ(back->onlyInSessions, p.onlyInSessions);
  ASSERT_EQ(back->examples.size(), 2u);
  EXPECT_EQ(back->examples[0].file, p.examples[0].file);
  EXPECT_EQ(back->examples[0].startMs, 120.5);
  EXPECT_EQ(back->examples[1].file, "ü.wav");
  // The loop below indexes both sounds by one length, so a difference must stop the test here.
  ASSERT_EQ(back->examples[0].samples.size(), sound.size());
  // One step of a 16-bit sample is allowed, about 0.00003.
  for (std::size_t i = 0; i < sound.size(); ++i) EXPECT_NEAR(back->examples[0].samples[i], sound[i], 1.0 / 32767) << i;
}

// The first two cases fail as a whole, one for not parsing and one for being an array. The others
// are well-formed objects with a single fault meant to be found, so the reason must name that
// field.
TEST(FeedbackPlanJson, WhatCannotBeUsedIsRefusedWithTheReason) {
  struct Case {
    const char* what;
    QByteArray json;
    const char* said;
  } cases[] = {
      {"not JSON", "{", "not a JSON object"},
      {"an array", "[]", "not a JSON object"},
      {"no threshold", R"({"on":true,"onlyInSessions":false,"answer":"noise","refractoryMs":1,"catchPercent":0,"noiseMs":5,"noiseLevelDb":-6,"fromMinute":0,"toMinute":0})", "threshold"},
      {"on as text", R"({"on":"yes","onlyInSessions":false,"answer":"noise","threshold":0.5,"refractoryMs":1,"catchPercent":0,"noiseMs":5,"noiseLevelDb":-6,"fromMinute":0,"toMinute":0})", "on is missing"},
      {"an unknown answer", R"({"on":true,"onlyInSessions":false,"answer":"song","threshold":0.5,"refractoryMs":1,"catchPercent":0,"noiseMs":5,"noiseLevelDb":-6,"fromMinute":0,"toMinute":0})", "not noise or sound"},
      {"an example without sound", R"({"on":true,"onlyInSessions":false,"answer":"noise","threshold":0.5,"refractoryMs":1,"catchPercent":0,"noiseMs":5,"noiseLevelDb":-6,"fromMinute":0,"toMinute":0,"examples":[{"file":"a","startMs":0,"endMs":10,"samples":""}]})", "holds no sound"},
  };
  for (const Case& c : cases) {
    // Declared inside the loop, so a reason left by one case cannot satisfy the next.
    QString why;
    EXPECT_FALSE(planFromJson(c.json, &why)) << c.what;
    EXPECT_TRUE(why.contains(QLatin1String(c.said))) << c.what << ": " << why.toStdString();
  }
}

}  // namespace
