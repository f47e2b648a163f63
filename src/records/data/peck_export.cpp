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

namespace {

// The filters of a selection as a WHERE clause (empty for none) and its values.
struct Filter {
  QStringList where;
  QVariantList bindings;
  QString clause() const { return where.isEmpty() ? QString() : " WHERE " + where.join(" AND "); }
};

Filter filterOf(const PeckSelection& sel) {
  Filter f;
  if (sel.from.isValid()) {
    f.where << "`date` >= ?";
    f.bindings << sel.from;
  }
  if (sel.to.isValid()) {
    f.where << "`date` <= ?";
    f.bindings << sel.to;
  }
  if (!sel.bird.isEmpty()) {
    f.where << "`bird_ID` = ?";
    f.bindings << sel.bird;
  }
  return f;
}

// The newest rows within a limit begin at the date and time of the limit-th newest row:
// every row older than that has at least `limit` rows before it in the grid's order, so
// only rows from that moment on are read and sorted (rows of that very second included,
// as the order within a second takes their contents into account).
void keepFromLimitsOldest(tirra::db::Connection& conn, const PeckSelection& sel, Filter& f) {
  tirra::db::Query q(conn);
  q.open("SELECT `date`, `time` FROM `key_pecks`" + f.clause() + " ORDER BY `date` DESC, `time` DESC LIMIT " +
             QString::number(sel.limit - 1) + ", 1",
         f.bindings);
  if (q.recordCount() == 0) return;  // fewer rows than the limit: every one is shown
  q.first();
  // A zero date or time (a row written by hand) has no value to compare with: every row
  // is read then, as without the index.
  if (!q.value(0).toDate().isValid() || !q.value(1).isValid() || q.value(1).isNull()) return;
  f.where << "(`date` > ? OR (`date` = ? AND `time` >= ?))";
  f.bindings << q.value(0) << q.value(0) << q.value(1);
}

}  // namespace

QVector<QStringList> readPecks(tirra::db::Connection& conn, const PeckSelection& sel) {
  Filter f = filterOf(sel);
  if (sel.newestFirst && sel.limit > 0) keepFromLimitsOldest(conn, sel, f);
  QString statement = "SELECT `bird_ID`, `key_pecked`, `song_played`, `date`, `time` FROM `key_pecks`" + f.clause();
  QStringList order;
  for (const tirra::db::SortTerm& t : peckOrder(sel.newestFirst))
    order << "`" + t.column + "`" + (t.descending ? " DESC" : "");
  statement += " ORDER BY " + order.join(", ");
  if (sel.limit > 0) statement += " LIMIT " + QString::number(sel.limit);

  tirra::db::Query q(conn);
  q.open(statement, f.bindings);
  QVector<QStringList> rows;
  rows.reserve(q.recordCount());
  for (q.first(); !q.eof(); q.next()) {
    QStringList row;
    for (int c = 0; c < 5; ++c) row << tirra::db::valueText(q.value(c));
    rows << row;
  }
  return rows;
}

QString ensurePeckDateIndex(tirra::db::Connection& conn) {
  try {
    tirra::db::Query q(conn);
    q.open(
        "SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE()"
        " AND TABLE_NAME = 'key_pecks' AND COLUMN_NAME = 'date' AND SEQ_IN_INDEX = 1");
    q.first();
    if (q.value(0).toInt() > 0) return {};
    tirra::db::Command create(conn);
    create.execute(QStringLiteral("CREATE INDEX `%1` ON `key_pecks` (`date`, `time`)").arg(kPeckDateIndex));
    return {};
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  }
}

QString ensurePeckDateIndex(const tirra::db::ServerLogin& login) {
  try {
    tirra::db::Connection conn;
    login.applyTo(conn);
    conn.Connect();
    return ensurePeckDateIndex(conn);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  }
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
