/*
 * Turns table rows into JSON text and back, and replaces the file that holds them as a whole.
 * Writing goes from writeSettingsCopy through settingsCopyText to jsonOf, which lowers a typed
 * value to a number, a text or null. Reading goes from readSettingsCopy through parseSettingsCopy
 * to tableOf, where valueOf and typedColumnValue use the column's type to restore what the JSON
 * form dropped. Inside the reader a fault is thrown as Unusable and ends as a status with a
 * reason, while the writer throws StationError. No state is kept between calls.
 */
#include "persistence/settings_copy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>
#include <QTime>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include "platform/paths.h"
#include "platform/station_error.h"

namespace tirra::db {

namespace {

// Written into the file and compared by parseSettingsCopy, so changing this text makes the reader
// refuse files written before.
const char* const kFormat = "tirra-settings-copy";
constexpr int kVersion = 1;
// Integers beyond this lose digits as JSON numbers (doubles): they are kept as texts.
constexpr qint64 kExactInJson = qint64(1) << 53;

// Expects a type already in lower case. The search for "int" finds tinyint, smallint, int(11) and
// bigint alike, with or without unsigned.
bool isIntegerType(const QString& t) { return t.contains("int") || t.startsWith("bit"); }
// An integer as a read row holds it: a bigint column's as a 64-bit one, others as an int
// where it fits.
QVariant integerOf(const QString& type, qlonglong v) {
  // The cast below would cut a value outside the int range, so it stays 64-bit: 3000000000 from an
  // int unsigned column comes back as a qlonglong, 7 as an int.
  if (type.startsWith("bigint") || v < INT_MIN || v > INT_MAX) return QVariant(v);
  return QVariant(int(v));
}
bool isRealType(const QString& t) {
  return t.startsWith("float") || t.startsWith("double") || t.startsWith("decimal") || t.startsWith("real");
}

// A float as the shortest decimal that reads back as the same float (0.1f as 0.1, not
// 0.100000001490116).
double shortestFloat(float f) {
  // Infinity and NaN have no decimal digits to parse, so they skip the text step.
  if (!std::isfinite(f)) return static_cast<double>(f);
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, f).ptr;
  return QByteArray(buffer, int(end - buffer)).toDouble();
}

QJsonValue jsonOf(const QVariant& v) {
  if (v.isNull()) return QJsonValue::Null;
  switch (v.typeId()) {
    case QMetaType::Bool:
      return v.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
      // A double holds every whole number below 2^53 exactly, so 9007199254740991 goes out as a
      // number and 9007199254740992 as a text. typedColumnValue makes such a text an integer again
      // on reading.
      if (std::llabs(v.toLongLong()) < kExactInJson) return double(v.toLongLong());
      return v.toString();
    case QMetaType::ULong:
    case QMetaType::ULongLong:
      if (v.toULongLong() < quint64(kExactInJson)) return double(v.toULongLong());
      return v.toString();
    case QMetaType::Float:
      return shortestFloat(v.toFloat());
    case QMetaType::Double:
      return v.toDouble();
    case QMetaType::QDate:
      // A variant holding an invalid QDate is not itself null, so it passes the check at the top
      // and is written as the zero date. That keeps a zero date apart from NULL in the file.
      return v.toDate().isValid() ? v.toDate().toString("yyyy-MM-dd") : QStringLiteral("0000-00-00");
    case QMetaType::QDateTime:
      return v.toDateTime().isValid() ? v.toDateTime().toString("yyyy-MM-dd HH:mm:ss")
                                      : QStringLiteral("0000-00-00 00:00:00");
    case QMetaType::QTime:
      return v.toTime().isValid() ? v.toTime().toString("HH:mm:ss") : QStringLiteral("00:00:00");
    case QMetaType::QByteArray:
      return QString::fromUtf8(v.toByteArray());
    default:
      return v.toString();
  }
}

// A JSON value as what a read row holds for its column.
QVariant valueOf(const QString& type, const QJsonValue& j) {
  if (j.isNull() || j.isUndefined()) return {};
  if (j.isBool()) return typedColumnValue(type, j.toBool() ? 1 : 0);
  if (j.isDouble()) {
    const double d = j.toDouble();
    // Only a whole number is cast; 1.5 in an int column falls through and comes back as the text
    // "1.5".
    if (isIntegerType(type.toLower()) && std::trunc(d) == d && std::fabs(d) < double(kExactInJson))
      return integerOf(type.toLower(), qint64(d));
    if (isRealType(type.toLower())) return d;
    // A number in a text column is spelled as its shortest text first, so 12 in a varchar column
    // becomes "12".
    return typedColumnValue(type, QString::number(d, 'g', QLocale::FloatingPointShortest));
  }
  return typedColumnValue(type, j.toString());
}

QJsonArray jsonRow(const QVariantList& row) {
  QJsonArray a;
  for (const QVariant& v : row) a.append(jsonOf(v));
  return a;
}

// Thrown while a copy is read: what makes it unusable.
struct Unusable {
  QString why;
};

// Unwinds from any depth of the reader to the catch in parseSettingsCopy, so the helpers below
// need no error returns and can use a value right after its check.
[[noreturn]] void unusable(const QString& why) { throw Unusable{why}; }

// An absent member reads as undefined, which is no array either, so a missing list and one of the
// wrong type are refused alike. An empty list passes.
QJsonArray arrayAt(const QJsonObject& o, const char* name, const QString& where) {
  const QJsonValue v = o.value(QLatin1String(name));
  if (!v.isArray()) unusable(QStringLiteral("%1 has no list \"%2\"").arg(where, QLatin1String(name)));
  return v.toArray();
}

QString textAt(const QJsonObject& o, const char* name, const QString& where) {
  const QJsonValue v = o.value(QLatin1String(name));
  if (!v.isString() || v.toString().isEmpty())
    unusable(QStringLiteral("%1 has no text \"%2\"").arg(where, QLatin1String(name)));
  return v.toString();
}

// Columns are read first because their types decide how rows, keys and kept values are converted.
// The index counts from 0 and only names the table in messages until its own name is known: index
// 0 is reported as table 1.
CopiedTable tableOf(const QJsonValue& value, int index) {
  if (!value.isObject()) unusable(QStringLiteral("table %1 is not an object").arg(index + 1));
  const QJsonObject o = value.toObject();
  CopiedTable t;
  t.name = textAt(o, "name", QStringLiteral("table %1").arg(index + 1));
  const QString where = QStringLiteral("table %1").arg(t.name);
  const QJsonArray columns = arrayAt(o, "columns", where);
  if (columns.isEmpty()) unusable(where + " has no columns");
  for (const QJsonValue& cv : columns) {
    if (!cv.isObject()) unusable(where + " has a column that is not an object");
    const QJsonObject co = cv.toObject();
    CopiedColumn c;
    c.name = textAt(co, "name", where + " column");
    c.type = textAt(co, "type", where + " column " + c.name);
    c.keyPart = co.value("key").toInt(0);
    c.autoIncrement = co.value("autoIncrement").toBool(false);
    // The type has to be read before this, as the default is converted by it.
    c.defaultValue = valueOf(c.type, co.value("default"));
    // columnIndex ignores case, so Chan and chan count as the same column. The check must run
    // before the column is appended, or it would find itself.
    if (t.columnIndex(c.name) >= 0) unusable(where + " names column " + c.name + " twice");
    t.columns << c;
  }
  const QJsonArray rows = arrayAt(o, "rows", where);
  for (int r = 0; r < rows.size(); ++r) {
    const QJsonArray values = rows[r].toArray();
    // The equal count lets the loop below use one index for both the values and their columns.
    if (!rows[r].isArray() || values.size() != t.columns.size())
      unusable(QStringLiteral("row %1 of %2 does not hold its %3 columns").arg(r + 1).arg(where).arg(t.columns.size()));
    QVariantList row;
    row.reserve(values.size());
    for (int i = 0; i < values.size(); ++i) row << valueOf(t.columns[i].type, values[i]);
    t.rows << row;
  }
  const QVector<int> key = t.keyColumns();
  // A copy of a station that kept nothing may leave the list out.
  const QJsonArray kept = o.value("kept").toArray();
  for (int k = 0; k < kept.size(); ++k) {
    // An entry that is not an object becomes an empty one here and is then refused by the first
    // arrayAt.
    const QJsonObject ko = kept[k].toObject();
    const QString what = QStringLiteral("kept change %1 of %2").arg(k + 1).arg(where);
    const QJsonArray keyValues = arrayAt(ko, "key", what);
    const QJsonArray names = arrayAt(ko, "columns", what);
    const QJsonArray values = arrayAt(ko, "values", what);
    // A kept change finds its row only through the primary key, so a table without one may not
    // carry any. The equal sizes also keep the key loop below in range.
    if (key.isEmpty() || keyValues.size() != key.size()) unusable(what + " does not name its row by the key");
    if (names.size() != values.size() || names.isEmpty()) unusable(what + " does not give a value to each column");
    KeptChange change;
    for (int i = 0; i < key.size(); ++i) change.key << valueOf(t.columns[key[i]].type, keyValues[i]);
    for (int i = 0; i < names.size(); ++i) {
      const int c = t.columnIndex(names[i].toString());
      if (c < 0) unusable(what + " names a column the table does not have: " + names[i].toString());
      change.columns << t.columns[c].name;
      change.values << valueOf(t.columns[c].type, values[i]);
    }
    // Merging here as well means that two entries for the same row in the file become one, with
    // the later values winning.
    keepChange(t.kept, change);
  }
  return t;
}

}  // namespace

