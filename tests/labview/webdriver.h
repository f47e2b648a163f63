#pragma once
// A real browser for the lab view's tests: headless Chromium driven by chromedriver over
// WebDriver's HTTP interface (W3C). Debian's chromium and chromium-driver; a profile
// folder of its own each time.
#include <QByteArray>
#include <QJsonValue>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <functional>

namespace tirra::test {

class Browser {
 public:
  Browser();
  ~Browser();  // ends the session, the browser and the driver
  Browser(const Browser&) = delete;
  Browser& operator=(const Browser&) = delete;

  // Starts chromedriver and a browser session; false with why() set when it could not.
  bool start(int width = 1360, int height = 1000);
  QString why() const { return why_; }

  bool open(const QString& url);
  // Runs the script (a function body: "return ...;") in the page; its value.
  QJsonValue run(const QString& script);
  // Runs the script until it returns true, for up to ms milliseconds.
  bool waitUntil(const QString& script, int ms = 20000);
  // The visible page as PNG bytes.
  QByteArray screenshot();

 private:
  QJsonValue call(const char* method, const QString& path, const QByteArray& body = {});

  QTemporaryDir profile_;
  QProcess driver_;
  int port_ = 0;
  QString session_;
  QString why_;
};

}  // namespace tirra::test
