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
#include <QToolButton>
#include <QVBoxLayout>
#include <map>
#include <string>
#include <functional>

#include "persistence/dataaccess.h"
#include "platform/station_name.h"
#include "shell/tform1.h"

using tirra::health::Settings;

namespace {

// The primary key over station and setting is what lets the REPLACE below overwrite a value
// instead of adding a second row for it.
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
  // This name is the key in the table as well as in meaningOf, so changing it leaves values
  // already saved under the old name unread.
  const char* setting;
  const char* label;
  const char* objectName;
  double lowest, highest;
  int decimals;
  std::function<double(const Settings&)> get;
  std::function<void(Settings&, double)> set;
};

// Builds the getter and setter from a pointer to a Settings field, so fields of different number
// types share one table of doubles. Where T is an integer type, the setter's conversion drops any
// fraction.
template <typename T>
Threshold threshold(const char* setting, const char* label, const char* objectName, double lowest, double highest,
                    int decimals, T Settings::*field) {
  return {setting, label, objectName, lowest, highest, decimals,
          [field](const Settings& s) { return double(s.*field); },
          [field](Settings& s, double v) { s.*field = T(v); }};
}

// The one list behind the controls, the loading and the saving: a new threshold needs an entry
// here and a hint in meaningOf. The order also decides the place in the grid. It is built once, at
// the first call.
const std::vector<Threshold>& thresholds() {
  static const std::vector<Threshold> all = {
      threshold("silent_hours", "Silent (h)", "healthSilentHours", 1, 72, 0, &Settings::silentHours),
      threshold("dead_minutes", "Flat input (min)", "healthDeadMinutes", 1, 1440, 0, &Settings::deadMinutes),
      threshold("clipped_percent", "Clipping (%)", "healthClippedPercent", 0.01, 100, 2, &Settings::clippedPercent),
      threshold("key_stuck_seconds", "Key stuck (s)", "healthKeyStuckSeconds", 5, 86400, 0,
                &Settings::keyStuckSeconds),
      threshold("disk_warning_hours", "Disk warning (h)", "healthDiskWarningHours", 1, 720, 1,
                &Settings::diskWarningHours),
      threshold("disk_alarm_hours", "Disk alarm (h)", "healthDiskAlarmHours", 0.1, 240, 1, &Settings::diskAlarmHours),
      threshold("rows_waiting_minutes", "Rows waiting (min)", "healthRowsWaitingMinutes", 1, 1440, 0,
                &Settings::rowsWaitingMinutes),
      threshold("tick_held_percent", "Ticks held (%)", "healthTickHeldPercent", 50, 100, 1,
                &Settings::tickHeldPercent),
      threshold("server_away_minutes", "Server away (min)", "healthServerAwayMinutes", 0, 1440, 0,
                &Settings::serverAwayMinutes),
  };
  return all;
}

// What each threshold means, for its hint.
const char* meaningOf(const std::string& setting) {
  static const std::map<std::string, const char*> meanings = {
      {"silent_hours", "A recording channel with the lights on and no recording kept for this long (warning)"},
      {"dead_minutes", "An input flat (digital silence or below -80 dBFS) for this long (alarm)"},
      {"clipped_percent", "More than this share of a minute's samples at full scale (warning)"},
      {"key_stuck_seconds", "A key read pressed for longer than this (warning)"},
      {"disk_warning_hours", "A folder with room for fewer hours of recording at today's rate (warning)"},
      {"disk_alarm_hours", "A folder with room for fewer hours of recording at today's rate (alarm)"},
      {"rows_waiting_minutes", "Key-peck rows waiting for the server longer than this (warning)"},
      {"tick_held_percent", "The keys' tick holding fewer of its ticks over a minute (warning)"},
      {"server_away_minutes", "The database server not answering for this long (alarm)"},
  };
  const auto it = meanings.find(setting);
  // A setting without an entry gets an empty hint, so a forgotten one shows as a missing tooltip
  // and not as an error.
  return it == meanings.end() ? "" : it->second;
}

}  // namespace

