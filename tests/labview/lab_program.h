#pragma once
// tirra-lab under test: the real program (TIRRA_LAB_BINARY) started with a properties file
// of the test's own, on a free port, and asked over HTTP as a browser or a script would.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <string>

#include "support/testdb.h"

namespace tirra::test {

// A TCP port nobody listens on now (bound once on loopback, then let go).
int freePort();

struct Answer;

class LabProgram {
 public:
  LabProgram();
  ~LabProgram();  // ends the program (SIGTERM, then kill)
  LabProgram(const LabProgram&) = delete;
  LabProgram& operator=(const LabProgram&) = delete;

  // Writes lab.properties naming the test server and the schema with the login given,
  // plus any extra lines ("token = ...", "listen = ...").
  QString writeProperties(const QString& schema, const QString& user = QStringLiteral("tirra"),
                          const QString& password = QStringLiteral("tirra"), const QStringList& extra = {});

  // Writes lab.properties as these lines (a login other than the test server's).
  QString writePropertiesLines(const QStringList& lines);

  // Starts it with --properties (the file written above) and the arguments; true once it
  // says it serves, false when it ended first or did not within 30 s.
  bool start(const QStringList& args);
  // Runs it to its end (for a start it refuses); its exit code, -1 when it did not end.
  int runToEnd(const QStringList& args);
  // Asks it to close (SIGTERM); its exit code, -1 when it did not end within 10 s.
  int close();

  // Asks /api/stations (with the headers given) until the first reading of the database is
  // in it ("ok"), at most 15 s; that last answer.
  Answer stationsOnceRead(const QStringList& headers = {});

  int port() const { return port_; }
  QString errors();  // what it wrote on standard error so far
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  QTemporaryDir dir_;
  QString properties_;
  QProcess process_;
  QByteArray stderr_;
  int port_ = 0;
};

// One answer to a request.
struct Answer {
  int status = 0;  // 0: no answer (connection refused, or none within the timeout)
  std::string body;
  std::string contentType;
  std::string location;
  std::string setCookie;
  std::string allow;
};

// Sends METHOD path to 127.0.0.1:port with the headers given ("Name: value"), waiting at
// most timeoutSeconds for the answer.
Answer request(int port, const std::string& method, const std::string& path, const QStringList& headers = {},
               int timeoutSeconds = 5);

}  // namespace tirra::test
