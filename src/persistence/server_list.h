#pragma once
// The servers a login names. A lab whose database is a cluster lists its nodes in the
// properties file's host (`host = db1, db2:3307, 10.0.0.7`); the station logs in to the
// first that answers (openServer, dataaccess.h). Plain data, no connection.
#include <QString>
#include <QVector>

namespace tirra::db {

struct ServerAddress {
  QString host;
  int port = 3306;
  bool operator==(const ServerAddress&) const = default;
};

struct ServerList {
  QVector<ServerAddress> servers;  // in the order written; empty when the text names none
  QString problem;                 // why the text cannot be used; empty when it can
};

// Reads a host list: entries separated by commas, blanks around them allowed, each
// `name` (the default port) or `name:port`; an IPv6 address is written bare (`::1`, the
// default port) or in brackets with a port (`[::1]:3307`). Empty entries (a trailing
// comma) are skipped. An entry that cannot be a server (a port that is not a number
// from 1 to 65535, a blank inside a name) makes `problem` say which and why, and the
// list is not to be used.
ServerList readServerList(const QString& hosts, int defaultPort);

}  // namespace tirra::db
