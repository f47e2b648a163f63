// scripts/autostart.sh, as the README has the engineer run it: "install" writes a systemd
// user unit or an XDG autostart entry that starts the station recording at login and
// again after a failure, with the display and the station's settings; "remove" takes it
// away. Run on a configuration folder of the test's own (XDG_CONFIG_HOME).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class Autostart : public ::testing::Test {
 protected:
  QTemporaryDir config;
  QString source = qEnvironmentVariable("TIRRA_SOURCE_DIR");
  QString unit() const { return config.filePath("systemd/user/tirra-recorder.service"); }
  QString wants() const { return config.filePath("systemd/user/default.target.wants/tirra-recorder.service"); }
  QString entry() const { return config.filePath("autostart/tirra-recorder.desktop"); }

  // Runs the script with a command; its output, or a failure of the test.
  QString run(const QString& command, const QString& kind) {
    QProcess p;
    // Only what the test sets: the installed files name exactly these.
    QProcessEnvironment env;
    env.insert("PATH", qEnvironmentVariable("PATH"));
    env.insert("HOME", config.path());
    env.insert("XDG_CONFIG_HOME", config.path());
    env.insert("TIRRA_AUTOSTART", kind);
    env.insert("TIRRA_BUILD_DIR", qEnvironmentVariable("TIRRA_BINARY_DIR"));
    env.insert("DISPLAY", ":7");
    env.insert("TIRRA_DRIVE_C", "/srv/lab one");
    p.setProcessEnvironment(env);
    p.start("bash", {source + "/scripts/autostart.sh", command});
    EXPECT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
    return out;
  }

  static QStringList linesOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split('\n');
  }
};

TEST_F(Autostart, SystemdUnitStartsTheStationRecordingAndRestartsItAfterAFailure) {
  run("install", "systemd");
  const QStringList lines = linesOf(unit());
  const QString launch = "ExecStart=/bin/bash \"" + source + "/scripts/launch.sh\" --start";
  for (const QString& expected : {launch, QString("Restart=on-failure"), QString("Environment=\"DISPLAY=:7\""),
                                  QString("Environment=\"TIRRA_DRIVE_C=/srv/lab one\""),
                                  QString("WantedBy=default.target"), QString("KillMode=process")})
    EXPECT_TRUE(lines.contains(expected)) << expected.toStdString() << "\n" << lines.join('\n').toStdString();
  // Enabled as systemctl enables it: a link in default.target.wants.
  EXPECT_EQ(QFileInfo(wants()).canonicalFilePath(), QFileInfo(unit()).canonicalFilePath());

  // systemd's own check of the unit, where the machine has it.
  const QString analyze = QStandardPaths::findExecutable("systemd-analyze");
  if (!analyze.isEmpty()) {
    QProcess verify;
    verify.start(analyze, {"verify", unit()});
    ASSERT_TRUE(verify.waitForFinished(60000));
    EXPECT_EQ(verify.exitCode(), 0) << verify.readAllStandardError().toStdString();
  }

  run("remove", "systemd");
  EXPECT_FALSE(QFileInfo::exists(unit()));
  EXPECT_FALSE(QFileInfo(wants()).isSymLink());
}

TEST_F(Autostart, XdgEntryRunsTheRestartingLauncherAndReplacesAUnit) {
  run("install", "systemd");
  run("install", "xdg");
  EXPECT_FALSE(QFileInfo::exists(unit())) << "one autostart at a time";
  const QStringList lines = linesOf(entry());
  EXPECT_EQ(lines.value(0), "[Desktop Entry]");
  EXPECT_TRUE(lines.contains("Type=Application"));
  EXPECT_TRUE(lines.contains("Exec=env \"DISPLAY=:7\" \"TIRRA_BUILD_DIR=" + qEnvironmentVariable("TIRRA_BINARY_DIR") +
                             "\" \"TIRRA_DRIVE_C=/srv/lab one\" /bin/bash \"" + source + "/scripts/autostart.sh\" run"))
      << lines.join('\n').toStdString();
  EXPECT_TRUE(run("status", "xdg").contains("XDG autostart entry: " + entry()));

  EXPECT_TRUE(run("remove", "xdg").contains("Removed " + entry()));
  EXPECT_FALSE(QFileInfo::exists(entry()));
  EXPECT_TRUE(run("status", "xdg").contains("No autostart is set up."));
}

}  // namespace
