// The activity log on "Log && options": the key_pecks rows in a grid, how many rows are
// fetched, and emptying the table; and the two "Keep track of all key pecks" boxes.
//
// The grid is current while it is on screen: it is read when it comes into view, when
// the station logs rows or its journal writes them to the server, and every few seconds
// for rows that other programs add. Nothing is read while it is out of view.
#include <QAbstractTableModel>
#include <QCheckBox>
#include <QEvent>
#include <QTableView>
#include <functional>

#include "platform/errorguard.h"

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
  // The first reading of a run makes sure the table has its date and time index (adding
  // it takes a few seconds once, on a large log).
  const bool checkIndex = !f->keypeckIndexChecked;
  QString noIndex;
  tirra::runOffWindowThread([&] {
    if (checkIndex) noIndex = tirra::records::ensurePeckDateIndex(login);
    rows = tirra::records::readPecks(login, sel);
  });
  if (checkIndex) {
    f->keypeckIndexChecked = true;
    if (!noIndex.isEmpty())
      f->systemMessage("The key-peck log has no index on its date and time, and the station could not add one (" +
                       noIndex + "); the log's newest rows are read more slowly");
  }
  auto* grid = f->widget<QTableView>("playbackDisplay");
  auto* model = dynamic_cast<PeckGridModel*>(grid->model());
  if (!model) {
    model = new PeckGridModel(grid);
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  }
  model->setRows(std::move(rows));
}

// Reads the grid, one read at a time: a read turns the event loop while it waits, and a
// timer or the journal may ask for another meanwhile; such requests become one more read
// after it (while the grid is still on screen).
void readGrid(TForm1* f, const std::function<bool()>& wanted) {
  if (f->keypeckReading) {
    f->keypeckReadAgain = true;
    return;
  }
  f->keypeckReading = true;
  struct Finished {
    TForm1* f;
    ~Finished() {
      f->keypeckReading = false;
      f->keypeckReadAgain = false;
    }
  } finished{f};
  do {
    f->keypeckReadAgain = false;
    showRows(f);
  } while (f->keypeckReadAgain && wanted());
}

bool gridOnScreen(const TForm1* f) { return f->widget<QTableView>("playbackDisplay")->isVisible(); }

// Tells when a widget comes into view or goes out of it (its page chosen or left, the
// window shown or hidden, the widget itself shown or hidden).
class ViewWatcher : public QObject {
 public:
  ViewWatcher(QWidget* watched, std::function<void(bool)> changed)
      : QObject(watched), changed_(std::move(changed)) {
    watched->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Show) changed_(true);
    if (e->type() == QEvent::Hide) changed_(false);
    return false;
  }

 private:
  std::function<void(bool)> changed_;
};

// How often the grid on screen looks for rows other programs added.
constexpr int kPollMs = 5000;
// New rows of the station are read this long after the first notice, so that a burst of
// pecks costs one read.
constexpr int kFollowMs = 250;

}  // namespace

void TForm1::BitBtn6Click() {
  readGrid(this, [] { return true; });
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
  refreshKeypeckGrid();
}

void TForm1::keypeck_TbChange() {
  const int limit = widget<QSlider>("keypeck_Tb")->value();
  widget<NumLab>("keypeckVal")->setValue(limit);
  // 0, the slider's left end, fetches every row.
  keypeckTable.setRowLimit(limit);
  // The grid follows once the slider rests, not at every step of a drag.
  keypeckRefresh.start();
}

void TForm1::refreshKeypeckGrid() {
  if (!gridOnScreen(this)) return;  // read when it comes into view
  readGrid(this, [this] { return gridOnScreen(this); });
}

void TForm1::keepKeypeckGridCurrent() {
  // Never asks for a login on its own: a station waiting for one reads once it has it.
  if (!MyConnection1.connected() && MyConnection1.LoginPrompt) return;
  try {
    refreshKeypeckGrid();
    keypeckReadFailure.clear();
  } catch (...) {
    // Said once, not at every look while the server is away.
    const QString why = tirra::errorText(std::current_exception());
    if (why == keypeckReadFailure) return;
    keypeckReadFailure = why;
    systemMessage("The key-peck log could not be read: " + why);
  }
}

void TForm1::followNewKeypeckRows() {
  if (keypeckFollow && gridOnScreen(this) && !keypeckFollow->isActive()) keypeckFollow->start();
}

void TForm1::followKeypeckGrid() {
  // The timers belong to the watcher: whatever show or hide event the grid gets, the
  // last ones while the window is destroyed included, finds them.
  auto* follow = new QTimer;
  auto* poll = new QTimer;
  auto* watcher = new ViewWatcher(widget<QTableView>("playbackDisplay"), [follow, poll](bool shown) {
    if (shown) {
      follow->start();  // read as soon as the page has been drawn
      poll->start();
    } else {
      follow->stop();
      poll->stop();
    }
  });
  follow->setParent(watcher);
  follow->setObjectName("keypeckFollow");
  follow->setSingleShot(true);
  follow->setInterval(kFollowMs);
  poll->setParent(watcher);
  poll->setObjectName("keypeckPoll");
  poll->setInterval(kPollMs);
  for (QTimer* t : {follow, poll})
    QObject::connect(t, &QTimer::timeout, this, [this] { tirra::guard([this] { keepKeypeckGridCurrent(); }); });
  keypeckFollow = follow;
  keypeckPoll = poll;
}

void TForm1::key_trackClick() {
  widget<QCheckBox>("key_track1")->setChecked(widget<QCheckBox>("key_track")->isChecked());
}

void TForm1::key_track1Click() {
  widget<QCheckBox>("key_track")->setChecked(widget<QCheckBox>("key_track1")->isChecked());
}
