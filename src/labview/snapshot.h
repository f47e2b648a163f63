#pragma once
// The lab at one moment, as the overview page and /api/stations and /api/events give it:
// every station's heartbeat rows (`stations`) and the open health conditions
// (`station_events` with no end), read in two short statements. Whether a station is
// lost is judged against the database server's clock, which every station's heartbeat
// also uses, so a viewer's or this machine's clock never matters.
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

namespace tirra::labview {

// A station whose last heartbeat is older than this is lost (it beats every 30 s).
inline constexpr int kLostAfterSeconds = 120;

struct ChannelView {
  int channel = 0;
  QString bird;
  QString recording;  // "recording", "stopped", "failed", "off"
  QString input;
  int keptToday = 0;
  QString lastKept;  // yyyy-MM-dd hh:mm:ss, empty when none
  bool training = false;
  int sessionActive = 0;
  int pecksToday = 0;
  int playbacksToday = 0;
  int quotaToday = 0;
  QString health;
};

struct StationView {
  QString station;
  QString state;  // "running", "stopped" (its engine), "lost", "closed"
  QString lastSeen;
  qint64 secondsSinceSeen = 0;
  QString version;
  QString started;
  bool engineRunning = false;
  bool closed = false;
  QString health;
  QVector<ChannelView> channels;  // channel order
  int openConditions = 0;
};

struct OpenCondition {
  qint64 id = 0;
  QString station;
  int channel = 0;  // 0: the station itself
  QString kind;
  QString severity;
  QString began;
  QString text;
};

struct LabSnapshot {
  QString serverTime;                 // the server's NOW() when read
  QVector<StationView> stations;      // by name
  QVector<OpenCondition> conditions;  // oldest first
  bool stationsTableMissing = false;
  bool eventsTableMissing = false;
};

// Reads the snapshot on an open connection; throws tirra::StationError with the server's
// words when a statement fails (a missing table is not a failure: it is said in the
// snapshot). Two statements and one clock query, whatever the number of viewers.
LabSnapshot readSnapshot(const QSqlDatabase& db);

// What a station's rows make of its state (see StationView::state).
QString stationState(bool closed, bool engineRunning, qint64 secondsSinceSeen);

// The snapshot as served. `status` says whether the reading is current: readAt (this
// machine's time of the last good read), ok, and the error while the server does not
// answer (the last good snapshot is still served, marked stale).
struct ReadStatus {
  bool ok = false;
  bool everRead = false;
  QString readAt;
  QString error;
  QString errorSince;
};
QByteArray stationsJson(const LabSnapshot& s, const ReadStatus& status);
QByteArray eventsJson(const LabSnapshot& s, const ReadStatus& status);

}  // namespace tirra::labview
