#pragma once
// Names on the disk are bytes; the station's texts are Unicode. A name that is not valid
// UTF-8 (a file copied from an older system or another language's machine) keeps every
// byte it cannot decode as a character of its own, U+DC80..U+DCFF, so that a name read
// from a folder opens the same file again, and every open and test of a file goes through
// nameOnDisk.
#include <QByteArray>
#include <QString>

namespace tirra {

QString nameFromDisk(const QByteArray& bytes);
QByteArray nameOnDisk(const QString& name);
// A text for a row or a log: each kept byte shows as `shown` (U+FFFD unless said), so
// that it is valid Unicode.
QString displayableName(const QString& name, QChar shown = QChar(QChar::ReplacementCharacter));

// Whether the path (of this machine) is a plain file, following links.
bool isPlainFileOnDisk(const QString& local);
// Whether anything is at the path (of this machine).
bool existsOnDisk(const QString& local);
// The size in bytes of what is at the path, -1 when nothing is.
qint64 sizeOnDisk(const QString& local);

}  // namespace tirra
