// Each channel's feedback plan is kept in the station's own table `feedback_targets`
// (station, channel, plan as JSON with the target's examples), made at the first save;
// the lab's shared tables are not touched. A saved plan that can be used is armed on its
// channel at once: its template made, its answer ready in memory, handed to the channel's
// sound callbacks.
#include <QCheckBox>

#include "feedback/data/plan_json.h"
#include "feedback/rules/feedback_plan.h"
#include "persistence/dataaccess.h"
#include "platform/off_thread.h"
#include "platform/paths.h"
#include "platform/station_name.h"
#include "recording/component/bird_values.h"
#include "recording/component/input_source.h"
#include "recording/component/sound_cache.h"
#include "recording/component/ztbird.h"
#include "recording/component/ztbirdengine.h"
#include "shell/tform1.h"

using tirra::feedback::FeedbackPlan;

namespace {

// The primary key on station and channel is what lets the REPLACE below overwrite a channel's row;
// without it each save would add another row for the same channel.
const char* const kCreatePlans =
    "CREATE TABLE IF NOT EXISTS `feedback_targets` (`station` varchar(64) NOT NULL, `channel` tinyint NOT NULL,"
    " `plan` mediumtext NOT NULL, PRIMARY KEY (`station`, `channel`)) DEFAULT CHARSET=utf8mb4";
const char* const kReadPlans = "SELECT `channel`, `plan` FROM `feedback_targets` WHERE `station` = ?";
const char* const kWritePlans = "REPLACE INTO `feedback_targets` (`station`, `channel`, `plan`) VALUES (?, ?, ?)";

// Samples per second for both the template and the noise answer, so the default 50 ms of noise
// becomes 2205 samples.
constexpr double kPlanRate = 44100.0;

}  // namespace

// Fills plans and drafts from this station's rows, then shows and arms all ten channels. A channel
// without a usable row keeps what the arrays already held, which at the start-up is a default
// plan, switched off.
void TForm1::loadFeedbackPlans() {
  if (MyConnection1.offline()) return;  // none until the server answers
  try {
    tirra::db::Query q(MyConnection1);
    // At a station where nothing was ever saved the table does not exist, and the SELECT would
    // fail and be reported as an error; asking first keeps that case silent.
    q.open(QStringLiteral("SHOW TABLES LIKE 'feedback_targets'"));
    if (q.recordCount() == 0) return;
    q.open(QString::fromLatin1(kReadPlans), {tirra::stationName()});
    for (q.first(); !q.eof(); q.next()) {
      // The table counts channels from 1 and the arrays from 0: channel 10 lands at index 9, while
      // a stored 0 or 11 would fall outside the arrays and is skipped.
      const int c = q.value(0).toInt() - 1;
      if (c < 0 || c > 9) continue;
      QString why;
      const auto plan = tirra::feedback::planFromJson(q.value(1).toString().toUtf8(), &why);
      if (!plan) {
        systemMessage(QStringLiteral("Channel %1: its song feedback cannot be read (%2); it does not answer").arg(c + 1).arg(why));
        continue;
      }
      feedbackPlans[size_t(c)] = feedbackDrafts[size_t(c)] = *plan;
    }
  } catch (const std::exception& e) {
    systemMessage(QStringLiteral("The song feedback settings could not be read; no channel answers: %1")
                      .arg(QString::fromStdString(e.what())));
  }
  for (int c = 0; c < 10; ++c) {
    showFeedbackPlan(c);
    armFeedback(c);
  }
}

// Runs in three passes: read and check all ten rows, put them in effect, then write them. A
// problem in the first pass returns before any plan has changed, so one bad row leaves all
// channels as they were.
void TForm1::saveFeedbackPlans() {
  std::array<FeedbackPlan, 10> chosen;
  for (int c = 0; c < 10; ++c) {
    chosen[size_t(c)] = feedbackPlanShown(c);
    // A plan that is off is not checked, so a half-filled row does not block saving the others.
    const std::string problem = chosen[size_t(c)].on ? tirra::feedback::planProblem(chosen[size_t(c)]) : std::string();
    if (!problem.empty()) {
      systemMessage(QStringLiteral("Song feedback not saved: channel %1: %2").arg(c + 1).arg(QString::fromStdString(problem)));
      return;
    }
  }
  for (int c = 0; c < 10; ++c) {
    feedbackPlans[size_t(c)] = feedbackDrafts[size_t(c)] = chosen[size_t(c)];
    // Arming comes before the server is asked, so the feedback works without it. A channel that
    // cannot be armed reports that itself and does not stop the loop.
    armFeedback(c);
  }
  if (MyConnection1.offline()) {
    systemMessage(QStringLiteral("Song feedback is in effect; the server cannot be reached, so it holds until the "
                                 "station closes"));
    return;
  }
  try {
    tirra::db::Command cmd(MyConnection1);
    cmd.execute(QString::fromLatin1(kCreatePlans));
    // Plans that are off are written too; otherwise the channel's older row, still on, would be
    // loaded and armed at the next start-up.
    for (int c = 0; c < 10; ++c)
      cmd.execute(QString::fromLatin1(kWritePlans), {tirra::stationName(), c + 1,
                                                QString::fromUtf8(tirra::feedback::planToJson(feedbackPlans[size_t(c)]))});
    systemMessage(QStringLiteral("Song feedback saved"));
  } catch (const std::exception& e) {
    systemMessage(QStringLiteral("Song feedback is in effect but could not be saved: %1").arg(QString::fromStdString(e.what())));
  }
}

