// What the channels answered: every match the worker reports (answered, or a catch)
// becomes a feedback_events row through the key-peck journal (a file append; the writer
// sends it, and keeps it while the server is away), and is counted for the page. Every
// second each armed channel is opened or closed by its hours, or by its sessions.
#include <QDateTime>
#include <QFileInfo>
#include <QTimer>

#include "operant/journal/keypeck_journal.h"
#include "platform/clock.h"
#include "platform/errorguard.h"
#include "platform/station_name.h"
#include "recording/component/bird_values.h"
#include "recording/component/ztbird.h"
#include "shell/tform1.h"

// Can be called again: the timer and the connections are made only the first time, since
// connecting twice would log and count each match twice. Every call restarts the one-second period
// and sets the gates at once instead of leaving them as they were until the first tick.
void TForm1::startFeedbackGate() {
  if (!feedbackGateTimer) {
    feedbackGateTimer = new QTimer(this);
    feedbackGateTimer->setObjectName(QStringLiteral("feedbackGateTimer"));
    connect(feedbackGateTimer, &QTimer::timeout, this, [this] { tirra::guard([this] { gateFeedback(); }); });
    for (int c = 0; c < 10; ++c)
      connect(birdControls[size_t(c)], &TztBird::OnBirdFeedback, this,
              [this](TztBird* sender, const tirra::rec::FeedbackEvent& e) { tirra::guard([&] { feedbackMatched(sender, e); }); });
    for (int c = 0; c < 10; ++c)
      connect(birdControls[size_t(c)], &TztBird::OnBirdPlaybackArrival, this,
              [this](TztBird* sender, const tirra::rec::PlaybackArrival& a) { tirra::guard([&] { playbackArrived(sender, a); }); });
  }
  feedbackGateTimer->start(1000);
  gateFeedback();
}

// Works out every gate afresh from the clock, the sessions and the plans, so a change in any of
// them takes effect within about a second. The minute counts from midnight: 14:05 is 845.
void TForm1::gateFeedback() {
  const QDateTime now = tirra::now();
  const int minute = now.time().hour() * 60 + now.time().minute();
  std::array<bool, 10> inSession{};
  {
    // The flags are copied out in a block of their own, so that what training() returns is let go
    // before the arms and labels are touched. Channel index c has sessions 2c and 2c+1: index 2
    // has 4 and 5.
    auto t = training();
    for (int c = 0; c < 10; ++c) inSession[size_t(c)] = t->sessions[2 * c].active || t->sessions[2 * c + 1].active;
  }
  for (int c = 0; c < 10; ++c) {
    tirra::rec::FeedbackArm* arm = birdControls[size_t(c)]->feedbackArm();
    if (!arm) continue;
    const tirra::feedback::FeedbackPlan& p = feedbackPlans[size_t(c)];
    // With onlyInSessions set, the sessions replace the hours rather than narrow them: fromMinute
    // and toMinute are then not looked at.
    arm->setOpen(p.on && (p.onlyInSessions ? inSession[size_t(c)] : tirra::feedback::withinHours(p, minute)));
    FeedbackToday& today = feedbackToday[size_t(c)];
    // Starts the day's counts again once the date changes, even if no match comes to do it.
    if (today.day != now.date()) {
      today = FeedbackToday{};
      today.day = now.date();
      showFeedbackToday(c);
    }
  }
}

// Logs one match and adds it to today's counts. A journal failure is reported but does not stop
// the counting, so the page may show more matches than were logged.
void TForm1::feedbackMatched(TztBird* sender, const tirra::rec::FeedbackEvent& e) {
  // An unknown sender gives the end position, index 10, which the next check turns away.
  const int c = int(std::find(birdControls.begin(), birdControls.end(), sender) - birdControls.begin());
  if (c < 0 || c > 9) return;
  // The target's end by the station's clock: now, less how long ago the callback heard it.
  const auto ago = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - e.heardAt);
  // The age is measured on the steady clock, which a change of the system time does not move. A
  // target heard 40 ms ago, handled at 12:00:00.030, is logged at 11:59:59.990.
  const QDateTime at = tirra::now().addMSecs(-ago.count());
  tirra::operant::FeedbackEventRow row;
  row.station = tirra::stationName();
  row.channel = c + 1;
  row.bird = sender->GetStringValue(tirra::rec::StringValue::BirdName);
  row.at = at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
  row.target = QStringLiteral("channel %1 target").arg(c + 1);
  row.score = e.score;
  row.delivered = e.delivered;
  row.delayMs = e.delayMs();
  row.arrivalMs = e.arrivalMs();
  try {
    keypeckJournal().appendFeedback(row);
  } catch (const std::exception& ex) {
    systemMessage(QStringLiteral("Channel %1: a song feedback event could not be logged: %2").arg(c + 1).arg(ex.what()));
  }
  FeedbackToday& today = feedbackToday[size_t(c)];
  // A match can arrive before the gate's next tick has noticed a new date, so the counts are reset
  // here too.
  if (today.day != at.date()) {
    today = FeedbackToday{};
    today.day = at.date();
  }
  // Negative times are kept out of the lists behind the page's medians, though the row above still
  // carries them. Arrivals are taken from catches as well, delays from answered matches only.
  if (row.arrivalMs >= 0) today.arrivalsMs.push_back(row.arrivalMs);
  ++today.matches;
  if (e.delivered) {
    ++today.answered;
    if (row.delayMs >= 0) today.delaysMs.push_back(row.delayMs);
  } else {
    ++today.catches;
  }
  showFeedbackToday(c);
}

// Logs when a playback was posted and how long it took to arrive. It follows the same pattern as
// feedbackMatched, but leaves today's counts and the page alone.
void TForm1::playbackArrived(TztBird* sender, const tirra::rec::PlaybackArrival& a) {
  const int c = int(std::find(birdControls.begin(), birdControls.end(), sender) - birdControls.begin());
  if (c < 0 || c > 9) return;
  const auto ago = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - a.postedAt);
  tirra::operant::PlaybackArrivalRow row;
  row.station = tirra::stationName();
  row.channel = c + 1;
  row.bird = sender->GetStringValue(tirra::rec::StringValue::BirdName);
  row.playedAt = tirra::now().addMSecs(-ago.count()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
  row.song = tirra::operant::songForRow(QFileInfo(a.file).fileName());
  row.arrivalMs = a.delayMs;
  try {
    keypeckJournal().appendArrival(row);
  } catch (const std::exception& ex) {
    systemMessage(QStringLiteral("Channel %1: a playback's arrival could not be logged: %2").arg(c + 1).arg(ex.what()));
  }
}
