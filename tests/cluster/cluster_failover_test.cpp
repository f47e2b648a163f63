// A lab database on a Galera cluster: three MariaDB nodes on loopback (CTest fixture
// galera_cluster, scripts/galera-cluster.sh), the station's login naming all three. A
// node that dies, or is kept out of use, while a station writes loses it nothing: the
// key-peck journal and the station's own connection go on through another node.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <signal.h>

#include <functional>
#include <memory>

#include "keypeck_rows.h"
#include "lab/rows/heartbeat.h"
#include "lab_program.h"
#include "persistence/dataaccess.h"
#include "persistence/schema.h"
#include "support/wait.h"

namespace {

using namespace tirra::test;

constexpr int kNodes = 3;
const QString kClusterDir = QStringLiteral(TIRRA_GALERA_DIR);

int sqlPort(int node) {
  QFile f(QStringLiteral("%1/node%2/port").arg(kClusterDir).arg(node));
  return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : 0;
}

// Whether node n's server process is alive (a killed node leaves its socket file behind).
bool running(int node) {
  QFile f(QStringLiteral("%1/node%2/pid").arg(kClusterDir).arg(node));
  const int pid = f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : 0;
  return pid > 0 && ::kill(pid, 0) == 0;
}

int nodeOfPort(int port) {
  for (int n = 1; n <= kNodes; ++n)
    if (sqlPort(n) == port) return n;
  return 0;
}

// scripts/galera-cluster.sh with these arguments (the cluster's folder added), started.
std::unique_ptr<QProcess> clusterCommandStarted(const QStringList& args) {
  auto p = std::make_unique<QProcess>();
  p->setProcessChannelMode(QProcess::MergedChannels);
  p->start(QStringLiteral("bash"), QStringList{QStringLiteral(GALERA_CLUSTER_SCRIPT)} << args << kClusterDir);
  EXPECT_TRUE(p->waitForStarted());
  return p;
}

void finished(QProcess& p, const QStringList& args) {
  ASSERT_TRUE(p.state() == QProcess::NotRunning || p.waitForFinished(180000));
  ASSERT_EQ(p.exitCode(), 0) << args.join(' ').toStdString() << ": " << p.readAll().toStdString();
}

void clusterCommand(const QStringList& args) {
  auto p = clusterCommandStarted(args);
  finished(*p, args);
}

// Runs f on a connection of the test's own to node n (root, through the node's socket).
// Its reads wait until the node has applied what the cluster committed before them.
void onNode(int n, const QString& database, const std::function<void(QSqlDatabase&)>& f) {
  const QString name = "cluster-" + QUuid::createUuid().toString(QUuid::Id128);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
    db.setUserName(QStringLiteral("root"));
    db.setDatabaseName(database);
    db.setConnectOptions(QStringLiteral("UNIX_SOCKET=%1/node%2/sock").arg(kClusterDir).arg(n));
    if (db.open()) {
      QSqlQuery q(db);
      if (!q.exec(QStringLiteral("SET SESSION wsrep_sync_wait = 1")))
        ADD_FAILURE() << "node " << n << ": " << q.lastError().text().toStdString();
      f(db);
    } else {
      ADD_FAILURE() << "node " << n << ": " << db.lastError().text().toStdString();
    }
  }
  QSqlDatabase::removeDatabase(name);
}

void execOnNode(int n, const QString& statement) {
  onNode(n, {}, [&](QSqlDatabase& db) {
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(statement)) << "node " << n << ": " << q.lastError().text().toStdString();
  });
}

// The station's login: the three nodes, as a lab's db.properties names them.
ServerLogin clusterLogin(const QString& database) {
  ServerLogin login;
  login.server = QStringLiteral("127.0.0.1:%1, 127.0.0.1:%2, 127.0.0.1:%3").arg(sqlPort(1)).arg(sqlPort(2)).arg(sqlPort(3));
  login.username = QStringLiteral("tirra");
  login.password = QStringLiteral("tirra");
  login.database = database;
  return login;
}

class ClusterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clusterCommand({QStringLiteral("start")});  // every node, should an earlier test have left one down
    database = "t_" + QUuid::createUuid().toString(QUuid::Id128).left(16);
    onNode(1, {}, [&](QSqlDatabase& db) {
      QSqlQuery q(db);
      ASSERT_TRUE(q.exec("CREATE DATABASE " + database)) << q.lastError().text().toStdString();
      ASSERT_TRUE(q.exec("USE " + database));
      ASSERT_TRUE(q.exec(tirra::db::kCreateKeyPecksTable)) << q.lastError().text().toStdString();
    });
  }
  // On a node that runs: a test may leave one killed.
  void TearDown() override {
    for (int n = 1; n <= kNodes; ++n) {
      if (!running(n)) continue;
      execOnNode(n, "DROP DATABASE IF EXISTS " + database);
      return;
    }
  }

  // The node that the station's connections (TCP from 127.0.0.1, unlike the test's own
  // through the sockets) to the test's database are on; 0 when none is, or several.
  int stationNode() {
    int found = 0;
    for (int n = 1; n <= kNodes; ++n) {
      if (!running(n)) continue;
      onNode(n, {}, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral(
            "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = ? AND HOST LIKE '127.0.0.1:%'"));
        q.addBindValue(database);
        ASSERT_TRUE(q.exec() && q.next()) << q.lastError().text().toStdString();
        if (q.value(0).toInt() > 0) found = found == 0 ? n : -1;
      });
    }
    return std::max(found, 0);
  }

  QVector<KeyPeckRow> storedOn(int node) {
    QVector<KeyPeckRow> rows;
    onNode(node, database, [&](QSqlDatabase& db) { rows = keyPecksIn(db); });
    return rows;
  }

  QString database;
};

// A station pecked at steadily: a row every 50 ms (20 a second), and its heartbeat once
// a second, appended while the test waits for something else.
class SteadyPecks {
 public:
  explicit SteadyPecks(KeyPeckJournal& journal) : journal_(journal) { clock_.start(); }
  // Appends the rows due by now.
  void due() {
    while (clock_.elapsed() >= qint64(appended_) * 50) {
      journal_.append(numberedRow(++appended_));
      if (appended_ % 20 == 0) journal_.appendHeartbeat(lastBeat_ = beat(appended_));
    }
  }
  // True once done() holds, pecks going on meanwhile; false after ms milliseconds.
  bool until(const std::function<bool()>& done, int ms = 30000) {
    return waitFor(
        [&] {
          due();
          return done();
        },
        ms);
  }
  int appended() const { return appended_; }
  const tirra::lab::StationBeat& lastBeat() const { return lastBeat_; }

  static constexpr const char* kStation = "cluster-station";

 private:
  // The heartbeat sent after row n: seen at row n's time, its pecks counted on channel 1.
  static tirra::lab::StationBeat beat(int n) {
    tirra::lab::StationBeat b;
    b.station = QString::fromLatin1(kStation);
    b.version = QStringLiteral("test");
    b.started = QStringLiteral("2011-05-04 13:00:00");
    const KeyPeckRow row = numberedRow(n);
    b.lastSeen = row.date + ' ' + row.time;
    b.engineRunning = true;
    b.health = QStringLiteral("green");
    b.channels[0].bird = row.bird;
    b.channels[0].recording = QStringLiteral("recording");
    b.channels[0].training = true;
    b.channels[0].pecksToday = n;
    b.channels[0].health = QStringLiteral("green");
    return b;
  }

  KeyPeckJournal& journal_;
  QElapsedTimer clock_;
  int appended_ = 0;
  tirra::lab::StationBeat lastBeat_;
};

using KeyPeckJournalOnACluster = ClusterTest;

