/*
 * Keeps the name from the properties under a mutex and, while that is empty, answers with the host
 * name cut to 64 characters.
 */
#include "platform/station_name.h"

#include <QSysInfo>
#include <mutex>

namespace tirra {

namespace {
std::mutex nameMutex;
QString givenName;  // guarded by nameMutex
}  // namespace

QString stationName() {
  {
    std::lock_guard lock(nameMutex);
    if (!givenName.isEmpty()) return givenName;
  }
  return QSysInfo::machineHostName().left(kStationNameLength);
}

void setStationName(const QString& fromProperties) {
  std::lock_guard lock(nameMutex);
  givenName = fromProperties.trimmed();
}

}  // namespace tirra
