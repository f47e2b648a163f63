#pragma once
// The station's user manual, docs/manual.html, ships with the station: the build puts a
// copy beside the program (docs/manual.html next to the binary), and the source tree the
// station was built from keeps the original. The help links open it at their section.
#include <QString>
#include <QStringList>
#include <QUrl>

namespace tirra {

// Where the station looks for its manual, in order: beside the program, then the docs
// folder of the source tree it was built from.
QStringList manualPlaces();

// The first of places that is an existing file, empty when none is.
QString findManual(const QStringList& places);

// The address of a section of the manual file: a file URL with the section as anchor.
QUrl manualSection(const QString& manualFile, const QString& section);

}  // namespace tirra
