#include "widgets/filelistbox.h"

#include <QCollator>
#include <QDir>
#include <QRegularExpression>
#include <dirent.h>
#include <sys/stat.h>

#include "platform/file_names.h"
#include "platform/paths.h"

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent) {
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
  ++readings_;
  clear();
  const QRegularExpression re(
      QRegularExpression::wildcardToRegularExpression(mask_, QRegularExpression::UnanchoredWildcardConversion),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpression anchored("^(?:" + re.pattern() + ")$", QRegularExpression::CaseInsensitiveOption);
  // Read with the system's own calls: a name that is not valid UTF-8 is listed too (under
  // the station's spelling of it, see platform/file_names.h), where Qt's listing leaves
  // it out.
  QStringList names;
  const QByteArray dirName = tirra::nameOnDisk(tirra::localPath(folder_));
  if (DIR* dir = ::opendir(dirName.constData())) {
    while (const dirent* e = ::readdir(dir)) {
      const QByteArray raw(e->d_name);
      if (raw == "." || raw == "..") continue;
      struct stat st {};
      if (::stat((dirName + '/' + raw).constData(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      const QString n = tirra::nameFromDisk(raw);
      // Matched as shown: the pattern engine refuses a text holding a kept byte.
      if (anchored.match(tirra::displayableName(n)).hasMatch()) names << n;
    }
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  addItems(names);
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
  // A name holding a backslash cannot be written in the stored form (the backslash would
  // read as a folder's end): such a file is named by its path on this machine.
  if (item(i)->text().contains('\\')) return tirra::localPath(folder_) + "/" + item(i)->text();
  QString f = folder_;
  if (!f.endsWith('\\') && !f.endsWith('/')) f += '\\';
  return f + item(i)->text();
}
