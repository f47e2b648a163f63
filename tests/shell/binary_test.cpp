// The real program, started as a user starts it: what it says and how it ends when its
// properties file is missing or incomplete, and that it builds its tables when it is not.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <vector>

#include "support/station_program.h"
#include "support/stationhome.h"
#include "support/testdb.h"

namespace {

struct StationRun {
  int exitCode = -1;
  bool finished = false;
  QString stderrText;
};

bool startStation(QProcess& p, const tirra::test::StationHome& home) {
  return tirra::test::startStationProgram(p, home.path());
}

// Runs the station; waits up to ms for it to end.
StationRun runStation(const tirra::test::StationHome& home, int ms) {
  QProcess p;
  StationRun r;
  if (!startStation(p, home)) return r;
  r.finished = p.waitForFinished(ms);
  if (!r.finished) {
    p.kill();
    p.waitForFinished(5000);
  } else {
    r.exitCode = p.exitCode();
  }
  r.stderrText = QString::fromLocal8Bit(p.readAllStandardError());
  return r;
}

TEST(StationProgram, NoPropertiesFileEndsWithCode2AndSaysWhichFile) {
  tirra::test::StationHome home;
  const StationRun r = runStation(home, 20000);
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 2);
  const QString line = "cannot open input file '" + home.path() + "/tirra/db.properties'";
  EXPECT_TRUE(r.stderrText.split('\n').contains(line)) << r.stderrText.toStdString();
}

TEST(StationProgram, AMissingKeyEndsWithCode4) {
  struct Case {
    const char* what;
    QByteArray text;
  } cases[] = {
      {"no password", "schema = tirra\nusername = tirra\n"},
      {"schema written without blanks", "schema=tirra\nusername = tirra\npassword = tirra\n"},
      {"password inside a group", "schema = tirra\nusername = tirra\ng = (\npassword = x\n)\n"},
  };
  for (const Case& c : cases) {
    tirra::test::StationHome home;
    home.writePropertiesText(c.text);
    const StationRun r = runStation(home, 20000);
    ASSERT_TRUE(r.finished) << c.what;
    EXPECT_EQ(r.exitCode, 4) << c.what;
  }
}

TEST(StationProgram, StartsOnAnEmptyDatabaseAndCreatesItsTables) {
  tirra::test::FreshDatabase db;
  tirra::test::StationHome home;
  home.writeProperties(db.name());
  QProcess p;
  ASSERT_TRUE(startStation(p, home));
  QElapsedTimer t;
  t.start();
  // The six tables of the design, all made at the start-up; beside them only tables of
  // the station's own (the journal's sequences, the heartbeat's rows, ...).
  const QStringList designed{"animals", "channels", "key_pecks", "nidaq", "sessions", "settings"};
  const QStringList stationsOwn{"key_peck_journal", "stations", "station_events", "station_sonograms",
                                "health_settings", "channel_outputs"};
  auto missing = [&] {
    QStringList m;
    for (const QString& name : designed)
      if (!db.tables().contains(name, Qt::CaseInsensitive)) m << name;
    return m;
  };
  while (!missing().isEmpty() && t.elapsed() < 30000) QThread::msleep(200);
  EXPECT_EQ(missing(), QStringList());
  for (const QString& name : db.tables())
    EXPECT_TRUE(designed.contains(name, Qt::CaseInsensitive) || stationsOwn.contains(name, Qt::CaseInsensitive))
        << name.toStdString();
  EXPECT_EQ(p.state(), QProcess::Running);
  p.kill();
  p.waitForFinished(5000);
}

// The process id a station's lock file names, 0 when there is none.
qint64 lockHolder(const tirra::test::StationHome& home) {
  QFile f(home.path() + "/tirra/station.lock");
  if (!f.open(QIODevice::ReadOnly)) return 0;
  return f.readLine().trimmed().toLongLong();
}

