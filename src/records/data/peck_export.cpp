#include "records/data/peck_export.h"

#include "persistence/value_text.h"
#include "records/data/csv.h"
#include "records/data/safe_file.h"

namespace tirra::records {

QStringList peckColumns() { return {"bird_ID", "key_pecked", "song_played", "date", "time"}; }

QVector<tirra::db::SortTerm> peckOrder(bool newestFirst) {
  return {{"date", newestFirst}, {"time", newestFirst}, {"bird_ID", false}, {"key_pecked", false},
          {"song_played", false}};
}

QVector<QStringList> readPecks(tirra::db::Connection& conn, const PeckSelection& sel) {
  QString statement = "SELECT `bird_ID`, `key_pecked`, `song_played`, `date`, `time` FROM `key_pecks`";
  QStringList where;
  QVariantList bindings;
  if (sel.from.isValid()) {
    where << "`date` >= ?";
    bindings << sel.from;
  }
  if (sel.to.isValid()) {
    where << "`date` <= ?";
    bindings << sel.to;
  }
  if (!sel.bird.isEmpty()) {
    where << "`bird_ID` = ?";
    bindings << sel.bird;
  }
  if (!where.isEmpty()) statement += " WHERE " + where.join(" AND ");
  QStringList order;
  for (const tirra::db::SortTerm& t : peckOrder(sel.newestFirst))
    order << "`" + t.column + "`" + (t.descending ? " DESC" : "");
  statement += " ORDER BY " + order.join(", ");
  if (sel.limit > 0) statement += " LIMIT " + QString::number(sel.limit);

  tirra::db::Query q(conn);
  q.open(statement, bindings);
  QVector<QStringList> rows;
  rows.reserve(q.recordCount());
  for (q.first(); !q.eof(); q.next()) {
    QStringList row;
    for (int c = 0; c < 5; ++c) row << tirra::db::valueText(q.value(c));
    rows << row;
  }
  return rows;
}

QVector<QStringList> readPecks(const tirra::db::ServerLogin& login, const PeckSelection& sel) {
  tirra::db::Connection conn;
  login.applyTo(conn);
  conn.Connect();
  return readPecks(conn, sel);
}

void writePecks(const QString& path, const QVector<QStringList>& rows) {
  writeWholeFile(path, csvDocument(peckColumns(), rows));
}

int exportPecks(const tirra::db::ServerLogin& login, const QString& path, const PeckSelection& sel) {
  const QVector<QStringList> rows = readPecks(login, sel);
  writePecks(path, rows);
  return rows.size();
}

}  // namespace tirra::records
