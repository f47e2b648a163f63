// The station's settings copy: the rows of the four tables it reads at start-up
// (channels, settings, sessions, nidaq), as its cursors hold them, in
// c:\tirra\settings-copy.json (persistence/settings_copy.h). Written whole after the
// start-up has loaded them, soon after every change posted to them ("Save", "Save
// Default", a bird's date, the key wiring, a Train switch) and at closing; a start while
// the server cannot be reached begins from it (server_away.cpp).
#include <QLabel>

#include "persistence/settings_copy.h"
#include "platform/clock.h"
#include "platform/errorguard.h"
#include "platform/station_error.h"
#include "shell/tform1.h"

using tirra::db::SettingsCopy;

namespace {

// The copy of the tables as the cursors hold them; nothing when one of them is not open
// (a start-up that stopped before it): the last whole copy is kept then.
std::optional<SettingsCopy> takeCopy(TForm1& f) {
  SettingsCopy copy;
  copy.written = tirra::now();
  copy.database = f.MyConnection1.Database;
  for (tirra::db::Table* t : f.copiedTables()) {
    if (!t->isOpen()) return std::nullopt;
    copy.tables << t->toCopy();
  }
  return copy;
}

}  // namespace

std::array<tirra::db::Table*, 4> TForm1::copiedTables() { return {&channels, &current, &sessions, &NIDAQ}; }

void TForm1::keepSettingsCopy() {
  if (!settingsCopyReady) return;
  // The changes of one handler (a save posts thirty rows) make one copy, taken once the
  // handler has returned.
  if (!settingsCopySoon.isActive()) settingsCopySoon.start();
}

void TForm1::writeSettingsCopySoon() {
  const std::optional<SettingsCopy> copy = takeCopy(*this);
  if (!copy) return;
  const QString file = tirra::db::settingsCopyFile();
  settingsCopyPool.start([this, file, copy = *copy] {
    QString failure;
    try {
      tirra::db::writeSettingsCopy(file, copy);
    } catch (const std::exception& e) {
      failure = QString::fromStdString(e.what());
    }
    QMetaObject::invokeMethod(this, [this, failure] { settingsCopyWritten(failure); }, Qt::QueuedConnection);
  });
}

void TForm1::writeSettingsCopyNow() {
  settingsCopySoon.stop();
  settingsCopyPool.waitForDone();
  const std::optional<SettingsCopy> copy = takeCopy(*this);
  if (!copy) return;
  QString failure;
  try {
    tirra::db::writeSettingsCopy(tirra::db::settingsCopyFile(), *copy);
  } catch (const std::exception& e) {
    failure = QString::fromStdString(e.what());
  }
  settingsCopyWritten(failure);
}

void TForm1::settingsCopyWritten(const QString& failure) {
  // Said once, not at every change while the folder stays unwritable.
  if (failure == settingsCopyFailure) return;
  settingsCopyFailure = failure;
  if (!failure.isEmpty()) systemMessage("The settings copy was not written: " + failure);
}

void TForm1::writeChangesKeptInCopy() {
  const tirra::db::SettingsCopyRead read = tirra::db::readSettingsCopy(tirra::db::settingsCopyFile());
  if (read.status != tirra::db::SettingsCopyRead::Status::Read) return;
  const int kept = read.copy.keptChanges();
  if (kept == 0) return;
  if (read.copy.database != MyConnection1.Database) {
    systemMessage(QStringLiteral("The settings copy holds %1 rows changed while the database server was away, "
                                 "for database %2: they are not written to database %3.")
                      .arg(kept)
                      .arg(read.copy.database, MyConnection1.Database));
    return;
  }
  // A server that goes away meanwhile ends the start-up, as any access would; the copy
  // keeps the changes for the next start.
  int written = 0;
  for (const tirra::db::CopiedTable& t : read.copy.tables) written += tirra::db::writeKeptChanges(MyConnection1, t);
  systemMessage(QStringLiteral("%1 of %2 rows changed while the database server was away (kept in the settings "
                               "copy) were written.")
                    .arg(written)
                    .arg(kept));
}

void TForm1::startFromSettingsCopy(const SettingsCopy& copy) {
  MyConnection1.setOffline(true);
  MyConnection1.LoginPrompt = false;  // nobody is asked: the retry logs in again
  const std::array<tirra::db::Table*, 4> tables = copiedTables();
  QStringList missing;
  for (tirra::db::Table* t : tables) {
    if (const tirra::db::CopiedTable* rows = copy.table(t->tableName()))
      t->openFromCopy(*rows);
    else
      missing << t->tableName();
  }
  QString text = QStringLiteral("Starting from the settings copy written %1 (%2): recording and training go on, "
                                "key-peck rows wait in their journal, and the server is tried again every 10 s.")
                     .arg(copy.written.toString("yyyy-MM-dd hh:mm:ss"), tirra::db::settingsCopyFile());
  if (copy.keptChanges() > 0)
    text += QStringLiteral(" %1 rows changed in an earlier run without the server wait in it.").arg(copy.keptChanges());
  if (!missing.isEmpty()) text += QStringLiteral(" It holds no table %1.").arg(missing.join(", "));
  if (copy.database != MyConnection1.Database)
    text += QStringLiteral(" Its rows are of database %1; the properties name %2, where what the station changes "
                           "meanwhile will be written.")
                .arg(copy.database, MyConnection1.Database);
  systemMessage(text);
}
