#pragma once
// A bird's page, read when asked for: its pecks and playbacks per hour over the last days
// (counted by the server through the station's own "Activity at a glance" reading), its
// channel's two daily sessions, and the sonograms of its channel's last kept recordings
// that the station published (`station_sonograms`).
#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>

#include "persistence/dataaccess.h"

namespace tirra::labview {

inline constexpr int kMaxDays = 60;

struct BirdRequest {
  QString station;
  int channel = 0;  // 1..10
  QString bird;     // as the station's heartbeat names it
  int days = 7;     // 1..kMaxDays
};

// The page's JSON. Throws tirra::StationError with the server's words when a statement
// fails (a missing `sessions` or `station_sonograms` table is not a failure).
QByteArray birdJson(tirra::db::Connection& conn, const BirdRequest& request);

// A published sonogram's PNG; nothing when there is no such row (or the table is not there).
std::optional<QByteArray> sonogramPng(tirra::db::Connection& conn, qint64 id);

}  // namespace tirra::labview