// Only builds the controls, which still hold their initial values; showHealthSettings fills them
// in once they can be found from the window.
void TForm1::addHealthSettingsParts(QBoxLayout* into) {
  // Out of the way until asked for: the list is what a morning round reads.
  auto* toggle = new QToolButton;
  toggle->setObjectName(QStringLiteral("healthSettingsToggle"));
  toggle->setText(QStringLiteral("Health settings"));
  toggle->setCheckable(true);
  auto* panel = new QWidget;
  panel->setObjectName(QStringLiteral("healthSettingsPanel"));
  panel->setVisible(false);
  // The button's checked state drives the panel's visibility, so the panel starts hidden to match
  // an unchecked button.
  connect(toggle, &QToolButton::toggled, panel, &QWidget::setVisible);
  into->addWidget(toggle, 0, Qt::AlignLeft);
  into->addWidget(panel);

  auto* v = new QVBoxLayout(panel);
  v->setContentsMargins(0, 0, 0, 0);
  auto* grid = new QGridLayout;
  int i = 0;
  for (const Threshold& t : thresholds()) {
    auto* spin = new QDoubleSpinBox;
    // Loading and saving find the control again by this name, since no pointer to it is kept.
    spin->setObjectName(QString::fromLatin1(t.objectName));
    spin->setRange(t.lowest, t.highest);
    spin->setDecimals(t.decimals);
    spin->setMaximumWidth(80);
    auto* label = new QLabel(QString::fromLatin1(t.label));
    label->setBuddy(spin);
    const QString meaning = QString::fromLatin1(meaningOf(t.setting));
    label->setToolTip(meaning);
    spin->setToolTip(meaning);
    // Two thresholds share a row, each taking a label column and a control column: i = 3 lands in
    // row 1, with its label in column 2 and its control in column 3.
    grid->addWidget(label, i / 2, (i % 2) * 2);
    grid->addWidget(spin, i / 2, (i % 2) * 2 + 1);
    ++i;
  }
  v->addLayout(grid);
  auto* commandRow = new QHBoxLayout;
  auto* commandLabel = new QLabel(QStringLiteral("Alert command"));
  auto* command = new QLineEdit;
  command->setObjectName(QStringLiteral("alertCommand"));
  command->setPlaceholderText(QStringLiteral("run by /bin/sh with TIRRA_ALERT_* set"));
  command->setToolTip(QStringLiteral("Run for each alarm's beginning and end (a mail, chat or pager script), with "
                                     "TIRRA_ALERT_STATION, _CHANNEL, _KIND, _SEVERITY, _TEXT, _BEGAN and _ENDED set; "
                                     "at most once an hour per condition, stopped after 10 s"));
  commandLabel->setBuddy(command);
  commandRow->addWidget(commandLabel);
  commandRow->addWidget(command, 1);
  v->addLayout(commandRow);
  auto* saveRow = new QHBoxLayout;
  auto* warnings = new QCheckBox(QStringLiteral("Alert on warnings too"));
  warnings->setObjectName(QStringLiteral("alertWarnings"));
  auto* save = new QPushButton(QStringLiteral("Save health settings"));
  save->setObjectName(QStringLiteral("saveHealthSettings"));
  connect(save, &QPushButton::clicked, this, [this] { saveHealthSettings(); });
  saveRow->addWidget(warnings);
  saveRow->addStretch(1);
  saveRow->addWidget(save);
  v->addLayout(saveRow);
}

// Copies the values in memory to the controls and skips controls that do not exist yet, so it can
// be called before the page is built.
void TForm1::showHealthSettings() {
  // A spin box clamps to its range and rounds to its decimals, and a later save reads the box: a
  // disk warning of 12.34 hours is shown, and then saved, as 12.3.
  for (const Threshold& t : thresholds())
    if (auto* spin = findChild<QDoubleSpinBox*>(QString::fromLatin1(t.objectName))) spin->setValue(t.get(healthSettings));
  if (auto* command = findChild<QLineEdit*>(QStringLiteral("alertCommand"))) command->setText(healthAlertCommand);
  if (auto* warnings = findChild<QCheckBox*>(QStringLiteral("alertWarnings"))) warnings->setChecked(healthAlertWarnings);
}

