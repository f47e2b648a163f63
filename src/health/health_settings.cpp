// The health watch's settings: each rule's threshold, the alert command and whether
// warnings alert too. Shown under the conditions on "Log & options", in effect once
// saved, and kept per station in the station's own table `health_settings` (station,
// setting, value), made at the first save; the lab's shared tables are not touched.
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "persistence/dataaccess.h"
#include "shell/tform1.h"

using tirra::health::Settings;

namespace {

const char* const kCreate =
    "CREATE TABLE IF NOT EXISTS `health_settings` (`station` varchar(64) NOT NULL, `setting` varchar(64) NOT NULL,"
    " `value` varchar(1024) NOT NULL, PRIMARY KEY (`station`, `setting`)) DEFAULT CHARSET=utf8mb4";
const char* const kRead = "SELECT `setting`, `value` FROM `health_settings` WHERE `station` = ?";
const char* const kWrite = "REPLACE INTO `health_settings` (`station`, `setting`, `value`) VALUES (?, ?, ?)";
const char* const kAlertCommand = "alert_command";
const char* const kAlertWarnings = "alert_warnings";

// One threshold: its stored name, its label, its control's name and range, and its
// place in Settings.
struct Threshold {
  const char* setting;
  const char* label;
  const char* objectName;
  double lowest, highest;
  int decimals;
  std::function<double(const Settings&)> get;
  std::function<void(Settings&, double)> set;
};

template <typename T>
Threshold threshold(const char* setting, const char* label, const char* objectName, double lowest, double highest,
                    int decimals, T Settings::*field) {
  return {setting, label, objectName, lowest, highest, decimals,
          [field](const Settings& s) { return double(s.*field); },
          [field](Settings& s, double v) { s.*field = T(v); }};
}

const std::vector<Threshold>& thresholds() {
  static const std::vector<Threshold> all = {
      threshold("silent_hours", "Silent channel after (h)", "healthSilentHours", 1, 72, 0, &Settings::silentHours),
      threshold("dead_minutes", "Flat input after (min)", "healthDeadMinutes", 1, 1440, 0, &Settings::deadMinutes),
      threshold("clipped_percent", "Clipping above (% of a minute)", "healthClippedPercent", 0.01, 100, 2,
                &Settings::clippedPercent),
      threshold("key_stuck_seconds", "Key stuck after (s)", "healthKeyStuckSeconds", 5, 86400, 0,
                &Settings::keyStuckSeconds),
      threshold("disk_warning_hours", "Disk warning below (h of recording)", "healthDiskWarningHours", 1, 720, 1,
                &Settings::diskWarningHours),
      threshold("disk_alarm_hours", "Disk alarm below (h of recording)", "healthDiskAlarmHours", 0.1, 240, 1,
                &Settings::diskAlarmHours),
      threshold("rows_waiting_minutes", "Key-peck rows waiting after (min)", "healthRowsWaitingMinutes", 1, 1440, 0,
                &Settings::rowsWaitingMinutes),
      threshold("tick_held_percent", "Tick behind below (% held)", "healthTickHeldPercent", 50, 100, 1,
                &Settings::tickHeldPercent),
      threshold("server_away_minutes", "Server away after (min)", "healthServerAwayMinutes", 0, 1440, 0,
                &Settings::serverAwayMinutes),
  };
  return all;
}

}  // namespace

void TForm1::addHealthSettingsParts(QBoxLayout* into) {
  auto* grid = new QGridLayout;
  int i = 0;
  for (const Threshold& t : thresholds()) {
    auto* spin = new QDoubleSpinBox;
    spin->setObjectName(QString::fromLatin1(t.objectName));
    spin->setRange(t.lowest, t.highest);
    spin->setDecimals(t.decimals);
    auto* label = new QLabel(QString::fromLatin1(t.label));
    label->setBuddy(spin);
    grid->addWidget(label, i / 3, (i % 3) * 2);
    grid->addWidget(spin, i / 3, (i % 3) * 2 + 1);
    ++i;
  }
  into->addLayout(grid);
  auto* row = new QHBoxLayout;
  auto* commandLabel = new QLabel(QStringLiteral("Alert command"));
  auto* command = new QLineEdit;
  command->setObjectName(QStringLiteral("alertCommand"));
  command->setPlaceholderText(QStringLiteral("run by /bin/sh with TIRRA_ALERT_* set, e.g. a mail or chat script"));
  commandLabel->setBuddy(command);
  auto* warnings = new QCheckBox(QStringLiteral("Alert on warnings too"));
  warnings->setObjectName(QStringLiteral("alertWarnings"));
  auto* save = new QPushButton(QStringLiteral("Save health settings"));
  save->setObjectName(QStringLiteral("saveHealthSettings"));
  connect(save, &QPushButton::clicked, this, [this] { saveHealthSettings(); });
  row->addWidget(commandLabel);
  row->addWidget(command, 1);
  row->addWidget(warnings);
  row->addWidget(save);
  into->addLayout(row);
}

