// The window's side of the health watch: a look every few seconds, handed to the monitor;
// what began or ended shown on the lights, in the conditions list and in System Messages.
#include <QDateTime>
#include <QCheckBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>

#include "health/alert_runner.h"
#include "operant/journal/keypeck_journal.h"
#include "persistence/dataaccess.h"
#include "training/rules/session_schedule.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/station_name.h"
#include "recording/component/ztbird.h"
#include "shell/tform1.h"
#include "widgets/colours.h"
#include "widgets/shape.h"

using tirra::health::Condition;
using tirra::health::Severity;

namespace {

constexpr int kLookEveryMs = 5000;

// The seconds are shown in the computer's local time zone, which is what fromSecsSinceEpoch()
// gives when none is named.
QString stampOf(std::int64_t seconds) {
  return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The same three cases as lightName() in the rules: showHealth() stores that name beside the
// colour set here, so a new case must go into both.
QColor lightColour(std::optional<Severity> worst) {
  if (!worst) return QColor(0, 170, 0);
  return *worst == Severity::Alarm ? QColor(220, 0, 0) : QColor(255, 170, 0);
}

// Takes only conditions whose channel matches exactly, so -1 gives the station's own and none of
// the channels'.
QString hintOf(const std::vector<Condition>& open, int channel) {
  QStringList lines;
  for (const Condition& c : open)
    if (c.channel == channel)
      lines << QStringLiteral("%1 since %2: %3")
                   .arg(QString::fromLatin1(tirra::health::severityName(c.severity)), stampOf(c.since),
                        QString::fromStdString(c.text));
  return lines.isEmpty() ? QStringLiteral("Health: nothing wrong") : lines.join('\n');
}

}  // namespace

// Can be called again: the runner, the monitor and the timer are made once, while the settings,
// the alert command and the interval are applied at each call.
void TForm1::startHealthWatch() {
  loadHealthSettings();
  if (!healthAlerts)
    healthAlerts = std::make_unique<tirra::health::AlertRunner>([this](const QString& text) {
      // Queued, so that the message is shown from this window's event loop whichever thread the
      // runner calls from. The text is captured by value because the call returns before it is
      // used.
      QMetaObject::invokeMethod(this, [this, text] { systemMessage(text); }, Qt::QueuedConnection);
    });
  healthAlerts->setCommand(healthAlertCommand);
  if (!healthMonitor)
    healthMonitor = std::make_unique<tirra::health::HealthMonitor>([this](const auto& outcome) {
      // The outcome is copied into the functor for the same reason: showHealth() runs later, and
      // it touches widgets, which belong to the window's thread.
      QMetaObject::invokeMethod(this, [this, outcome] { showHealth(outcome); }, Qt::QueuedConnection);
    });
  if (!healthTimer) {
    healthTimer = new QTimer(this);
    healthTimer->setObjectName(QStringLiteral("healthTimer"));
    connect(healthTimer, &QTimer::timeout, this, [this] { lookAtHealth(); });
  }
  healthTimer->start(kLookEveryMs);
  // The timer's first tick comes only after a full interval, so the first look is taken here.
  lookAtHealth();
}

// Memory reads only: the channels' published counters, the keys' last levels, the
// folders' names, the journal's count and the key clock's ticks. The disk is looked at
// on the monitor's thread.
void TForm1::lookAtHealth() {
  if (!healthMonitor) return;
  tirra::health::StationLook look;
  look.now = tirra::now().toSecsSinceEpoch();
  look.steadyMs = tirra::steadyNs() / 1'000'000;
  look.lightsOn = !nightTime();
  look.day = tirra::now().date().toJulianDay();
  std::vector<tirra::health::HealthMonitor::Folder> folders;
  // Filled inside the block below and read after it, when the channels are gone through. With the
  // card off the levels are not read and every key counts as released.
  std::array<std::array<bool, 2>, 10> pressed{};
  {
    auto t = training();
    // A key reads 0 while pressed. Keys lie in pairs by channel: c = 3, k = 1 is level 7.
    if (t->cardOn)
      for (int c = 0; c < 10; ++c)
        for (int k = 0; k < 2; ++k) pressed[c][k] = t->keyLevel(2 * c + k) == 0;
    look.keyPresses = t->keyPresses;
    for (int s = 0; s < 20; ++s) {
      const SessionRecord& r = t->sessions[s];
      look.sessions[s] = {r.active, r.control, r.songsPlayed, tirra::training::describeWindow(r)};
    }
  }
  for (int c = 0; c < 10; ++c) {
    tirra::health::ChannelLook& ch = look.channels[c];
    // One status for all the counters below, so that the samples and the share at full scale come
    // from the same call.
    const tirra::rec::ChannelStatus s = birdControls[c]->status();
    // All three must hold. A channel that is not recording also hands over no folders, so no
    // folder condition can be open for it.
    ch.recordingOn = engineRunning && s.running && activeBoxes[c]->isChecked();
    ch.samplesProcessed = s.samplesProcessed;
    ch.samplesAboveFloor = s.samplesAboveFloor;
    ch.samplesAtFullScale = s.samplesAtFullScale;
    ch.recordingsKept = s.recordingsKept;
    ch.inputFailed = s.inputFailed;
    ch.keyPressed = pressed[c];
    if (ch.recordingOn)
      for (QLineEdit* edit : {tmpSoundEdits[c], saveEdits[c]})
        folders.push_back({tirra::localPath(edit->text()), edit->text(), c});
  }
  look.rowsWaiting = keypeckJournal_ ? keypeckJournal_->waiting() : 0;
  // While the clock is stopped keyTicksRun keeps its default of -1, on which the collector drops
  // its ticks and starts a new minute later.
  if (keyClockRunning()) {
    look.keyTicksRun = keyClock->lateness().ticks;
    look.keyTickIntervalMs = Timer1->interval();
  }
  // The server is asked on the monitor's thread, with a login of its own.
  const tirra::db::ServerLogin login = tirra::db::ServerLogin::of(MyConnection1);
  // The probe captures the login by value and nothing of the window, so it can run on another
  // thread. An empty result means the server answered; otherwise it holds the reason.
  healthMonitor->submit(look, folders, healthSettings, [login]() -> std::optional<std::string> {
    const tirra::db::ProbeResult r = tirra::db::probeServer(login, 5);
    if (r.reach == tirra::db::Reach::Connected) return std::nullopt;
    return r.why.toStdString();
  });
}

// Each beginning and end: a station_events row through the journal (kept while the
// server is away), and the alert command for alarms (for warnings too, where asked).
void TForm1::tellHealthChange(const tirra::health::Tracker::Change& change) {
  const Condition& c = change.condition;
  tirra::operant::StationEventRow row;
  row.station = tirra::stationName();
  // Channels are stored as 1 to 10, and the station's own conditions, with channel -1, as 0.
  row.channel = c.channel + 1;
  row.kind = QString::fromLatin1(tirra::health::kindName(c.kind));
  row.severity = QString::fromLatin1(tirra::health::severityName(c.severity));
  row.began = stampOf(c.since > 0 ? c.since : change.at);
  // Left empty for a beginning; an ending carries both times.
  if (!change.began) row.ended = stampOf(change.at);
  // Cut to 255 characters, and the detail to 191. The alert below gets the text as cut here, but
  // the identity whole.
  row.text = QString::fromStdString(c.text).left(255);
  row.detail = QString::fromStdString(c.detail).left(191);
  try {
    // A failure here is caught and told, so that the alert still goes out and showHealth() still
    // reaches the list and the lights.
    keypeckJournal().appendEvent(row);
  } catch (const std::exception& e) {
    systemMessage(QStringLiteral("Health events cannot be kept: %1").arg(QString::fromStdString(e.what())));
  }
  // With healthAlertWarnings off, a warning that turns into an alarm sends one alert: the
  // warning's end is passed over, the alarm's beginning is sent.
  if (healthAlerts && (c.severity == Severity::Alarm || healthAlertWarnings))
    healthAlerts->send({QString::fromStdString(c.identity()), change.began, row.station, row.channel, row.kind,
                        row.severity, row.text, row.began, row.ended, tirra::now().toSecsSinceEpoch()});
}

// The changes are worked through once each, as messages, journal rows and list rows. The lights
// are then set from the full set of open conditions, so they do not depend on the changes.
void TForm1::showHealth(const tirra::health::HealthMonitor::Outcome& outcome) {
  for (const auto& change : outcome.changes) {
    tellHealthChange(change);
    const Condition& c = change.condition;
    const QString severity = QString::fromLatin1(tirra::health::severityName(c.severity));
    systemMessage(change.began ? QStringLiteral("Health %1: %2").arg(severity, QString::fromStdString(c.text))
                               : QStringLiteral("Health: ended: %1").arg(QString::fromStdString(c.text)));
    if (!healthConditions) continue;
    if (change.began) {
      // The newest goes on top, so the cells below are set in row 0.
      healthConditions->insertRow(0);
      // The empty second cell is the time of ending. While it is empty the row counts as open, and
      // the search below relies on that.
      const QStringList cells{stampOf(change.at), QString(),
                              c.channel >= 0 ? QString::number(c.channel + 1) : QStringLiteral("station"), severity,
                              QString::fromStdString(c.text)};
      for (int i = 0; i < cells.size(); ++i) {
        auto* item = new QTableWidgetItem(cells[i]);
        item->setToolTip(cells.last());  // the whole text, wherever the pointer rests on the row
        healthConditions->setItem(0, i, item);
      }
      // An ending finds its row by this identity, since the text may have changed meanwhile, as
      // from "for 10 min" to "for 12 min".
      healthConditions->item(0, 0)->setData(Qt::UserRole, QString::fromStdString(c.identity()));
    } else {
      for (int r = 0; r < healthConditions->rowCount(); ++r) {
        QTableWidgetItem* began = healthConditions->item(r, 0);
        // The same condition may have come and gone before, so the identity alone is not enough:
        // only a row without an end is closed. When a severity changes, the tracker lists the end
        // before the beginning, so the old row is closed before the new one, with the same
        // identity, is inserted.
        if (began->data(Qt::UserRole).toString() == QString::fromStdString(c.identity()) &&
            healthConditions->item(r, 1)->text().isEmpty()) {
          healthConditions->item(r, 1)->setText(stampOf(change.at));
          break;
        }
      }
    }
  }
  for (int c = 0; c < 10; ++c) {
    if (!healthLights[c]) continue;
    const std::optional<Severity> worst = tirra::health::worstOf(outcome.open, c);
    healthLights[c]->setBrushColor(lightColour(worst));
    healthLightNames[c] = QString::fromLatin1(tirra::health::lightName(worst));
    healthLights[c]->setToolTip(hintOf(outcome.open, c));
  }
  if (stationHealthLight) {
    // The station's light shows the worst of everything.
    std::optional<Severity> worst;
    // The first condition sets the severity and after that only an alarm replaces it, so a later
    // warning cannot hide an alarm.
    for (const Condition& c : outcome.open)
      if (!worst || c.severity == Severity::Alarm) worst = c.severity;
    stationHealthLight->setBrushColor(lightColour(worst));
    stationHealthLightName = QString::fromLatin1(tirra::health::lightName(worst));
    stationHealthLight->setToolTip(hintOf(outcome.open, -1));
  }
}