// Values are read over those already in memory, so a setting with no row in the table keeps what
// it had.
void TForm1::loadHealthSettings() {
  if (MyConnection1.offline()) return;  // the defaults until the server answers
  try {
    tirra::db::Query q(MyConnection1);
    // The table exists only after a first save, and asking for it by name avoids reporting an
    // error on a station that never saved.
    q.open(QStringLiteral("SHOW TABLES LIKE 'health_settings'"));
    if (q.recordCount() == 0) return;  // never saved: the defaults
    q.open(QString::fromLatin1(kRead), {tirra::stationName()});
    for (q.first(); !q.eof(); q.next()) {
      const QString setting = q.value(0).toString();
      const QString value = q.value(1).toString();
      if (setting == QLatin1String(kAlertCommand)) {
        healthAlertCommand = value;
        continue;
      }
      if (setting == QLatin1String(kAlertWarnings)) {
        // Only the exact text 1, as written by the save, turns this on; anything else turns it
        // off.
        healthAlertWarnings = value == QLatin1String("1");
        continue;
      }
      // A stored name that matches no threshold is passed over without a message, so rows this
      // list does not know do no harm to the others.
      for (const Threshold& t : thresholds()) {
        if (setting != QLatin1String(t.setting)) continue;
        bool ok = false;
        // QString converts with a decimal point whatever the system's language, matching the way
        // QString::number wrote the value.
        const double v = value.toDouble(&ok);
        // The range is checked here as well because the table can hold values that did not come
        // from the controls. A disk alarm of 300 hours is above the 240 allowed, so it is refused
        // and the value in memory stays and is named in the message. Text that is not a number
        // fails through ok.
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
  // Also reached after a failed read, so the controls show what is really in memory.
  showHealthSettings();
}

// Works in three steps: check the choice, put it into effect in memory, then store it. A failure
// in the last step does not undo the second.
void TForm1::saveHealthSettings() {
  // Edits go into a copy, so a refused choice leaves the settings in effect untouched. A threshold
  // whose control is not found keeps its present value.
  Settings chosen = healthSettings;
  for (const Threshold& t : thresholds())
    if (auto* spin = findChild<QDoubleSpinBox*>(QString::fromLatin1(t.objectName))) t.set(chosen, spin->value());
  // Equal values are refused too: 24 and 24 would leave no span in which only the warning holds.
  if (chosen.diskAlarmHours >= chosen.diskWarningHours) {
    systemMessage(QStringLiteral("Health settings not saved: the disk alarm (%1 h) must be below the disk warning "
                                 "(%2 h)")
                      .arg(chosen.diskAlarmHours)
                      .arg(chosen.diskWarningHours));
    return;
  }
  // From here the choice is in effect, whatever becomes of the server.
  healthSettings = chosen;
  // The command is trimmed, so a field with only spaces counts as no command.
  healthAlertCommand = findChild<QLineEdit*>(QStringLiteral("alertCommand"))->text().trimmed();
  healthAlertWarnings = findChild<QCheckBox*>(QStringLiteral("alertWarnings"))->isChecked();
  // The runner keeps its own copy of the command and has to be told; it may not exist yet, hence
  // the check.
  if (healthAlerts) healthAlerts->setCommand(healthAlertCommand);
  if (MyConnection1.offline()) {
    systemMessage(QStringLiteral("Health settings are in effect; the server cannot be reached, so they hold until "
                                 "the station closes"));
    return;
  }
  try {
    tirra::db::Command cmd(MyConnection1);
    // Run at every save; it does nothing once the table is there.
    cmd.execute(QString::fromLatin1(kCreate));
    // Every threshold is written, changed or not, so after the first complete save the station has
    // a row for each and no longer follows later changes to the built-in defaults.
    for (const Threshold& t : thresholds())
      cmd.execute(QString::fromLatin1(kWrite), {tirra::stationName(), QString::fromLatin1(t.setting),
                                                QString::number(t.get(healthSettings))});
    cmd.execute(QString::fromLatin1(kWrite), {tirra::stationName(), QString::fromLatin1(kAlertCommand), healthAlertCommand});
    // Stored as 1 or 0, the form the loading compares against.
    cmd.execute(QString::fromLatin1(kWrite),
                {tirra::stationName(), QString::fromLatin1(kAlertWarnings), healthAlertWarnings ? "1" : "0"});
    systemMessage(QStringLiteral("Health settings saved"));
  } catch (const std::exception& e) {
    systemMessage(QStringLiteral("Health settings are in effect but could not be saved: %1")
                      .arg(QString::fromStdString(e.what())));
  }
}
