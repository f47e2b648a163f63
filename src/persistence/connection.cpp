// The station's connection to its database server: logging in, reconnecting, the login
// read from the properties file, and the probe that tries a server off the window's thread.
#include <QHash>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <optional>
#include <utility>

#include "persistence/config.h"
#include "persistence/dataaccess.h"
#include "persistence/server_list.h"
#include "persistence/statements.h"

namespace tirra::db {

Connection::Connection() : name_(newConnectionName()) { QSqlDatabase::addDatabase("QMYSQL", name_); }

Connection::~Connection() {
  forgetServer(name_);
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
  // A host list that cannot be read is said as it is, not as a host nobody knows.
  if (Socket.isEmpty()) {
    const QString problem = readServerList(Server, Port).problem;
    if (!problem.isEmpty()) throw StationError(problem);
  }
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
  if (l.socket.isEmpty()) {
    const QString problem = readServerList(l.server, l.port).problem;
    if (!problem.isEmpty())
      throw ConfigError(ConfigError::kBadValue, QStringLiteral("%1: %2").arg(path, problem).toLocal8Bit().toStdString());
  }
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

namespace {

// What openServer remembers in this process: for each host list the server that answered
// last (tried first next time, so that a node that is gone costs one refused connection
// once, not at every reconnection), and for each connection the login it was opened
// with (so that a statement whose connection was lost goes on through the list).
struct Remembered {
  QMutex lock;
  QHash<QString, ServerAddress> answeredLast;
  QHash<QString, std::pair<ServerLogin, QStringList>> logins;
};

Remembered& remembered() {
  static Remembered r;
  return r;
}

QString listKey(const QVector<ServerAddress>& servers) {
  QStringList parts;
  for (const ServerAddress& s : servers) parts << s.host + ':' + QString::number(s.port);
  return parts.join(',');
}

// The list in the order to try it: from the server that answered last, round the list.
QVector<ServerAddress> inTurn(const QVector<ServerAddress>& servers, const std::optional<ServerAddress>& last) {
  const qsizetype first = last ? std::max<qsizetype>(0, servers.indexOf(*last)) : 0;
  QVector<ServerAddress> order;
  for (qsizetype i = 0; i < servers.size(); ++i) order << servers[(first + i) % servers.size()];
  return order;
}

// Whether the server takes statements. A node of a Galera cluster that is joining it, is
// cut off from most of its cluster, or is kept out of use (wsrep_reject_queries) lets a
// login in, and even answers a SELECT without a table, but refuses every other statement
// with "WSREP has not yet prepared node for application use" (1047). DO runs nothing and
// is refused in the same way; any server outside a cluster takes it.
bool takesStatements(const QSqlDatabase& db, QString* why = nullptr) {
  QSqlQuery q(db);
  if (q.exec(QStringLiteral("DO 1"))) return true;
  const QSqlError e = q.lastError();
  if (why) *why = serverText(e);
  // Lost on the way, or not ready: not this one. Any other answer tells nothing of a
  // cluster, and the statements to come say what there is to say.
  return !StatementError::awayCode(e.nativeErrorCode());
}

bool openOne(QSqlDatabase& db, const ServerAddress& server) {
  db.close();
  db.setHostName(server.host);
  db.setPort(server.port);
  return db.open();
}

}  // namespace

bool openServer(QSqlDatabase& db, const ServerLogin& login, const QStringList& options) {
  {
    Remembered& r = remembered();
    QMutexLocker lock(&r.lock);
    r.logins.insert(db.connectionName(), {login, options});
  }
  db.setUserName(login.username);
  db.setPassword(login.password);
  db.setDatabaseName(login.database);
  QStringList all = options;
  if (!login.socket.isEmpty()) {
    // A socket is the one way in: host and port are left as given (the client library
    // uses the socket for the local host).
    all << "UNIX_SOCKET=" + login.socket;
    db.setConnectOptions(all.join(';'));
    db.setHostName(login.server);
    db.setPort(login.port);
    return db.open();
  }
  db.setConnectOptions(all.join(';'));
  const ServerList list = readServerList(login.server, login.port);
  // One server (or a list that cannot be read: the client library then names the text
  // it could not reach) is logged in to as it is.
  if (!list.problem.isEmpty() || list.servers.size() <= 1)
    return openOne(db, list.problem.isEmpty() && list.servers.size() == 1 ? list.servers.front()
                                                                          : ServerAddress{login.server, login.port});

  const QString key = listKey(list.servers);
  std::optional<ServerAddress> last;
  {
    Remembered& r = remembered();
    QMutexLocker lock(&r.lock);
    if (const auto it = r.answeredLast.constFind(key); it != r.answeredLast.constEnd()) last = *it;
  }
  std::optional<ServerAddress> notReady;
  for (const ServerAddress& server : inTurn(list.servers, last)) {
    if (!openOne(db, server)) continue;
    if (!takesStatements(db)) {
      if (!notReady) notReady = server;
      continue;
    }
    Remembered& r = remembered();
    QMutexLocker lock(&r.lock);
    r.answeredLast.insert(key, server);
    return true;
  }
  // No node takes statements: the connection to one that answered is handed out all the
  // same, so that its statements say why (1047, a server away for its callers).
  if (notReady) return openOne(db, *notReady);
  return false;  // db.lastError() says why the last one could not be reached
}

bool openServerAgain(QSqlDatabase& db) {
  std::optional<std::pair<ServerLogin, QStringList>> login;
  {
    Remembered& r = remembered();
    QMutexLocker lock(&r.lock);
    if (const auto it = r.logins.constFind(db.connectionName()); it != r.logins.constEnd()) login = *it;
  }
  db.close();
  if (!login) return db.open();
  // The connection's own account and database: the station may have switched databases
  // since (Connection::setDatabase).
  ServerLogin again = login->first;
  again.username = db.userName();
  again.password = db.password();
  again.database = db.databaseName();
  return openServer(db, again, login->second);
}

void forgetServer(const QString& connectionName) {
  Remembered& r = remembered();
  QMutexLocker lock(&r.lock);
  r.logins.remove(connectionName);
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
      // A cluster's node that lets the login in but takes no statement is no server to
      // go on with yet.
      QString why;
      if (takesStatements(db, &why)) {
        result.reach = Reach::Connected;
      } else {
        result.reach = Reach::Away;
        result.why = why;
      }
      db.close();
    } else {
      const QSqlError e = db.lastError();
      result.reach = StatementError::awayCode(e.nativeErrorCode()) ? Reach::Away : Reach::Refused;
      result.why = serverText(e);
    }
  }
  forgetServer(name);
  QSqlDatabase::removeDatabase(name);
  return result;
}

}  // namespace tirra::db
