// A table of the database as the window's cursors read it: rows loaded whole, a current
// row, edits and new rows posted as bound statements, and the rows kept in the settings
// copy while the server is away.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <limits>

#include "persistence/dataaccess.h"
#include "persistence/statements.h"
#include "persistence/value_text.h"

namespace tirra::db {

QVariant keepUnlessChanged(const QVariant& loaded, const QVariant& started, const QVariant& now) {
  if (!started.isValid() || !loaded.isValid() || now != started) return now;
  return loaded;
}

namespace {

struct Column {
  QString name;
  QString type;  // as the server reports it, e.g. "smallint(6) unsigned"
  bool autoIncrement = false;
  QVariant defaultValue;  // typed; null when the column has none
};

bool isIntegerType(const QString& t) { return t.contains("int") || t.startsWith("bit"); }
bool isFloatType(const QString& t) { return t.startsWith("float"); }
bool isRealType(const QString& t) {
  return isFloatType(t) || t.startsWith("double") || t.startsWith("decimal") || t.startsWith("real");
}

// A default as SHOW COLUMNS gives it (plain text), turned into the value a read row
// would hold for it.
QVariant typedValue(const QString& type, const QVariant& text) { return typedColumnValue(type, text); }

// Keys compare as the server compares them by default: without regard to case and to
// trailing blanks.
bool sameValue(const QVariant& a, const QVariant& b) {
  auto text = [](const QVariant& v) {
    QString s = v.toString();
    while (s.endsWith(' ')) s.chop(1);
    return s;
  };
  if (a.isNull() != b.isNull()) return false;
  return text(a).compare(text(b), Qt::CaseInsensitive) == 0;
}

// A zero date reads as an invalid QDate; to find the row again it is named as the server
// stores it.
QVariant asCondition(const QVariant& v) {
  if (v.typeId() == QMetaType::QDate && !v.toDate().isValid() && !v.isNull()) return QStringLiteral("0000-00-00");
  if (v.typeId() == QMetaType::QDateTime && !v.toDateTime().isValid() && !v.isNull())
    return QStringLiteral("0000-00-00 00:00:00");
  return v;
}

}  // namespace

struct Table::Impl {
  enum class Mode { Browse, Edit, Insert };

  QVector<Column> columns;
  QVector<int> key;  // primary-key columns in key order
  // The database whose table the columns describe; empty until they are read. They are
  // read once per open (a round trip saved on every refresh and post), and again when
  // the connection has moved to another database.
  QString columnsOf;
  QVector<QVariantList> rows;
  int cur = -1;
  bool eof = true;
  Mode mode = Mode::Browse;
  QVariantList buffer;    // the row being edited or the new row
  QVector<bool> changed;  // which columns setField touched
  // Opened from a settings copy: rows and edits live here until the server is back.
  bool fromCopy = false;
  QVector<KeptChange> kept;  // the edits posted meanwhile

