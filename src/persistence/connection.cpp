// The station's connection to its database server: logging in, reconnecting, the login
// read from the properties file, and the probe that tries a server off the window's thread.
#include <QSqlDatabase>
#include <QSqlError>
#include <algorithm>

#include "persistence/config.h"
#include "persistence/dataaccess.h"
#include "persistence/statements.h"

namespace tirra::db {

Connection::Connection() : name_(newConnectionName()) { QSqlDatabase::addDatabase("QMYSQL", name_); }

Connection::~Connection() {
  {
    QSqlDatabase db = QSqlDatabase::database(name_, false);
    db.close();
  }
  QSqlDatabase::removeDatabase(name_);
}

void Connection::Connect() {
  QSqlDatabase db = QSqlDatabase::database(name_, false);
  if (db.isOpen()) db.close();
  offline_ = false;  // tried again: from now on each access reaches for the server
  // CLIENT_FOUND_ROWS: an UPDATE reports the rows it matched, so a row that vanished
  // under an edit is noticed rather than silently not written.
  const QStringList options{QStringLiteral("CLIENT_FOUND_ROWS"), QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=10")};
  if (!openServer(db, ServerLogin::of(*this), options)) fail(db.lastError());
  allowZeroDates(db);
}

Reach Connection::tryConnect(QString* why) {
  try {
    Connect();
    return Reach::Connected;
  } catch (const StatementError& e) {
    if (why) *why = e.text();
    return e.serverAway() ? Reach::Away : Reach::Refused;
  } catch (const StationError& e) {
    if (why) *why = e.text();
    return Reach::Refused;
  }
}

void Connection::Disconnect() {
  QSqlDatabase db = QSqlDatabase::database(name_, false);
  db.close();
}

bool Connection::connected() const { return QSqlDatabase::database(name_, false).isOpen(); }

void Connection::ensureConnected() {
  if (connected()) return;
  // Without the server: nothing waits for it or asks for a login; the station's retry
  // connects again.
  if (offline_)
    throw StatementError(QStringLiteral("The database server cannot be reached now; the station tries it again by itself"),
                         QStringLiteral("2003"));
  if (!LoginPrompt) {
    Connect();
    return;
  }
  if (loginDialog) {
    LoginDetails login{Server, Username, Password, Database, Port};
    if (!loginDialog(login)) throw StationError(QStringLiteral("Connection cancelled"));
    Server = login.server;
    Username = login.username;
    Password = login.password;
    Database = login.database;
    Port = login.port;
  }
  Connect();
}

ServerLogin ServerLogin::of(const Connection& c) {
  ServerLogin l;
  l.server = c.Server;
  l.port = c.Port;
  l.socket = c.Socket;
  l.username = c.Username;
  l.password = c.Password;
  l.database = c.Database;
  return l;
}

ServerLogin ServerLogin::fromProperties(const QString& path) {
  Config config(path.toLocal8Bit().toStdString());
  ServerLogin l;
  auto text = [](const std::string& s) { return QString::fromLocal8Bit(s.c_str()); };
  l.database = text(config.valueOf("schema"));
  l.username = text(config.valueOf("username"));
  l.password = text(config.valueOf("password"));
  if (const auto host = config.find("host")) l.server = text(*host);
  if (const auto port = config.find("port")) l.port = text(*port).trimmed().toInt();
  if (const auto socket = config.find("socket")) l.socket = text(*socket);
  return l;
}

void ServerLogin::applyTo(Connection& c) const {
  c.Server = server;
  c.Port = port;
  c.Socket = socket;
  c.Username = username;
  c.Password = password;
  c.Database = database;
}

void Connection::setDatabase(const QString& name) {
  QSqlDatabase db = QSqlDatabase::database(name_, false);
  if (db.isOpen()) run(db, "USE " + quoted(name), {});
  Database = name;
  db.setDatabaseName(name);  // for a later reconnection
}

QSqlDatabase Connection::sql() {
  ensureConnected();
  return QSqlDatabase::database(name_, false);
}

bool openServer(QSqlDatabase& db, const ServerLogin& login, const QStringList& options) {
  db.setHostName(login.server);
  db.setPort(login.port);
  db.setUserName(login.username);
  db.setPassword(login.password);
  db.setDatabaseName(login.database);
  QStringList all = options;
  if (!login.socket.isEmpty()) all << "UNIX_SOCKET=" + login.socket;
  db.setConnectOptions(all.join(';'));
  return db.open();
}

ProbeResult probeServer(const ServerLogin& login, int timeoutSeconds) {
  const QString name = newConnectionName() + QStringLiteral("-probe");
  ProbeResult result;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
    const QString timeout = QString::number(std::max(1, timeoutSeconds));
    const QStringList options{"MYSQL_OPT_CONNECT_TIMEOUT=" + timeout, "MYSQL_OPT_READ_TIMEOUT=" + timeout,
                              "MYSQL_OPT_WRITE_TIMEOUT=" + timeout};
    if (openServer(db, login, options)) {
      result.reach = Reach::Connected;
      db.close();
    } else {
      const QSqlError e = db.lastError();
      result.reach = StatementError::awayCode(e.nativeErrorCode()) ? Reach::Away : Reach::Refused;
      result.why = serverText(e);
    }
  }
  QSqlDatabase::removeDatabase(name);
  return result;
}

}  // namespace tirra::db
