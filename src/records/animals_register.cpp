// The animals window at work: the register in the grid (sorting, filter, search), a
// record copied into the "New Animal" page, the page's own rules (name, ages, dates),
// and adding a bird to the register.
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QScopeGuard>
#include <QToolButton>
#include <algorithm>

#include "persistence/dataaccess.h"
#include "platform/clock.h"
#include "platform/errorguard.h"
#include "platform/prompts.h"
#include "records/animals_form.h"
#include "widgets/numlab.h"

namespace {

// How the grid writes a column's value.
QString cellText(const QVariant& v) {
  if (v.typeId() == QMetaType::QDate) return v.toDate().toString("yyyy-MM-dd");
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString("yyyy-MM-dd HH:mm");
  return v.toString();
}

// The register stores record numbers in the grid's items, so a row found through sorting
// or filtering still leads back to its record.
constexpr int kRecordRole = Qt::UserRole + 1;

}  // namespace

void Tanimals_form::connectHandlers() {
  connect(grid_, &QTableView::clicked, this, [this](const QModelIndex& i) {
    tirra::guard([&] { animals_gridCellClick(i); });
  });
  // The "New Animal" page follows the current record however it moves: clicks, arrow
  // keys, search, the navigator, filtering and sorting.
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
    if (!reloading_) tirra::guard([this] { showAnimalRecord(); });
  });
  connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this] { animals_gridTitleClick(); });
  // Connected after the grid's own sorting, so it runs on the sorted rows.
  connect(grid_->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [this] {
    tirra::guard([this] { keepACurrentRow(); });
  });
  connect(part<QPushButton>("filter"), &QPushButton::clicked, this, [this] { tirra::guard([this] { filterClick(); }); });
  connect(part<QLineEdit>("filter_bar"), &QLineEdit::returnPressed, this, [this] { tirra::guard([this] { filterClick(); }); });
  connect(part<QPushButton>("clear_filters"), &QPushButton::clicked, this, [this] {
    tirra::guard([this] { clear_filtersClick(); });
  });
  const struct {
    const char* name;
    void (Tanimals_form::*handler)();
  } navigator[] = {{"nav_first", &Tanimals_form::nav_firstClick},
                   {"nav_last", &Tanimals_form::nav_lastClick},
                   {"nav_delete", &Tanimals_form::nav_deleteClick},
                   {"nav_cancel", &Tanimals_form::nav_cancelClick},
                   {"nav_refresh", &Tanimals_form::nav_refreshClick}};
  for (const auto& n : navigator)
    connect(part<QToolButton>(n.name), &QToolButton::clicked, this, [this, h = n.handler] {
      tirra::guard([this, h] { (this->*h)(); });
    });
  connect(part<QLineEdit>("search_bar"), &QLineEdit::textChanged, this, [this] {
    tirra::guard([this] { searchChange(); });
  });
  connect(part<QLineEdit>("name"), &QLineEdit::textChanged, this, [this] { nameChange(); });
  connect(part<QDateEdit>("hatched"), &QDateEdit::dateChanged, this, [this] { hatchedClick(); });
  connect(part<QPushButton>("set_time1"), &QPushButton::clicked, this, [this] { set_time1Click(); });
  connect(part<QLineEdit>("training"), &QLineEdit::textChanged, this, [this] { trainingChange(); });
  connect(part<QPushButton>("OKBtn"), &QPushButton::clicked, this, [this] { OKBtnClick(); });
}

// ---------------------------------------------------------------- the grid