  int indexOf(const QString& column) const {
    for (int i = 0; i < columns.size(); ++i)
      if (columns[i].name.compare(column, Qt::CaseInsensitive) == 0) return i;
    return -1;
  }
  bool modified() const { return std::any_of(changed.begin(), changed.end(), [](bool b) { return b; }); }
  int autoIncrementColumn() const {
    for (int i = 0; i < columns.size(); ++i)
      if (columns[i].autoIncrement) return i;
    return -1;
  }
  QVariantList readRow(const QSqlQuery& q) const {
    QVariantList row;
    row.reserve(columns.size());
    for (int i = 0; i < columns.size(); ++i) row << q.value(i);
    return row;
  }
  void setCurrent(int index) {
    cur = rows.isEmpty() ? -1 : std::clamp(index, 0, int(rows.size()) - 1);
    eof = rows.isEmpty();
  }
  // Reads the columns and the primary key unless known, then the rows in the order asked
  // for (else key order) up to the limit.
  void load(Connection& conn, const QString& table, int limit, const QVector<SortTerm>& order);
  void loadColumns(const QSqlDatabase& db, const QString& table);
  int column(const QString& table, const QString& name) const {
    const int i = indexOf(name);
    if (i < 0) throw StationError(QStringLiteral("Field '%1' not found in table %2").arg(name, table));
    return i;
  }
  int findByKey(const QVector<int>& keyColumns, const QVariantList& values) const {
    for (int r = 0; r < rows.size(); ++r) {
      bool all = true;
      for (int k = 0; k < keyColumns.size() && all; ++k) all = sameValue(rows[r][keyColumns[k]], values[k]);
      if (all) return r;
    }
    return -1;
  }
};

Table::Table(Connection& conn, const QString& tableName, int rowLimit)
    : d(std::make_unique<Impl>()), conn_(conn), table_(tableName), limit_(rowLimit) {}

Table::~Table() = default;

void Table::setRowLimit(int limit) { limit_ = limit; }

namespace {

[[noreturn]] void notOpen(const QString& table) {
  throw StationError(QStringLiteral("Table %1 is not open").arg(table));
}

}  // namespace

void Table::open() {
  if (open_) return;
  d->load(conn_, table_, limit_, order_);
  open_ = true;
  d->mode = Impl::Mode::Browse;
  d->setCurrent(0);
}

void Table::close() {
  // A pending edit is dropped: closing never writes (nor do the changes kept from a copy).
  d->fromCopy = false;
  d->kept.clear();
  d->mode = Impl::Mode::Browse;
  d->rows.clear();
  d->columnsOf.clear();  // a table made again after a close is read afresh
  d->cur = -1;
  d->eof = true;
  open_ = false;
}

void Table::refresh() {
  if (!open_) notOpen(table_);
  settlePending();
  if (d->fromCopy) return;  // the copy's rows are all there is until the server is back
  const int keep = d->cur;
  d->load(conn_, table_, limit_, order_);
  d->setCurrent(keep < 0 ? 0 : keep);
}

int Table::recordCount() const { return open_ ? d->rows.size() : 0; }

int Table::recNo() const { return open_ ? d->cur + 1 : 0; }

void Table::moveTo(int recordNumber) {
  if (!open_) notOpen(table_);
  settlePending();
  if (recordNumber < 1 || recordNumber > d->rows.size())
    throw StationError(QStringLiteral("Record %1 does not exist in table %2 (%3 rows)")
                           .arg(recordNumber)
                           .arg(table_)
                           .arg(d->rows.size()));
  d->cur = recordNumber - 1;
  d->eof = false;
}

void Table::first() {
  if (!open_) notOpen(table_);
  settlePending();
  d->setCurrent(0);
}

void Table::next() {
  if (!open_) notOpen(table_);
  settlePending();
  if (d->cur + 1 < d->rows.size()) {
    ++d->cur;
    d->eof = false;
  } else {
    d->eof = true;
  }
}

bool Table::eof() const { return !open_ || d->eof; }

void Table::edit() {
  if (!open_) notOpen(table_);
  if (d->mode != Impl::Mode::Browse) return;
  if (d->cur < 0) {
    // Nothing to edit in an empty table: editing starts a new row instead, which is
    // written only if a column is set before the cursor moves on.
    append();
    return;
  }
  d->mode = Impl::Mode::Edit;
  d->buffer = d->rows[d->cur];
  d->changed = QVector<bool>(d->columns.size(), false);
}

void Table::append() {
  if (!open_) notOpen(table_);
  settlePending();
  d->mode = Impl::Mode::Insert;
  d->buffer.clear();
  for (const Column& c : d->columns) d->buffer << c.defaultValue;
  d->changed = QVector<bool>(d->columns.size(), false);
}

void Table::insert() { append(); }

void Table::settlePending() {
  if (d->mode == Impl::Mode::Browse) return;
  if (d->modified())
    post();
  else
    cancel();
}

void Table::cancel() {
  d->mode = Impl::Mode::Browse;
  d->buffer.clear();
  d->changed.clear();
}

QSqlQuery Table::sendPending(const QSqlDatabase& db, const QString& statement, const QVariantList& values) {
  try {
    return run(db, statement, values);
  } catch (const StatementError& e) {
    // A server that is away leaves the change pending for a later post; a refusal would
    // be refused again at every later move, so it is dropped.
    if (!e.serverAway()) dropRefused(e.text());
    throw;
  }
}

void Table::dropRefused(const QString& why) {
  cancel();
  if (conn_.writeRefused) conn_.writeRefused(table_, why);
}

void Table::post() {
  if (!open_) notOpen(table_);
  if (d->mode == Impl::Mode::Browse) return;
  if (d->fromCopy) {
    keepPending();
    return;
  }
  QSqlDatabase db = conn_.sql();
  if (d->mode == Impl::Mode::Edit)
    postEdit(db);
  else
    postInsert(db);
}

// The changed columns of the current row, written to the row as it was read.
void Table::postEdit(const QSqlDatabase& db) {
  if (!d->modified()) {
    cancel();
    return;
  }
  QStringList sets;
  QVariantList values;
  bool keyChanged = false;
  for (int i = 0; i < d->columns.size(); ++i) {
    if (!d->changed[i]) continue;
    sets << quoted(d->columns[i].name) + "=?";
    values << d->buffer[i];
    if (d->key.contains(i)) keyChanged = true;
  }
  const QVariantList& original = d->rows[d->cur];
  QStringList where;
  if (!d->key.isEmpty()) {
    for (int k : d->key) {
      where << quoted(d->columns[k].name) + "=?";
      values << asCondition(original[k]);
    }
  } else {
    // No primary key: the row is named by all its values.
    for (int i = 0; i < d->columns.size(); ++i) {
      where << quoted(d->columns[i].name) + "<=>?";
      values << asCondition(original[i]);
    }
  }
  QString statement = "UPDATE " + quoted(table_) + " SET " + sets.join(", ") + " WHERE " + where.join(" AND ");
  if (d->key.isEmpty()) statement += " LIMIT 1";
  QSqlQuery q = sendPending(db, statement, values);
  if (q.numRowsAffected() == 0) {
    const QString gone = QStringLiteral("The row being edited no longer exists in table %1").arg(table_);
    dropRefused(gone);
    throw StationError(gone);
  }

  const QVariantList newRow = d->buffer;
  const int keep = d->cur;
  cancel();
  if (d->key.isEmpty() || keyChanged) {
    // The row may have moved: read them all and find it again by its key.
    d->load(conn_, table_, limit_, order_);
    int found = -1;
    if (!d->key.isEmpty()) {
      QVariantList keyValues;
      for (int k : d->key) keyValues << newRow[k];
      found = d->findByKey(d->key, keyValues);
    }
    d->setCurrent(found >= 0 ? found : keep);
    if (conn_.rowPosted) conn_.rowPosted(table_);
    return;
  }
  // Read the row back, so that it shows what the server stored.
  QStringList keyWhere;
  QVariantList keyValues;
  for (int k : d->key) {
    keyWhere << quoted(d->columns[k].name) + "=?";
    keyValues << asCondition(original[k]);
  }
  QSqlQuery back = run(db, "SELECT * FROM " + quoted(table_) + " WHERE " + keyWhere.join(" AND "), keyValues);
  if (back.next()) d->rows[keep] = d->readRow(back);
  if (conn_.rowPosted) conn_.rowPosted(table_);
}

// A new row of the columns that were set; the row becomes current.
void Table::postInsert(const QSqlDatabase& db) {
  QStringList names;
  QStringList marks;
  QVariantList values;
  for (int i = 0; i < d->columns.size(); ++i) {
    if (!d->changed[i]) continue;
    names << quoted(d->columns[i].name);
    marks << "?";
    values << d->buffer[i];
  }
  const QString statement =
      "INSERT INTO " + quoted(table_) + " (" + names.join(", ") + ") VALUES (" + marks.join(", ") + ")";
  QSqlQuery q = sendPending(db, statement, values);
  const QVariant newId = q.lastInsertId();
  const QVariantList newRow = d->buffer;
  const QVector<bool> wasSet = d->changed;
  cancel();
  d->load(conn_, table_, limit_, order_);

  // Make the new row current: by the key the server gave it, else by the key it was
  // given; a table without a key shows it last.
  int found = -1;
  const int autoColumn = d->autoIncrementColumn();
  if (autoColumn >= 0 && newId.isValid()) found = d->findByKey({autoColumn}, {newId});
  if (found < 0 && !d->key.isEmpty()) {
    QVariantList keyValues;
    bool known = true;
    for (int k : d->key) {
      if (k == autoColumn && !wasSet.value(k)) known = false;
      keyValues << newRow.value(k);
    }
    if (known) found = d->findByKey(d->key, keyValues);
  }
  d->setCurrent(found >= 0 ? found : int(d->rows.size()) - 1);
  if (conn_.rowPosted) conn_.rowPosted(table_);
}

void Table::appendRows(const QStringList& columns, const QVector<QVariantList>& rows) {
  if (!open_) notOpen(table_);
  settlePending();
  if (rows.isEmpty()) return;
  QStringList names;
  for (const QString& c : columns) names << quoted(d->columns[d->column(table_, c)].name);
  const QString marks = "(" + QStringList(columns.size(), QStringLiteral("?")).join(", ") + ")";
  QVariantList values;
  for (const QVariantList& row : rows) {
    if (row.size() != columns.size())
      throw StationError(QStringLiteral("A row for table %1 holds %2 values for %3 columns")
                             .arg(table_)
                             .arg(row.size())
                             .arg(columns.size()));
    for (const QVariant& v : row) {
      // As setField: an empty text is a text, never NULL.
      values << ((v.typeId() == QMetaType::QString && v.toString().isNull()) ? QVariant(QStringLiteral("")) : v);
    }
  }
  const QString statement = "INSERT INTO " + quoted(table_) + " (" + names.join(", ") + ") VALUES " +
                            QStringList(rows.size(), marks).join(", ");
  run(conn_.sql(), statement, values);
  d->load(conn_, table_, limit_, order_);
  d->setCurrent(int(d->rows.size()) - 1);
}

void Table::Impl::loadColumns(const QSqlDatabase& db, const QString& table) {
  QVector<Column> found;
  QVector<int> marked;  // the key's columns in table order
  {
    QSqlQuery q = run(db, "SHOW COLUMNS FROM " + quoted(table), {});
    while (q.next()) {
      Column c;
      c.name = q.value(0).toString();
      c.type = q.value(1).toString().toLower();
      c.autoIncrement = q.value(5).toString().contains("auto_increment", Qt::CaseInsensitive);
      c.defaultValue = typedValue(c.type, q.value(4));
      if (q.value(3).toString().compare("PRI", Qt::CaseInsensitive) == 0) marked << found.size();
      found << c;
    }
  }
  // SHOW COLUMNS marks a primary key's columns, but also a unique index's when the table
  // has no primary key: only a table with no mark at all is known to have none, and the
  // others ask SHOW KEYS for the key and its order.
  QVector<int> order;
  if (!marked.isEmpty()) {
    QSqlQuery q = run(db, "SHOW KEYS FROM " + quoted(table) + " WHERE Key_name = 'PRIMARY'", {});
    QVector<QPair<int, QString>> parts;
    const int seqField = q.record().indexOf("Seq_in_index");
    const int nameField = q.record().indexOf("Column_name");
    while (q.next()) parts << qMakePair(q.value(seqField).toInt(), q.value(nameField).toString());
    std::sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& p : parts) {
      for (int i = 0; i < found.size(); ++i)
        if (found[i].name.compare(p.second, Qt::CaseInsensitive) == 0) order << i;
    }
  }
  columns = found;
  key = order;
}