// One station per drive: a second one started on the same drive ends with code 3 and
// names the running one; a lock left by a station that was killed is taken over.
TEST(StationProgram, ASecondStationOnTheSameDriveEndsWithCode3AndNamesTheFirst) {
  tirra::test::FreshDatabase db;
  tirra::test::StationHome home;
  home.writeProperties(db.name());
  QProcess first;
  ASSERT_TRUE(startStation(first, home));
  QElapsedTimer t;
  t.start();
  const qint64 firstPid = first.processId();
  while (lockHolder(home) != firstPid && t.elapsed() < 20000 && first.state() == QProcess::Running)
    QThread::msleep(100);
  ASSERT_EQ(lockHolder(home), firstPid);

  QProcess second;
  ASSERT_TRUE(tirra::test::startStationProgram(second, home.path(), {"--start"}));
  ASSERT_TRUE(second.waitForFinished(20000));
  EXPECT_EQ(second.exitCode(), 3);
  const QString said = QString::fromLocal8Bit(second.readAllStandardError());
  EXPECT_TRUE(said.contains(QString("Another station already runs on this drive (process %1").arg(firstPid)))
      << said.toStdString();
  EXPECT_EQ(first.state(), QProcess::Running);
  EXPECT_EQ(lockHolder(home), firstPid);

  // Killed, the first leaves its lock behind; the next station takes it over.
  first.kill();
  first.waitForFinished(5000);
  ASSERT_EQ(lockHolder(home), firstPid);
  QProcess third;
  ASSERT_TRUE(tirra::test::startStationProgram(third, home.path(), {"--start"}));
  t.restart();
  while (lockHolder(home) != third.processId() && t.elapsed() < 20000 && third.state() == QProcess::Running)
    QThread::msleep(100);
  EXPECT_EQ(lockHolder(home), third.processId()) << third.readAllStandardError().toStdString();
  EXPECT_EQ(third.state(), QProcess::Running);
  third.kill();
  third.waitForFinished(5000);
}

// Runs the program on the home until its start-up has finished (its last step says where
// the drives are), then closes it as a service manager does; what it said on its error
// stream, empty when it did not start or close cleanly.
QString startAndClose(const tirra::test::StationHome& home) {
  QProcess p;
  if (!startStation(p, home)) return {};
  QString said;
  QElapsedTimer t;
  t.start();
  while (!said.contains("  Drive c: is ") && t.elapsed() < 60000 && p.state() == QProcess::Running) {
    p.waitForReadyRead(200);
    said += QString::fromLocal8Bit(p.readAllStandardError());
  }
  if (!said.contains("  Drive c: is ")) return {};
  if (!tirra::test::closeStationProgram(p)) return {};
  return said + QString::fromLocal8Bit(p.readAllStandardError());
}

// A start and a close by themselves change nothing stored: values another program of the
// lab wrote between the bars' steps, switches that differ from row to row, and a sound
// folder on a drive that is not there now are all as they were.
TEST(StationProgram, AStartAndACloseLeaveEveryStoredValueAsItWas) {
  tirra::test::FreshDatabase db;
  tirra::test::StationHome home;
  home.writeProperties(db.name());
  ASSERT_FALSE(startAndClose(home).isEmpty());  // a first start makes the tables
  db.exec("UPDATE channels SET m_lPeakThreshold = 1234, m_fPeakGain = 7.5, m_fIOM_InputScaler = 1.25,"
          " m_lPeakRecordDuration = 1500, m_lRecordingCutoffMS = 30500, m_lPeakComparator = 1234,"
          " m_lPrebufferSamples = 1000 WHERE chan = 3");
  db.exec("UPDATE channels SET m_lPeakRecordDuration = 1500, m_lPrebufferSamples = 1000, lights_on = 6,"
          " stop_training_at_night = 1 WHERE chan = 1");
  db.exec("UPDATE sessions SET sound_folder = ? WHERE session_ID = 5", {"d:\\lab\\songs"});
  const char* const tables[] = {"SELECT * FROM channels ORDER BY chan", "SELECT * FROM settings ORDER BY num",
                                "SELECT * FROM sessions ORDER BY session_ID"};
  std::vector<QVector<QVariantList>> before;
  for (const char* q : tables) before.push_back(db.rows(q));

  const QString said = startAndClose(home);
  ASSERT_FALSE(said.isEmpty());
  EXPECT_TRUE(said.contains("folder not found: d:\\lab\\songs")) << said.toStdString();
  for (std::size_t i = 0; i < std::size(tables); ++i) {
    const QVector<QVariantList> after = db.rows(tables[i]);
    ASSERT_EQ(after.size(), before[i].size()) << tables[i];
    for (int r = 0; r < after.size(); ++r)
      for (int col = 0; col < after[r].size(); ++col)
        EXPECT_EQ(after[r][col], before[i][r][col]) << tables[i] << ": row " << r + 1 << ", column " << col + 1
                                                     << ": " << after[r][col].toString().toStdString() << " was "
                                                     << before[i][r][col].toString().toStdString();
  }
}

// The build puts the manual beside the program, so the "Help" links find it even when
// the source tree the station was built from has moved away.
TEST(StationProgram, CarriesItsManualBesideIt) {
  const QString beside = QFileInfo(qEnvironmentVariable("TIRRA_STATION_BINARY")).dir().filePath("docs/manual.html");
  QFile copy(beside);
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << beside.toStdString();
  QFile original(qEnvironmentVariable("TIRRA_SOURCE_DIR") + "/docs/manual.html");
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), original.readAll());
}

}  // namespace
