/*
 * Carries a signal from the handler to the window through a pipe. The constructor makes the pipe
 * and its notifier before installing the handler, which writes to that pipe; the destructor
 * restores the previous handling before closing it. The pipe ends, counter and saved actions are
 * file-wide, so two objects must not overlap.
 */
#include "shell/signal_close.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/station_error.h"
#include "shell/tform1.h"

namespace tirra::shell {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Shared with the handler, which may run on any thread: only the pipe's write end and
// a lock-free counter.
int wakeRead = -1;
int wakeWrite = -1;
std::atomic<int> signalsSeen{0};
struct sigaction previous[std::size(kSignals)];

void onSignal(int sig) {
  // The count is shared by the three signals: SIGINT after SIGTERM already finds 1 here and ends
  // the program.
  if (signalsSeen.fetch_add(1) > 0) {
    // The close is already under way and someone insists: end now, as the signal would.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    // A signal is blocked while its own handler runs, so the raised one takes effect on this
    // return.
    return;
  }
  // The interrupted code may be about to read errno, which write can change.
  const int savedErrno = errno;
  const unsigned char byte = static_cast<unsigned char>(sig);
  [[maybe_unused]] const ssize_t n = ::write(wakeWrite, &byte, 1);
  errno = savedErrno;
}

}  // namespace

SignalClose::SignalClose(TForm1& form) : form_(form) {
  int fds[2];
  // Nonblocking ends let closeWindow read until the pipe is empty without hanging.
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
    throw StationError(QString("Cannot watch for shutdown signals: %1").arg(std::strerror(errno)));
  wakeRead = fds[0];
  wakeWrite = fds[1];
  signalsSeen = 0;
  notifier_ = std::make_unique<QSocketNotifier>(wakeRead, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { closeWindow(); });
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &action, &previous[i]);
}

SignalClose::~SignalClose() {
  for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &previous[i], nullptr);
  notifier_.reset();
  ::close(wakeRead);
  ::close(wakeWrite);
  wakeRead = wakeWrite = -1;
}

void SignalClose::closeWindow() {
  unsigned char byte = 0;
  int sig = 0;
  while (::read(wakeRead, &byte, 1) == 1) sig = byte;
  if (sig == 0) return;
  notifier_->setEnabled(false);
  form_.systemMessage(QString("Closing: SIG%1 received").arg(QString::fromLocal8Bit(sigabbrev_np(sig))));
  form_.close();
}

}  // namespace tirra::shell