// Pairs sort by key place first, so the order of the columns does not matter: three columns with
// key places 2, 0, 1 give the indices 2, 0. The result is empty when the table has no primary key.
QVector<int> CopiedTable::keyColumns() const {
  QVector<QPair<int, int>> parts;  // place in the key, column
  for (int i = 0; i < columns.size(); ++i)
    if (columns[i].keyPart > 0) parts << qMakePair(columns[i].keyPart, i);
  std::sort(parts.begin(), parts.end());
  QVector<int> out;
  for (const auto& p : parts) out << p.second;
  return out;
}

int CopiedTable::columnIndex(const QString& name) const {
  for (int i = 0; i < columns.size(); ++i)
    if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

// Compares names exactly, unlike columnIndex. The pointer leads into tables and holds only until
// that list is changed or destroyed.
const CopiedTable* SettingsCopy::table(const QString& name) const {
  for (const CopiedTable& t : tables)
    if (t.name == name) return &t;
  return nullptr;
}

// Lists built by keepChange hold one entry per row, so their lengths count changed rows, not
// single changes.
int SettingsCopy::keptChanges() const {
  int n = 0;
  for (const CopiedTable& t : tables) n += t.kept.size();
  return n;
}

QStringList copiedTableNames() {
  return {QStringLiteral("channels"), QStringLiteral("settings"), QStringLiteral("sessions"), QStringLiteral("nidaq")};
}

QString settingsCopyFile() { return localPath(QStringLiteral("c:\\tirra\\settings-copy.json")); }

QByteArray settingsCopyText(const SettingsCopy& copy) {
  QJsonArray tables;
  for (const CopiedTable& t : copy.tables) {
    QJsonArray columns;
    for (const CopiedColumn& c : t.columns) {
      QJsonObject co{{"name", c.name}, {"type", c.type}, {"default", jsonOf(c.defaultValue)}};
      // Key place and auto-increment are written only when set; tableOf reads an absent one as 0
      // or false.
      if (c.keyPart > 0) co.insert("key", c.keyPart);
      if (c.autoIncrement) co.insert("autoIncrement", true);
      columns.append(co);
    }
    QJsonArray rows;
    for (const QVariantList& r : t.rows) rows.append(jsonRow(r));
    QJsonArray kept;
    for (const KeptChange& k : t.kept)
      kept.append(QJsonObject{{"key", jsonRow(k.key)},
                              {"columns", QJsonArray::fromStringList(k.columns)},
                              {"values", jsonRow(k.values)}});
    tables.append(QJsonObject{{"name", t.name}, {"columns", columns}, {"rows", rows}, {"kept", kept}});
  }
  const QJsonObject root{{"format", kFormat},
                         {"version", kVersion},
                         {"written", copy.written.toString(Qt::ISODate)},
                         {"database", copy.database},
                         {"tables", tables}};
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

SettingsCopyRead parseSettingsCopy(const QByteArray& text) {
  SettingsCopyRead out;
  // Set to Read only after the last table has passed, so an early return or a throw has just the
  // reason to add.
  out.status = SettingsCopyRead::Status::Unusable;
  if (text.trimmed().isEmpty()) {
    out.why = QStringLiteral("the file is empty");
    return out;
  }
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
  if (error.error != QJsonParseError::NoError) {
    out.why = QStringLiteral("the file is not whole (%1 at byte %2)").arg(error.errorString()).arg(error.offset);
    return out;
  }
  if (!doc.isObject() || doc.object().value("format").toString() != QLatin1String(kFormat)) {
    out.why = QStringLiteral("the file is not a settings copy");
    return out;
  }
  const QJsonObject root = doc.object();
  try {
    // Filled as a local, so that a fault in a later table leaves out.copy empty rather than half
    // filled.
    SettingsCopy copy;
    copy.written = QDateTime::fromString(root.value("written").toString(), Qt::ISODate);
    copy.database = root.value("database").toString();
    const QJsonArray tables = arrayAt(root, "tables", QStringLiteral("the copy"));
    for (int i = 0; i < tables.size(); ++i) {
      CopiedTable t = tableOf(tables[i], i);
      if (copy.table(t.name)) unusable(QStringLiteral("table %1 is there twice").arg(t.name));
      copy.tables << t;
    }
    out.copy = copy;
    out.status = SettingsCopyRead::Status::Read;
  } catch (const Unusable& u) {
    out.why = u.why;
  }
  return out;
}

SettingsCopyRead readSettingsCopy(const QString& file) {
  QFile f(file);
  // isFile is false both for a missing path and for a folder; exists then tells them apart, and
  // only the first counts as Missing.
  if (!QFileInfo(file).isFile()) {
    SettingsCopyRead out;
    out.status = QFileInfo::exists(file) ? SettingsCopyRead::Status::Unusable : SettingsCopyRead::Status::Missing;
    out.why = QFileInfo::exists(file) ? QStringLiteral("%1 is not a file").arg(file)
                                       : QStringLiteral("there is no settings copy %1").arg(file);
    return out;
  }
  if (!f.open(QIODevice::ReadOnly)) {
    SettingsCopyRead out;
    out.status = SettingsCopyRead::Status::Unusable;
    out.why = QStringLiteral("%1 cannot be read: %2").arg(file, f.errorString());
    return out;
  }
  SettingsCopyRead out = parseSettingsCopy(f.readAll());
  if (out.status != SettingsCopyRead::Status::Read) out.why = QStringLiteral("%1: %2").arg(file, out.why);
  return out;
}

void writeSettingsCopy(const QString& file, const SettingsCopy& copy) {
  const QString folder = QFileInfo(file).absolutePath();
  // The temporary file is created in this folder, so the folder has to be there before open.
  // mkpath also succeeds when it already exists.
  if (!QDir().mkpath(folder)) throw StationError(QStringLiteral("The folder %1 cannot be made").arg(folder));
  QSaveFile f(file);  // a temporary file beside it, renamed over it by commit()
  const QByteArray text = settingsCopyText(copy);
  // The chain stops at the first failure, so a short write never reaches commit, and QSaveFile
  // discards the temporary file when it is destroyed.
  if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.commit())
    throw StationError(QStringLiteral("%1 cannot be written: %2").arg(file, f.errorString()));
}

// Needs change.columns and change.values of equal length, matched by position. With m_lBirdState =
// 1 kept for key 3, a change of it to 2 for key 3 overwrites the value in place, another column
// for key 3 joins that entry, and a change for key 4 is appended.
void keepChange(QVector<KeptChange>& kept, const KeptChange& change) {
  // Keys are compared as texts, so that 3 held as an int and 3 held as a 64-bit integer name the
  // same row.
  auto sameKey = [](const QVariantList& a, const QVariantList& b) {
    if (a.size() != b.size()) return false;
    for (int i = 0; i < a.size(); ++i)
      if (a[i].toString() != b[i].toString()) return false;
    return true;
  };
  for (KeptChange& k : kept) {
    if (!sameKey(k.key, change.key)) continue;
    for (int i = 0; i < change.columns.size(); ++i) {
      int at = -1;
      for (int j = 0; j < k.columns.size(); ++j)
        if (k.columns[j].compare(change.columns[i], Qt::CaseInsensitive) == 0) at = j;
      if (at >= 0) {
        k.values[at] = change.values[i];
      } else {
        k.columns << change.columns[i];
        k.values << change.values[i];
      }
    }
    return;
  }
  kept << change;
}

QVariant typedColumnValue(const QString& columnType, const QVariant& stored) {
  if (stored.isNull()) return {};
  const QString type = columnType.toLower();
  // A value that converts to neither kind of number goes on to the text path below.
  if (stored.typeId() != QMetaType::QString) {
    // Already typed (a number of a JSON copy, a value read): integers and reals as such.
    if (isIntegerType(type) && stored.canConvert<qlonglong>()) {
      bool ok = false;
      const qlonglong v = stored.toLongLong(&ok);
      if (ok) return integerOf(type, v);
    }
    if (isRealType(type) && stored.canConvert<double>()) return stored.toDouble();
  }
  const QString s = stored.toString();
  if (isIntegerType(type)) {
    bool ok = false;
    const qlonglong v = s.toLongLong(&ok);
    if (ok) return integerOf(type, v);
    // Digits beyond the signed 64-bit range, such as 18446744073709551615 from a bigint unsigned
    // column, stay a text and lose nothing.
    return s;
  }
  if (isRealType(type)) {
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok) return s;
    return v;
  }
  // The whole name is compared because datetime begins with "date" too. The zero date does not
  // parse and gives an invalid QDate, the form that jsonOf turns back into the zero date.
  if (type == "date") return QDate::fromString(s, Qt::ISODate);
  // Has to come before the "time" test, which timestamp would also match. The first 19 characters
  // reach to the seconds, so "2026-03-02 10:00:00.250" loses its fraction instead of failing to
  // parse.
  if (type.startsWith("datetime") || type.startsWith("timestamp"))
    return QDateTime::fromString(s.left(19), "yyyy-MM-dd HH:mm:ss");
  if (type.startsWith("time")) return QTime::fromString(s.left(8), "HH:mm:ss");
  return s.isNull() ? QStringLiteral("") : s;  // an empty text is a text, never NULL
}

}  // namespace tirra::db