void Tanimals_form::reloadRegister() {
  const int wasRow = grid_->currentIndex().row();  // -1 with none
  const QString wasBird = wasRow >= 0 ? proxy_->index(wasRow, 0).data().toString() : QString();
  {
    // The rows come and go below: the page waits for the current record chosen after.
    reloading_ = true;
    const auto done = qScopeGuard([this] { reloading_ = false; });
    if (animals_->isOpen())
      animals_->refresh();
    else
      animals_->open();
    model_->removeRows(0, model_->rowCount());
    for (int r = 1; r <= animals_->recordCount(); ++r) {
      animals_->moveTo(r);
      QList<QStandardItem*> row;
      for (const auto& c : gridColumns) {
        auto* item = new QStandardItem(cellText(animals_->field(c.name)));
        item->setData(r, kRecordRole);
        row << item;
      }
      model_->appendRow(row);
    }
    part<QLabel>("record_count")->setText(QString("%1 birds").arg(animals_->recordCount()));
    grid_->setCurrentIndex(QModelIndex());
  }
  if (wasRow < 0 || proxy_->rowCount() == 0 || selectBird(wasBird)) {
    keepACurrentRow();
    return;
  }
  makeCurrent(std::min(wasRow, proxy_->rowCount() - 1));  // the bird is gone: its place
}

void Tanimals_form::makeCurrent(int row) {
  const QModelIndex i = proxy_->index(row, 0);
  if (!i.isValid()) return;
  grid_->setCurrentIndex(i);  // a new current row shows its record on the page
  grid_->scrollTo(i);
}

void Tanimals_form::keepACurrentRow() {
  if (!grid_->currentIndex().isValid()) makeCurrent(0);
}

void Tanimals_form::animals_gridCellClick(const QModelIndex& cell) {
  if (!cell.isValid()) return;
  grid_->setCurrentIndex(cell);
  showAnimalRecord();
  part<QPushButton>("OKBtn")->setEnabled(true);
}

bool Tanimals_form::selectBird(const QString& name) {
  for (int r = 0; r < proxy_->rowCount(); ++r)
    if (proxy_->index(r, 0).data().toString() == name) {
      makeCurrent(r);
      return true;
    }
  return false;
}

void Tanimals_form::animals_gridTitleClick() {
  part<QLabel>("messages")->setText(
      "Click field name above to sort, then search (case sensitive). To filter click 'enter', then "
      "'Apply filter'.");
}

void Tanimals_form::filterClick() {
  proxy_->setFilterFixedString(part<QLineEdit>("filter_bar")->text());
  keepACurrentRow();
}

void Tanimals_form::clear_filtersClick() {
  part<QLineEdit>("filter_bar")->clear();
  proxy_->setFilterFixedString(QString());
  grid_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);  // back to register order
  keepACurrentRow();
}

// ---------------------------------------------------------------- the navigator

void Tanimals_form::nav_firstClick() { makeCurrent(0); }

void Tanimals_form::nav_lastClick() { makeCurrent(proxy_->rowCount() - 1); }

void Tanimals_form::nav_deleteClick() {
  const QModelIndex cell = grid_->currentIndex();
  if (!cell.isValid()) {
    tirra::prompts().message(tirra::MsgKind::Information, "Click the bird to delete first.");
    return;
  }
  animals_->moveTo(proxy_->data(cell, kRecordRole).toInt());
  const QString bird = animals_->fieldText("bird_name");
  const QString question = QString(
                               "Delete the bird \"%1\" from the animals register?\r"
                               "Its row is removed from the lab's animals table, for every program that "
                               "reads it. The channels' bird rows are not changed.")
                               .arg(bird);
  if (tirra::prompts().message(tirra::MsgKind::Confirmation, question) != tirra::MsgAnswer::Yes) return;
  tirra::db::Command(connection_).execute("DELETE FROM `animals` WHERE `bird_name`=?;", {bird});
  reloadRegister();
  // With no bird left to show, the page no longer offers the deleted one to OK.
  if (!grid_->currentIndex().isValid()) part<QLineEdit>("name")->clear();
}

void Tanimals_form::nav_cancelClick() {
  if (grid_->currentIndex().isValid()) showAnimalRecord();
}

void Tanimals_form::nav_refreshClick() { reloadRegister(); }