void Table::Impl::load(Connection& conn, const QString& table, int limit, const QVector<SortTerm>& order) {
  QSqlDatabase db = conn.sql();
  if (columnsOf.isEmpty() || columnsOf != conn.Database) {
    loadColumns(db, table);
    columnsOf = conn.Database;
  }
  QStringList selected;
  for (const Column& c : columns) selected << quoted(c.name);
  QString statement = "SELECT " + selected.join(", ") + " FROM " + quoted(table);
  if (!order.isEmpty()) {
    QStringList terms;
    for (const SortTerm& t : order) terms << quoted(t.column) + (t.descending ? " DESC" : " ASC");
    statement += " ORDER BY " + terms.join(", ");
  } else if (!key.isEmpty()) {
    QStringList terms;
    for (int k : key) terms << quoted(columns[k].name);
    statement += " ORDER BY " + terms.join(", ");
  }
  if (limit > 0) statement += " LIMIT " + QString::number(limit);

  rows.clear();
  QSqlQuery q = run(db, statement, {});
  while (q.next()) rows << readRow(q);
}

QVariant Table::field(const QString& column) const {
  if (!open_) notOpen(table_);
  const int i = d->column(table_, column);
  if (d->mode != Impl::Mode::Browse) return d->buffer.value(i);
  if (d->cur < 0) return {};
  return d->rows[d->cur].value(i);
}

