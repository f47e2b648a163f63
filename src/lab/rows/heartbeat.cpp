/*
 * Turns one StationBeat into a single MySQL insert-or-overwrite, and into JSON and back.
 * heartbeatStatement builds the SQL text from kColumns and heartbeatValues lists the values to
 * bind; the two are tied by order alone, so a column added or moved must change in kColumns, in
 * both value lists and in the table. Eleven rows of eighteen columns make 198 placeholders and as
 * many values. toJson and fromJson must agree on key names and on the order of the channels.
 */
#include "lab/rows/heartbeat.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tirra::lab {

// IF NOT EXISTS leaves a table that is already there as it is, so a column added here does not
// reach it. Of the columns only started and last_kept may be NULL: the times that can be missing.
const char* const kCreateStationsTable =
    "CREATE TABLE IF NOT EXISTS `stations` ("
    "`station` varchar(64) NOT NULL, "
    "`channel` tinyint NOT NULL, "  // 0: the station itself, 1..10 its channels
    "`last_seen` datetime NOT NULL, "
    "`version` varchar(32) NOT NULL DEFAULT '', "
    "`started` datetime NULL, "
    "`engine_running` tinyint NOT NULL DEFAULT 0, "
    "`closed` tinyint NOT NULL DEFAULT 0, "
    "`health` varchar(8) NOT NULL DEFAULT '', "
    "`bird` varchar(64) NOT NULL DEFAULT '', "
    "`recording` varchar(16) NOT NULL DEFAULT '', "
    "`input` varchar(255) NOT NULL DEFAULT '', "
    "`kept_today` int NOT NULL DEFAULT 0, "
    "`last_kept` datetime NULL, "
    "`training` tinyint NOT NULL DEFAULT 0, "
    "`session_active` tinyint NOT NULL DEFAULT 0, "
    "`pecks_today` int NOT NULL DEFAULT 0, "
    "`playbacks_today` int NOT NULL DEFAULT 0, "
    "`quota_today` int NOT NULL DEFAULT 0, "
    "PRIMARY KEY (`station`, `channel`), "
    "KEY `by_last_seen` (`last_seen`)) "
    "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";

// The unique key makes a second insert of the same station, channel and file name meet the
// existing row, which the publisher's ON DUPLICATE KEY UPDATE relies on. The growing id orders
// pictures with equal kept_at.
const char* const kCreateSonogramsTable =
    "CREATE TABLE IF NOT EXISTS `station_sonograms` ("
    "`id` bigint NOT NULL AUTO_INCREMENT, "
    "`station` varchar(64) NOT NULL, "
    "`channel` tinyint NOT NULL, "
    "`bird` varchar(64) NOT NULL DEFAULT '', "
    "`kept_at` datetime NOT NULL, "
    "`file_name` varchar(255) NOT NULL, "
    "`png` mediumblob NOT NULL, "
    "PRIMARY KEY (`id`), "
    "UNIQUE KEY `one_recording` (`station`, `channel`, `file_name`), "
    "KEY `newest` (`station`, `channel`, `kept_at`)) "
    "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";

namespace {

const QStringList kColumns{"station",    "channel",   "last_seen",  "version",        "started",
                           "engine_running", "closed", "health",   "bird",           "recording",
                           "input",      "kept_today", "last_kept", "training",       "session_active",
                           "pecks_today", "playbacks_today", "quota_today"};

QVariant textValue(const QString& s) { return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s); }
// An empty time becomes a QVariant that is itself null and binds NULL, since '' is no datetime. In
// Qt 6 a QVariant holding a null QString is not null; by that difference the last pass of
// heartbeatValues fills in texts and leaves these alone.
QVariant dateValue(const QString& s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); }

}  // namespace