// The search bar looks in the column the grid is sorted by (the name when unsorted) and
// makes the first row that starts with the typed text current.
void Tanimals_form::searchChange() {
  const QString wanted = part<QLineEdit>("search_bar")->text();
  if (wanted.isEmpty()) return;
  const int sorted = grid_->horizontalHeader()->sortIndicatorSection();
  const int column = sorted >= 0 && sorted < int(gridColumns.size()) ? sorted : 0;
  for (int r = 0; r < proxy_->rowCount(); ++r) {
    const QModelIndex i = proxy_->index(r, column);
    if (proxy_->data(i).toString().startsWith(wanted, Qt::CaseSensitive)) {
      animals_gridCellClick(i);
      return;
    }
  }
}

// ---------------------------------------------------------------- the "New Animal" page

void Tanimals_form::showAnimalRecord() {
  const QModelIndex cell = grid_->currentIndex();
  if (!cell.isValid()) return;
  animals_->moveTo(proxy_->data(cell, kRecordRole).toInt());
  auto line = [this](const QString& n) { return findChild<QLineEdit*>(n); };
  auto date = [this](const QString& n) { return findChild<QDateEdit*>(n); };
  auto days = [this](const QString& n) { return findChild<NumLab*>(n); };

  // A zero date in the register leaves the picker's date as it was.
  const QDate hatch = animals_->fieldDate("hatched");
  if (hatch.isValid()) date("hatched")->setDate(hatch);
  const QDate hatchShown = date("hatched")->date();
  days("age")->setValue(hatchShown.daysTo(tirra::today()));

  for (const QString p : {"1", "2"}) {
    const QDateTime when = animals_->field("proc" + p + "_date").toDateTime();
    line("procedure" + p)->setText(animals_->fieldText("procedure" + p));
    double age = 0;
    if (when.isValid()) {
      date("procedure" + p + "_schedule")->setDate(when.date());
      findChild<QTimeEdit*>("procedure" + p + "_time")->setTime(when.time());
      // Calendar days and the fraction of the day, whatever the clock changes between.
      age = double(when.date().toJulianDay() - hatchShown.toJulianDay()) +
            when.time().msecsSinceStartOfDay() / 86400000.0;
    }
    // The fraction is kept; the label shows the age to the nearest day.
    days("procedure" + p + "_age")->setValue(age < 0 ? 0 : age);
  }

  const QDateTime training = animals_->field("training").toDateTime();
  if (training.isValid()) {
    date("trained")->setDate(training.date());
    findChild<QTimeEdit*>("train_time")->setTime(training.time());
  }
  const qint64 trainingDays = training.isValid() ? hatchShown.daysTo(training.date()) : 0;
  {
    // The training date then follows from hatch + days even when the text stays the same
    // (a training date before the hatch date becomes the hatch date).
    const QSignalBlocker quiet(line("training"));
    line("training")->setText(QString::number(trainingDays < 0 ? 0 : trainingDays));
  }
  trainingChange();

  line("audio")->setText(animals_->fieldText("audio"));
  line("attributes")->setText(animals_->fieldText("attributes"));
  line("photoperiod")->setText(animals_->fieldText("photoperiod"));
  // A lab's register may keep longer names than a typed one (its table made by another
  // program): the name is shown whole, so that a channel takes it whole or refuses it,
  // never a cut one.
  const QString stored = animals_->fieldText("bird_name");
  line("name")->setMaxLength(std::max(line("name")->maxLength(), int(stored.size())));
  line("name")->setText(stored);
  line("name_view")->setText(line("name")->text());
  part<QComboBox>("gender")->setCurrentIndex(animals_->fieldText("sex") == "M" ? 0 : 1);
  line("weight")->setText(animals_->fieldText("weight"));
  line("cage")->setText(animals_->fieldText("location"));
  line("song")->setText(animals_->fieldText("model"));
  line("song_quota")->setText(animals_->fieldText("quota"));
  line("bird_comments")->setText(animals_->fieldText("details"));
}

