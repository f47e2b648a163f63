#pragma once
// The station's name in its properties file: `station = NAME` names the station in the
// lab's tables (tirra::stationName()); without it, or empty, the station is its host name.
#include <QString>

class Config;

namespace tirra::db {

// The `station` value of read properties; empty when not set. Throws ConfigError kBadValue
// when it is longer than the tables keep (64 characters).
QString stationProperty(const Config& config, const QString& path);

// Reads the properties file and makes its name the station's (tirra::setStationName).
// Throws ConfigError as Config and stationProperty do.
void takeStationName(const QString& propertiesPath);

}  // namespace tirra::db
