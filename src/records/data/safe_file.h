#pragma once
// Writing a whole file so that a reader never finds half of it: the bytes go to a
// temporary file in the target's folder, which replaces the target only once everything
// is written. A failure leaves no temporary file and the earlier target untouched.
#include <QByteArray>
#include <QString>

namespace tirra::records {

// Throws tirra::StationError saying which file could not be written and why.
void writeWholeFile(const QString& path, const QByteArray& bytes);

}  // namespace tirra::records