QString Table::fieldText(const QString& column) const { return valueText(field(column)); }

QString valueText(const QVariant& v) {
  if (v.isNull()) return {};
  switch (v.typeId()) {
    case QMetaType::QDate:
      return v.toDate().isValid() ? v.toDate().toString("yyyy-MM-dd") : QString();
    case QMetaType::QDateTime:
      return v.toDateTime().isValid() ? v.toDateTime().toString("yyyy-MM-dd HH:mm:ss") : QString();
    case QMetaType::QTime:
      return v.toTime().isValid() ? v.toTime().toString("HH:mm:ss") : QString();
    default:
      return v.toString();
  }
}

namespace {
// A stored number as an int: toward zero, and clamped to the int range (a float column
// may hold 1e30, a bigint more than an int takes); NaN reads as 0.
int toIntClamped(double r) {
  if (std::isnan(r)) return 0;
  if (r >= 2147483647.0) return std::numeric_limits<int>::max();
  if (r <= -2147483648.0) return std::numeric_limits<int>::min();
  return int(r);
}
}  // namespace

int Table::fieldInt(const QString& column) const {
  const QVariant v = field(column);
  if (v.isNull()) return 0;
  switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
      return toIntClamped(v.toDouble());
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      return toIntClamped(v.toDouble());
    case QMetaType::QString: {
      const QString s = v.toString().trimmed();
      if (s.isEmpty()) return 0;
      bool ok = false;
      const int n = s.toInt(&ok);
      if (ok) return n;
      const double r = s.toDouble(&ok);
      if (ok) return toIntClamped(r);
      throw StationError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    }
    default:
      return v.toInt();
  }
}

