#include "platform/sound_folder.h"

#include <QRegularExpression>
#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

#include "platform/file_names.h"
#include "platform/paths.h"

namespace tirra {

QStringList listSoundFolder(const QString& storedFolder, const QString& mask) {
  const QRegularExpression re(
      QRegularExpression::wildcardToRegularExpression(mask, QRegularExpression::UnanchoredWildcardConversion),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpression anchored("^(?:" + re.pattern() + ")$", QRegularExpression::CaseInsensitiveOption);
  // Read with the system's own calls: a name that is not valid UTF-8 is listed too (under
  // the station's spelling of it, see platform/file_names.h), where Qt's listing leaves
  // it out.
  QStringList names;
  const QByteArray dirName = nameOnDisk(localPath(storedFolder));
  if (DIR* dir = ::opendir(dirName.constData())) {
    while (const dirent* e = ::readdir(dir)) {
      const QByteArray raw(e->d_name);
      if (raw == "." || raw == "..") continue;
      struct stat st {};
      if (::stat((dirName + '/' + raw).constData(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      const QString n = nameFromDisk(raw);
      // Matched as shown: the pattern engine refuses a text holding a kept byte.
      if (anchored.match(displayableName(n)).hasMatch()) names << n;
    }
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  return names;
}

QString soundPathIn(const QString& storedFolder, const QString& name) {
  if (name.contains('\\')) return localPath(storedFolder) + "/" + name;
  QString f = storedFolder;
  if (!f.endsWith('\\') && !f.endsWith('/')) f += '\\';
  return f + name;
}

}  // namespace tirra
