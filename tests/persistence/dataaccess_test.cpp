// The data access against the private test server: table cursors by record number,
// edits, new rows, statements, errors, and the login asked for when the password fails.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "persistence/dataaccess.h"
#include "platform/station_error.h"
#include "support/db_connection.h"
#include "support/testdb.h"

namespace {

using tirra::StationError;
using tirra::db::Command;
using tirra::db::Connection;
using tirra::db::Query;
using tirra::db::Table;

using tirra::test::errorOf;
using tirra::test::pointAt;

class DataAccess : public ::testing::Test {
 protected:
  void SetUp() override { pointAt(conn, db); }
  // birds: key k (inserted out of order), a name, a date, a float and a column named update.
  // MyISAM keeps rows in the order they came, so the key order is the cursor's own doing.
  void makeBirds() {
    db.exec("CREATE TABLE birds (k INT NOT NULL, name VARCHAR(20) NOT NULL DEFAULT 'none', "
            "hatched DATE NOT NULL DEFAULT '2010-01-01', odds FLOAT NOT NULL DEFAULT '0.1', "
            "`update` TINYINT NOT NULL DEFAULT '0', PRIMARY KEY (k)) ENGINE=MyISAM");
    db.exec("INSERT INTO birds (k, name) VALUES (30, 'c'), (10, 'a'), (20, 'b')");
  }
  QString nameOf(int k) const { return db.scalar(QString("SELECT name FROM birds WHERE k=%1").arg(k)).toString(); }