double Table::fieldDouble(const QString& column) const {
  const QVariant v = field(column);
  if (v.isNull()) return 0.0;
  if (v.typeId() == QMetaType::QString) {
    const QString s = v.toString().trimmed();
    if (s.isEmpty()) return 0.0;
    bool ok = false;
    const double r = s.toDouble(&ok);
    if (!ok) throw StationError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
    return r;
  }
  return v.toDouble();
}

QDate Table::fieldDate(const QString& column) const {
  const QVariant v = field(column);
  if (v.isNull()) return {};
  switch (v.typeId()) {
    case QMetaType::QDate:
      return v.toDate();
    case QMetaType::QDateTime:
      return v.toDateTime().date();
    default:
      return QDate::fromString(v.toString().left(10), Qt::ISODate);
  }
}

void Table::setField(const QString& column, const QVariant& value) {
  if (!open_) notOpen(table_);
  const int i = d->column(table_, column);
  if (d->mode == Impl::Mode::Browse)
    throw StationError(QStringLiteral("Table %1 is not in edit or insert mode").arg(table_));
  // An empty text is a text: Qt binds a null QString as NULL, which the NOT NULL text
  // columns refuse.
  if (value.typeId() == QMetaType::QString && value.toString().isNull())
    d->buffer[i] = QVariant(QStringLiteral(""));
  else
    d->buffer[i] = value;
  d->changed[i] = true;
}

QStringList Table::columnNames() const {
  QStringList names;
  for (const Column& c : d->columns) names << c.name;
  return names;
}

void Table::emptyTable() {
  cancel();
  run(conn_.sql(), "TRUNCATE TABLE " + quoted(table_), {});
  if (open_) {
    d->rows.clear();
    d->setCurrent(0);
  }
}

// ---------------------------------------------------------------- The settings copy

namespace {

// Whether a value set equals the one the row holds, as the column stores it: numbers by
// value (a float column's as floats), everything else by its text.
bool sameStored(const QString& type, const QVariant& held, const QVariant& set) {
  if (held.isNull() || set.isNull()) return held.isNull() == set.isNull();
  if (isIntegerType(type) || isRealType(type)) {
    bool heldNumber = false;
    bool setNumber = false;
    const double a = held.toDouble(&heldNumber);
    const double b = set.toDouble(&setNumber);
    if (heldNumber && setNumber) return isFloatType(type) ? float(a) == float(b) : a == b;
  }
  return valueText(held) == valueText(set);
}

}  // namespace

CopiedTable Table::toCopy() const {
  if (!open_) notOpen(table_);
  CopiedTable t;
  t.name = table_;
  for (int i = 0; i < d->columns.size(); ++i) {
    const Column& c = d->columns[i];
    CopiedColumn copied;
    copied.name = c.name;
    copied.type = c.type;
    copied.keyPart = int(d->key.indexOf(i)) + 1;
    copied.autoIncrement = c.autoIncrement;
    copied.defaultValue = c.defaultValue;
    t.columns << copied;
  }
  t.rows = d->rows;
  t.kept = d->kept;
  return t;
}

