#pragma once
// Waiting for what another thread or process brings about, the event loop running
// meanwhile (queued notifications arrive), never for a fixed duration.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <functional>

namespace tirra::test {

// How much longer things take in this build: the address sanitizer slows the station
// (and the server's client library calls made from it) several times.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSlowdown = 4;
#else
constexpr int kSlowdown = 1;
#endif

// True once done() holds; false after ms milliseconds without it (longer in a slower
// build).
inline bool waitFor(const std::function<bool()>& done, int ms = 20000) {
  ms *= kSlowdown;
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  return true;
}

}  // namespace tirra::test