// The node the journal writes through is killed (SIGKILL) while rows and heartbeats keep
// coming, and later restarted: it rejoins the cluster and catches up. Every row reaches
// key_pecks exactly once, in order, on every node, and the station's rows in `stations`
// hold its newest heartbeat.
TEST_F(KeyPeckJournalOnACluster, EveryRowOnceOnEveryNodeWhenItsNodeIsKilledAndRejoins) {
  JournalFile file;
  auto journal = file.open(clusterLogin(database));
  SteadyPecks pecks(*journal);

  ASSERT_TRUE(pecks.until([&] { return pecks.appended() >= 10 && journal->waiting() == 0; }));
  const int first = stationNode();
  ASSERT_GE(first, 1) << "the journal's connection is on no node";

  const QStringList kill{QStringLiteral("kill"), QString::number(first)};
  auto killing = clusterCommandStarted(kill);
  ASSERT_TRUE(pecks.until([&] { return killing->state() == QProcess::NotRunning; }));
  finished(*killing, kill);
  const int appendedAtKill = pecks.appended();

  // Written through another node while the killed one is down.
  ASSERT_TRUE(pecks.until([&] { return pecks.appended() >= appendedAtKill + 20 && journal->waiting() == 0; }))
      << journal->waiting() << " rows wait; " << file.failures().join(" | ").toStdString();
  const int second = stationNode();
  EXPECT_NE(second, first);
  EXPECT_GE(second, 1);
  const int writtenWhileDown = pecks.appended();

  const QStringList restart{QStringLiteral("restart"), QString::number(first)};
  auto restarting = clusterCommandStarted(restart);
  ASSERT_TRUE(pecks.until([&] { return restarting->state() == QProcess::NotRunning; }, 180000));
  finished(*restarting, restart);
  ASSERT_TRUE(pecks.until([&] { return pecks.appended() >= writtenWhileDown + 20; }));
  ASSERT_TRUE(waitFor([&] { return journal->waiting() == 0; })) << journal->waiting() << " rows wait";

  const QVector<KeyPeckRow> expected = numberedRows(1, pecks.appended());
  for (int n = 1; n <= kNodes; ++n) EXPECT_EQ(storedOn(n), expected) << "on node " << n;

  // The station's own row and its first channel's, as the lab view reads them.
  const tirra::lab::StationBeat& newest = pecks.lastBeat();
  const QStringList expectedBeat{"0 " + newest.lastSeen + " 0", "1 " + newest.lastSeen + ' ' +
                                                                     QString::number(newest.channels[0].pecksToday)};
  auto beatOn = [&](int n) {
    QStringList rows;
    onNode(n, database, [&](QSqlDatabase& db) {
      QSqlQuery q(db);
      q.prepare(QStringLiteral("SELECT channel, CAST(last_seen AS CHAR), pecks_today FROM stations "
                               "WHERE station = ? AND channel <= 1 ORDER BY channel"));
      q.addBindValue(QString::fromLatin1(SteadyPecks::kStation));
      if (!q.exec()) return;  // the writer has not made the table yet
      while (q.next()) rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()}.join(' ');
    });
    return rows;
  };
  EXPECT_TRUE(waitFor([&] { return beatOn(1) == expectedBeat; })) << beatOn(1).join(" | ").toStdString();
  for (int n = 1; n <= kNodes; ++n) EXPECT_EQ(beatOn(n), expectedBeat) << "on node " << n;
  RecordProperty("rows", pecks.appended());
}

using StationConnectionOnACluster = ClusterTest;

// The station's own connections (Connection, as the window's tables and commands use
// them): a node kept out of use (as while it rejoins: 1047) is left for another node by
// the statement itself; so is a node killed under an idle connection, for a write (its
// preparation finds the connection lost) and for a read. The server probe (the health
// monitor's question) answers while a node is down.
TEST_F(StationConnectionOnACluster, GoesOnThroughAnotherNode) {
  tirra::db::Connection writer;
  clusterLogin(database).applyTo(writer);
  writer.Connect();
  tirra::db::Command command(writer);
  command.execute(QStringLiteral("CREATE TABLE notes (id int PRIMARY KEY, note varchar(20))"));
  auto nodeOf = [](tirra::db::Connection& conn) {
    tirra::db::Query q(conn);
    q.open(QStringLiteral("SELECT @@port"));
    return nodeOfPort(q.value(0).toInt());
  };
  const int first = nodeOf(writer);
  ASSERT_GE(first, 1);

  {
    // Back in use at the end of the block, whatever happens in it: later tests need it.
    struct OutOfUse {
      int node;
      explicit OutOfUse(int n) : node(n) { execOnNode(node, QStringLiteral("SET GLOBAL wsrep_reject_queries = ALL")); }
      ~OutOfUse() { execOnNode(node, QStringLiteral("SET GLOBAL wsrep_reject_queries = NONE")); }
    } outOfUse(first);
    command.execute(QStringLiteral("INSERT INTO notes VALUES (?, ?)"), {1, QStringLiteral("while out of use")});
  }
  const int second = nodeOf(writer);
  EXPECT_NE(second, first);

  // A second connection logs in where the first went last.
  tirra::db::Connection reader;
  clusterLogin(database).applyTo(reader);
  reader.Connect();
  ASSERT_EQ(nodeOf(reader), second);

  clusterCommand({QStringLiteral("kill"), QString::number(second)});
  command.execute(QStringLiteral("INSERT INTO notes VALUES (?, ?)"), {2, QStringLiteral("after the kill")});
  tirra::db::Query notes(reader);
  notes.open(QStringLiteral("SELECT id, note FROM notes ORDER BY id"));
  QStringList read;
  for (notes.first(); !notes.eof(); notes.next()) read << notes.value(0).toString() + ' ' + notes.value(1).toString();
  const QStringList expected{"1 while out of use", "2 after the kill"};
  EXPECT_EQ(read, expected);
  EXPECT_NE(nodeOf(writer), second);
  EXPECT_NE(nodeOf(reader), second);

  const tirra::db::ProbeResult probe = tirra::db::probeServer(clusterLogin(database), 3);
  EXPECT_EQ(probe.reach, tirra::db::Reach::Connected) << probe.why.toStdString();

  // On the nodes that run (the next test's start brings the killed one back).
  for (int n = 1; n <= kNodes; ++n) {
    if (n == second) continue;
    onNode(n, database, [&](QSqlDatabase& db) {
      QSqlQuery q(db);
      ASSERT_TRUE(q.exec(QStringLiteral("SELECT id, note FROM notes ORDER BY id"))) << q.lastError().text().toStdString();
      QStringList rows;
      while (q.next()) rows << q.value(0).toString() + ' ' + q.value(1).toString();
      EXPECT_EQ(rows, expected) << "on node " << n;
    });
  }
}

}  // namespace

