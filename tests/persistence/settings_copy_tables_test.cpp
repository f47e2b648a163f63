// Table cursors fed from a settings copy, on the private test server: read and edited
// without the server, their changes kept and written once it is back (the server's rows
// from then on), a connection without the server that fails at once, and the login probe
// that tells a server away from one that says no.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <functional>
#include <string>
#include <vector>

#include "persistence/dataaccess.h"
#include "platform/station_error.h"
#include "support/db_connection.h"
#include "support/testdb.h"

namespace {

using tirra::db::Connection;
using tirra::db::CopiedTable;
using tirra::db::Reach;
using tirra::db::Table;

using tirra::test::errorOf;
using tirra::test::pointAt;

// A server that is not there: a socket nobody listens on.
void pointAtNothing(Connection& c, const tirra::test::FreshDatabase& db) {
  pointAt(c, db);
  c.Socket = "/nonexistent/tirra-test/mysql.sock";
}

class CopiedTables : public ::testing::Test {
 protected:
  void SetUp() override {
    pointAt(online, db);
    db.exec("CREATE TABLE birds (num INT NOT NULL AUTO_INCREMENT, bird_ID CHAR(10) NOT NULL DEFAULT '99', "
            "hatched DATE NOT NULL DEFAULT '2010-01-01', gap FLOAT NOT NULL DEFAULT '2', "
            "training TINYINT NOT NULL DEFAULT '0', PRIMARY KEY (num))");
    db.exec("INSERT INTO birds (bird_ID, hatched) VALUES ('Kiwi', '2025-05-01'), ('Moa', '0000-00-00'), ('Kea', "
            "'2025-06-01')");
    Table t(online, "birds");
    t.open();
    copy = t.toCopy();
    pointAtNothing(away, db);
    away.setOffline(true);
  }
  QVariant column(int num, const char* name) const {
    return db.scalar(QStringLiteral("SELECT `%1` FROM birds WHERE num = ?").arg(name), {num});
  }

