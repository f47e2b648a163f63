#pragma once
// Comma-separated text as the common spreadsheet programs open it: UTF-8 with a
// byte-order mark (so accents and other scripts survive), a header row, CRLF line ends,
// and fields holding a comma, a double quote, CR or LF enclosed in double quotes with
// inner quotes doubled (RFC 4180).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace tirra::records {

// One field as it stands in the file (quoted when it must be).
QString csvField(const QString& value);
// One line of fields, without its line end.
QString csvLine(const QStringList& fields);
// The whole file: byte-order mark, header, then every row, each line ended by CRLF.
QByteArray csvDocument(const QStringList& header, const QVector<QStringList>& rows);

}  // namespace tirra::records
