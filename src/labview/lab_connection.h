#pragma once
// tirra-lab's connections: logged in through the station's one way in (openServer) with
// timeouts that keep a slow server from holding a thread for long, and made read-only
// for the session, so that nothing the lab view runs can change a table even where its
// login could (the login scripts/lab.sh makes has SELECT only as well).
#include <QSqlDatabase>
#include <QString>

#include "persistence/dataaccess.h"

namespace tirra::labview {

// Seconds a login, a statement's answer or a write to the server may take at most.
inline constexpr int kServerTimeoutSeconds = 5;

// Opens db (a QMYSQL connection of the caller's thread) on the login's server and sets its
// session read-only. Empty when done; otherwise the server's or the client library's
// words (db is closed again).
QString openLabConnection(QSqlDatabase& db, const tirra::db::ServerLogin& login);

// Makes an open connection's session read-only (again: a connection the data layer
// reopened by itself has a new session). Empty when done, else why not.
QString makeReadOnly(const QSqlDatabase& db);

}  // namespace tirra::labview
