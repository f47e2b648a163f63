/*
 * Gives each test a database of its own on the private server and runs SQL on it. The constructor
 * creates the database over a short-lived admin connection, then opens a second one registered
 * under conn_, which the other methods look up by name. Statements go through run(), which turns a
 * server error into a test failure, and scalar() and tables() build on rows().
 */
#include "support/testdb.h"

#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <gtest/gtest.h>

namespace tirra::test {

namespace {
QString mysqlDir() { return qEnvironmentVariable("TIRRA_TEST_MYSQL_DIR"); }
}  // namespace

ServerInfo server() {
  ServerInfo s;
  const QString dir = mysqlDir();
  s.socket = dir + "/sock";
  QFile f(dir + "/port");
  // The port stays 0 when the file cannot be read or holds no number; the connections below use
  // the socket.
  if (f.open(QIODevice::ReadOnly)) s.port = QString::fromLatin1(f.readAll()).trimmed().toInt();
  return s;
}

// The ASSERT macros need a void function, and they leave only this one: the caller carries on
// after a failure.
void serverCommand(const char* command, const QString& dir) {
  const QString script = qEnvironmentVariable("TIRRA_SOURCE_DIR") + "/scripts/private-mariadb.sh";
  QProcess p;
  p.start("bash", {script, command, dir.isEmpty() ? mysqlDir() : dir, "test-user"});
  ASSERT_TRUE(p.waitForFinished(120000));
  ASSERT_EQ(p.exitCode(), 0) << command << ": " << p.readAllStandardError().toStdString();
}

void reconnect(const FreshDatabase& db) {
  QSqlDatabase d = db.db();
  // QSqlDatabase copies share one connection, so closing and opening this copy renews what db()
  // hands out later.
  d.close();
  ASSERT_TRUE(d.open());
}

bool serverAvailable() {
  const QString dir = mysqlDir();
  return !dir.isEmpty() && QFile::exists(dir + "/sock");
}

FreshDatabase::FreshDatabase() {
  if (!serverAvailable()) {
    ADD_FAILURE() << "the private test MariaDB is not running (TIRRA_TEST_MYSQL_DIR="
                  << mysqlDir().toStdString() << ")";
  }
  // Sixteen random hex digits keep tests that share the server out of each other's databases.
  name_ = "t_" + QUuid::createUuid().toString(QUuid::Id128).left(16);
  conn_ = "test-" + name_;
  const ServerInfo s = server();
  {
    // The inner scope destroys admin and its query before removeDatabase, which must not run while
    // either still uses the connection.
    QSqlDatabase admin = QSqlDatabase::addDatabase("QMYSQL", conn_ + "-admin");
    admin.setUserName(s.user);
    admin.setPassword(s.password);
    admin.setConnectOptions("UNIX_SOCKET=" + s.socket);
    if (!admin.open()) ADD_FAILURE() << admin.lastError().text().toStdString();
    QSqlQuery q(admin);
    if (!q.exec("CREATE DATABASE `" + name_ + "`")) ADD_FAILURE() << q.lastError().text().toStdString();
    admin.close();
  }
  QSqlDatabase::removeDatabase(conn_ + "-admin");
  QSqlDatabase d = QSqlDatabase::addDatabase("QMYSQL", conn_);
  d.setUserName(s.user);
  d.setPassword(s.password);
  d.setDatabaseName(name_);
  d.setConnectOptions("UNIX_SOCKET=" + s.socket);
  if (!d.open()) ADD_FAILURE() << d.lastError().text().toStdString();
}

FreshDatabase::~FreshDatabase() {
  {
    // With false the connection is fetched without being opened, so a closed one stays closed and
    // the drop is skipped.
    QSqlDatabase d = QSqlDatabase::database(conn_, false);
    if (d.isOpen()) {
      QSqlQuery q(d);
      q.exec("DROP DATABASE IF EXISTS `" + name_ + "`");
    }
    d.close();
  }
  QSqlDatabase::removeDatabase(conn_);
}

QSqlDatabase FreshDatabase::db() const { return QSqlDatabase::database(conn_); }

namespace {
// Prepares and runs the statement with its values bound; false (the test failed) when
// the server refuses it.
bool run(QSqlQuery& q, const QString& sql, const QVariantList& values) {
  bool ok = false;
  if (values.isEmpty()) {
    ok = q.exec(sql);
  } else if (q.prepare(sql)) {
    for (const QVariant& v : values) q.addBindValue(v);
    ok = q.exec();
  }
  if (!ok) ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
  return ok;
}
}  // namespace

void FreshDatabase::exec(const QString& sql, const QVariantList& values) const {
  QSqlQuery q(db());
  run(q, sql, values);
}

QVector<QVariantList> FreshDatabase::rows(const QString& sql, const QVariantList& values) const {
  QVector<QVariantList> out;
  QSqlQuery q(db());
  // A refused statement gives the same empty result as a query without rows; only the recorded
  // failure differs.
  if (!run(q, sql, values)) return out;
  const int n = q.record().count();
  while (q.next()) {
    QVariantList row;
    for (int i = 0; i < n; ++i) row << q.value(i);
    out << row;
  }
  return out;
}

QVariant FreshDatabase::scalar(const QString& sql, const QVariantList& values) const {
  const auto r = rows(sql, values);
  if (r.isEmpty() || r.first().isEmpty()) return {};
  return r.first().first();
}

void FreshDatabase::makeUnreadable(const QString& table) const {
  // The order matters: the server accepts the view only while its table exists. Dropping "gone" at
  // the end also frees the name for the next call.
  exec("CREATE TABLE gone (x INT)");
  exec("CREATE VIEW `" + table + "` AS SELECT x FROM gone");
  exec("DROP TABLE gone");
}

QStringList FreshDatabase::tables() const {
  QStringList out;
  for (const auto& r : rows("SHOW TABLES")) out << r.first().toString();
  return out;
}

}  // namespace tirra::test
