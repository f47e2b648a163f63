/*
 * Turns column values and SQL errors into text for the lab view, and tells a lost connection from
 * other failures.
 */
#include "labview/sql_text.h"

#include <QDate>
#include <QDateTime>

#include "persistence/statements.h"

namespace tirra::labview {

QString dateTimeText(const QVariant& v) {
  if (v.isNull()) return {};
  // Tested first, since toDateTime() would give a plain date a midnight time.
  if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
  const QDateTime t = v.toDateTime();
  // Text that is no date passes through unchanged.
  return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : v.toString();
}

QString sqlErrorText(const QSqlError& e) { return tirra::db::serverText(e); }

bool connectionLost(const QSqlError& e) {
  return tirra::db::StatementError::awayCode(e.nativeErrorCode()) || e.type() == QSqlError::ConnectionError;
}

}  // namespace tirra::labview
