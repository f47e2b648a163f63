/*
 * Assembles CSV text from the inside out: csvDocument joins the lines of csvLine, which sends each
 * field through csvField, so quoting is decided in one place.
 */
#include "records/data/csv.h"

namespace tirra::records {

QString csvField(const QString& value) {
  const bool mustQuote = value.contains(',') || value.contains('"') || value.contains('\r') || value.contains('\n');
  if (!mustQuote) return value;
  QString quoted = value;
  // Inner quotes are doubled before the outer pair goes on, or the outer pair would be doubled
  // too.
  quoted.replace('"', QStringLiteral("\"\""));
  return '"' + quoted + '"';
}

QString csvLine(const QStringList& fields) {
  QStringList out;
  out.reserve(fields.size());
  for (const QString& f : fields) out << csvField(f);
  return out.join(',');
}

QByteArray csvDocument(const QStringList& header, const QVector<QStringList>& rows) {
  QByteArray doc("\xEF\xBB\xBF");
  doc += csvLine(header).toUtf8() + "\r\n";
  for (const QStringList& row : rows) doc += csvLine(row).toUtf8() + "\r\n";
  return doc;
}

}  // namespace tirra::records
