/*
 * Reads the station's name from a properties file and hands it on only after the length check, so
 * a name that is too long throws and leaves the one set before in place.
 */
#include "persistence/station_property.h"

#include "persistence/config.h"
#include "platform/station_name.h"

namespace tirra::db {

QString stationProperty(const Config& config, const QString& path) {
  const auto value = config.find("station");
  if (!value) return {};
  // Trimmed before counting: blanks around the name do not use up its length, and a value of
  // blanks alone comes out empty.
  const QString name = QString::fromLocal8Bit(value->c_str()).trimmed();
  // Counted as the server counts a varchar's characters.
  if (name.toUcs4().size() > kStationNameLength)
    throw ConfigError(ConfigError::kBadValue,
                      QStringLiteral("station = %1 in %2 is longer than %3 characters; the lab's tables keep "
                                     "a station's name of at most %3")
                          .arg(name, path)
                          .arg(kStationNameLength)
                          .toLocal8Bit()
                          .toStdString());
  return name;
}

void takeStationName(const QString& propertiesPath) {
  const Config config(propertiesPath.toLocal8Bit().toStdString());
  setStationName(stationProperty(config, propertiesPath));
}

}  // namespace tirra::db
