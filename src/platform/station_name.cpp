#include "platform/station_name.h"

#include <QSysInfo>

namespace tirra {

QString stationName() { return QSysInfo::machineHostName().left(64); }

}  // namespace tirra