void Table::openFromCopy(const CopiedTable& copy) {
  cancel();
  d->columns.clear();
  for (const CopiedColumn& c : copy.columns) {
    Column column;
    column.name = c.name;
    column.type = c.type.toLower();
    column.autoIncrement = c.autoIncrement;
    column.defaultValue = c.defaultValue;
    d->columns << column;
  }
  d->key = copy.keyColumns();
  d->columnsOf.clear();  // the server's own are read once it is back
  d->rows = copy.rows;
  d->kept = copy.kept;
  d->fromCopy = true;
  open_ = true;
  d->setCurrent(0);
}

bool Table::fromCopy() const { return open_ && d->fromCopy; }

void Table::keepPending() {
  if (d->mode == Impl::Mode::Insert) {
    cancel();
    throw StationError(QStringLiteral("Table %1 takes no new row while the database server is away").arg(table_));
  }
  if (!d->modified()) {
    cancel();
    return;
  }
  QVariantList& row = d->rows[d->cur];
  KeptChange change;
  for (int k : d->key) change.key << row[k];
  QVector<int> changedColumns;
  for (int i = 0; i < d->columns.size(); ++i) {
    if (!d->changed[i] || sameStored(d->columns[i].type, row[i], d->buffer[i])) continue;
    if (d->key.contains(i) || d->key.isEmpty()) {
      cancel();
      throw StationError(QStringLiteral("Table %1 cannot keep this change while the database server is away: "
                                        "its row would not be found again")
                             .arg(table_));
    }
    changedColumns << i;
    change.columns << d->columns[i].name;
    change.values << d->buffer[i];
  }
  for (int i : changedColumns) row[i] = d->buffer[i];
  cancel();
  if (!change.columns.isEmpty()) keepChange(d->kept, change);
  if (conn_.rowPosted) conn_.rowPosted(table_);
}

int Table::writeKeptChanges() {
  if (!open_ || !d->fromCopy) return 0;
  settlePending();
  const CopiedTable before = toCopy();
  const int keep = d->cur;
  try {
    d->fromCopy = false;
    d->kept.clear();
    d->columnsOf.clear();
    d->load(conn_, table_, limit_, order_);  // the table is there, as the server has it
    const int written = tirra::db::writeKeptChanges(conn_, before);
    if (written > 0) d->load(conn_, table_, limit_, order_);
    d->setCurrent(keep);
    return written;
  } catch (...) {
    openFromCopy(before);
    d->setCurrent(keep);
    throw;
  }
}

int writeKeptChanges(Connection& conn, const CopiedTable& table) {
  if (table.kept.isEmpty()) return 0;
  const QVector<int> key = table.keyColumns();
  if (key.isEmpty())
    throw StationError(QStringLiteral("Table %1 has no primary key: its kept changes cannot be written").arg(table.name));
  const QSqlDatabase db = conn.sql();
  int written = 0;
  for (const KeptChange& k : table.kept) {
    QStringList sets;
    QVariantList values;
    for (int i = 0; i < k.columns.size(); ++i) {
      sets << quoted(k.columns[i]) + "=?";
      const QVariant v = k.values.value(i);
      // As setField: an empty text is a text, never NULL.
      values << ((v.typeId() == QMetaType::QString && v.toString().isNull()) ? QVariant(QStringLiteral("")) : v);
    }
    QStringList where;
    for (int j = 0; j < key.size(); ++j) {
      where << quoted(table.columns[key[j]].name) + "=?";
      values << asCondition(k.key.value(j));
    }
    try {
      const QSqlQuery q =
          run(db, "UPDATE " + quoted(table.name) + " SET " + sets.join(", ") + " WHERE " + where.join(" AND "), values);
      if (q.numRowsAffected() == 0) {
        if (conn.writeRefused)
          conn.writeRefused(table.name, QStringLiteral("The row changed while the server was away no longer exists in "
                                                       "table %1")
                                            .arg(table.name));
        continue;
      }
      ++written;
    } catch (const StatementError& e) {
      if (e.serverAway()) throw;
      if (conn.writeRefused) conn.writeRefused(table.name, e.text());
    }
  }
  return written;
}

}  // namespace tirra::db
