/*
 * Keeps the rows in step with one folder and mask: setting either reads the folder again, and a
 * row's path is built from that folder.
 */
#include "widgets/filelistbox.h"

#include <QDir>

#include "platform/sound_folder.h"

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent) {
  // The folder is not read here, so the list starts empty.
  folder_ = QDir::currentPath();
  setSelectionMode(QAbstractItemView::SingleSelection);
  connect(this, &QListWidget::itemClicked, this, [this] { emit userClicked(); });
}

void FileListBox::setFolder(const QString& stored) {
  QString f = stored;
  while (f.size() > 3 && (f.endsWith('\\') || f.endsWith('/'))) f.chop(1);
  folder_ = f;
  reread();
}

void FileListBox::setMask(const QString& m) {
  mask_ = m;
  reread();
}

void FileListBox::reread() {
  // Counted before filesRead goes out, so its listeners see the new number.
  ++readings_;
  clear();
  addItems(tirra::listSoundFolder(folder_, mask_));
  setCurrentRow(-1);
  emit filesRead();
}

void FileListBox::setItemIndex(int i) {
  if (i >= 0 && i < count())
    setCurrentRow(i);
  else
    setCurrentRow(-1);
}

QString FileListBox::fileName(int i) const {
  if (i < 0 || i >= count()) return {};
  return item(i)->text();
}

QString FileListBox::selectedPath() const { return path(currentRow()); }

QString FileListBox::path(int i) const {
  if (i < 0 || i >= count()) return {};
  return tirra::soundPathIn(folder_, item(i)->text());
}
