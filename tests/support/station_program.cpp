/*
 * Runs the station as a child process: the test's environment is copied, two variables are laid
 * over it, and the close asks first and kills only after the wait.
 */
#include "support/station_program.h"

#include <QProcessEnvironment>

namespace tirra::test {

bool startStationProgram(QProcess& program, const QString& home, const QStringList& args) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TIRRA_DRIVE_C", home);
  env.insert("QT_QPA_PLATFORM", "offscreen");
  program.setProcessEnvironment(env);
  program.start(qEnvironmentVariable("TIRRA_STATION_BINARY"), args);
  return program.waitForStarted(10000);
}

bool closeStationProgram(QProcess& program, int ms) {
  // A program that ended before this call gives false, whatever its exit code.
  if (program.state() == QProcess::NotRunning) return false;
  program.terminate();
  if (program.waitForFinished(ms))
    return program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0;
  program.kill();
  program.waitForFinished(5000);
  return false;
}

}  // namespace tirra::test