// Brings one channel in line with feedbackPlans, not the draft, so a target chosen but not saved
// has no effect here. Template and answer are complete before the arm is handed over; an exception
// on the way leaves the channel without an arm and its reason in feedbackProblems.
void TForm1::armFeedback(int c) {
  TztBird* bird = birdControls[size_t(c)];
  const FeedbackPlan& plan = feedbackPlans[size_t(c)];
  // Cleared before the plan is looked at, so that an earlier failure does not linger once the plan
  // is switched off or arms properly.
  feedbackProblems[size_t(c)].clear();
  if (!plan.on) {
    bird->setFeedbackArm(nullptr);
    bird->SetLongValue(tirra::rec::LongValue::InputPeriod, 0);
    showFeedbackToday(c);
    return;
  }
  try {
    tirra::feedback::DetectorSettings settings;
    settings.threshold = plan.threshold;
    settings.refractoryMs = plan.refractoryMs;
    std::vector<tirra::feedback::ExampleSlice> slices;
    // Only the samples kept in the plan are used, so arming does not depend on the recordings they
    // were cut from.
    for (const auto& e : plan.examples) slices.push_back({e.samples});
    const tirra::feedback::SyllableTemplate target = tirra::feedback::buildTemplate(slices, kPlanRate, settings);
    std::vector<float> answer;
    if (plan.answer == tirra::feedback::AnswerKind::Noise) {
      // The seed is fixed per channel (1003 for index 3): the same plan gives the same noise each
      // time it is armed, and two channels do not share one noise.
      answer = tirra::feedback::whiteNoise(plan.noiseMs, plan.noiseLevelDb, kPlanRate, 1000 + std::uint64_t(c));
    } else {
      // The file is read off the window's thread, once; the arm holds its sound.
      tirra::rec::SoundCache::Sound sound;
      const QString file = tirra::localPath(QString::fromStdString(plan.soundFile));
      // The lambda fills a local by reference and the next line reads it, which relies on the call
      // returning only once the work is done.
      tirra::runOffWindowThread([&] { sound = ztBirdEngine1->sounds().get(file); });
      if (!sound.samples) throw std::runtime_error(QStringLiteral("%1 cannot be played (%2)").arg(file, sound.error).toStdString());
      // Copied, because the arm is given this vector by move while the cached sound must stay
      // whole.
      answer = *sound.samples;
    }
    // Unlike the noise seed this one changes with the time of arming. The channel number is mixed
    // in from bit 40 up, so channels armed within the same millisecond still get different seeds.
    const auto seed = std::uint64_t(QDateTime::currentMSecsSinceEpoch()) ^ (std::uint64_t(c + 1) << 40);
    bird->setFeedbackArm(std::make_shared<tirra::rec::FeedbackArm>(target, settings, std::move(answer),
                                                                   plan.catchPercent, seed, plan.steadyDelayMs));
    // Short periods for the answer: the channel's output period, also at its input.
    const std::int32_t period = bird->GetLongValue(tirra::rec::LongValue::OutputPeriod);
    bird->SetLongValue(tirra::rec::LongValue::InputPeriod, period > 0 ? period : std::int32_t(tirra::rec::kOutputFramesPerBuffer));
    // Sets the new arm open or closed by its hours or sessions now, without waiting for the next
    // tick of the gate.
    gateFeedback();
  } catch (const std::exception& e) {
    bird->setFeedbackArm(nullptr);
    feedbackProblems[size_t(c)] = QString::fromStdString(e.what());
    systemMessage(QStringLiteral("Channel %1: song feedback cannot answer: %2").arg(c + 1).arg(feedbackProblems[size_t(c)]));
  }
  showFeedbackToday(c);
}
