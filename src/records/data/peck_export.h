#pragma once
// The key-peck rows as a lab takes them away: read from key_pecks with optional filters,
// written as a CSV file (records/data/csv.h) that replaces its target whole or not at all.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include "persistence/dataaccess.h"


namespace tirra::records {

struct PeckSelection {
  QDate from;          // invalid: from the first row
  QDate to;            // invalid: to the last row
  QString bird;        // empty: every bird
  int limit = 0;       // 0: every row
  bool newestFirst = false;  // as the log grid shows them; otherwise oldest first
};

// The header of the file: the columns of key_pecks.
QStringList peckColumns();
// The order of the log grid (newest first) and of the export: by date and time, and
// within one second, where the table records no order, by the rows' contents, so that
// they keep their places from one reading to the next.
QVector<tirra::db::SortTerm> peckOrder(bool newestFirst);
// The rows selected, each as the texts of its columns (dates yyyy-MM-dd, times HH:mm:ss).
// The newest rows within a limit are found through the date and time index when there is
// one: a quick look for the oldest date and time among them, then only the rows from it.
QVector<QStringList> readPecks(tirra::db::Connection& conn, const PeckSelection& sel);
// The same, on a connection of its own: from any thread.
QVector<QStringList> readPecks(const tirra::db::ServerLogin& login, const PeckSelection& sel);
// The index the station adds to key_pecks, on (date, time): without one, the newest rows
// of a year's log are sorted out of all of them at every reading. No column changes.
inline constexpr const char* kPeckDateIndex = "key_pecks_date_time";
// Adds that index unless key_pecks has an index beginning with its date already. Returns
// why it could not (the login may not create indexes), empty when there is one now.
// Creating it on a large table takes seconds: call it off the window's thread.
QString ensurePeckDateIndex(tirra::db::Connection& conn);
QString ensurePeckDateIndex(const tirra::db::ServerLogin& login);
// Writes the given rows (each the texts of peckColumns(), as readPecks gives them) as the
// file, header first, in the order given. Throws tirra::StationError with a clear text
// when the file cannot be written.
void writePecks(const QString& path, const QVector<QStringList>& rows);
// Reads on a connection of its own (any thread) and writes the file; returns the number
// of rows written. Throws tirra::StationError with a clear text when the server or the
// file fails.
int exportPecks(const tirra::db::ServerLogin& login, const QString& path, const PeckSelection& sel);

}  // namespace tirra::records