// "letters & numbers only": blanks, dashes and underscores are taken out as typed.
void Tanimals_form::nameChange() {
  auto* name = part<QLineEdit>("name");
  QString clean = name->text();
  clean.remove(QRegularExpression("[_\\- ]"));
  if (clean != name->text()) name->setText(clean);  // runs this handler once more, unchanged
  part<QLineEdit>("name_view")->setText(clean);
}

void Tanimals_form::hatchedClick() {
  part<NumLab>("age")->setValue(part<QDateEdit>("hatched")->date().daysTo(tirra::today()));
}

void Tanimals_form::set_time1Click() {
  part<QDateEdit>("hatched")->setDate(tirra::today());
  part<NumLab>("age")->setValue(0);
}

void Tanimals_form::trainingChange() {
  bool ok = false;
  const int n = part<QLineEdit>("training")->text().toInt(&ok);
  part<QDateEdit>("trained")->setDate(part<QDateEdit>("hatched")->date().addDays(ok ? n : 0));
}

void Tanimals_form::OKBtnClick() {
  if (pages_->currentWidget()->objectName() == "new_page") newAnimal = true;
  accept();
}

// ---------------------------------------------------------------- adding a bird

void Tanimals_form::addAnimal() {
  auto line = [this](const char* n) { return part<QLineEdit>(n)->text(); };
  auto date = [this](const char* n) { return part<QDateEdit>(n)->date(); };
  const QString name = line("name");
  // The name is bound as a value: a quote in it neither breaks the query nor reaches SQL.
  tirra::db::Query count(connection_);
  count.open("SELECT COUNT(*) FROM animals where bird_name=?;", {name});
  if (count.value(0).toInt() != 0) return;

  // Numbers typed as text must be numbers: a wrong one is reported and no row is added.
  // An empty field stands for 0.
  auto number = [](const QString& typed, const char* what, bool whole) -> QVariant {
    const QString t = typed.trimmed();
    if (t.isEmpty()) return 0;
    bool ok = false;
    const QVariant v = whole ? QVariant(t.toInt(&ok)) : QVariant(t.toDouble(&ok));
    if (!ok)
      throw tirra::StationError(
          QString("The %1 \"%2\" is not a %3; the bird was not added.").arg(what, typed, whole ? "whole number" : "number"));
    return v;
  };
  const QVariant weight = number(line("weight"), "weight", false);
  const QVariant location = number(line("cage"), "location", true);
  const QVariant quota = number(line("song_quota"), "quota", true);

  if (!animals_->isOpen()) animals_->open();
  animals_->append();
  try {
    animals_->setField("bird_name", name);
    animals_->setField("sex", part<QComboBox>("gender")->currentText() == "male" ? "M" : "F");
    animals_->setField("hatched", date("hatched"));
    animals_->setField("weight", weight);
    animals_->setField("location", location);
    animals_->setField("procedure1", line("procedure1"));
    animals_->setField("proc1_date", QDateTime(date("procedure1_schedule"), QTime(0, 0)));
    animals_->setField("procedure2", line("procedure2"));
    animals_->setField("proc2_date", QDateTime(date("procedure2_schedule"), QTime(0, 0)));
    // The third procedure is left empty; its date keeps the column's zero date.
    animals_->setField("procedure3", QString(""));
    animals_->setField("training", QDateTime(date("trained"), QTime(0, 0)));
    animals_->setField("model", line("song"));
    animals_->setField("quota", quota);
    animals_->setField("audio", line("audio"));
    animals_->setField("attributes", line("attributes"));
    animals_->setField("photoperiod", line("photoperiod"));
    animals_->setField("details", line("bird_comments"));
    animals_->post();
  } catch (...) {
    animals_->cancel();  // a refused row must not be written by a later move
    throw;
  }
  QApplication::beep();
  reloadRegister();
  selectBird(name);  // the bird just added is the one seen last
}
