// Working on another database of the same server, and restoring the station's default
// settings (in memory and in the recording controls; nothing is written to the database):
// each concern restores its own.
#include <QLabel>

#include "operant/journal/keypeck_journal.h"
#include "platform/prompts.h"
#include "records/table_dialog.h"
#include "shell/tform1.h"

namespace {

// The server's own schemas: its catalogue, accounts, statistics and their views. They are
// listed by "SHOW DATABASES" but hold no station's tables, and statements addressed to
// them would change the server itself.
bool isServerSchema(const QString& name) {
  static const QStringList own{"information_schema", "mysql", "performance_schema", "sys"};
  return own.contains(name);
}

}  // namespace

void TForm1::listDatabases() {
  MyQuery1.open("SHOW DATABASES;");
  MyQuery1.first();
}

void TForm1::change_databaseClick() {
  listDatabases();
  TtableDialog dialog(this);
  QStringList names;
  for (; !MyQuery1.eof(); MyQuery1.next())
    if (!isServerSchema(MyQuery1.firstColumn())) names << MyQuery1.firstColumn();
  dialog.fillFrom(names);
  const bool ok = tirra::prompts().execDialog(&dialog) == QDialog::Accepted;
  const QString chosen = dialog.selectedEntry();
  // Closed without a choice: nothing to switch to and nothing to show.
  if (chosen.isEmpty()) return;
  if (ok) {
    MyConnection1.setDatabase(chosen);
    if (keypeckJournal_) keypeckJournal_->setDatabase(chosen);  // later rows go there too
  }
  widget<QLabel>("database")->setText(chosen);
}

void TForm1::defaultsClick() {
  // The restore replaces the lab's names and folders of every channel at once, and the
  // next save or close writes them over the stored rows: it is done only when confirmed.
  const QString question =
      "Restore the default settings of all ten channels?\r"
      "Bird names become the channel numbers 1 to 10, the temporary folder becomes "
      "c:\\TIRRA\\tmpSound and the stage-1 folders c:\\TIRRA\\in1 to c:\\TIRRA\\in10. Every training "
      "session is switched off and set to \"Key 1 | 2 activated\", the channel's first sound list, "
      "a gap of 2 s, odds of 0.1 per second and a quota of 10, quota on. Key processing stops "
      "until the next \"Start\" and today's recording counts return to 0.\r"
      "These replace the current settings now and are stored in the database, over the ones "
      "kept there, when the configuration is next saved or the station closes.";
  if (tirra::prompts().message(tirra::MsgKind::Confirmation, question) != tirra::MsgAnswer::Yes) return;
  restoreDefaults();
}

void TForm1::restoreDefaults() {
  // Each concern restores its own: the channels' names, views and folders; the sessions;
  // key processing.
  restoreOperantDefaults();
  restoreRecordingDefaults();
  restoreTrainingDefaults();
}