  tirra::test::FreshDatabase db;
  Connection conn;
};

TEST_F(DataAccess, RecordNumbersFollowThePrimaryKey) {
  makeBirds();
  Table t(conn, "birds");
  t.open();
  ASSERT_TRUE(t.isOpen());
  ASSERT_EQ(t.recordCount(), 3);
  EXPECT_EQ(t.recNo(), 1);
  const int keys[] = {10, 20, 30};
  for (int r = 1; r <= 3; ++r) {
    t.moveTo(r);
    EXPECT_EQ(t.recNo(), r);
    EXPECT_EQ(t.fieldInt("k"), keys[r - 1]);
  }
  t.first();
  EXPECT_EQ(t.fieldText("NAME"), "a");  // column names without regard to case
  t.next();
  t.next();
  EXPECT_FALSE(t.eof());
  EXPECT_EQ(t.fieldText("name"), "c");
  t.next();
  EXPECT_TRUE(t.eof());
  EXPECT_EQ(t.recNo(), 3);  // stays on the last row
  EXPECT_EQ(t.columnNames(), QStringList({"k", "name", "hatched", "odds", "update"}));
}

TEST_F(DataAccess, TableWithoutKeyKeepsServerOrder) {
  db.exec("CREATE TABLE log (who CHAR(4), n INT)");
  db.exec("INSERT INTO log VALUES ('z', 1), ('a', 2), ('m', 3)");
  Table t(conn, "log");
  t.open();
  ASSERT_EQ(t.recordCount(), 3);
  QStringList order;
  for (t.first(); !t.eof(); t.next()) order << t.fieldText("who");
  EXPECT_EQ(order, QStringList({"z", "a", "m"}));
}

TEST_F(DataAccess, EditAndPostWritesOnlyThatRow) {
  makeBirds();
  Table t(conn, "birds");
  t.open();
  t.moveTo(2);
  t.edit();
  t.setField("Name", "O'Brien \"b\" \\ x");  // quotes and a backslash stored as typed
  t.setField("update", 1);                    // a column named like a keyword
  t.post();
  EXPECT_EQ(nameOf(20), "O'Brien \"b\" \\ x");
  EXPECT_EQ(db.scalar("SELECT `update` FROM birds WHERE k=20").toInt(), 1);
  EXPECT_EQ(nameOf(10), "a");
  EXPECT_EQ(nameOf(30), "c");
  EXPECT_EQ(t.recNo(), 2);
  EXPECT_EQ(t.fieldText("name"), "O'Brien \"b\" \\ x");
  EXPECT_EQ(t.fieldInt("update"), 1);
}

TEST_F(DataAccess, MovingPostsAPendingEdit) {
  makeBirds();
  Table t(conn, "birds");
  t.open();
  t.moveTo(1);
  t.edit();
  t.setField("name", "moved");
  t.moveTo(3);
  EXPECT_EQ(nameOf(10), "moved");
  t.edit();
  t.setField("name", "nexted");
  t.first();
  EXPECT_EQ(nameOf(30), "nexted");
  t.edit();
  t.setField("name", "by next");
  t.next();
  EXPECT_EQ(nameOf(10), "by next");
  EXPECT_EQ(t.recNo(), 2);
}

TEST_F(DataAccess, CancelAndCloseWriteNothing) {
  makeBirds();
  Table t(conn, "birds");
  t.open();
  t.edit();
  t.setField("name", "dropped");
  t.cancel();
  t.moveTo(2);
  EXPECT_EQ(nameOf(10), "a");
  t.edit();
  t.setField("name", "dropped too");
  t.close();
  EXPECT_EQ(nameOf(20), "b");
  EXPECT_FALSE(t.isOpen());
}

TEST_F(DataAccess, FloatReadsAsStoredAfterAnEdit) {
  makeBirds();
  Table t(conn, "birds");
  t.open();
  EXPECT_DOUBLE_EQ(t.fieldDouble("odds"), 0.1);
  t.edit();
  t.setField("odds", 0.3);
  t.post();
  // The row read back after the write shows 0.3, not the widened single float.
  EXPECT_DOUBLE_EQ(t.fieldDouble("odds"), 0.3);
  t.refresh();
  EXPECT_DOUBLE_EQ(t.fieldDouble("odds"), 0.3);
}

TEST_F(DataAccess, AppendWritesANewRowThatBecomesCurrent) {
  db.exec("CREATE TABLE items (id INT NOT NULL AUTO_INCREMENT, label VARCHAR(10) NOT NULL DEFAULT 'x', "
          "n SMALLINT NOT NULL DEFAULT '7', PRIMARY KEY (id))");
  Table t(conn, "items");
  t.open();
  EXPECT_EQ(t.recordCount(), 0);
  EXPECT_TRUE(t.eof());
  t.append();
  // A new row shows the column defaults before it is written.
  EXPECT_EQ(t.fieldText("label"), "x");
  EXPECT_EQ(t.fieldInt("n"), 7);
  t.post();  // nothing set: every column at its default
  ASSERT_EQ(t.recordCount(), 1);
  EXPECT_EQ(t.fieldInt("id"), 1);
  EXPECT_EQ(t.fieldText("label"), "x");

  t.append();
  t.setField("label", "second");
  t.insert();  // writes the pending row, starts another
  EXPECT_EQ(db.scalar("SELECT label FROM items WHERE id=2").toString(), "second");
  t.setField("label", "third");
  t.setField("n", 3);
  t.post();
  EXPECT_EQ(t.recordCount(), 3);
  EXPECT_EQ(t.recNo(), 3);
  EXPECT_EQ(t.fieldInt("id"), 3);
  EXPECT_EQ(t.fieldText("label"), "third");
  EXPECT_EQ(db.scalar("SELECT n FROM items WHERE id=3").toInt(), 3);
}

TEST_F(DataAccess, NewRowFindsItsPlaceInKeyOrder) {
  makeBirds();
  Table t(conn, "birds");
  t.open();
  t.append();
  t.setField("k", 15);
  t.setField("name", "between");
  t.post();
  EXPECT_EQ(t.recordCount(), 4);
  EXPECT_EQ(t.recNo(), 2);
  EXPECT_EQ(t.fieldText("name"), "between");
}

TEST_F(DataAccess, UnchangedNewRowIsDroppedWhenTheCursorMoves) {
  db.exec("CREATE TABLE items (id INT NOT NULL AUTO_INCREMENT, label VARCHAR(10) NOT NULL DEFAULT 'x', "
          "PRIMARY KEY (id))");
  Table t(conn, "items");
  t.open();
  t.edit();  // an empty table: editing starts a new row
  for (const char* label : {"a", "b", "c"}) {
    t.insert();
    t.setField("label", label);
  }
  t.post();
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM items").toInt(), 3);
  EXPECT_EQ(db.scalar("SELECT GROUP_CONCAT(label ORDER BY id SEPARATOR '') FROM items").toString(), "abc");
  t.append();
  t.first();
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM items").toInt(), 3);
}

TEST_F(DataAccess, RowLimitTakesTheFirstRowsInKeyOrder) {
  db.exec("CREATE TABLE nums (n INT NOT NULL, label CHAR(2), PRIMARY KEY (n)) ENGINE=MyISAM");
  db.exec("INSERT INTO nums (n) VALUES (9),(3),(7),(1),(5),(2),(8),(4),(6),(10)");
  Table t(conn, "nums", 3);
  t.open();
  ASSERT_EQ(t.recordCount(), 3);
  t.moveTo(3);
  EXPECT_EQ(t.fieldInt("n"), 3);
  EXPECT_THROW(t.moveTo(4), StationError);
  t.setRowLimit(5);
  EXPECT_EQ(t.recordCount(), 3);  // until the next read
  t.refresh();
  EXPECT_EQ(t.recordCount(), 5);
  EXPECT_EQ(t.recNo(), 3);  // kept
  t.setRowLimit(0);  // no limit
  t.refresh();
  EXPECT_EQ(t.recordCount(), 10);
}

TEST_F(DataAccess, ZeroDateReadsAsNoDateAndADateIsStored) {
  db.exec("CREATE TABLE d (id INT NOT NULL, day DATE NOT NULL DEFAULT '0000-00-00', "
          "at DATETIME NOT NULL DEFAULT '0000-00-00 00:00:00', PRIMARY KEY (id))");
  db.exec("INSERT INTO d (id) VALUES (1)");
  Table t(conn, "d");
  t.open();
  EXPECT_FALSE(t.fieldDate("day").isValid());
  EXPECT_EQ(t.fieldText("day"), "");
  EXPECT_FALSE(t.fieldDate("at").isValid());
  t.edit();
  t.setField("day", QDate(2011, 5, 4));
  t.post();
  EXPECT_EQ(db.scalar("SELECT CAST(day AS CHAR) FROM d").toString(), "2011-05-04");
  EXPECT_EQ(t.fieldDate("day"), QDate(2011, 5, 4));
  EXPECT_EQ(t.fieldText("day"), "2011-05-04");
}

TEST_F(DataAccess, RowWithZeroDateInTableWithoutKeyCanBeEdited) {
  db.exec("CREATE TABLE pecks (bird CHAR(4), day DATE NOT NULL DEFAULT '0000-00-00')");
  db.exec("INSERT INTO pecks (bird) VALUES ('b1'), ('b1')");
  Table t(conn, "pecks");
  t.open();
  t.moveTo(2);
  t.edit();
  t.setField("bird", "b2");
  t.post();
  // Two equal rows: exactly one of them changes.
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM pecks WHERE bird='b2'").toInt(), 1);
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM pecks WHERE bird='b1'").toInt(), 1);
}

TEST_F(DataAccess, RefreshShowsChangesOfOtherProgramsAndKeepsTheRecord) {
  makeBirds();
  Table t(conn, "birds");
  t.open();
  t.moveTo(2);
  db.exec("UPDATE birds SET name='changed' WHERE k=20");
  EXPECT_EQ(t.fieldText("name"), "b");
  t.refresh();
  EXPECT_EQ(t.recNo(), 2);
  EXPECT_EQ(t.fieldText("name"), "changed");
  t.moveTo(3);
  db.exec("DELETE FROM birds WHERE k=30");
  t.refresh();
  EXPECT_EQ(t.recordCount(), 2);
  EXPECT_EQ(t.recNo(), 2);
}

TEST_F(DataAccess, EditOfARowDeletedMeanwhileIsAnError) {
  makeBirds();
  Table t(conn, "birds");
  t.open();
  t.moveTo(1);
  db.exec("DELETE FROM birds WHERE k=10");
  t.edit();
  t.setField("name", "lost");
  EXPECT_NE(errorOf<StationError>([&] { t.post(); }), "");
  // Writing the same value again is not mistaken for a vanished row.
  t.cancel();
  t.refresh();
  t.edit();
  t.setField("name", t.fieldText("name"));
  EXPECT_EQ(errorOf<StationError>([&] { t.post(); }), "");
}

TEST_F(DataAccess, ErrorsCarryTheServersText) {
  makeBirds();
  Table missing(conn, "no_such_table");
  const std::string openError = errorOf<StationError>([&] { missing.open(); });
  EXPECT_NE(openError.find("doesn't exist"), std::string::npos) << openError;
  EXPECT_FALSE(missing.isOpen());

  Command cmd(conn);
  const std::string execError = errorOf<StationError>([&] { cmd.execute("INSERT INTO no_such_table VALUES (1)"); });
  EXPECT_NE(execError.find("doesn't exist"), std::string::npos) << execError;

  Table t(conn, "birds");
  t.open();
  t.edit();
  t.setField("name", QString(30, 'n'));  // longer than the column
  const std::string postError = errorOf<StationError>([&] { t.post(); });
  EXPECT_NE(postError.find("Data too long"), std::string::npos) << postError;
  EXPECT_EQ(nameOf(10), "a");

  t.cancel();
  const std::string fieldError = errorOf<StationError>([&] { t.field("nope"); });
  EXPECT_NE(fieldError.find("nope"), std::string::npos) << fieldError;
  EXPECT_NE(errorOf<StationError>([&] { t.setField("name", "x"); }), "");  // not editing
}

// A change the server refuses is dropped: the error still reaches the caller, the
// connection's writeRefused hears it with the server's words, and the cursor moves and
// writes again as if the change had never been made (it used to be sent again, and
// refused again, at every later move).
TEST_F(DataAccess, ARefusedChangeIsDroppedAndTheNextWriteGoesThrough) {
  makeBirds();
  db.exec("CREATE TRIGGER no_rex_edit BEFORE UPDATE ON birds FOR EACH ROW "
          "IF NEW.name = 'rex' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'rex is kept elsewhere'; END IF");
  db.exec("CREATE TRIGGER no_rex_new BEFORE INSERT ON birds FOR EACH ROW "
          "IF NEW.name = 'rex' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'rex is kept elsewhere'; END IF");
  const struct {
    const char* what;
    std::function<void(Table&)> change;  // leaves a change pending on the cursor
    const char* serverSays;
  } cases[] = {
      {"a value longer than its column", [](Table& t) { t.moveTo(1); t.edit(); t.setField("name", QString(30, 'n')); },
       "Data too long"},
      {"an edit a trigger refuses", [](Table& t) { t.moveTo(2); t.edit(); t.setField("name", "rex"); },
       "rex is kept elsewhere"},
      {"a new row a trigger refuses", [](Table& t) { t.append(); t.setField("k", 77); t.setField("name", "rex"); },
       "rex is kept elsewhere"},
      {"a new row whose key is taken", [](Table& t) { t.append(); t.setField("k", 20); t.setField("name", "twin"); },
       "Duplicate entry"},
      {"an edit of a row deleted meanwhile",
       [this](Table& t) {
         db.exec("INSERT INTO birds (k, name) VALUES (5, 'gone')");
         t.refresh();
         t.moveTo(1);
         db.exec("DELETE FROM birds WHERE k=5");
         t.edit();
         t.setField("name", "lost");
       },
       "no longer exists"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = db.rows("SELECT * FROM birds ORDER BY k");
    Table t(conn, "birds");
    t.open();
    QStringList heard;
    conn.writeRefused = [&](const QString& table, const QString& why) { heard << table + ": " + why; };
    c.change(t);
    const std::string error = errorOf<StationError>([&] { t.post(); });
    EXPECT_NE(error.find(c.serverSays), std::string::npos) << error;
    ASSERT_EQ(heard.size(), 1);
    EXPECT_TRUE(heard[0].startsWith("birds: ")) << heard[0].toStdString();
    EXPECT_TRUE(heard[0].contains(c.serverSays)) << heard[0].toStdString();
    EXPECT_EQ(db.rows("SELECT * FROM birds ORDER BY k"), before);
    // Nothing is pending any more: moving sends nothing, and the next edit is written.
    EXPECT_NE(errorOf<StationError>([&] { t.setField("name", "x"); }), "");
    EXPECT_EQ(errorOf<StationError>([&] { t.moveTo(t.recordCount()); }), "");  // the bird of key 30
    t.edit();
    t.setField("name", "next");
    EXPECT_EQ(errorOf<StationError>([&] { t.post(); }), "");
    EXPECT_EQ(nameOf(30), "next");
    EXPECT_EQ(heard.size(), 1);
    db.exec("UPDATE birds SET name='c' WHERE k=30");
  }
}

// A change that cannot reach the server (no server to connect to, or the connection lost
// while the statement ran) is no refusal: it stays pending, nothing is said through
// writeRefused, and the next move writes it once the server answers again.
TEST_F(DataAccess, AChangeThatCannotReachTheServerStaysPendingUntilItCan) {
  makeBirds();
  // A statement cut off rolls back: the row shows whether anything was written.
  db.exec("ALTER TABLE birds ENGINE=InnoDB");
  // An edit naming the bird "slow" takes long while the gate holds a row: long enough
  // for the test to cut the connection under it.
  db.exec("CREATE TABLE gate (x INT)");
  db.exec("INSERT INTO gate VALUES (1)");
  db.exec("CREATE TRIGGER slow_edit BEFORE UPDATE ON birds FOR EACH ROW "
          "IF NEW.name = 'slow' AND (SELECT COUNT(*) FROM gate) > 0 THEN DO SLEEP(20); END IF");
  const QString socket = conn.Socket;
  std::thread cutter;
  const struct {
    const char* what;
    QString name;
    std::function<void()> away;  // run with the change pending, before the post
    std::function<void()> back;
  } cases[] = {
      {"no server to connect to", "later",
       [&] {
         conn.Disconnect();
         conn.Socket = "/nonexistent/tirra-test.sock";
       },
       [&] { conn.Socket = socket; }},
      {"the connection lost during the statement", "slow",
       [&] {
         Query id(conn);
         id.open("SELECT CONNECTION_ID()");
         const QString victim = id.firstColumn();
         cutter = std::thread([victim, login = tirra::db::ServerLogin::of(conn)] {
           Connection other;
           login.applyTo(other);
           Query running(other);
           for (int i = 0; i < 2000; ++i) {  // until the edit waits in the trigger
             running.open("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = ? AND STATE = 'User sleep'",
                          {victim});
             if (running.firstColumn() == "1") break;
             std::this_thread::sleep_for(std::chrono::milliseconds(5));
           }
           Command(other).execute("KILL CONNECTION " + victim);
         });
       },
       [&] {
         cutter.join();
         db.exec("DELETE FROM gate");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Table t(conn, "birds");
    t.open();
    int heard = 0;
    conn.writeRefused = [&](const QString&, const QString&) { ++heard; };
    t.moveTo(2);
    t.edit();
    t.setField("name", c.name);
    c.away();
    EXPECT_NE(errorOf<StationError>([&] { t.post(); }), "");
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(nameOf(20), "b");
    EXPECT_EQ(t.fieldText("name"), c.name);  // still the pending edit
    c.back();
    EXPECT_EQ(errorOf<StationError>([&] { t.moveTo(1); }), "");  // the move writes it first
    EXPECT_EQ(nameOf(20), c.name);
    EXPECT_EQ(heard, 0);
    db.exec("UPDATE birds SET name='b' WHERE k=20");
  }
}

TEST_F(DataAccess, ClosedTableRefusesWork) {
  makeBirds();
  Table t(conn, "birds");
  EXPECT_NE(errorOf<StationError>([&] { t.moveTo(1); }), "");
  EXPECT_NE(errorOf<StationError>([&] { t.edit(); }), "");
  EXPECT_NE(errorOf<StationError>([&] { t.refresh(); }), "");
  EXPECT_EQ(t.recordCount(), 0);
  t.open();
  EXPECT_NE(errorOf<StationError>([&] { t.moveTo(0); }), "");
  EXPECT_NE(errorOf<StationError>([&] { t.moveTo(4); }), "");
}

TEST_F(DataAccess, EmptyTableRemovesEveryRow) {
  makeBirds();
  Table t(conn, "birds");
  t.open();
  t.emptyTable();
  EXPECT_EQ(t.recordCount(), 0);
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM birds").toInt(), 0);
  db.exec("INSERT INTO birds (k) VALUES (1)");
  Table closed(conn, "birds");
  closed.emptyTable();  // works on a closed cursor too
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM birds").toInt(), 0);
}

TEST_F(DataAccess, QueryKeepsRowsAndCommandBindsValues) {
  makeBirds();
  Command cmd(conn);
  cmd.execute("INSERT INTO birds (k, name) VALUES (?, ?)", {40, "it's"});
  EXPECT_EQ(nameOf(40), "it's");

  Query q(conn);
  q.open("SHOW TABLES;");
  ASSERT_EQ(q.recordCount(), 1);
  EXPECT_EQ(q.firstColumn(), "birds");
  q.open("SELECT name, k FROM birds WHERE k >= ? ORDER BY k", {20});
  ASSERT_EQ(q.recordCount(), 3);
  QStringList names;
  for (q.first(); !q.eof(); q.next()) names << q.firstColumn();
  EXPECT_EQ(names, QStringList({"b", "c", "it's"}));
  EXPECT_EQ(q.firstColumn(), "");  // past the end
  q.first();
  EXPECT_EQ(q.value(1).toInt(), 20);
}

// A connection the server dropped (restarted, or idle past its timeout) is made again
// with the same settings on the next statement, which then runs once.
TEST_F(DataAccess, AConnectionTheServerDroppedIsMadeAgainForTheNextStatement) {
  makeBirds();
  Query q(conn);
  q.open("SELECT CONNECTION_ID()");
  const int id = q.value(0).toInt();
  db.exec(QString("KILL %1").arg(id));
  Command cmd(conn);
  EXPECT_EQ(errorOf<StationError>([&] { cmd.execute("INSERT INTO birds (k, name) VALUES (?, ?)", {50, "e"}); }), "");
  EXPECT_EQ(nameOf(50), "e");
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM birds WHERE k = 50").toInt(), 1);
  q.open("SELECT CONNECTION_ID()");
  EXPECT_NE(q.value(0).toInt(), id);
}

TEST_F(DataAccess, SetDatabaseAddressesAnotherDatabase) {
  makeBirds();
  tirra::test::FreshDatabase other;
  other.exec("CREATE TABLE birds (k INT NOT NULL, name VARCHAR(20), PRIMARY KEY (k))");
  other.exec("INSERT INTO birds VALUES (1, 'elsewhere')");
  conn.Connect();
  conn.setDatabase(other.name());
  EXPECT_EQ(conn.Database, other.name());
  Table t(conn, "birds");
  t.open();
  ASSERT_EQ(t.recordCount(), 1);
  EXPECT_EQ(t.fieldText("name"), "elsewhere");
  EXPECT_NE(errorOf<StationError>([&] { conn.setDatabase("no_such_database_here"); }).find("Unknown database"), std::string::npos);
  // Reconnecting keeps the chosen database.
  conn.Disconnect();
  Query q(conn);
  q.open("SELECT DATABASE()");
  EXPECT_EQ(q.firstColumn(), other.name());
}

TEST_F(DataAccess, ConnectsOverTcpToServerAndPort) {
  makeBirds();
  conn.Socket.clear();
  conn.Server = "127.0.0.1";
  conn.Port = tirra::test::server().port;
  conn.Connect();
  EXPECT_TRUE(conn.connected());
  Table t(conn, "birds");
  t.open();
  EXPECT_EQ(t.recordCount(), 3);

  Connection wrongPort;
  pointAt(wrongPort, db);
  wrongPort.Socket.clear();
  wrongPort.Server = "127.0.0.1";
  wrongPort.Port = 1;
  EXPECT_NE(errorOf<StationError>([&] { wrongPort.Connect(); }), "");
  EXPECT_FALSE(wrongPort.connected());
}

TEST_F(DataAccess, FailedConnectCarriesTheServersText) {
  conn.Password = "wrong";
  const std::string e = errorOf<StationError>([&] { conn.Connect(); });
  EXPECT_NE(e.find("Access denied"), std::string::npos) << e;
  EXPECT_FALSE(conn.connected());
}

// With LoginPrompt the first access asks through the window's login dialog, prefilled,
// and connects with what comes back.
TEST_F(DataAccess, LoginPromptAsksAndConnectsWithWhatWasTyped) {
  makeBirds();
  conn.Password = "wrong";
  conn.LoginPrompt = true;
  std::vector<tirra::db::LoginDetails> shown;
  conn.loginDialog = [&](tirra::db::LoginDetails& login) {
    shown.push_back(login);
    login.password = "tirra";
    return true;
  };
  Table t(conn, "birds");
  t.open();
  EXPECT_TRUE(conn.connected());
  EXPECT_EQ(t.recordCount(), 3);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].username, "tirra");
  EXPECT_EQ(shown[0].database, db.name());
  EXPECT_EQ(shown[0].password, "wrong");
  EXPECT_EQ(conn.Password, "tirra");
  // Connected now: the next access asks nothing.
  Query q(conn);
  q.open("SELECT 1");
  EXPECT_EQ(shown.size(), 1u);
}

TEST_F(DataAccess, LoginPromptCancelledOrWrongIsAnError) {
  conn.Password = "wrong";
  conn.LoginPrompt = true;
  int asked = 0;
  bool accept = false;
  conn.loginDialog = [&](tirra::db::LoginDetails& login) {
    ++asked;
    login.password = "still wrong";
    return accept;
  };
  Command cmd(conn);
  EXPECT_EQ(errorOf<StationError>([&] { cmd.execute("SELECT 1"); }), "Connection cancelled");
  EXPECT_FALSE(conn.connected());

  // Accepted with a wrong password: the server's refusal, no second try.
  accept = true;
  const std::string e = errorOf<StationError>([&] { cmd.execute("SELECT 1"); });
  EXPECT_NE(e.find("Access denied"), std::string::npos) << e;
  EXPECT_EQ(asked, 2);
}

// What a save writes for a column: the value as loaded while its control still shows what
// the start-up left in it, the control's value once the user changed it.
TEST(KeepUnlessChanged, TheLoadedValueStaysUntilItsControlIsChanged) {
  const struct {
    const char* what;
    QVariant loaded, started, now, stored;
  } cases[] = {
      {"threshold between the bar's steps", 1234, 960, 960, 1234},
      {"threshold moved by the user", 1234, 960, 1120, 1120},
      {"moved and moved back", 1234, 960, 960, 1234},
      {"gain", 7.5, 7.0, 7.0, 7.5},
      {"folder text", QString("d:\\lab"), QString("d:\\lab"), QString("c:\\tirra"), QString("c:\\tirra")},
      {"no start-up value", 1234, QVariant(), 960, 960},
      {"no loaded value", QVariant(), 960, 960, 960},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tirra::db::keepUnlessChanged(c.loaded, c.started, c.now), c.stored) << c.what;
}

}  // namespace
