// Program entry: the application, its three windows, the message loop, and the standard
// error display for anything that escapes.
#include <QApplication>
#include <iostream>

#include "persistence/config.h"
#include "platform/errorguard.h"
#include "platform/prompts.h"
#include "platform/window_system.h"
#include "records/animals_form.h"
#include "records/data/export_command.h"
#include "records/data/report_command.h"
#include "records/table_dialog.h"
#include "shell/signal_close.h"
#include "shell/station_lock.h"
#include "shell/tform1.h"

int main(int argc, char** argv) {
  // --export-pecks: the key-peck rows into a file for a lab script, with no window.
  if (tirra::records::wantsPeckExport(argc, argv)) {
    QCoreApplication app(argc, argv);
    return tirra::records::runPeckExport(QCoreApplication::arguments(), std::cout, std::cerr);
  }
  // --report: what each channel did on a day, printed for a person or a lab script.
  if (tirra::records::wantsReport(argc, argv)) {
    QCoreApplication app(argc, argv);
    return tirra::records::runReport(QCoreApplication::arguments(), std::cout, std::cerr);
  }
  tirra::prepareWindowSystem();
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tirra Recorder");
  QApplication::setApplicationDisplayName("Tirra Recorder");
  QApplication::setQuitOnLastWindowClosed(false);  // the close sequence ends the loop itself
  std::unique_ptr<TForm1> form;
  std::unique_ptr<Tanimals_form> animals;
  std::unique_ptr<TtableDialog> tableDialog;
  std::unique_ptr<tirra::shell::SignalClose> signalClose;
  const bool unattended = QCoreApplication::arguments().contains(QStringLiteral("--start"));
  // One station per drive: a second one ends at once, saying which one runs, before it
  // touches a folder or a row.
  tirra::shell::StationLock lock;
  QString anotherStation;
  if (!lock.acquire(&anotherStation)) {
    std::cerr << anotherStation.toLocal8Bit().constData() << std::endl;
    if (!unattended) tirra::guard([&] { tirra::prompts().message(tirra::MsgKind::Error, anotherStation); });
    return tirra::shell::kAnotherStationExitCode;
  }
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
    form->startWhenReady = unattended;
    animals = std::make_unique<Tanimals_form>(form->MyConnection1, form.get());
    form->animals_form = animals.get();
    tableDialog = std::make_unique<TtableDialog>(form.get());
    // Shutdown, logout and Ctrl-C close the window as its close button does.
    signalClose = std::make_unique<tirra::shell::SignalClose>(*form);
    form->show();
  });
  if (configExit != 0) return configExit;
  if (!form) return 0;
  // The message loop; an error escaping it is shown, and the program still returns 0.
  tirra::guard([&] { QApplication::exec(); });
  return 0;
}
