// The lab's alert command as the health watch runs it: the condition in its environment,
// once an hour per condition's beginning (and end), a failure told, a command that hangs
// stopped after 10 s with what it started.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <mutex>

#include "health/alert_runner.h"
#include "support/wait.h"

namespace {

using tirra::health::Alert;
using tirra::health::AlertRunner;
using tirra::test::waitFor;

class AlertRunnerTest : public ::testing::Test {
 protected:
  QString file(const char* name) const { return dir.filePath(name); }
  QString read(const char* name) const {
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  QStringList told() {
    std::lock_guard lock(toldMutex);
    return toldTexts;
  }
  Alert alarm(std::int64_t now, bool began = true) const {
    return {"input dead|0|", began, "box-room", 1, "input dead", "alarm", "Channel 1: the input is flat",
            "2026-03-02 10:00:00", began ? "" : "2026-03-02 10:30:00", now};
  }
  QTemporaryDir dir;
  std::mutex toldMutex;
  QStringList toldTexts;
  AlertRunner runner{[this](const QString& text) {
    std::lock_guard lock(toldMutex);
    toldTexts << text;
  }};
};

TEST_F(AlertRunnerTest, TheConditionIsInTheEnvironmentOnceAnHour) {
  runner.setCommand(QStringLiteral("env | grep '^TIRRA_ALERT_' | sort >> '%1'; echo --- >> '%1'").arg(file("runs")));
  const std::int64_t t0 = 1'800'000'000;
  runner.send(alarm(t0));
  runner.send(alarm(t0 + 600));          // the same beginning ten minutes on: not again
  runner.send(alarm(t0 + 900, false));   // its end: once
  runner.send(alarm(t0 + 3600));         // an hour on: again
  ASSERT_TRUE(waitFor([&] { return runner.pending() == 0; }, 10000));
  const QStringList runs = read("runs").split("---\n", Qt::SkipEmptyParts);
  ASSERT_EQ(runs.size(), 3) << read("runs").toStdString();
  EXPECT_EQ(runs[0],
            "TIRRA_ALERT_BEGAN=2026-03-02 10:00:00\nTIRRA_ALERT_CHANNEL=1\nTIRRA_ALERT_ENDED=\n"
            "TIRRA_ALERT_KIND=input dead\nTIRRA_ALERT_SEVERITY=alarm\nTIRRA_ALERT_STATION=box-room\n"
            "TIRRA_ALERT_TEXT=Channel 1: the input is flat\n");
  EXPECT_TRUE(runs[1].contains("TIRRA_ALERT_ENDED=2026-03-02 10:30:00\n"));
  EXPECT_TRUE(runs[2].contains("TIRRA_ALERT_ENDED=\n"));
  EXPECT_TRUE(told().isEmpty()) << told().join('\n').toStdString();
}

TEST_F(AlertRunnerTest, AFailingCommandIsToldWithWhatItSaid) {
  runner.setCommand(QStringLiteral("echo 'mail: no such host' >&2; exit 3"));
  runner.send(alarm(1));
  ASSERT_TRUE(waitFor([&] { return !told().isEmpty(); }, 10000));
  EXPECT_EQ(told()[0], "The alert command for \"Channel 1: the input is flat\" failed: it ended with code 3: "
                       "mail: no such host");
}

// The shell and the sleep it started are both stopped: nothing of the command is left to
// write after it.
TEST_F(AlertRunnerTest, ACommandThatHangsIsStoppedAfterTenSeconds) {
  runner.setCommand(QStringLiteral("sleep 30; echo late > '%1'").arg(file("late")));
  QElapsedTimer took;
  took.start();
  runner.send(alarm(1));
  ASSERT_TRUE(waitFor([&] { return !told().isEmpty(); }, 20000));
  EXPECT_GE(took.elapsed(), 9000);
  EXPECT_EQ(told()[0], "The alert command for \"Channel 1: the input is flat\" failed: it was still running after "
                       "10 s and was stopped");
  EXPECT_FALSE(waitFor([&] { return QFile::exists(file("late")); }, 1000));
  EXPECT_EQ(system("pgrep -f 'sleep 3[0]; echo late' >/dev/null"), 256) << "the command's shell is gone";
}

}  // namespace

namespace {

// Where a desktop session runs (a display, a session bus, notify-send on the PATH), each
// alert is a desktop notification too: here notify-send is a script that keeps its
// arguments, standing in for the desktop's own.
TEST_F(AlertRunnerTest, ADesktopSessionShowsEachAlertAsANotification) {
  const QString bin = file("bin");
  ASSERT_TRUE(QDir().mkpath(bin));
  QFile notify(bin + "/notify-send");
  ASSERT_TRUE(notify.open(QIODevice::WriteOnly));
  notify.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '%1'; done\necho --- >> '%1'\n")
                   .arg(file("notified"))
                   .toUtf8());
  notify.close();
  notify.setPermissions(notify.permissions() | QFileDevice::ExeOwner);
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QFile::encodeName(bin) + ":" + path);
  qputenv("DISPLAY", ":77");
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/0/bus");
  EXPECT_TRUE(AlertRunner::desktopCanNotify());
  runner.send(alarm(1));
  runner.send(alarm(2, false));
  const bool shown = waitFor([&] { return read("notified").count("---") == 2; }, 10000);
  qputenv("PATH", path);
  qunsetenv("DISPLAY");
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  ASSERT_TRUE(shown) << read("notified").toStdString();
  EXPECT_EQ(read("notified"),
            "--app-name=Tirra Recorder\n--urgency=critical\nTirra Recorder box-room: alarm\n"
            "Channel 1: the input is flat\n---\n"
            "--app-name=Tirra Recorder\n--urgency=normal\nTirra Recorder box-room: alarm ended\n"
            "Channel 1: the input is flat\n---\n");
  EXPECT_FALSE(AlertRunner::desktopCanNotify()) << "no display, no notification";
}

}  // namespace
