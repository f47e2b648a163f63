// Connects the window's handlers to its widgets: the shell's own here, then each
// concern's, wired in its own folder (see shell/wiring.h).
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "shell/folder_notes.h"
#include "shell/wiring.h"

void TForm1::connectHandlers() {
  connectShellHandlers();
  connectPersistenceHandlers();
  connectRecordingHandlers();
  connectTrainingHandlers();
  connectOperantHandlers();
  connectRecordsHandlers();
}

void TForm1::connectShellHandlers() {
  using tirra::wiring::onFamily;
  tirra::wiring::onTimeout(this, *Timer1, &TForm1::mainTimerFired);
  tirra::wiring::onWidget<QSlider>(this, "timer_interval", &QSlider::valueChanged, &TForm1::timer_intervalChange);
  tirra::wiring::onWidget<QPushButton>(this, "resetLights", &QPushButton::clicked, &TForm1::resetLightsClick);
  // The help links hand over the link they were clicked on.
  for (int n = 1; n <= 3; ++n) {
    auto* link = widget<QLabel>(QString("LinkLabel%1").arg(n));
    connect(link, &QLabel::linkActivated, this,
            [this, link](const QString& href) { tirra::guard([&] { LinkLabel1LinkClick(link, href); }); });
  }
  // The folder fields' hints tell the local folder their text stands for.
  for (const char* family : {"tmpSound%1", "save%1"}) {
    onFamily<QLineEdit>(this, family, 1, 10, &QLineEdit::textChanged, &TForm1::folderFieldChanged);
    for (int n = 1; n <= 10; ++n) tirra::shell::showLocalFolder(widget<QLineEdit>(QString::fromLatin1(family).arg(n)));
  }
}

void TForm1::folderFieldChanged(QObject* sender) { tirra::shell::showLocalFolder(static_cast<QLineEdit*>(sender)); }
