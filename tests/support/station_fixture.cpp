/*
 * Runs each test on a station of its own and lets it work through the database and the widgets.
 * SetUp builds the station, lets beforeStart() seed rows, then runs the first tick, so seeds are
 * in place before the start-up reads them. The row helpers turn zero-based channel and session
 * numbers into table keys and share one SELECT and one UPDATE builder.
 */
#include "support/station_fixture.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>

#include "recording/component/ztbird.h"
#include "widgets/radiogroup.h"

namespace tirra::test {

namespace {

// The row of `table` whose `key` is id: one column read, or columns set.
QVariant readColumn(const FreshDatabase& db, const char* table, const char* key, int id, const char* column) {
  // Placeholders cannot stand for table or column names, so these go into the text and only the id
  // is bound.
  return db.scalar(QStringLiteral("SELECT `%1` FROM `%2` WHERE `%3` = ?")
                       .arg(QLatin1String(column), QLatin1String(table), QLatin1String(key)),
                   {id});
}

// Needs at least one value. Setting m_lPeakThreshold to 16000 for channel 2 gives UPDATE
// `channels` SET `m_lPeakThreshold` = ? WHERE `chan` = ?, bound to 16000 and 3.
void updateRow(const FreshDatabase& db, const char* table, const char* key, int id,
               std::initializer_list<ColumnValue> values) {
  QStringList assignments;
  QVariantList bound;
  for (const ColumnValue& v : values) {
    assignments << QStringLiteral("`%1` = ?").arg(QLatin1String(v.column));
    bound << v.value;
  }
  // Bound last, as the WHERE placeholder follows those of SET.
  bound << id;
  db.exec(QStringLiteral("UPDATE `%1` SET %2 WHERE `%3` = ?")
              .arg(QLatin1String(table), assignments.join(QStringLiteral(", ")), QLatin1String(key)),
          bound);
}

}  // namespace

void StationTest::SetUp() {
  station_ = std::make_unique<Station>();
  beforeStart();
  // A failed ASSERT in beforeStart() leaves only that function, so SetUp must stop here itself.
  if (HasFatalFailure()) return;
  start();
}

void StationTest::TearDown() { station_.reset(); }

void StationTest::start() { station_->start(); }

TztBird* StationTest::bird(int c) { return form().birdControls[c]; }

void StationTest::createTables() { startStationHere(); }

QVariant StationTest::channelColumn(int c, const char* column) const {
  return readColumn(station_->db(), "channels", "chan", c + 1, column);
}

// Bird rows are offset by three: channel 0 is num 3, channel 9 is num 12.
QVariant StationTest::birdColumn(int c, const char* column) const {
  return readColumn(station_->db(), "settings", "num", c + 3, column);
}

QVariant StationTest::sessionColumn(int s, const char* column) const {
  return readColumn(station_->db(), "sessions", "session_ID", s + 1, column);
}

void StationTest::updateChannelRow(int c, std::initializer_list<ColumnValue> values) const {
  updateRow(station_->db(), "channels", "chan", c + 1, values);
}

void StationTest::updateBirdRow(int c, std::initializer_list<ColumnValue> values) const {
  updateRow(station_->db(), "settings", "num", c + 3, values);
}

void StationTest::updateSessionRow(int s, std::initializer_list<ColumnValue> values) const {
  updateRow(station_->db(), "sessions", "session_ID", s + 1, values);
}

void StationTest::prepareChannel(int c) {
  form().channelModeGroups[c]->clickItem(0);
  form().tmpSoundEdits[c]->setText(QStringLiteral("c:\\TIRRA\\tmpSound%1").arg(c));
  form().saveEdits[c]->setText(QStringLiteral("c:\\tirra\\in%1").arg(c + 1));
}

// The script is queued before the click that opens the dialog, and holds its own copy of the path.
void StationTest::useFileInput(int c, const QString& file) {
  prompts().dialogScripts.push_back([file](QDialog* d) {
    auto* device = d->findChild<QComboBox*>("inputDevice");
    device->setCurrentIndex(device->findText("File or folder…"));
    d->findChild<QLineEdit*>("inputFile")->setText(file);
    d->findChild<QSpinBox*>("inputGap")->setValue(0);
    d->findChild<QDialogButtonBox*>("buttons")->button(QDialogButtonBox::Ok)->click();
    return d->result();
  });
  form().widget<QPushButton>(QStringLiteral("options%1").arg(c + 1))->click();
  prepareChannel(c);
}

std::string StationTest::messagesShown() { return prompts().messages().join(QStringLiteral(" | ")).toStdString(); }

}  // namespace tirra::test
