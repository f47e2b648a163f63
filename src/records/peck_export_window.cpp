// " To Excel": the key-peck rows the grid shows, or all of them, into a CSV file the
// user names: the grid's rows as it shows them, or all rows read afresh. Reading and
// writing run off the window's thread.
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/off_thread.h"
#include "platform/prompts.h"
#include "records/data/peck_export.h"
#include "shell/tform1.h"

namespace {

// Asks which rows; nullopt when cancelled, true for the rows the grid shows.
std::optional<bool> askShownRows(QWidget* parent, int gridLimit) {
  QDialog dlg(parent);
  dlg.setObjectName("exportDialog");
  dlg.setWindowTitle("Export key pecks");
  auto* v = new QVBoxLayout(&dlg);
  v->addWidget(new QLabel("Which key-peck rows go into the file?"));
  auto* shown = new QRadioButton(gridLimit > 0 ? QString("the rows the grid shows (the newest %1)").arg(gridLimit)
                                               : QString("the rows the grid shows"));
  shown->setObjectName("exportShown");
  shown->setChecked(true);
  auto* all = new QRadioButton("all rows (oldest first)");
  all->setObjectName("exportAll");
  v->addWidget(shown);
  v->addWidget(all);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  v->addWidget(buttons);
  if (tirra::prompts().execDialog(&dlg) != QDialog::Accepted) return std::nullopt;
  return shown->isChecked();
}

// The rows the grid shows, top to bottom, as its model holds them.
QVector<QStringList> gridRows(const QTableView* grid) {
  QVector<QStringList> rows;
  const QAbstractItemModel* model = grid->model();
  if (!model) return rows;  // never read: it shows no rows
  rows.reserve(model->rowCount());
  for (int r = 0; r < model->rowCount(); ++r) {
    QStringList row;
    for (int c = 0; c < model->columnCount(); ++c) row << model->data(model->index(r, c)).toString();
    rows << row;
  }
  return rows;
}

}  // namespace

void TForm1::ToExelClick() {
  const std::optional<bool> shownRows = askShownRows(this, keypeckTable.rowLimit());
  if (!shownRows) return;
  const QString path = tirra::prompts().saveFileName(this, "CSV files (*.csv)", "key_pecks.csv");
  if (path.isEmpty()) return;
  int written = 0;
  if (*shownRows) {
    // Exactly what the grid shows, not a fresh reading that may hold newer rows.
    const QVector<QStringList> rows = gridRows(widget<QTableView>("playbackDisplay"));
    tirra::runOffWindowThread([&] { tirra::records::writePecks(path, rows); });
    written = rows.size();
  } else {
    const auto login = tirra::db::ServerLogin::of(MyConnection1);
    // An error (server or file) reaches the guard and is shown with its text.
    tirra::runOffWindowThread([&] { written = tirra::records::exportPecks(login, path, {}); });
  }
  tirra::prompts().message(tirra::MsgKind::Information,
                           QString("%1 key-peck rows exported to %2").arg(written).arg(QDir::toNativeSeparators(path)));
}
