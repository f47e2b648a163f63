#pragma once
// The real station program (TIRRA_STATION_BINARY) started as a person or a service
// manager starts it: drive c at a test's home folder, on the offscreen platform, with the
// rest of the test's environment (the test server, the sound device and the stand-in card
// the test selected).
#include <QProcess>
#include <QStringList>

namespace tirra::test {

// Starts the program with the arguments; false when it did not start within 10 s.
bool startStationProgram(QProcess& program, const QString& home, const QStringList& args = {});

// Asks the running program to close (SIGTERM) and waits up to ms for it to end; kills it
// when it does not. True when it ended by itself with code 0.
bool closeStationProgram(QProcess& program, int ms = 60000);

}  // namespace tirra::test
