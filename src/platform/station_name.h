#pragma once
// The station's name where the lab's tables and alerts tell stations apart (station_events,
// health_settings, the alert command, the morning report, the heartbeat in `stations` and
// the published sonograms): `station = NAME` in the properties file when it is set, else
// the machine's host name; at most 64 characters (the tables' column).
#include <QString>

namespace tirra {

inline constexpr int kStationNameLength = 64;

QString stationName();

// The name the properties give (persistence/station_property.h reads it when the station
// or one of its commands reads its properties); empty: the host name. Any thread.
void setStationName(const QString& fromProperties);

}  // namespace tirra
