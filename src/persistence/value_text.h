#pragma once
// A column's value as the station shows and exports it: dates yyyy-MM-dd, times
// HH:mm:ss, zero dates and NULL as empty text.
#include <QString>
#include <QVariant>

namespace tirra::db {

QString valueText(const QVariant& v);

}  // namespace tirra::db
