// Program entry: the application, its three windows, the message loop, and the standard
// error display for anything that escapes.
#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <iostream>
#include <sys/socket.h>
#include <unistd.h>

#include "persistence/config.h"
#include "platform/errorguard.h"
#include "platform/prompts.h"
#include "records/animals_form.h"
#include "records/data/export_command.h"
#include "records/table_dialog.h"
#include "shell/tform1.h"

namespace {

// SIGTERM (a service manager stopping the station, a shutdown) closes the window as a
// click on its close box does: recording stopped, files finished, rows saved. The handler
// only writes a byte; the window closes from the message loop.
int terminationPipe[2] = {-1, -1};

void onTerminate(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(terminationPipe[1], &byte, 1);
}

void closeOnTerminate(QWidget* window) {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, terminationPipe) != 0) return;
  auto* notifier = new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read, window);
  QObject::connect(notifier, &QSocketNotifier::activated, window, [window, notifier] {
    char byte;
    [[maybe_unused]] const ssize_t n = ::read(terminationPipe[0], &byte, 1);
    notifier->setEnabled(false);
    window->close();
  });
  struct sigaction action {};
  action.sa_handler = onTerminate;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  // --export-pecks: the key-peck rows into a file for a lab script, with no window.
  if (tirra::records::wantsPeckExport(argc, argv)) {
    QCoreApplication app(argc, argv);
    return tirra::records::runPeckExport(QCoreApplication::arguments(), std::cout, std::cerr);
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tirra Recorder");
  QApplication::setApplicationDisplayName("Tirra Recorder");
  QApplication::setQuitOnLastWindowClosed(false);  // the close sequence ends the loop itself
  std::unique_ptr<TForm1> form;
  std::unique_ptr<Tanimals_form> animals;
  std::unique_ptr<TtableDialog> tableDialog;
  // Without its properties the station cannot reach its database: it ends before any
  // window is shown, with code 2 (no file, and says which) or 4 (a name missing).
  int configExit = 0;
  tirra::guard([&] {
    try {
      form = std::make_unique<TForm1>();
    } catch (const ConfigError& e) {
      if (*e.what()) std::cerr << e.what() << std::endl;
      configExit = e.exitCode;
      return;
    }
    // --start: recording starts by itself once the start-up has finished (an unattended
    // restart after a power cut or an update).
    form->startWhenReady = QCoreApplication::arguments().contains(QStringLiteral("--start"));
    animals = std::make_unique<Tanimals_form>(form->MyConnection1, form.get());
    form->animals_form = animals.get();
    tableDialog = std::make_unique<TtableDialog>(form.get());
    form->show();
    closeOnTerminate(form.get());
  });
  if (configExit != 0) return configExit;
  if (!form) return 0;
  // The message loop; an error escaping it is shown, and the program still returns 0.
  tirra::guard([&] { QApplication::exec(); });
  return 0;
}
