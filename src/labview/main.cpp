// tirra-lab: the lab's stations in a browser. No window: a reader thread keeps the
// snapshot of the lab's tables, a small web server serves it. Ends with code 0 on
// SIGTERM, SIGINT or SIGHUP; 1 for a bad command line or address (or a page beyond this
// machine without a token), 2 or 4 for a missing properties file or key.
#include <pthread.h>

#include <QCoreApplication>
#include <QFile>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "labview/lab_log.h"
#include "labview/lab_options.h"
#include "labview/snapshot_reader.h"
#include "labview/web_server.h"

namespace {

using tirra::labview::labLog;

// The pages, styles and scripts built into the program (pages/, a Qt resource).
tirra::labview::StaticFiles builtInFiles() {
  const QList<std::pair<QString, QByteArray>> files{
      {"/index.html", "text/html; charset=utf-8"},    {"/bird.html", "text/html; charset=utf-8"},
      {"/lab.css", "text/css; charset=utf-8"},        {"/lab.js", "text/javascript; charset=utf-8"},
      {"/bird.js", "text/javascript; charset=utf-8"}, {"/common.js", "text/javascript; charset=utf-8"}};
  tirra::labview::StaticFiles out;
  for (const auto& [path, type] : files) {
    QFile f(":/labview" + path);
    if (!f.open(QIODevice::ReadOnly)) {
      labLog("the built-in file " + path + " is missing");
      continue;
    }
    out.insert(path, {f.readAll(), type});
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  // The signals that end the program are taken by one thread of their own (sigwait), set
  // before any other thread starts so that every thread leaves them to it.
  sigset_t endSignals;
  sigemptyset(&endSignals);
  sigaddset(&endSignals, SIGTERM);
  sigaddset(&endSignals, SIGINT);
  sigaddset(&endSignals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);  // a browser that leaves mid-answer

  QCoreApplication app(argc, argv);  // Qt SQL loads its driver through it
  QCoreApplication::setApplicationName("tirra-lab");
  const auto parsed = tirra::labview::parseLabOptions(QCoreApplication::arguments().mid(1));
  if (parsed.helpShown) {
    std::fputs(parsed.help.toLocal8Bit().constData(), stdout);
    return 0;
  }
  if (parsed.error) {
    labLog(parsed.error->message);
    return parsed.error->exitCode;
  }
  const tirra::labview::LabOptions& options = *parsed.options;

  tirra::labview::SnapshotReader reader(options.login);
  tirra::labview::WebServer server(options, reader, builtInFiles());
  if (const QString why = server.bind(); !why.isEmpty()) {
    labLog(why);
    return 1;
  }
  const QString where = options.login.socket.isEmpty()
                            ? QStringLiteral("%1 port %2").arg(options.login.server).arg(options.login.port)
                            : options.login.socket;
  labLog(QStringLiteral("serving http://%1:%2/ (database %3 on %4, as %5%6)")
             .arg(options.listen.contains(':') ? '[' + options.listen + ']' : options.listen)
             .arg(options.port)
             .arg(options.login.database, where, options.login.username,
                  tirra::labview::isLoopback(options.listen) ? QString() : QStringLiteral("; the token is needed")));
  reader.start();

  std::atomic<int> endedBy{0};
  std::atomic<bool> served{false};
  std::thread waiter([&] {
    int received = 0;
    sigwait(&endSignals, &received);
    endedBy = received;
    // A signal that came before the server ran is not lost: stop until it has ended.
    while (!served) {
      server.stop();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  server.serve();
  served = true;
  const bool byItself = endedBy == 0;
  if (byItself) pthread_kill(waiter.native_handle(), SIGTERM);  // end the waiter
  waiter.join();
  reader.stop();
  if (byItself) {
    labLog(QStringLiteral("the web server stopped"));
    return 1;
  }
  labLog(QStringLiteral("closed on signal %1").arg(endedBy.load()));
  return 0;
}
