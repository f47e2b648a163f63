/*
 * Opens a database connection with time limits and switches its session to read-only, reporting
 * failure as text and success as an empty string.
 */
#include "labview/lab_connection.h"

#include <QSqlError>
#include <QSqlQuery>

#include "labview/sql_text.h"

namespace tirra::labview {

QString makeReadOnly(const QSqlDatabase& db) {
  QSqlQuery q(db);
  // The setting belongs to the server's session, not to the QSqlDatabase object, so it ends with
  // that session.
  if (q.exec(QStringLiteral("SET SESSION TRANSACTION READ ONLY"))) return {};
  return sqlErrorText(q.lastError());
}

QString openLabConnection(QSqlDatabase& db, const tirra::db::ServerLogin& login) {
  const QString t = QString::number(kServerTimeoutSeconds);
  const QStringList options{"MYSQL_OPT_CONNECT_TIMEOUT=" + t, "MYSQL_OPT_READ_TIMEOUT=" + t,
                            "MYSQL_OPT_WRITE_TIMEOUT=" + t};
  if (!tirra::db::openServer(db, login, options)) {
    // The error is read before close(), so that closing cannot disturb it.
    const QString why = sqlErrorText(db.lastError());
    db.close();
    return why.isEmpty() ? QStringLiteral("the server could not be reached") : why;
  }
  if (const QString why = makeReadOnly(db); !why.isEmpty()) {
    // A session that could still write is never handed back: the connection is closed when the
    // switch fails.
    db.close();
    return "the session could not be made read-only: " + why;
  }
  return {};
}

}  // namespace tirra::labview
