// Showing and closing the main window.
#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QToolButton>
#include <functional>

#include "platform/errorguard.h"
#include "recording/component/ztbirdengine.h"
#include "shell/tform1.h"
#include "shell/window_fit.h"

void TForm1::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (!formShown_) {
    formShown_ = true;
    tirra::guard([this] { FormShow(); });
  }
}

void TForm1::FormShow() {
  // Always at the top-left corner of the screen, whatever position it was built at, and
  // never larger than the screen.
  move(0, 0);
  tirra::shell::fitToScreen(this, size());
}

void TForm1::closeEvent(QCloseEvent* e) {
  // The close is never refused.
  if (!closing_) {
    closing_ = true;
    FormCloseQuery();
  }
  e->accept();
}

void TForm1::FormCloseQuery() {
  setWindowTitle("Please wait");
  tirra::guardSilently([this] { stopKeyTasks(); });
  ExitClick();
}

void TForm1::ExitClick() {
  // No tick plays, reads a key or logs a row from here on.
  stopKeyClock();
  training()->engineRunning = false;
  tirra::guardSilently([this] {
    ztBirdEngine1->StopEngine();
    // Play buttons of unlocked channels go off, as in the stopped arrangement.
    applyStoppedButtons();
  });
  engineRunning = false;
  tirra::guardSilently([this] { applyStoppedButtons(); });
  // Every row is saved on its own: a row the server refuses is reported (System Messages
  // and standard error) and the others are still written. The window closes all the same.
  auto save = [this](const QString& row, const std::function<void()>& write) {
    try {
      write();
    } catch (...) {
      systemMessage(QStringLiteral("%1 was not saved: %2").arg(row, tirra::errorText(std::current_exception())));
    }
  };
  for (int c = 0; c < 10; ++c) save(QStringLiteral("Channel %1").arg(c + 1), [this, c] { saveChannelRow(c); });
  for (int c = 0; c < 10; ++c)
    save(QStringLiteral("The quota of channel %1").arg(c + 1), [this, c] { saveBirdQuota(c); });
  for (int s = 0; s < 20; ++s)
    save(QStringLiteral("Session %1 of channel %2").arg(s % 2 + 1).arg(s / 2 + 1), [this, s] { saveSession(s); });
  // The rows as saved (or, without the server, as kept for it) for the next start.
  tirra::guardSilently([this] { writeSettingsCopyNow(); });
  // The lab sees the station closed, not lost.
  tirra::guardSilently([this] { sendClosingHeartbeat(); });
  Timer1->stop();
  QCoreApplication::exit(0);
}
