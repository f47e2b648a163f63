// The activity log on "Log && options": the key_pecks rows in a grid, how many rows are
// fetched, and emptying the table; and the two "Keep track of all key pecks" boxes.
#include <QAbstractTableModel>
#include <QCheckBox>
#include <QTableView>

#include "platform/off_thread.h"
#include "platform/prompts.h"
#include "records/data/peck_export.h"
#include "shell/tform1.h"
#include "widgets/numlab.h"

namespace {

// The grid's rows as read: a million rows are one vector of texts, not five million items.
class PeckGridModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;
  void setRows(QVector<QStringList> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
  }
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(columns_.size()); }
  QVariant data(const QModelIndex& i, int role) const override {
    if (role != Qt::DisplayRole || !i.isValid()) return {};
    return rows_[i.row()].value(i.column());
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (role != Qt::DisplayRole) return {};
    if (o == Qt::Horizontal) return columns_.value(section);
    return section + 1;
  }

 private:
  const QStringList columns_ = tirra::records::peckColumns();
  QVector<QStringList> rows_;
};

// The log grows by thousands of rows a day, so the grid shows the newest rows first, as
// many as the row limit lets through (see peckOrder for rows of one second). They are
// read on a connection of their own off the window's thread: a million rows take seconds,
// and the clock and the channels must not wait for them.
void showRows(TForm1* f) {
  tirra::records::PeckSelection sel;
  sel.newestFirst = true;
  sel.limit = f->keypeckTable.rowLimit();
  f->MyConnection1.ensureConnected();  // a login still to be typed is asked for first
  const auto login = tirra::db::ServerLogin::of(f->MyConnection1);
  QVector<QStringList> rows;
  tirra::runOffWindowThread([&] { rows = tirra::records::readPecks(login, sel); });
  auto* grid = f->widget<QTableView>("playbackDisplay");
  auto* model = dynamic_cast<PeckGridModel*>(grid->model());
  if (!model) {
    model = new PeckGridModel(grid);
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  }
  model->setRows(std::move(rows));
}

}  // namespace

void TForm1::BitBtn6Click() {
  showRows(this);
  auto* grid = widget<QTableView>("playbackDisplay");
  grid->setVisible(grid->isHidden());
}

void TForm1::empty_tableClick() {
  if (tirra::prompts().message(tirra::MsgKind::Confirmation, "Are you sure? All records will be deleted") !=
      tirra::MsgAnswer::Yes)
    return;
  keypeckTable.close();
  keypeckTable.emptyTable();
  keypeckTable.setOrder(tirra::records::peckOrder(true));
  keypeckTable.open();
  showRows(this);
}

void TForm1::keypeck_TbChange() {
  const int limit = widget<QSlider>("keypeck_Tb")->value();
  widget<NumLab>("keypeckVal")->setValue(limit);
  // 0, the slider's left end, fetches every row.
  keypeckTable.setRowLimit(limit);
  // The grid follows once the slider rests, not at every step of a drag.
  keypeckRefresh.start();
}

void TForm1::refreshKeypeckGrid() { showRows(this); }

void TForm1::key_trackClick() {
  widget<QCheckBox>("key_track1")->setChecked(widget<QCheckBox>("key_track")->isChecked());
}

void TForm1::key_track1Click() {
  widget<QCheckBox>("key_track")->setChecked(widget<QCheckBox>("key_track1")->isChecked());
}
