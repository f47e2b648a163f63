/*
 * Translates stored drive-letter paths into local ones, and tests, creates and describes the
 * folders behind them. localPath is the centre: it takes a drive's root from driveRoot and lets
 * matchComponents find the existing spelling of each component below it. The checks on stored
 * paths call it first, while folderCreationProblem expects a path that is already local. Drive
 * roots are read from the environment on each call, so a changed variable takes effect at once.
 */
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <utility>

namespace tirra {

// The letter is upper-cased, so c and C read the same variable.
QString driveVariable(QChar letter) { return QStringLiteral("TIRRA_DRIVE_") + letter.toUpper(); }

// A variable set to an empty text counts as unset, as it does in driveRoot.
bool driveHasOwnFolder(QChar letter) {
  return !qEnvironmentVariableIsEmpty(driveVariable(letter).toLatin1().constData());
}

QString driveRoot(QChar letter) {
  const QByteArray env = qgetenv(driveVariable(letter).toLatin1().constData());
  if (!env.isEmpty()) return QString::fromLocal8Bit(env);
  if (letter.toUpper() == QChar('C')) return QDir::homePath();
  return QDir::homePath() + "/drive_" + QString(letter.toLower());
}

// Only ASCII letters count, and the result is lower case so that callers can compare letters
// directly.
QChar driveLetterOf(const QString& stored) {
  if (stored.size() >= 2 && stored[1] == ':' && stored[0].isLetter() && stored[0].unicode() < 128)
    return stored[0].toLower();
  return {};
}

namespace {

// "channel 3" or "channels 1, 2, 5".
QString channelList(const QList<int>& channels) {
  QStringList numbers;
  for (int c : channels) numbers << QString::number(c);
  return (channels.size() == 1 ? QStringLiteral("channel ") : QStringLiteral("channels ")) +
         numbers.join(QStringLiteral(", "));
}

// Where drive letter's folders go, said plainly.
QString whereDriveGoes(QChar letter) {
  const QString drive = QString(letter) + ':';
  const QString root = QDir::cleanPath(driveRoot(letter));
  if (driveHasOwnFolder(letter))
    return QStringLiteral("Drive %1 is %2 (%3)").arg(drive, root, driveVariable(letter));
  if (letter.toUpper() == QChar('C'))
    return QStringLiteral("Drive %1 is the home folder %2 (%3 is not set)").arg(drive, root, driveVariable(letter));
  return QStringLiteral("Drive %1 has no folder of its own (%2 is not set): its folders go to %3")
      .arg(drive, driveVariable(letter), root);
}

}  // namespace

// Folders on c:, d: and C: for channels 1, 2 and 3 give two lines: drive c used by channels 1, 3,
// then drive d used by channel 2. Paths without a drive letter are passed over.
QStringList describeDrives(const QList<ChannelFolder>& folders) {
  // Parallel lists: users[i] holds the channels on the drive letters[i], so both must grow
  // together.
  QList<QChar> letters;
  QList<QList<int>> users;
  for (const ChannelFolder& f : folders) {
    const QChar letter = driveLetterOf(f.stored);
    if (letter.isNull()) continue;
    int i = letters.indexOf(letter);
    if (i < 0) {
      letters << letter;
      users << QList<int>{};
      i = letters.size() - 1;
    }
    // A channel with several folders on one drive is listed once.
    if (!users[i].contains(f.channel)) users[i] << f.channel;
  }
  QStringList lines;
  for (int i = 0; i < letters.size(); ++i)
    lines << whereDriveGoes(letters[i]) + QStringLiteral("; used by ") + channelList(users[i]);
  return lines;
}

QString localFolderNote(const QString& stored) {
  if (stored.trimmed().isEmpty()) return {};
  QString note = QStringLiteral("Local folder: ") + localPath(stored);
  const QChar letter = driveLetterOf(stored);
  // Drive C is left out because the home folder is its regular default.
  if (!letter.isNull() && !driveHasOwnFolder(letter) && letter.toUpper() != QChar('C'))
    note += QStringLiteral(" (drive %1: has no folder of its own: %2 is not set)").arg(letter, driveVariable(letter));
  return note;
}

namespace {

// Walks the components from base, matching each against the directory entries without
// regard to case; the first component that does not exist ends the matching.
QString matchComponents(QString base, const QStringList& parts) {
  // Below a component that does not exist nothing can be matched, so the remaining parts are
  // appended as spelled, without reading more folders.
  bool matching = true;
  for (const QString& part : parts) {
    if (part.isEmpty() || part == ".") continue;
    QString chosen = part;
    // ".." is appended as it is and resolved later by the file system; matching goes on after it.
    if (matching && part != "..") {
      QDir dir(base.isEmpty() ? QStringLiteral("/") : base);
      // An exact match wins over one that differs in case. This matters where in1 and IN1 both
      // exist, and it also saves listing the folder.
      if (QFileInfo::exists(dir.filePath(part))) {
        chosen = part;
      } else {
        const QStringList entries =
            dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        bool found = false;
        for (const QString& e : entries) {
          if (e.compare(part, Qt::CaseInsensitive) == 0) {
            chosen = e;
            found = true;
            break;
          }
        }
        if (!found) matching = false;
      }
    }
    // Avoids a double slash when base is the root folder.
    if (base.endsWith('/'))
      base += chosen;
    else
      base += "/" + chosen;
  }
  return base;
}

}  // namespace

QString localPath(const QString& stored) {
  // A path of this machine is used as it is: a backslash in it is part of a file's name.
  if (stored.startsWith('/')) return stored;
  QString p = stored;
  p.replace('\\', '/');
  if (p.size() >= 2 && p[1] == ':' && p[0].isLetter()) {
    // Trailing slashes of the root are cut before components are joined on, but a root of "/"
    // alone is kept.
    QString root = driveRoot(p[0]);
    while (root.size() > 1 && root.endsWith('/')) root.chop(1);
    // With drive C at /home/u, c:\tirra\in1 leaves "/tirra/in1", whose parts are matched below
    // /home/u. "c:tirra" gives the same result as "c:\tirra", since a drive has no current folder
    // here. A closing slash is kept, except in "c:\", which yields the bare root.
    const QString rest = p.mid(2);
    return matchComponents(root, rest.split('/', Qt::SkipEmptyParts)) +
           (rest.endsWith('/') && rest.size() > 1 ? "/" : "");
  }
  // Reached by texts that began with a backslash; they count as absolute and are not matched for
  // case.
  if (p.startsWith('/')) return p;
  if (p.isEmpty()) return p;
  return matchComponents(QDir::currentPath(), p.split('/', Qt::SkipEmptyParts)) +
         (p.endsWith('/') ? "/" : "");
}

bool folderExists(const QString& stored) {
  if (stored.isEmpty()) return false;
  return QFileInfo(localPath(stored)).isDir();
}

bool fileExists(const QString& stored) {
  if (stored.isEmpty()) return false;
  return QFileInfo(localPath(stored)).isFile();
}

bool makeFolders(const QString& stored) {
  if (stored.trimmed().isEmpty()) return false;
  const QString local = localPath(stored);
  // An existing folder is a success, so the call can be repeated freely.
  if (QFileInfo(local).isDir()) return true;
  return QDir().mkpath(local);
}

// Works from the top down and stops at the first part that fails; parts made before it stay on the
// disk.
QString folderCreationProblem(const QString& localFolder) {
  if (localFolder.trimmed().isEmpty()) return QStringLiteral("no folder is set");
  if (QFileInfo(localFolder).isDir()) return {};
  // Each missing part in turn, so that the system's answer for the part that fails is kept.
  const QString clean = QDir::cleanPath(QDir(localFolder).absolutePath());
  const QStringList parts = clean.split('/', Qt::SkipEmptyParts);
  QString path;
  for (const QString& part : parts) {
    // clean is absolute, so starting each part with a slash rebuilds the full path: /a, then /a/b.
    path += '/' + part;
    // Tried on existing parts too, where EEXIST is the normal answer. The process's umask narrows
    // the 0777 mode.
    if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0) continue;
    // Saved at once, because the QFileInfo call below may change errno.
    const int err = errno;
    // isDir follows links, so a link to a folder is accepted as a parent.
    if (err == EEXIST && QFileInfo(path).isDir()) continue;
    if (err == EEXIST) return QStringLiteral("%1 is a file, not a folder").arg(path);
    // The system's text does not name the folder; the callers that take stored paths add it.
    return QString::fromLocal8Bit(std::strerror(err));
  }
  return {};
}

QString channelFoldersProblem(const QString& tempStored, const QString& stage1Stored) {
  QStringList problems;
  const std::pair<const char*, QString> folders[] = {{"temporary", tempStored}, {"stage-1", stage1Stored}};
  for (const auto& [kind, stored] : folders) {
    // The loop continues after a problem, so a missing temporary folder does not keep the stage-1
    // folder from being made.
    if (stored.trimmed().isEmpty()) {
      problems << QStringLiteral("no %1 folder is set").arg(QLatin1String(kind));
      continue;
    }
    const QString why = folderCreationProblem(localPath(stored));
    if (!why.isEmpty())
      problems << QStringLiteral("the %1 folder %2 cannot be made (%3)").arg(QLatin1String(kind), stored, why);
  }
  return problems.join(QStringLiteral("; "));
}

QString storedFolderProblem(const QString& stored) {
  if (stored.trimmed().isEmpty()) return QStringLiteral("no folder is set");
  const QString why = folderCreationProblem(localPath(stored));
  // The message shows the stored spelling, not the local path that was tried.
  return why.isEmpty() ? QString() : QStringLiteral("%1: %2").arg(stored, why);
}

}  // namespace tirra
