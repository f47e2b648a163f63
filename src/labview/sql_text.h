#pragma once
// Small helpers for the lab view's own statements: values as the pages show them, and
// the server's words for a failure.
#include <QSqlError>
#include <QString>
#include <QVariant>

namespace tirra::labview {

// A DATETIME or DATE column as "yyyy-MM-dd hh:mm:ss" ("yyyy-MM-dd"); empty for NULL.
QString dateTimeText(const QVariant& v);

// The server's own words when it gave any, else the driver's.
QString sqlErrorText(const QSqlError& e);

// Whether the failure is a server that did not answer (or dropped the connection), so
// that the connection is to be opened anew.
bool connectionLost(const QSqlError& e);

}  // namespace tirra::labview
