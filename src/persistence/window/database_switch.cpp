// Working on another database of the same server, and restoring the station's default
// settings (in memory and in the recording controls; nothing is written to the database).
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QSlider>

#include "operant/journal/keypeck_journal.h"
#include "platform/paths.h"
#include "platform/prompts.h"
#include "records/table_dialog.h"
#include "recording/component/ztbird.h"
#include "shell/tform1.h"
#include "widgets/numlab.h"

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
  // Key processing and the epoch toggle stop; the engine itself keeps running.
  engineRunning = false;
  daqDevice = 1;
  const int T = tickRate();
  for (int s = 0; s < 20; ++s) {
    SessionRecord& r = sessionRecords[s];
    r.gapTimer = static_cast<std::int32_t>(static_cast<double>(T) * static_cast<double>(r.gap));
    r.quota = 10;
    r.quotaEnabled = true;
    recordingsToday[s / 2] = 0;
  }
  for (int c = 0; c < 10; ++c) {
    birdControls[c]->SetStringValue(5, QString::number(c + 1));
    birdControls[c]->SetLongValue(6, MaxDur->value() * 1000);
    birdControls[c]->SetLongValue(5, 3);
  }
  // The default folders; a folder that cannot be made is still given to the controls.
  const QString temporary = QStringLiteral("c:\\TIRRA\\tmpSound");
  tirra::makeFolders(temporary);
  for (TztBird* b : birdControls) b->SetStringValue(1, temporary);
  for (int c = 0; c < 10; ++c) {
    const QString stage1 = QStringLiteral("c:\\TIRRA\\in") + QString::number(c + 1);
    tirra::makeFolders(stage1);
    birdControls[c]->SetStringValue(3, stage1);
  }
  for (int s = 0; s < 20; ++s) {
    SessionRecord& r = sessionRecords[s];
    r.playbackList = 0;
    playbackListCombos[s]->setCurrentIndex(0);
    r.control = 3;
    playbackControlCombos[s]->setCurrentIndex(3);
    r.gap = 2.0f;
    r.odds = 0.1f;
    // The session boxes' and quota boxes' own click handlers run here once the session
    // editor lands; meanwhile the records and panels follow the boxes directly.
    sessionBoxes[s]->setChecked(false);
    r.enabled = false;
    sessionPanels[s]->setVisible(false);
    enableQuotaBoxes[s]->setChecked(true);
  }
}
