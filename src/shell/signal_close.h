#pragma once
// Shutdown, logout and Ctrl-C end the station in order: SIGTERM, SIGHUP and SIGINT close
// the main window exactly as its close button does (key tasks stopped, engine stopped,
// channel rows and sessions saved; key-peck rows still waiting stay in their journal
// file). A second of these signals, while that close is still going on (a server that
// does not answer, say), ends the program at once, as the signal would by itself.
//
// The signal handler only writes a byte to a pipe; a socket notifier on the window's
// thread reads it and runs the close from the event loop, where any code may run.
#include <QObject>
#include <memory>

class QSocketNotifier;
class TForm1;

namespace tirra::shell {

class SignalClose : public QObject {
 public:
  // Handles the three signals from now on; one object at a time.
  explicit SignalClose(TForm1& form);
  // The signals are handled as before again.
  ~SignalClose() override;

 private:
  void closeWindow();

  TForm1& form_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace tirra::shell