  tirra::test::FreshDatabase db;
  Connection online;
  Connection away;
  CopiedTable copy;
};

TEST_F(CopiedTables, TheCopyHoldsTheColumnsTheKeyAndTheRowsAsRead) {
  ASSERT_EQ(copy.rows.size(), 3);
  EXPECT_EQ(copy.name, "birds");
  EXPECT_EQ(copy.keyColumns(), QVector<int>{0});
  EXPECT_TRUE(copy.columns[0].autoIncrement);
  EXPECT_EQ(copy.rows[1][1].toString(), "Moa");
  EXPECT_FALSE(copy.rows[1][2].toDate().isValid());  // the zero date
  EXPECT_TRUE(copy.kept.isEmpty());
}

TEST_F(CopiedTables, ReadAndEditedWithoutTheServerTheChangesAreKept) {
  Table t(away, "birds");
  t.openFromCopy(copy);
  EXPECT_TRUE(t.isOpen());
  EXPECT_TRUE(t.fromCopy());
  ASSERT_EQ(t.recordCount(), 3);
  t.moveTo(2);
  EXPECT_EQ(t.fieldText("bird_ID"), "Moa");
  EXPECT_FALSE(t.fieldDate("hatched").isValid());
  EXPECT_DOUBLE_EQ(t.fieldDouble("gap"), 2.0);

  QElapsedTimer clock;
  clock.start();
  t.edit();
  t.setField("bird_ID", "Takahe");
  t.setField("gap", 2.0f);  // as it was: not a change
  t.post();
  t.moveTo(3);
  t.edit();
  t.setField("training", 1);
  t.moveTo(1);  // posts the pending edit, as with the server
  t.refresh();  // the copy's rows are all there is
  EXPECT_LT(clock.elapsed(), 1000) << "nothing waited for a server";
  t.moveTo(2);
  EXPECT_EQ(t.fieldText("bird_ID"), "Takahe");
  t.moveTo(3);
  EXPECT_EQ(t.fieldInt("training"), 1);

  const CopiedTable now = t.toCopy();
  ASSERT_EQ(now.kept.size(), 2);
  EXPECT_EQ(now.kept[0].key, QVariantList{2});
  EXPECT_EQ(now.kept[0].columns, QStringList{"bird_ID"});
  EXPECT_EQ(now.kept[1].columns, QStringList{"training"});
  EXPECT_EQ(now.rows[1][1].toString(), "Takahe");
  // The server knows nothing of it yet.
  EXPECT_EQ(column(2, "bird_ID").toString(), "Moa");
}

TEST_F(CopiedTables, NoNewRowWhileTheServerIsAway) {
  Table t(away, "birds");
  t.openFromCopy(copy);
  t.append();
  t.setField("bird_ID", "Tui");
  EXPECT_NE(errorOf([&] { t.post(); }).find("takes no new row"), std::string::npos);
  EXPECT_EQ(t.recordCount(), 3);
  EXPECT_TRUE(t.toCopy().kept.isEmpty());
}

TEST_F(CopiedTables, AConnectionWithoutTheServerFailsAtOnceAsAway) {
  QElapsedTimer clock;
  clock.start();
  tirra::db::Query q(away);
  bool awayError = false;
  try {
    q.open("SELECT 1");
  } catch (const std::exception& e) {
    awayError = tirra::db::isServerAway(e);
  }
  EXPECT_TRUE(awayError);
  Table t(away, "birds");
  EXPECT_NE(errorOf([&] { t.open(); }), "");
  EXPECT_LT(clock.elapsed(), 1000);
  EXPECT_FALSE(away.connected());
}

TEST_F(CopiedTables, BackOnTheServerTheKeptChangesAreWrittenAndTheServersRowsRead) {
  Table t(away, "birds");
  t.openFromCopy(copy);
  t.moveTo(2);
  t.edit();
  t.setField("bird_ID", "Takahe");
  t.setField("hatched", QDate(2025, 7, 1));
  t.post();
  // Meanwhile another program of the lab changed another column of that row and another row.
  db.exec("UPDATE birds SET training = 1 WHERE num = 2");
  db.exec("UPDATE birds SET bird_ID = 'Kaka' WHERE num = 3");

  // Still away: nothing changes, and the error says so.
  bool awayError = false;
  try {
    t.writeKeptChanges();
  } catch (const std::exception& e) {
    awayError = tirra::db::isServerAway(e);
  }
  EXPECT_TRUE(awayError);
  EXPECT_TRUE(t.fromCopy());
  EXPECT_EQ(t.toCopy().kept.size(), 1);

  pointAt(away, db);
  away.Connect();
  EXPECT_FALSE(away.offline());
  EXPECT_EQ(t.writeKeptChanges(), 1);
  EXPECT_FALSE(t.fromCopy());
  EXPECT_TRUE(t.toCopy().kept.isEmpty());
  EXPECT_EQ(column(2, "bird_ID").toString(), "Takahe");
  EXPECT_EQ(column(2, "hatched").toDate(), QDate(2025, 7, 1));
  EXPECT_EQ(column(2, "training").toInt(), 1);  // the other program's change stays
  // The cursor reads the server's rows, on the same record.
  EXPECT_EQ(t.recNo(), 2);
  EXPECT_EQ(t.fieldInt("training"), 1);
  t.moveTo(3);
  EXPECT_EQ(t.fieldText("bird_ID"), "Kaka");
  // And writes to the server from now on.
  t.edit();
  t.setField("bird_ID", "Weka");
  t.post();
  EXPECT_EQ(column(3, "bird_ID").toString(), "Weka");
  EXPECT_EQ(t.writeKeptChanges(), 0);
}

TEST_F(CopiedTables, AChangeTheServerRefusesIsDroppedAndToldAndTheOthersAreWritten) {
  // The server's default mode is strict: a text too long for its column is refused.
  std::vector<std::string> told;
  online.writeRefused = [&](const QString& table, const QString& why) {
    told.push_back(table.toStdString() + ": " + why.toStdString());
  };
  Table t(away, "birds");
  t.openFromCopy(copy);
  t.moveTo(1);
  t.edit();
  t.setField("bird_ID", "A name far longer than ten");
  t.post();
  t.moveTo(3);
  t.edit();
  t.setField("training", 1);
  t.post();
  db.exec("DELETE FROM birds WHERE num = 2");
  CopiedTable changed = t.toCopy();
  changed.kept.push_back({{2}, {"training"}, {1}});  // a row another program removed
  online.Connect();
  EXPECT_EQ(tirra::db::writeKeptChanges(online, changed), 1);
  ASSERT_EQ(told.size(), 2u);
  EXPECT_NE(told[0].find("birds: "), std::string::npos) << told[0];
  EXPECT_NE(told[1].find("no longer exists"), std::string::npos) << told[1];
  EXPECT_EQ(column(1, "bird_ID").toString(), "Kiwi");
  EXPECT_EQ(column(3, "training").toInt(), 1);
}

TEST_F(CopiedTables, ATableTheServerDoesNotHaveKeepsTheCursorOnTheCopy) {
  Table t(away, "birds");
  t.openFromCopy(copy);
  t.moveTo(2);
  t.edit();
  t.setField("training", 1);
  t.post();
  db.exec("RENAME TABLE birds TO birds_elsewhere");
  pointAt(away, db);
  away.Connect();
  std::string why;
  bool awayError = true;
  try {
    t.writeKeptChanges();
  } catch (const std::exception& e) {
    why = e.what();
    awayError = tirra::db::isServerAway(e);
  }
  EXPECT_FALSE(awayError);
  EXPECT_NE(why.find("birds"), std::string::npos) << why;
  EXPECT_TRUE(t.fromCopy());
  EXPECT_EQ(t.recNo(), 2);
  EXPECT_EQ(t.fieldInt("training"), 1);
  EXPECT_EQ(t.toCopy().kept.size(), 1);
}

TEST_F(CopiedTables, TheProbeAndTryConnectTellAServerAwayFromOneThatSaysNo) {
  const auto s = tirra::test::server();
  tirra::db::ServerLogin login = tirra::db::ServerLogin::of(online);
  EXPECT_EQ(tirra::db::probeServer(login, 2).reach, Reach::Connected);
  login.password = "wrong";
  const tirra::db::ProbeResult refused = tirra::db::probeServer(login, 2);
  EXPECT_EQ(refused.reach, Reach::Refused);
  EXPECT_TRUE(refused.why.contains("Access denied")) << refused.why.toStdString();
  login.password = s.password;
  login.database = "no_such_database_here";
  EXPECT_EQ(tirra::db::probeServer(login, 2).reach, Reach::Refused);
  login.socket = "/nonexistent/tirra-test/mysql.sock";
  const tirra::db::ProbeResult gone = tirra::db::probeServer(login, 2);
  EXPECT_EQ(gone.reach, Reach::Away);
  EXPECT_FALSE(gone.why.isEmpty());

  Connection c;
  pointAtNothing(c, db);
  QString why;
  EXPECT_EQ(c.tryConnect(&why), Reach::Away);
  EXPECT_FALSE(why.isEmpty());
  pointAt(c, db);
  c.Password = "wrong";
  EXPECT_EQ(c.tryConnect(&why), Reach::Refused);
  EXPECT_TRUE(why.contains("Access denied")) << why.toStdString();
  c.Password = s.password;
  EXPECT_EQ(c.tryConnect(), Reach::Connected);
}

}  // namespace
