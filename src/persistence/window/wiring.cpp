// Connects the data layer's handlers of the window to their widgets.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "shell/wiring.h"

using tirra::wiring::onFamily;
using tirra::wiring::onWidget;

void TForm1::connectPersistenceHandlers() {
  // Database switch and defaults.
  onWidget<QPushButton>(this, "change_database", &QPushButton::clicked, [](TForm1* f) { f->change_databaseClick(); });
  onWidget<QPushButton>(this, "defaults", &QPushButton::clicked, [](TForm1* f) { f->defaultsClick(); });

  // The birds on the Animals page.
  onFamily<QDateEdit>(this, "hatch%1", 1, 10, &QDateEdit::dateChanged, [](TForm1* f, QObject* s) { f->hatch1Change(s); });
  onFamily<QDateEdit>(this, "start%1", 1, 10, &QDateEdit::dateChanged, [](TForm1* f, QObject* s) { f->start1Change(s); });
  onFamily<QDateEdit>(this, "end%1", 1, 10, &QDateEdit::dateChanged, [](TForm1* f, QObject* s) { f->end1Change(s); });
  onWidget<QPushButton>(this, "update_tables", &QPushButton::clicked, [](TForm1* f) { f->update_tablesClick(); });

  // The settings copy follows every change posted to its tables, one copy per handler.
  settingsCopySoon.setSingleShot(true);
  settingsCopySoon.setInterval(0);
  connect(&settingsCopySoon, &QTimer::timeout, this, [this] { tirra::guard([this] { writeSettingsCopySoon(); }); });
  settingsCopyPool.setMaxThreadCount(1);  // in order: the copy taken last lands last
  MyConnection1.rowPosted = [this](const QString& table) {
    if (tirra::db::copiedTableNames().contains(table)) keepSettingsCopy();
  };
  // Without the server, it is tried again every 10 s.
  serverRetry.setInterval(10000);
  connect(&serverRetry, &QTimer::timeout, this, [this] { tirra::guard([this] { tryServerAgain(); }); });
  serverProbePool.setMaxThreadCount(1);
}
