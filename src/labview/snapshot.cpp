/*
 * Reads the lab's state from the database into a LabSnapshot and writes such a snapshot out as
 * JSON. readSnapshot() runs its queries one after another on a single query object: the server's
 * time, the heartbeat rows, which it groups into stations with their channels, and the open
 * conditions, which it also counts per station. stationsJson() and eventsJson() touch no database;
 * they combine a snapshot with a ReadStatus, so an older snapshot can be served along with the
 * reason why it is not current. Both begin with the same status fields, made by statusObject().
 */
#include "labview/snapshot.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>

#include "labview/sql_text.h"
#include "platform/station_error.h"

namespace tirra::labview {

namespace {

// readSnapshot() takes the columns by position, so a column added in the middle shifts the ones
// after it. Its grouping also needs the order by station and then channel. The fourth column is
// the row's age in seconds, worked out by the server from its own clock.
const char* const kReadStations =
    "SELECT `station`, `channel`, `last_seen`, TIMESTAMPDIFF(SECOND, `last_seen`, NOW()), `version`, `started`, "
    "`engine_running`, `closed`, `health`, `bird`, `recording`, `input`, `kept_today`, `last_kept`, `training`, "
    "`session_active`, `pecks_today`, `playbacks_today`, `quota_today` "
    "FROM `stations` ORDER BY `station`, `channel`";

// Open conditions only: a station writes each condition's end into its row, so the open
// ones are few however long the lab has run. The cap keeps a flood of them bounded.
const char* const kReadOpenConditions =
    "SELECT `id`, `station`, `channel`, `kind`, `severity`, `began`, `text` FROM `station_events` "
    "WHERE `ended` IS NULL ORDER BY `began`, `id` LIMIT 1000";

// 1146 is MySQL's error for a table that does not exist. Other errors are left to the caller to
// throw.
bool tableMissing(const QSqlError& e) { return e.nativeErrorCode() == QLatin1String("1146"); }

}  // namespace

// The order of the tests matters: a station that closed properly stays "closed" however old its
// last heartbeat grows, and a silent one is "lost" even if its last row said the engine was
// running. An age of exactly 120 seconds is not lost yet; 121 is.
QString stationState(bool closed, bool engineRunning, qint64 secondsSinceSeen) {
  if (closed) return QStringLiteral("closed");
  if (secondsSinceSeen > kLostAfterSeconds) return QStringLiteral("lost");
  return engineRunning ? QStringLiteral("running") : QStringLiteral("stopped");
}

LabSnapshot readSnapshot(const QSqlDatabase& db) {
  LabSnapshot s;
  QSqlQuery q(db);
  // Rows are read once from first to last, so the driver need not keep the earlier ones for going
  // back.
  q.setForwardOnly(true);
  // Each exec() on this query drops the result before it, so the rows of one statement must be
  // used up before the next one runs.
  if (!q.exec(QStringLiteral("SELECT NOW()")) || !q.next()) throw StationError(sqlErrorText(q.lastError()));
  s.serverTime = dateTimeText(q.value(0));

  if (!q.exec(QString::fromLatin1(kReadStations))) {
    if (!tableMissing(q.lastError())) throw StationError(sqlErrorText(q.lastError()));
    s.stationsTableMissing = true;
  }
  // The flag is tested first because after a failed statement there is no result to step through.
  while (!s.stationsTableMissing && q.next()) {
    const QString name = q.value(0).toString();
    // Comparing with the last entry is enough, because the rows of one station arrive together.
    // Without the ORDER BY a station could appear twice.
    if (s.stations.isEmpty() || s.stations.last().station != name) {
      StationView v;
      v.station = name;
      // -1 marks an entry that no row has filled yet, so a new station's first row is taken
      // whatever its age.
      v.secondsSinceSeen = -1;
      s.stations << v;
    }
    // The reference is taken afresh for each row, as appending a station may move the vector's
    // elements.
    StationView& v = s.stations.last();
    const int channel = q.value(1).toInt();
    const qint64 age = q.value(3).toLongLong();
    // The station's own row (channel 0) speaks for it; without one, its newest row.
    if (channel == 0 || v.secondsSinceSeen < 0 || age < v.secondsSinceSeen) {
      v.lastSeen = dateTimeText(q.value(2));
      v.secondsSinceSeen = age;
      v.version = q.value(4).toString();
      v.started = dateTimeText(q.value(5));
      v.engineRunning = q.value(6).toInt() != 0;
      v.closed = q.value(7).toInt() != 0;
    }
    // Row 0 describes the station itself: it supplies the station's health and is not listed among
    // the channels. A station without such a row keeps an empty health.
    if (channel == 0) {
      v.health = q.value(8).toString();
      continue;
    }
    ChannelView c;
    c.channel = channel;
    c.health = q.value(8).toString();
    c.bird = q.value(9).toString();
    c.recording = q.value(10).toString();
    c.input = q.value(11).toString();
    c.keptToday = q.value(12).toInt();
    c.lastKept = dateTimeText(q.value(13));
    c.training = q.value(14).toInt() != 0;
    c.sessionActive = q.value(15).toInt();
    c.pecksToday = q.value(16).toInt();
    c.playbacksToday = q.value(17).toInt();
    c.quotaToday = q.value(18).toInt();
    v.channels << c;
  }
  // The state waits until all rows are in, because a later row can still replace the age and the
  // flags it is made from.
  for (StationView& v : s.stations) v.state = stationState(v.closed, v.engineRunning, v.secondsSinceSeen);

  if (!q.exec(QString::fromLatin1(kReadOpenConditions))) {
    if (!tableMissing(q.lastError())) throw StationError(sqlErrorText(q.lastError()));
    s.eventsTableMissing = true;
  }
  // Open conditions counted by station name. Only the rows read are counted, so the query's limit
  // of 1000 bounds these counts too.
  QMap<QString, int> open;
  while (!s.eventsTableMissing && q.next()) {
    OpenCondition c;
    c.id = q.value(0).toLongLong();
    c.station = q.value(1).toString();
    c.channel = q.value(2).toInt();
    c.kind = q.value(3).toString();
    c.severity = q.value(4).toString();
    c.began = dateTimeText(q.value(5));
    c.text = q.value(6).toString();
    ++open[c.station];
    s.conditions << c;
  }
  // value() gives 0 for a station that has no open condition. A condition whose station has no
  // heartbeat row stays in the list but adds to no station's count.
  for (StationView& v : s.stations) v.openConditions = open.value(v.station);
  return s;
}

namespace {

// The two times come from different clocks: serverTime is the database's at the moment of the
// snapshot, readAt is this machine's. The error fields are present only while ok is false.
QJsonObject statusObject(const LabSnapshot& s, const ReadStatus& status) {
  QJsonObject o{{"ok", status.ok}, {"serverTime", s.serverTime}, {"readAt", status.readAt}};
  if (!status.ok) {
    o["error"] = status.error;
    o["errorSince"] = status.errorSince;
  }
  // Lets the page tell a lab with nothing to show from one that has not been read so far.
  if (!status.everRead) o["notReadYet"] = true;
  return o;
}

}  // namespace

// Channels are nested in their station, in the order they were read. With the table missing,
// "stations" is still present as an empty array, and the note gives the reason.
QByteArray stationsJson(const LabSnapshot& s, const ReadStatus& status) {
  QJsonObject o = statusObject(s, status);
  if (s.stationsTableMissing)
    o["note"] = QStringLiteral("no station has written to this database yet (no table stations)");
  QJsonArray stations;
  for (const StationView& v : s.stations) {
    QJsonArray channels;
    for (const ChannelView& c : v.channels)
      channels.append(QJsonObject{{"channel", c.channel},
                                  {"bird", c.bird},
                                  {"recording", c.recording},
                                  {"input", c.input},
                                  {"keptToday", c.keptToday},
                                  {"lastKept", c.lastKept},
                                  {"training", c.training},
                                  {"sessionActive", c.sessionActive},
                                  {"pecksToday", c.pecksToday},
                                  {"playbacksToday", c.playbacksToday},
                                  {"quotaToday", c.quotaToday},
                                  {"health", c.health}});
    stations.append(QJsonObject{{"station", v.station},
                                {"state", v.state},
                                {"lastSeen", v.lastSeen},
                                {"secondsSinceSeen", v.secondsSinceSeen},
                                {"version", v.version},
                                {"started", v.started},
                                {"engineRunning", v.engineRunning},
                                {"closed", v.closed},
                                {"health", v.health},
                                {"openConditions", v.openConditions},
                                {"channels", channels}});
  }
  o["stations"] = stations;
  return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The conditions go out as one flat list, oldest first, each naming its station; channel 0 stands
// for the station as a whole.
QByteArray eventsJson(const LabSnapshot& s, const ReadStatus& status) {
  QJsonObject o = statusObject(s, status);
  QJsonArray events;
  for (const OpenCondition& c : s.conditions)
    events.append(QJsonObject{{"id", c.id},
                              {"station", c.station},
                              {"channel", c.channel},
                              {"kind", c.kind},
                              {"severity", c.severity},
                              {"began", c.began},
                              {"text", c.text}});
  o["events"] = events;
  return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

}  // namespace tirra::labview
