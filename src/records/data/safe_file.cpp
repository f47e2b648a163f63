/*
 * Writes a file in three steps, open, write and commit, each of which turns its failure into a
 * StationError naming the target. Until the commit an existing target keeps its content.
 */
#include "records/data/safe_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/station_error.h"

namespace tirra::records {

void writeWholeFile(const QString& path, const QByteArray& bytes) {
  // QSaveFile writes beside the target and renames on commit; cancelled or failed, it
  // removes its temporary file.
  QSaveFile out(path);
  const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
  if (!out.open(QIODevice::WriteOnly))
    throw StationError(QStringLiteral("Cannot write %1: the folder %2 cannot be written (%3). Nothing was exported.")
                           .arg(QDir::toNativeSeparators(path), folder, out.errorString()));
  // A failed write returns -1 and a partial one a smaller count; both differ from the size.
  if (out.write(bytes) != bytes.size()) {
    // Taken before cancelling, so that the text still describes the failed write.
    const QString why = out.errorString();
    out.cancelWriting();
    throw StationError(QStringLiteral("Cannot write %1 (%2). Nothing was exported.")
                           .arg(QDir::toNativeSeparators(path), why));
  }
  if (!out.commit())
    throw StationError(QStringLiteral("Cannot write %1 (%2). Nothing was exported.")
                           .arg(QDir::toNativeSeparators(path), out.errorString()));
}

}  // namespace tirra::records
