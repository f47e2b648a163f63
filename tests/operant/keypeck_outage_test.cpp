// The key-peck journal while its server goes away and comes back. The server is a private
// one of these tests (CTest fixture keypeck_outage_server), so stopping it disturbs no
// other test.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <algorithm>
#include <functional>

#include "keypeck_rows.h"
#include "persistence/schema.h"
#include "support/wait.h"

namespace {

using namespace tirra::test;

ServerInfo outageServer() {
  ServerInfo s;
  s.socket = QStringLiteral(KEYPECK_OUTAGE_SERVER_DIR "/sock");
  QFile port(QStringLiteral(KEYPECK_OUTAGE_SERVER_DIR "/port"));
  if (port.open(QIODevice::ReadOnly)) s.port = port.readAll().trimmed().toInt();
  return s;
}

// Starts or stops the outage server.
void outageServerCommand(const char* command) { serverCommand(command, KEYPECK_OUTAGE_SERVER_DIR); }

// Runs f on a connection of its own to the server (a new one each time, as the server
// may have been restarted since the last).
void onServer(const QString& database, const std::function<void(QSqlDatabase&)>& f) {
  const QString name = "outage-" + QUuid::createUuid().toString(QUuid::Id128);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QMYSQL", name);
    const ServerInfo s = outageServer();
    db.setUserName(s.user);
    db.setPassword(s.password);
    db.setDatabaseName(database);
    db.setConnectOptions("UNIX_SOCKET=" + s.socket);
    if (db.open())
      f(db);
    else
      ADD_FAILURE() << db.lastError().text().toStdString();
  }
  QSqlDatabase::removeDatabase(name);
}

class ServerOutage : public ::testing::Test {
 protected:
  void SetUp() override {
    outageServerCommand("start");  // running already, unless an earlier test left it stopped
    database = "t_" + QUuid::createUuid().toString(QUuid::Id128).left(16);
    onServer({}, [&](QSqlDatabase& db) {
      QSqlQuery q(db);
      ASSERT_TRUE(q.exec("CREATE DATABASE " + database)) << q.lastError().text().toStdString();
      ASSERT_TRUE(q.exec("USE " + database));
      ASSERT_TRUE(q.exec(tirra::db::kCreateKeyPecksTable));
    });
  }

  std::unique_ptr<KeyPeckJournal> open() { return file.open(loginFor(outageServer(), database)); }
  QVector<KeyPeckRow> stored() {
    QVector<KeyPeckRow> rows;
    onServer(database, [&](QSqlDatabase& db) { rows = keyPecksIn(db); });
    return rows;
  }
  bool settled(const KeyPeckJournal& j, int rows) { return j.waiting() == 0 && stored().size() == rows; }
  int mostWaiting() const {
    const QVector<int>& s = file.waitingSignals();
    return s.isEmpty() ? 0 : *std::max_element(s.begin(), s.end());
  }

  QString database;
  JournalFile file;
};

// The server stops in the middle of a burst of rows, too many to be written before it
// goes (a transaction may be cut off), and more rows come while it is away.
TEST_F(ServerOutage, EveryRowArrivesOnceInOrderWhenTheServerIsBack) {
  auto journal = open();
  for (const KeyPeckRow& r : numberedRows(1, 5)) journal->append(r);
  ASSERT_TRUE(waitFor([&] { return settled(*journal, 5); }));

  for (const KeyPeckRow& r : numberedRows(6, 2005)) journal->append(r);
  outageServerCommand("stop");
  for (const KeyPeckRow& r : numberedRows(2006, 2025)) journal->append(r);
  EXPECT_GE(journal->waiting(), 20);
  ASSERT_TRUE(waitFor([&] { return !file.failures().isEmpty() && mostWaiting() >= 20; }));

  outageServerCommand("start");
  ASSERT_TRUE(waitFor([&] { return settled(*journal, 2025); }, 60000)) << journal->waiting() << " rows wait";
  EXPECT_EQ(stored(), numberedRows(1, 2025));
  EXPECT_TRUE(waitFor([&] { return file.waitingSignals().last() == 0; }));
}

// The station is closed (or killed) while the server is away; its rows are written by the
// next journal on the file, once the server is back, and by no later one.
TEST_F(ServerOutage, RowsOfAClosedJournalAreWrittenByTheNextOnce) {
  outageServerCommand("stop");
  {
    auto journal = open();
    for (const KeyPeckRow& r : numberedRows(1, 10)) journal->append(r);
    EXPECT_EQ(journal->waiting(), 10);
    ASSERT_TRUE(waitFor([&] { return !file.failures().isEmpty(); }));
  }
  outageServerCommand("start");
  EXPECT_TRUE(stored().isEmpty());

  auto journal = open();
  EXPECT_EQ(journal->waiting(), 10);
  ASSERT_TRUE(waitFor([&] { return settled(*journal, 10); }));
  EXPECT_EQ(stored(), numberedRows(1, 10));

  journal.reset();
  journal = open();
  EXPECT_EQ(journal->waiting(), 0);
  EXPECT_EQ(stored(), numberedRows(1, 10));
}

}  // namespace
