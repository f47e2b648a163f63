/*
 * Drives a headless Chromium through a chromedriver process, sending JSON commands over HTTP to a
 * local port. start() launches the driver, waits until it answers, then creates the session whose
 * id forms part of the later request paths, so it has to succeed before pages are opened or
 * scripts run. Requests after the readiness poll go through call(), which reports a failure as an
 * undefined value and leaves the reason in why_. The destructor undoes the setup in reverse:
 * session first, then the driver process.
 */
#include "labview/webdriver.h"

#include <httplib.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QThread>

#include "labview/lab_program.h"

namespace tirra::test {

namespace {

// The search path wins over the fallbacks, which are tried in the order given. An empty string
// means nothing executable was found, and start() turns that into its message.
QString program(const QString& name, const QStringList& fallbacks) {
  const QString found = QStandardPaths::findExecutable(name);
  if (!found.isEmpty()) return found;
  for (const QString& f : fallbacks)
    if (QFileInfo(f).isExecutable()) return f;
  return {};
}

}  // namespace

Browser::Browser() { driver_.setProcessChannelMode(QProcess::MergedChannels); }

// The session is deleted while the driver still runs, because only a live driver can answer that
// request. The driver then gets five seconds to end by itself before it is killed. This body
// finishes before profile_ is destroyed and removes its folder.
Browser::~Browser() {
  if (!session_.isEmpty()) call("DELETE", "/session/" + session_);
  if (driver_.state() != QProcess::NotRunning) {
    driver_.terminate();
    if (!driver_.waitForFinished(5000)) {
      driver_.kill();
      driver_.waitForFinished(2000);
    }
  }
}

// Undefined stands for failure only: no answer, a status other than 200, or a reply without
// "value". A JSON null is a successful result, so callers must test isUndefined() and not
// isNull().
QJsonValue Browser::call(const char* method, const QString& path, const QByteArray& body) {
  httplib::Client client("127.0.0.1", port_);
  client.set_connection_timeout(5);
  client.set_read_timeout(60);
  httplib::Result r = std::string(method) == "POST"
                          ? client.Post(path.toStdString(), body.constData(), size_t(body.size()), "application/json")
                      : std::string(method) == "DELETE" ? client.Delete(path.toStdString())
                                                        : client.Get(path.toStdString());
  if (!r) {
    why_ = QStringLiteral("chromedriver did not answer %1 %2").arg(method, path);
    return QJsonValue::Undefined;
  }
  const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object();
  if (r->status != 200) {
    why_ = QStringLiteral("%1 %2: %3").arg(method, path, QString::fromStdString(r->body).left(600));
    return QJsonValue::Undefined;
  }
  return o.value("value");
}

bool Browser::start(int width, int height) {
  const QString driver = program("chromedriver", {"/usr/bin/chromedriver", "/usr/lib/chromium/chromedriver"});
  const QString chromium = program("chromium", {"/usr/bin/chromium", "/usr/lib/chromium/chromium"});
  if (driver.isEmpty() || chromium.isEmpty()) {
    why_ = "chromium and chromedriver are needed (scripts/install-deps.sh installs them)";
    return false;
  }
  port_ = freePort();
  driver_.start(driver, {"--port=" + QString::number(port_)});
  if (!driver_.waitForStarted(10000)) {
    why_ = "chromedriver did not start";
    return false;
  }
  QElapsedTimer t;
  t.start();
  bool ready = false;
  // The wait ends on an answer, after 15 seconds, or as soon as the driver process exits, so a
  // driver that dies at launch does not cost the full time.
  while (!ready && t.elapsed() < 15000 && driver_.state() != QProcess::NotRunning) {
    httplib::Client client("127.0.0.1", port_);
    client.set_connection_timeout(1);
    if (auto r = client.Get("/status"); r && r->status == 200)
      ready = true;
    else
      QThread::msleep(50);
  }
  if (!ready) {
    why_ = "chromedriver did not get ready: " + QString::fromLocal8Bit(driver_.readAll());
    return false;
  }
  const QJsonArray args{"--headless",
                        "--no-sandbox",
                        "--disable-gpu",
                        "--disable-quic",
                        "--no-first-run",
                        "--disable-background-networking",
                        "--disable-component-update",
                        "--disable-sync",
                        "--disable-dev-shm-usage",
                        QStringLiteral("--window-size=%1,%2").arg(width).arg(height),
                        "--user-data-dir=" + profile_.path()};
  const QJsonObject caps{
      {"capabilities", QJsonObject{{"alwaysMatch", QJsonObject{{"browserName", "chrome"},
                                                               {"goog:chromeOptions",
                                                                QJsonObject{{"binary", chromium}, {"args", args}}}}}}}};
  const QJsonValue v = call("POST", "/session", QJsonDocument(caps).toJson(QJsonDocument::Compact));
  session_ = v.toObject().value("sessionId").toString();
  // A failed call has already put its reason in why_, and this keeps it. The general text covers a
  // 200 reply that carries no session id.
  if (session_.isEmpty() && why_.isEmpty()) why_ = "no browser session";
  return !session_.isEmpty();
}

bool Browser::open(const QString& url) {
  const QJsonValue v = call("POST", "/session/" + session_ + "/url",
                            QJsonDocument(QJsonObject{{"url", url}}).toJson(QJsonDocument::Compact));
  // Navigation succeeds with a null value, so only an undefined one counts as failure.
  return !v.isUndefined();
}

QJsonValue Browser::run(const QString& script) {
  return call("POST", "/session/" + session_ + "/execute/sync",
              QJsonDocument(QJsonObject{{"script", script}, {"args", QJsonArray{}}}).toJson(QJsonDocument::Compact));
}

// Only a JSON true ends the wait; a 1, a text or a failed call reads as false and is tried again.
// The limit is checked between runs, so a slow script can overrun ms.
bool Browser::waitUntil(const QString& script, int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    if (run(script).toBool()) return true;
    QThread::msleep(100);
  }
  return false;
}

// A failed call becomes an empty text here, and so an empty byte array.
QByteArray Browser::screenshot() {
  return QByteArray::fromBase64(call("GET", "/session/" + session_ + "/screenshot").toString().toLatin1());
}

}  // namespace tirra::test
