/*
 * Finds the manual among candidate paths and builds file URLs into it; manualPlaces supplies the
 * candidates that findManual tests in order.
 */
#include "platform/manual.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tirra {

QStringList manualPlaces() {
  QStringList places;
  // applicationDirPath needs an application object, so without one only the source folder is
  // listed.
  if (QCoreApplication::instance())
    places << QDir(QCoreApplication::applicationDirPath()).filePath("docs/manual.html");
  places << QDir(QStringLiteral(TIRRA_SOURCE_DOCS_DIR)).filePath("manual.html");
  return places;
}

QString findManual(const QStringList& places) {
  for (const QString& p : places)
    if (QFileInfo(p).isFile()) return QFileInfo(p).absoluteFilePath();
  return {};
}

QUrl manualSection(const QString& manualFile, const QString& section) {
  QUrl url = QUrl::fromLocalFile(QFileInfo(manualFile).absoluteFilePath());
  if (!section.isEmpty()) url.setFragment(section);
  return url;
}

}  // namespace tirra
