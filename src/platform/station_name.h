#pragma once
// The station's name where the lab's tables and alerts tell stations apart (station_events,
// health_settings, the alert command, the morning report): the machine's host name, at
// most 64 characters (the tables' column).
#include <QString>

namespace tirra {

QString stationName();

}  // namespace tirra
