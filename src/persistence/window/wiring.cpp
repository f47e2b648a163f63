// Connects the data layer's handlers of the window to their widgets.
#include "shell/wiring.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

using tirra::wiring::onFamily;
using tirra::wiring::onWidget;

void TForm1::connectPersistenceHandlers() {
  // Database switch and defaults.
  onWidget<QPushButton>(this, "change_database", &QPushButton::clicked, &TForm1::change_databaseClick);
  onWidget<QPushButton>(this, "defaults", &QPushButton::clicked, &TForm1::defaultsClick);

  // The birds on the Animals page.
  onFamily<QDateEdit>(this, "hatch%1", 1, 10, &QDateEdit::dateChanged, &TForm1::hatch1Change);
  onFamily<QDateEdit>(this, "start%1", 1, 10, &QDateEdit::dateChanged, &TForm1::start1Change);
  onFamily<QDateEdit>(this, "end%1", 1, 10, &QDateEdit::dateChanged, &TForm1::end1Change);
  onWidget<QPushButton>(this, "update_tables", &QPushButton::clicked, &TForm1::update_tablesClick);

  // The settings copy follows every change posted to its tables, one copy per handler.
  settingsCopySoon.setSingleShot(true);
  settingsCopySoon.setInterval(0);
  tirra::wiring::onTimeout(this, settingsCopySoon, &TForm1::writeSettingsCopySoon);
  settingsCopyPool.setMaxThreadCount(1);  // in order: the copy taken last lands last
  MyConnection1.rowPosted = [this](const QString& table) {
    if (tirra::db::copiedTableNames().contains(table)) keepSettingsCopy();
  };
  // Without the server, it is tried again every 10 s.
  serverRetry.setInterval(10000);
  tirra::wiring::onTimeout(this, serverRetry, &TForm1::tryServerAgain);
  serverProbePool.setMaxThreadCount(1);
}