using LabViewOnACluster = ClusterTest;

// tirra-lab names the three nodes as a station does. The node it reads through is
// killed: it reads through another one, and what it serves follows the rows written
// there.
TEST_F(LabViewOnACluster, ReadsThroughAnotherNodeWhenItsNodeIsKilled) {
  auto heartbeat = [&](int node, int pecks) {
    tirra::lab::StationBeat beat;
    beat.station = QStringLiteral("cluster-box");
    beat.version = QStringLiteral("1.12");
    beat.started = QStringLiteral("2026-12-13 08:00:00");
    beat.lastSeen = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    beat.engineRunning = true;
    beat.channels[0].bird = QStringLiteral("clusterbird");
    beat.channels[0].pecksToday = pecks;
    onNode(node, database, [&](QSqlDatabase& db) {
      QSqlQuery q(db);
      ASSERT_TRUE(q.exec(QString::fromLatin1(tirra::lab::kCreateStationsTable))) << q.lastError().text().toStdString();
      ASSERT_TRUE(q.prepare(tirra::lab::heartbeatStatement()));
      for (const QVariant& v : tirra::lab::heartbeatValues(beat)) q.addBindValue(v);
      ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    });
  };
  heartbeat(1, 3);

  LabProgram lab;
  lab.writePropertiesLines({"schema = " + database, QStringLiteral("username = tirra"),
                            QStringLiteral("password = tirra"), "host = " + clusterLogin(database).server});
  ASSERT_TRUE(lab.start({})) << lab.errors().toStdString();
  std::string lastBody;
  // The pecks tirra-lab serves for the station's first channel, -1 while it has none or
  // its last reading failed.
  auto pecksShown = [&] {
    const Answer a = request(lab.port(), "GET", "/api/stations");
    lastBody = a.body;
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(a.body)).object();
    if (a.status != 200 || !o["ok"].toBool()) return -1;
    for (const QJsonValue& st : o["stations"].toArray())
      if (st["station"].toString() == QLatin1String("cluster-box"))
        for (const QJsonValue& ch : st["channels"].toArray())
          if (ch["channel"].toInt() == 1) return ch["pecksToday"].toInt();
    return -1;
  };
  ASSERT_TRUE(waitFor([&] { return pecksShown() == 3; })) << lastBody;
  const int node = stationNode();
  ASSERT_GE(node, 1) << "tirra-lab's connection is on no node";

  clusterCommand({QStringLiteral("kill"), QString::number(node)});
  const int other = node % kNodes + 1;
  heartbeat(other, 9);
  EXPECT_TRUE(waitFor([&] { return pecksShown() == 9; }, 30000)) << lastBody << "\n" << lab.errors().toStdString();
  const int now = stationNode();
  EXPECT_NE(now, node);
  EXPECT_GE(now, 1);
}
