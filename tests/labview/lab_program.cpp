/*
 * Runs the tirra-lab binary as a child process and talks to it over HTTP on loopback. A test
 * writes lab.properties first, since start() and runToEnd() both pass its path on; start() then
 * picks a port and waits for the serving line on standard error. stationsOnceRead() asks on that
 * port through the free function request(). close() or the destructor ends the process.
 */
#include "labview/lab_program.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

namespace tirra::test {

namespace {
// The program under test: TIRRA_LAB_BINARY when set, else the one this build made.
QString labBinary() {
  const QString set = qEnvironmentVariable("TIRRA_LAB_BINARY");
  return set.isEmpty() ? QStringLiteral(TIRRA_LAB_BINARY_PATH) : set;
}
}  // namespace

// Port 0 has the kernel choose a free port, which getsockname() then reads back. Returns 0 when
// the bind or the lookup fails.
int freePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t n = sizeof a;
  int port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
    port = ntohs(a.sin_port);
  ::close(s);
  return port;
}

LabProgram::LabProgram() { process_.setProcessChannelMode(QProcess::SeparateChannels); }

// Ends the program here, in the body, so that it is gone before dir_ and the properties file in it
// are removed.
LabProgram::~LabProgram() {
  if (process_.state() != QProcess::NotRunning) close();
}

QString LabProgram::writeProperties(const QString& schema, const QString& user, const QString& password,
                                    const QStringList& extra) {
  const ServerInfo s = server();
  properties_ = dir_.filePath("lab.properties");
  QFile f(properties_);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
  QStringList lines{"# tirra-lab under test", "schema = " + schema, "username = " + user, "password = " + password,
                    "socket = " + s.socket};
  lines << extra;
  f.write((lines.join('\n') + '\n').toUtf8());
  return properties_;
}

QString LabProgram::writePropertiesLines(const QStringList& lines) {
  properties_ = dir_.filePath("lab.properties");
  QFile f(properties_);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
  f.write((lines.join('\n') + '\n').toUtf8());
  return properties_;
}

QString LabProgram::errors() {
  // Each read hands over only the new bytes. They are gathered undecoded, so a UTF-8 character
  // split between two reads still comes out whole.
  stderr_ += process_.readAllStandardError();
  return QString::fromUtf8(stderr_);
}

bool LabProgram::start(const QStringList& args) {
  port_ = freePort();
  QStringList all{"--properties", properties_, "--port", QString::number(port_)};
  all << args;
  process_.start(labBinary(), all);
  if (!process_.waitForStarted(10000)) return false;
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 30000) {
    if (errors().contains("serving http://")) return true;
    if (process_.state() == QProcess::NotRunning) return false;
    // The pause between two looks at the output, 50 ms at most; with no event loop running it also
    // lets QProcess take in output and notice an exit.
    process_.waitForReadyRead(50);
  }
  return false;
}

Answer LabProgram::stationsOnceRead(const QStringList& headers) {
  QElapsedTimer t;
  t.start();
  Answer a;
  do {
    a = request(port_, "GET", "/api/stations", headers);
    // No answer, or a body that is not JSON, gives an empty object, so ok reads as false and the
    // loop asks again.
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(a.body)).object();
    if (o.value(QStringLiteral("ok")).toBool()) return a;
    QThread::msleep(50);
  } while (t.elapsed() < 15000);
  return a;
}

int LabProgram::runToEnd(const QStringList& args) {
  QStringList all{"--properties", properties_};
  all << args;
  process_.start(labBinary(), all);
  if (!process_.waitForFinished(30000)) return -1;
  errors();
  return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

int LabProgram::close() {
  if (process_.state() == QProcess::NotRunning) return process_.exitCode();
  process_.terminate();
  if (!process_.waitForFinished(10000)) {
    process_.kill();
    process_.waitForFinished(5000);
    return -1;
  }
  errors();
  // A program ended by a signal has no exit code of its own, so it counts as -1.
  return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

Answer request(int port, const std::string& method, const std::string& path, const QStringList& headers,
               int timeoutSeconds) {
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(timeoutSeconds);
  client.set_read_timeout(timeoutSeconds);
  // Redirects come back as they are, so a test can check their status and location.
  client.set_follow_location(false);
  httplib::Headers h;
  for (const QString& line : headers) {
    const int colon = line.indexOf(':');
    // Splits at the first colon only: "X-Time: 09:30" becomes X-Time and 09:30.
    h.emplace(line.left(colon).trimmed().toStdString(), line.mid(colon + 1).trimmed().toStdString());
  }
  httplib::Request req;
  req.method = method;
  req.path = path;
  req.headers = h;
  if (method == "POST" || method == "PUT" || method == "PATCH") {
    req.body = "{}";
    req.set_header("Content-Type", "application/json");
  }
  Answer a;
  const httplib::Result r = client.send(req);
  if (!r) return a;
  a.status = r->status;
  a.body = r->body;
  a.contentType = r->get_header_value("Content-Type");
  a.location = r->get_header_value("Location");
  a.setCookie = r->get_header_value("Set-Cookie");
  a.allow = r->get_header_value("Allow");
  return a;
}

}  // namespace tirra::test