void TForm1::showHealthSettings() {
  for (const Threshold& t : thresholds())
    if (auto* spin = findChild<QDoubleSpinBox*>(QString::fromLatin1(t.objectName))) spin->setValue(t.get(healthSettings));
  if (auto* command = findChild<QLineEdit*>(QStringLiteral("alertCommand"))) command->setText(healthAlertCommand);
  if (auto* warnings = findChild<QCheckBox*>(QStringLiteral("alertWarnings"))) warnings->setChecked(healthAlertWarnings);
}

void TForm1::loadHealthSettings() {
  if (MyConnection1.offline()) return;  // the defaults until the server answers
  try {
    tirra::db::Query q(MyConnection1);
    q.open(QStringLiteral("SHOW TABLES LIKE 'health_settings'"));
    if (q.recordCount() == 0) return;  // never saved: the defaults
    q.open(QString::fromLatin1(kRead), {stationName()});
    for (q.first(); !q.eof(); q.next()) {
      const QString setting = q.value(0).toString();
      const QString value = q.value(1).toString();
      if (setting == QLatin1String(kAlertCommand)) {
        healthAlertCommand = value;
        continue;
      }
      if (setting == QLatin1String(kAlertWarnings)) {
        healthAlertWarnings = value == QLatin1String("1");
        continue;
      }
      for (const Threshold& t : thresholds()) {
        if (setting != QLatin1String(t.setting)) continue;
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (ok && v >= t.lowest && v <= t.highest)
          t.set(healthSettings, v);
        else
          systemMessage(QStringLiteral("Health setting %1 = \"%2\" is not usable; %3 is used")
                            .arg(setting, value)
                            .arg(t.get(healthSettings)));
      }
    }
  } catch (const std::exception& e) {
    systemMessage(QStringLiteral("The health settings could not be read; the defaults hold: %1")
                      .arg(QString::fromStdString(e.what())));
  }
  showHealthSettings();
}

void TForm1::saveHealthSettings() {
  Settings chosen = healthSettings;
  for (const Threshold& t : thresholds())
    if (auto* spin = findChild<QDoubleSpinBox*>(QString::fromLatin1(t.objectName))) t.set(chosen, spin->value());
  if (chosen.diskAlarmHours >= chosen.diskWarningHours) {
    systemMessage(QStringLiteral("Health settings not saved: the disk alarm (%1 h) must be below the disk warning "
                                 "(%2 h)")
                      .arg(chosen.diskAlarmHours)
                      .arg(chosen.diskWarningHours));
    return;
  }
  healthSettings = chosen;
  healthAlertCommand = findChild<QLineEdit*>(QStringLiteral("alertCommand"))->text().trimmed();
  healthAlertWarnings = findChild<QCheckBox*>(QStringLiteral("alertWarnings"))->isChecked();
  if (healthAlerts) healthAlerts->setCommand(healthAlertCommand);
  if (MyConnection1.offline()) {
    systemMessage(QStringLiteral("Health settings are in effect; the server cannot be reached, so they hold until "
                                 "the station closes"));
    return;
  }
  try {
    tirra::db::Command cmd(MyConnection1);
    cmd.execute(QString::fromLatin1(kCreate));
    for (const Threshold& t : thresholds())
      cmd.execute(QString::fromLatin1(kWrite), {stationName(), QString::fromLatin1(t.setting),
                                                QString::number(t.get(healthSettings))});
    cmd.execute(QString::fromLatin1(kWrite), {stationName(), QString::fromLatin1(kAlertCommand), healthAlertCommand});
    cmd.execute(QString::fromLatin1(kWrite),
                {stationName(), QString::fromLatin1(kAlertWarnings), healthAlertWarnings ? "1" : "0"});
    systemMessage(QStringLiteral("Health settings saved"));
  } catch (const std::exception& e) {
    systemMessage(QStringLiteral("Health settings are in effect but could not be saved: %1")
                      .arg(QString::fromStdString(e.what())));
  }
}
