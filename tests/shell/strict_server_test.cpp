// A station on a strict server: one whose own default sql_mode refuses zero dates, as
// MySQL 8 does out of the box. The station's session allows them, so the tables with
// zero-date defaults are made and read like anywhere else. The test runs a private server
// of its own with that mode (the shared test server keeps its mode: other tests run on it
// at the same time) and stops it at the end.
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "recording/component/ztbird.h"
#include "support/scoped_env.h"
#include "support/station.h"

using tirra::test::ScopedEnv;
using tirra::test::Station;

namespace {

const char* const kStrictModes =
    "STRICT_TRANS_TABLES,NO_ZERO_IN_DATE,NO_ZERO_DATE,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION";

// The private-server script of the source tree, on a folder of the test's own.
class StrictServer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    const QString out = server({"start", dir.path(), "test-user", QString("--sql-mode=") + kStrictModes});
    ASSERT_TRUE(started) << out.toStdString();
  }
  void TearDown() override { server({"stop", dir.path()}); }

  // Runs the script; its output when it failed.
  QString server(const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("bash", QStringList{qEnvironmentVariable("TIRRA_SOURCE_DIR") + "/scripts/private-mariadb.sh"} + args);
    started = p.waitForFinished(180000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromLocal8Bit(p.readAll());
  }

  QTemporaryDir dir{QDir::tempPath() + "/tirra-strict-XXXXXX"};  // the server's tools want no blanks
  bool started = false;
};

TEST_F(StrictServer, AStationStartMakesAllTablesAndReadsTheirRows) {
  ScopedEnv onThisServer("TIRRA_TEST_MYSQL_DIR", dir.path().toLocal8Bit());
  Station st;
  // The server is as strict as the lab's: a session in its own mode refuses a zero-date
  // default, the one the animals table has.
  const QString globalMode = st.db().scalar("SELECT @@GLOBAL.sql_mode").toString();
  EXPECT_TRUE(globalMode.contains("NO_ZERO_DATE")) << globalMode.toStdString();
  EXPECT_TRUE(globalMode.contains("NO_ZERO_IN_DATE")) << globalMode.toStdString();
  QSqlQuery strict(st.db().db());
  EXPECT_FALSE(strict.exec("CREATE TABLE zero_probe (d DATE NOT NULL DEFAULT '0000-00-00')"));

  st.start();
  TForm1& f = st.form();
  EXPECT_TRUE(st.prompts().messages().isEmpty()) << st.prompts().messages().join(" | ").toStdString();
  EXPECT_FALSE(f.wait->isVisible());
  QStringList tables = st.db().tables();
  tables.sort();
  EXPECT_EQ(tables, (QStringList{"animals", "channels", "key_pecks", "nidaq", "sessions", "settings"}));
  EXPECT_EQ(st.db().scalar("SELECT COUNT(*) FROM sessions").toInt(), 20);

  // The first rows reached the window: bird rows (names 2..11), channel rows (folders),
  // key wiring (device 1; key 4 on row 7 of the wiring table, line 6).
  for (int c = 0; c < 10; ++c) {
    EXPECT_EQ(f.birdControls[c]->GetStringValue(5), QString::number(c + 2)) << c;
    EXPECT_EQ(f.tmpSoundEdits[c]->text(), "c:\\TIRRA\\tmpSound\\") << c;
    EXPECT_EQ(f.saveEdits[c]->text(), QString("c:\\tirra\\in%1").arg(c + 1)) << c;
  }
  EXPECT_EQ(f.daqDevice, 1);
  EXPECT_EQ(f.keyPath.unguarded().keys[3].line, 6);

  // A bird joins the register through the station's own session with the zero-date
  // defaults, and reads back without dates.
  tirra::db::Table animals(f.MyConnection1, "animals");
  animals.open();
  animals.append();
  animals.setField("bird_name", "b100");
  animals.post();
  animals.refresh();
  animals.first();
  EXPECT_EQ(animals.fieldText("bird_name"), "b100");
  EXPECT_FALSE(animals.fieldDate("hatched").isValid());
  EXPECT_EQ(st.db().scalar("SELECT COUNT(*) FROM animals WHERE bird_name='b100'").toInt(), 1);
}

}  // namespace
