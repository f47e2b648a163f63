// The real program ended by a signal, as a shutdown, a logout or Ctrl-C ends it: it
// closes as its window's close button does, saves its channel rows and sessions and exits
// with code 0; a second signal during a close that hangs ends it at once.
#include <signal.h>

#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

#include "support/stationhome.h"
#include "support/testdb.h"

namespace {

// The program on a database and home folder of its own.
struct RunningStation {
  tirra::test::FreshDatabase db;
  tirra::test::StationHome home;
  QProcess process;
  QString errText;

  ~RunningStation() {
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished(10000);
    }
  }

  // Starts the program; true once its start-up has finished (its note on the drives,
  // the last step, is on its error stream).
  bool startAndWaitUntilReady() {
    home.writeProperties(db.name());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TIRRA_DRIVE_C", home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.start(qEnvironmentVariable("TIRRA_STATION_BINARY"), {});
    return process.waitForStarted(10000) && waitForError("  Drive c: is ", 120000);
  }

  bool waitForError(const QString& text, int ms) {
    QElapsedTimer t;
    t.start();
    while (!errText.contains(text) && t.elapsed() < ms && process.state() == QProcess::Running) {
      process.waitForReadyRead(200);
      errText += QString::fromLocal8Bit(process.readAllStandardError());
    }
    errText += QString::fromLocal8Bit(process.readAllStandardError());
    return errText.contains(text);
  }

  bool send(int sig) { return ::kill(pid_t(process.processId()), sig) == 0; }
};

TEST(SignalledStation, EachSignalClosesItSavingChannelRowsAndSessions) {
  const struct {
    int sig;
    const char* name;
  } cases[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunningStation st;
    ASSERT_TRUE(st.startAndWaitUntilReady()) << st.errText.toStdString();
    const QVariant threshold = st.db.scalar("SELECT m_lPeakThreshold FROM channels WHERE chan=1");
    const QVariant quota = st.db.scalar("SELECT quota FROM sessions WHERE session_ID=1");
    // Another program changes the rows the station holds: the close writes the
    // station's own values back, as closing the window does.
    st.db.exec("UPDATE channels SET m_lPeakThreshold=12345 WHERE chan=1");
    st.db.exec("UPDATE sessions SET quota=4321 WHERE session_ID=1");
    ASSERT_TRUE(st.send(c.sig));
    ASSERT_TRUE(st.process.waitForFinished(60000));
    EXPECT_EQ(st.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(st.process.exitCode(), 0);
    st.errText += QString::fromLocal8Bit(st.process.readAllStandardError());
    EXPECT_TRUE(st.errText.contains(QString("  Closing: %1 received").arg(c.name))) << st.errText.toStdString();
    // The threshold as the station loaded it (nobody moved its bar).
    EXPECT_EQ(st.db.scalar("SELECT m_lPeakThreshold FROM channels WHERE chan=1").toInt(), threshold.toInt());
    EXPECT_EQ(st.db.scalar("SELECT quota FROM sessions WHERE session_ID=1"), quota);
  }
}

TEST(SignalledStation, ASecondSignalEndsAHangingCloseAtOnce) {
  RunningStation st;
  ASSERT_TRUE(st.startAndWaitUntilReady()) << st.errText.toStdString();
  // The close hangs on saving the channel rows: another program holds their table.
  st.db.exec("LOCK TABLES channels WRITE");
  ASSERT_TRUE(st.send(SIGTERM));
  ASSERT_TRUE(st.waitForError("  Closing: SIGTERM received", 30000)) << st.errText.toStdString();
  EXPECT_FALSE(st.process.waitForFinished(2000)) << "the close did not wait for the locked table";
  ASSERT_TRUE(st.send(SIGTERM));
  EXPECT_TRUE(st.process.waitForFinished(10000));
  EXPECT_EQ(st.process.exitStatus(), QProcess::CrashExit);  // ended by the signal itself
  st.db.exec("UNLOCK TABLES");
}

}  // namespace
