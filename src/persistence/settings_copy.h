#pragma once
// The settings copy: the rows of the tables the station reads at start-up (`channels`,
// `settings`, `sessions`, `nidaq`), kept in a file of its drive folder beside the
// properties file (c:\tirra\settings-copy.json), so that a start while the database
// server cannot be reached records and trains from them. It also carries the changes the
// station made while it worked from it (a "Save", a close), to be written to the server
// once it answers.
//
// Plain data and plain functions: a table as columns (name, type as the server reports
// it, place in the primary key, default) and rows of values; the file is JSON, written
// whole (a temporary file beside it, renamed over it once complete), so that a power cut
// leaves the old copy or the new one, never a part.
//
//   {"format": "tirra-settings-copy", "version": 1, "written": "2026-03-02T10:00:00",
//    "database": "tirra",
//    "tables": [{"name": "channels",
//                "columns": [{"name": "chan", "type": "int(11)", "key": 1,
//                             "autoIncrement": true, "default": null}, ...],
//                "rows": [[1, "a", "c:\\TIRRA\\tmpSound\\", ...], ...],
//                "kept": [{"key": [3], "columns": ["m_lBirdState"], "values": [1]}]}]}
//
// Values are JSON numbers, texts or null; dates are texts ("2026-03-02", a zero date
// "0000-00-00"), and each is read back as the type its column names. Names the reader
// does not know are passed over, so that a later station's copy still serves.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace tirra::db {

struct CopiedColumn {
  QString name;
  QString type;  // as the server reports it, e.g. "smallint(6) unsigned"
  int keyPart = 0;  // its place in the primary key, from 1; 0 when it is not in it
  bool autoIncrement = false;
  QVariant defaultValue;  // null when the column has none
};

// A change the station made to a row while the server was away: the row by its primary
// key, the columns changed and their new values.
struct KeptChange {
  QVariantList key;  // the row's primary-key values, in key order
  QStringList columns;
  QVariantList values;
};

struct CopiedTable {
  QString name;
  QVector<CopiedColumn> columns;
  QVector<QVariantList> rows;  // in the order the station reads them (primary key)
  QVector<KeptChange> kept;    // not yet on the server

  // The primary key's columns (indices into columns), in key order.
  QVector<int> keyColumns() const;
  int columnIndex(const QString& name) const;  // without regard to case; -1 when absent
};

struct SettingsCopy {
  QDateTime written;  // when the station wrote it (local time)
  QString database;   // the schema its rows came from
  QVector<CopiedTable> tables;

  const CopiedTable* table(const QString& name) const;  // null when it holds none
  int keptChanges() const;  // rows changed while the server was away, over all tables
};

// The tables a copy holds, in the order the station writes them.
QStringList copiedTableNames();

// The file: c:\tirra\settings-copy.json, beside the properties file.
QString settingsCopyFile();

// The copy as its file holds it.
QByteArray settingsCopyText(const SettingsCopy& copy);

struct SettingsCopyRead {
  enum class Status { Read, Missing, Unusable };
  Status status = Status::Missing;
  SettingsCopy copy;  // when Read
  QString why;        // when Missing or Unusable: what is wrong, in words
};

// A copy from its text. Unusable (with the reason) when the text is not a whole copy: torn
// (cut short by a power cut on a file system that did not keep the rename's promise),
// not JSON, not a copy, or a table whose rows do not match its columns.
SettingsCopyRead parseSettingsCopy(const QByteArray& text);
// The copy in the file; Missing when there is none.
SettingsCopyRead readSettingsCopy(const QString& file);
// Writes the copy whole: into a temporary file beside it, forced to the disk, then
// renamed over it. Throws StationError saying why when it cannot; the old copy then stays.
void writeSettingsCopy(const QString& file, const SettingsCopy& copy);

// Adds a change to the kept ones: a change to a row already changed is merged into that
// row's (later values win), so that each row is written once.
void keepChange(QVector<KeptChange>& kept, const KeptChange& change);

// A stored value read back as its column's type: integers, reals, dates, times, texts.
// `stored` may be a text (as the server's defaults come) or already typed.
QVariant typedColumnValue(const QString& type, const QVariant& stored);

}  // namespace tirra::db