QString heartbeatStatement() {
  QStringList quoted, updates;
  for (const QString& c : kColumns) {
    quoted << '`' + c + '`';
    // These two are the primary key, so the row being overwritten already holds them.
    if (c != "station" && c != "channel") updates << QStringLiteral("`%1` = VALUES(`%1`)").arg(c);
  }
  // One group of eighteen question marks, repeated below for channel 0 and channels 1 to 10.
  const QString row = '(' + QStringList(kColumns.size(), QStringLiteral("?")).join(", ") + ')';
  return QStringLiteral("INSERT INTO `stations` (%1) VALUES %2 ON DUPLICATE KEY UPDATE %3")
      .arg(quoted.join(", "), QStringList(kChannels + 1, row).join(", "), updates.join(", "));
}

QVariantList heartbeatValues(const StationBeat& b) {
  QVariantList v;
  v.reserve(kColumns.size() * (kChannels + 1));
  // The station's own row: the channel columns stay at their defaults.
  v << textValue(b.station) << 0 << b.lastSeen << textValue(b.version.left(32)) << dateValue(b.started)
    << int(b.engineRunning) << int(b.closed) << textValue(b.health) << QString() << QString() << QString() << 0
    << dateValue(QString()) << 0 << 0 << 0 << 0 << 0;
  for (int i = 0; i < kChannels; ++i) {
    const ChannelBeat& c = b.channels[size_t(i)];
    // i + 1, because 0 is the station's own row. The cuts match the varchar widths: a server in
    // strict mode refuses a longer text, and with it the whole statement. Version, start and
    // closed repeat the station's values, while health is the channel's own.
    v << textValue(b.station) << i + 1 << b.lastSeen << textValue(b.version.left(32)) << dateValue(b.started)
      << int(b.engineRunning) << int(b.closed) << textValue(c.health) << textValue(c.bird.left(64))
      << textValue(c.recording) << textValue(c.input.left(255)) << c.keptToday << dateValue(c.lastKept)
      << int(c.training) << c.sessionActive << c.pecksToday << c.playbacksToday << c.quotaToday;
  }
  // A null QString binds NULL; the text columns are NOT NULL.
  for (QVariant& x : v)
    if (x.typeId() == QMetaType::QString && x.toString().isNull() && !x.isNull()) x = QStringLiteral("");
  return v;
}

// No channel number is written: channel 1 is the array's first entry, channel 10 its last.
QByteArray toJson(const StationBeat& b) {
  QJsonObject o{{"station", b.station}, {"version", b.version},         {"started", b.started},
                {"lastSeen", b.lastSeen}, {"engineRunning", b.engineRunning}, {"closed", b.closed},
                {"health", b.health}};
  QJsonArray channels;
  for (const ChannelBeat& c : b.channels)
    channels.append(QJsonObject{{"bird", c.bird},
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
  o["channels"] = channels;
  return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<StationBeat> fromJson(const QByteArray& json) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  const QJsonObject o = doc.object();
  const QJsonArray channels = o["channels"].toArray();
  // A missing channels array reads as an empty one and is turned away here too. The fields below
  // are not demanded: one that is absent or of another type reads as an empty text, 0 or false.
  if (!o["station"].isString() || !o["lastSeen"].isString() || channels.size() != kChannels) return std::nullopt;
  StationBeat b;
  b.station = o["station"].toString();
  b.version = o["version"].toString();
  b.started = o["started"].toString();
  b.lastSeen = o["lastSeen"].toString();
  b.engineRunning = o["engineRunning"].toBool();
  b.closed = o["closed"].toBool();
  b.health = o["health"].toString();
  for (int i = 0; i < kChannels; ++i) {
    const QJsonObject c = channels[i].toObject();
    ChannelBeat& ch = b.channels[size_t(i)];
    ch.bird = c["bird"].toString();
    ch.recording = c["recording"].toString();
    ch.input = c["input"].toString();
    ch.keptToday = c["keptToday"].toInt();
    ch.lastKept = c["lastKept"].toString();
    ch.training = c["training"].toBool();
    ch.sessionActive = c["sessionActive"].toInt();
    ch.pecksToday = c["pecksToday"].toInt();
    ch.playbacksToday = c["playbacksToday"].toInt();
    ch.quotaToday = c["quotaToday"].toInt();
    ch.health = c["health"].toString();
  }
  return b;
}

}  // namespace tirra::lab
