#pragma once
// The files of a sound folder as the station lists them: the regular files of one folder
// whose names match a mask ("*.wav" by default, case-insensitive), sorted by name without
// regard to case, and the stored path of each. The sound lists on screen and the key
// clock's own re-reading of a list read folders through these, so both see the same files.
#include <QString>
#include <QStringList>

namespace tirra {

// The matching names in `storedFolder` (read through the station's path mapping); a
// folder that cannot be read lists nothing.
QStringList listSoundFolder(const QString& storedFolder, const QString& mask);

// The stored path of `name` in `storedFolder`: folder + "\" + name; a name holding a
// backslash (which would read as a folder's end) by its path on this machine.
QString soundPathIn(const QString& storedFolder, const QString& name);

}  // namespace tirra
