// " To Excel": the key-peck rows the grid shows, or all of them, into a CSV file the
// user names. The rows are read and the file written off the window's thread.
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QRadioButton>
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

}  // namespace

void TForm1::ToExelClick() {
  const std::optional<bool> shownRows = askShownRows(this, keypeckTable.rowLimit());
  if (!shownRows) return;
  const QString path = tirra::prompts().saveFileName(this, "CSV files (*.csv)", "key_pecks.csv");
  if (path.isEmpty()) return;
  tirra::records::PeckSelection sel;
  if (*shownRows) {
    sel.limit = keypeckTable.rowLimit();
    sel.newestFirst = true;
  }
  const auto login = tirra::db::ServerLogin::of(MyConnection1);
  int written = 0;
  // An error (server or file) reaches the guard and is shown with its text.
  tirra::runOffWindowThread([&] { written = tirra::records::exportPecks(login, path, sel); });
  tirra::prompts().message(tirra::MsgKind::Information,
                           QString("%1 key-peck rows exported to %2").arg(written).arg(QDir::toNativeSeparators(path)));
}
