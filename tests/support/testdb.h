#pragma once
// Tests talk to the private MariaDB server that the test run starts (CTest fixture
// "mysql"). Each FreshDatabase is a new, empty database on it, dropped at the end.
#include <QSqlDatabase>

#include "support/qt_print.h"
#include <QString>
#include <QVariant>
#include <QVector>

namespace tirra::test {

struct ServerInfo {
  QString socket;
  int port = 0;
  QString user = QStringLiteral("tirra");
  QString password = QStringLiteral("tirra");
};

// The test server (from TIRRA_TEST_MYSQL_DIR); fails the test when it is not running.
ServerInfo server();
bool serverAvailable();

// Starts or stops a private test server ("start" or "stop", through
// scripts/private-mariadb.sh): the one in dir, or by default the program's test server
// (TIRRA_TEST_MYSQL_DIR). A failure fails the test.
void serverCommand(const char* command, const QString& dir = {});

class FreshDatabase;
// The test's own connection to db again, after the server was restarted under it.
void reconnect(const FreshDatabase& db);

class FreshDatabase {
 public:
  FreshDatabase();
  ~FreshDatabase();
  FreshDatabase(const FreshDatabase&) = delete;
  FreshDatabase& operator=(const FreshDatabase&) = delete;

  QString name() const { return name_; }
  // A connection of the test's own to this database (not the station's).
  QSqlDatabase db() const;
  // Runs a statement, binding the values to its placeholders (?) in order; a failure
  // fails the test with the server's text.
  void exec(const QString& sql, const QVariantList& values = {}) const;
  // All rows of a query, each a list of column values.
  QVector<QVariantList> rows(const QString& sql, const QVariantList& values = {}) const;
  // The first column of the first row; an invalid value when there is none.
  QVariant scalar(const QString& sql, const QVariantList& values = {}) const;
  // Makes a table of that name (there must be none) that SHOW TABLES lists but that no
  // read can open, as a damaged table: a view over a table that is gone.
  void makeUnreadable(const QString& table) const;
  QStringList tables() const;

 private:
  QString name_;
  QString conn_;
};

}  // namespace tirra::test
