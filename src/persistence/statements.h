#pragma once
// The statements of the data layer, as the connection and the table send them: values
// always travel as bound parameters, never inside the text; a failure carries the
// server's words and tells a refusal from a server that could not be reached. Internal
// to the persistence library.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "platform/station_error.h"

namespace tirra::db {

// An identifier (table, column, database) quoted for a statement.
QString quoted(const QString& identifier);

// The server's own words when it gave any, else what the driver says.
QString serverText(const QSqlError& e);

// A failed statement: the server's words, and the client library's number for the
// failure, which tells a refusal from a server that could not be reached.
class StatementError : public StationError {
 public:
  StatementError(const QString& text, const QString& code) : StationError(text), code_(code) {}
  // The server never answered: its machine or the network is down, it is restarting, or
  // the connection broke before the answer came. The statement may well go through later.
  bool serverAway() const { return awayCode(code_); }
  static bool awayCode(const QString& code) {
    static const QStringList away{
        QStringLiteral("1040"),  // too many connections
        QStringLiteral("1047"),  // a cluster's node not ready for use: joining, or cut off
        QStringLiteral("1053"),  // the server is shutting down
        QStringLiteral("1213"),  // a deadlock, or a cluster node's write that conflicted with
                                 // another node's: undone, and may go through sent again
        QStringLiteral("1927"),  // the connection was killed
        QStringLiteral("2002"),  // cannot connect through the socket
        QStringLiteral("2003"),  // cannot connect to the host
        QStringLiteral("2005"),  // unknown host
        QStringLiteral("2006"),  // the server has gone away
        QStringLiteral("2013"),  // the connection was lost during the statement
        QStringLiteral("2055"),  // the connection was lost at a system error
    };
    return away.contains(code);
  }

 private:
  QString code_;
};

// Throws the failure as a StatementError.
[[noreturn]] void fail(const QSqlError& e);

// Runs one statement. When it did not run because the connection was found lost (the
// server dropped it while idle, or died: lost while the statement was being prepared,
// or while it only read) or reached a cluster node that is not ready, the connection is
// opened again (through the login's other servers) and the statement sent again, once;
// so is a statement undone by a deadlock or a cluster's conflict. A statement lost while
// it ran may have run: that failure is thrown (a server away). The station sends no
// statement inside a transaction of its own, so each one stands alone.
QSqlQuery run(const QSqlDatabase& db, const QString& statement, const QVariantList& bindings);

// Opens db again with the login and options openServer last opened it with (every
// server of its host list in turn); a connection openServer never opened is opened with
// its own settings. False with db.lastError() set when it could not.
bool openServerAgain(QSqlDatabase& db);
// Drops what openServer kept of a connection that is gone.
void forgetServer(const QString& connectionName);

// The station's own session allows the zero date the shared tables keep.
void allowZeroDates(const QSqlDatabase& db);

// A name for a new connection of this process.
QString newConnectionName();

}  // namespace tirra::db
