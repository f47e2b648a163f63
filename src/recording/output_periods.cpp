// Each channel's output period, chosen in its setup dialog, is kept in a table of the
// station's own, `channel_outputs` (chan, output_period in frames), since the channels
// table has no column for it and other programs read that table as it is. The table is
// made when a period other than the default is first saved; a station that never changes
// one leaves the database as it was.
#include <QString>

#include "recording/component/bird_values.h"
#include "recording/component/ztbird.h"
#include "shell/tform1.h"

namespace {
const char* const kCreate =
    "CREATE TABLE IF NOT EXISTS `channel_outputs` (`chan` INT NOT NULL PRIMARY KEY,"
    " `output_period` INT NOT NULL)";
const char* const kRead = "SELECT `chan`, `output_period` FROM `channel_outputs`";
const char* const kWrite = "REPLACE INTO `channel_outputs` (`chan`, `output_period`) VALUES (?, ?)";
}  // namespace

void TForm1::loadOutputPeriods() {
  if (MyConnection1.offline()) return;
  tirra::db::Query q(MyConnection1);
  q.open(QStringLiteral("SHOW TABLES LIKE 'channel_outputs'"));
  if (q.recordCount() == 0) return;
  q.open(QString::fromLatin1(kRead));
  for (q.first(); !q.eof(); q.next()) {
    const int c = q.value(0).toInt() - 1;
    const int frames = q.value(1).toInt();
    if (c < 0 || c > 9 || frames <= 0) continue;
    birdControls[c]->SetLongValue(tirra::rec::LongValue::OutputPeriod, frames);
    storedOutputPeriods[c] = frames;
  }
}

void TForm1::saveOutputPeriod(int c) {
  const std::int32_t frames = birdControls[c]->GetLongValue(tirra::rec::LongValue::OutputPeriod);
  if (frames == storedOutputPeriods[c]) return;
  if (MyConnection1.offline()) {
    systemMessage(QStringLiteral("Channel %1: its output period is saved once the server answers").arg(c + 1));
    return;
  }
  tirra::db::Command cmd(MyConnection1);
  cmd.execute(QString::fromLatin1(kCreate));
  cmd.execute(QString::fromLatin1(kWrite), {c + 1, frames});
  storedOutputPeriods[c] = frames;
}
