// The station's heartbeat for the lab view: what the window already holds of the station
// and its channels, read from memory, appended to the key-peck journal (a file append, as
// the health events are), and written by the journal's writer to the station's own table
// `stations`. A heartbeat waits in the journal while the server is away; of those that
// wait only the newest is sent.
#include <QCheckBox>
#include <QTimer>
#include <QToolButton>

#include "operant/journal/keypeck_journal.h"
#include "platform/clock.h"
#include "platform/errorguard.h"
#include "platform/station_name.h"
#include "recording/component/bird_values.h"
#include "recording/component/ztbird.h"
#include "shell/tform1.h"

#ifndef TIRRA_VERSION
#error "TIRRA_VERSION (the program's version) is set by src/lab/CMakeLists.txt"
#endif

namespace {

// How long the close waits for its heartbeat to reach the server (the close saves its
// rows on the window's thread too); a server that does not answer is not waited for.
constexpr std::chrono::seconds kCloseWait{2};

QString stamp(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QString recordingState(bool active, bool engineRunning, bool held, const tirra::rec::ChannelStatus& s) {
  if (!active) return QStringLiteral("off");
  if (!engineRunning || !s.running) return QStringLiteral("stopped");
  if (s.inputFailed || held || s.held || s.writingStopped) return QStringLiteral("failed");
  return QStringLiteral("recording");
}

}  // namespace

void TForm1::startLabReports() {
  labStarted = stamp(tirra::now());
  labClosed = false;
  if (!labCountTimer) {
    labCountTimer = new QTimer(this);
    labCountTimer->setObjectName(QStringLiteral("labCountTimer"));
    connect(labCountTimer, &QTimer::timeout, this, [this] { tirra::guard([this] { countLabToday(); }); });
  }
  if (!labHeartbeatTimer) {
    labHeartbeatTimer = new QTimer(this);
    labHeartbeatTimer->setObjectName(QStringLiteral("labHeartbeatTimer"));
    connect(labHeartbeatTimer, &QTimer::timeout, this, [this] { tirra::guard([this] { sendHeartbeat(); }); });
  }
  labCountTimer->start(1000);
  labHeartbeatTimer->start(labHeartbeatMs);
  // The first once the start-up's tick is over: an unattended start (--start) has pressed
  // "Start" by then.
  QTimer::singleShot(0, this, [this] { tirra::guard([this] { sendHeartbeat(); }); });
}

tirra::lab::StationBeat TForm1::gatherHeartbeat() {
  countLabToday();
  tirra::lab::StationBeat beat;
  beat.station = tirra::stationName();
  beat.version = QStringLiteral(TIRRA_VERSION);
  beat.started = labStarted;
  beat.lastSeen = stamp(tirra::now());
  beat.engineRunning = engineRunning;
  beat.health = stationHealthLightName;
  std::array<int, 10> sessionActive{};
  std::array<int, 10> quota{};
  {
    auto t = training();
    for (int c = 0; c < 10; ++c) {
      const SessionRecord& first = t->sessions[2 * c];
      const SessionRecord& second = t->sessions[2 * c + 1];
      sessionActive[c] = first.active ? 1 : second.active ? 2 : 0;
      for (const SessionRecord* r : {&first, &second})
        if (r->enabled && r->quotaEnabled) quota[c] += r->quota;
    }
  }
  for (int c = 0; c < 10; ++c) {
    tirra::lab::ChannelBeat& ch = beat.channels[size_t(c)];
    const LabChannelCounts& n = labCounts[c];
    TztBird* bird = birdControls[c];
    ch.bird = bird->GetStringValue(tirra::rec::StringValue::BirdName);
    ch.recording = recordingState(activeBoxes[c]->isChecked(), engineRunning, bird->recordingHeld(), bird->status());
    ch.input = bird->GetStringValue(tirra::rec::StringValue::InputDescription);
    ch.keptToday = int(n.kept.today);
    ch.lastKept = n.lastKept;
    ch.training = trainButtons[c]->isChecked();
    ch.sessionActive = sessionActive[c];
    ch.pecksToday = int(n.pecks.today);
    ch.playbacksToday = int(n.played[0].today + n.played[1].today);
    ch.quotaToday = quota[c];
    ch.health = healthLightNames[c];
  }
  return beat;
}

void TForm1::sendHeartbeat() {
  if (labClosed) return;
  const tirra::lab::StationBeat beat = gatherHeartbeat();
  try {
    keypeckJournal().appendHeartbeat(beat);
    labJournalProblem.clear();
  } catch (const std::exception& e) {
    // Told once per reason: the next heartbeat tries again.
    const QString why = QString::fromStdString(e.what());
    if (why != labJournalProblem) systemMessage(QStringLiteral("The station's heartbeat cannot be kept: %1").arg(why));
    labJournalProblem = why;
  }
}

void TForm1::sendClosingHeartbeat() {
  if (!labHeartbeatTimer || labClosed) return;  // the start-up never finished, or told already
  labHeartbeatTimer->stop();
  labCountTimer->stop();
  labSonogramNext.fill(QString());  // pictures not yet begun are not made
  tirra::lab::StationBeat beat = gatherHeartbeat();
  beat.closed = true;
  labClosed = true;
  try {
    tirra::operant::KeyPeckJournal& journal = keypeckJournal();
    journal.appendHeartbeat(beat);
    // Without the server it stays in the journal, for the server's return or the next start.
    journal.waitUntilWritten(kCloseWait);
  } catch (const std::exception& e) {
    systemMessage(
        QStringLiteral("The station's closing heartbeat cannot be kept: %1").arg(QString::fromStdString(e.what())));
  }
}
