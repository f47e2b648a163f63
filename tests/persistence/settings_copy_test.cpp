// The settings copy as plain data: its text read back as written, copies that are torn,
// missing or not copies at all refused with their reason, names the reader does not know
// passed over, the file written whole, and changes kept per row.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTime>
#include <sys/stat.h>
#include <functional>
#include <string>
#include <vector>

#include "persistence/settings_copy.h"
#include "platform/station_error.h"
#include "support/qt_print.h"

namespace {

using tirra::db::CopiedColumn;
using tirra::db::CopiedTable;
using tirra::db::KeptChange;
using tirra::db::SettingsCopy;
using tirra::db::SettingsCopyRead;
using Status = tirra::db::SettingsCopyRead::Status;

// A value and its type, as a read row holds it: compared by type and value.
std::string shown(const QVariant& v) {
  // Null is tested first because an empty variant has no type name to build a string from. A date
  // that is present but invalid, or an empty text, is not null here and goes on to the next line.
  if (v.isNull()) return "null";
  // The type's name stands in front so that equal texts of different types differ: the number 1
  // gives "int:1", the text "1" gives "QString:1". An invalid date prints as nothing, so it gets a
  // mark of its own.
  return std::string(v.metaType().name()) + ":" + v.toString().toStdString() +
         (v.typeId() == QMetaType::QDate && !v.toDate().isValid() ? "(zero date)" : "");
}

// The ASSERTs keep the indexing in range, but they leave only this helper: the calling test goes
// on after a size that does not match.
void expectSameRows(const QVector<QVariantList>& got, const QVector<QVariantList>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (int r = 0; r < want.size(); ++r) {
    ASSERT_EQ(got[r].size(), want[r].size()) << "row " << r;
    for (int i = 0; i < want[r].size(); ++i) EXPECT_EQ(shown(got[r][i]), shown(want[r][i])) << "row " << r << " value " << i;
  }
}

// A channels-like table holding every kind of value the station's tables hold.
CopiedTable sampleTable() {
  CopiedTable t;
  t.name = "channels";
  // In order: name, type, place in the key (1 for the first key column, 0 for none),
  // auto-increment, default. Values in a row follow the order of these columns.
  t.columns = {
      {"chan", "int(11)", 1, true, QVariant()},
      {"id", "varchar(100)", 0, false, QString("")},
      {"m_sTempFilePath", "varchar(100)", 0, false, QString("c:\\TIRRA\\tmpSound\\")},
      {"m_fPeakGain", "float", 0, false, 30.0},
      {"odds", "double", 0, false, 0.1},
      {"big", "bigint(20)", 0, false, QVariant(qlonglong(0))},
      {"hatched", "date", 0, false, QDate(2010, 1, 1)},
      {"stamp", "datetime", 0, false, QVariant()},
      {"at", "time", 0, false, QVariant()},
      {"maybe", "varchar(10)", 0, false, QVariant()},
  };
  // The values are picked for what a text form easily loses. 9007199254740993 is 2^53 + 1, which a
  // double would round to 9007199254740992. The second row has quotes, letters outside ASCII, an
  // empty text, an invalid date and midnight, and the last column is null in one row and a text in
  // the other.
  t.rows = {
      {1, QString("a"), QString("c:\\tirra\\tmpSound1"), 30.0, 0.1, QVariant(qlonglong(9007199254740993LL)),
       QDate(2026, 3, 2), QDateTime(QDate(2026, 3, 2), QTime(10, 0, 5)), QTime(23, 59, 59), QVariant()},
      {2, QString("O'Neil \"b\" é ✓"), QString(""), -12.5, 1e-9, QVariant(qlonglong(-5)), QDate(),
       QDateTime(QDate(2000, 1, 1), QTime(0, 0)), QTime(0, 0), QString("x")},
  };
  // Key, columns and values, the last two paired by position: in the row with chan 2, m_fPeakGain
  // becomes -20.0 and id becomes "renamed". The row above still holds -12.5, so a reader that
  // applied kept changes to the rows would fail the row comparison.
  t.kept = {{{2}, {"m_fPeakGain", "id"}, {-20.0, QString("renamed")}}};
  return t;
}

// The tests and the JSON edits below reach these tables by index, so channels must stay at 0 and
// nidaq at 1.
SettingsCopy sampleCopy() {
  SettingsCopy c;
  c.written = QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0));
  c.database = "tirra";
  c.tables << sampleTable();
  CopiedTable nidaq;
  nidaq.name = "nidaq";
  nidaq.columns = {{"recnum", "int(11)", 1, true, QVariant()}, {"port", "tinyint(4)", 0, false, 0}};
  // The ports come out as 1, 2, 0.
  for (int n = 1; n <= 3; ++n) nidaq.rows << QVariantList{n, n % 3};
  c.tables << nidaq;
  return c;
}

TEST(SettingsCopy, ReadsBackWhatWasWrittenValueByValueAndTypeByType) {
  const SettingsCopy written = sampleCopy();
  const SettingsCopyRead read = tirra::db::parseSettingsCopy(tirra::db::settingsCopyText(written));
  // Has to stop the test here, since the checks below index into the copy.
  ASSERT_EQ(read.status, Status::Read) << read.why.toStdString();
  EXPECT_EQ(read.copy.written, written.written);
  EXPECT_EQ(read.copy.database, "tirra");
  ASSERT_EQ(read.copy.tables.size(), 2);
  for (int t = 0; t < 2; ++t) {
    const CopiedTable& got = read.copy.tables[t];
    const CopiedTable& want = written.tables[t];
    EXPECT_EQ(got.name, want.name);
    ASSERT_EQ(got.columns.size(), want.columns.size());
    for (int i = 0; i < want.columns.size(); ++i) {
      EXPECT_EQ(got.columns[i].name, want.columns[i].name);
      EXPECT_EQ(got.columns[i].type, want.columns[i].type);
      EXPECT_EQ(got.columns[i].keyPart, want.columns[i].keyPart);
      EXPECT_EQ(got.columns[i].autoIncrement, want.columns[i].autoIncrement);
      // A default is read back as its column's type, so the expected one goes through the same
      // conversion before the two are compared.
      EXPECT_EQ(shown(got.columns[i].defaultValue),
                shown(tirra::db::typedColumnValue(want.columns[i].type, want.columns[i].defaultValue)))
          << want.columns[i].name.toStdString();
    }
    expectSameRows(got.rows, want.rows);
  }
  const CopiedTable& channels = *read.copy.table("channels");
  ASSERT_EQ(channels.kept.size(), 1);
  EXPECT_EQ(channels.kept[0].columns, (QStringList{"m_fPeakGain", "id"}));
  // Key and values are passed as two rows, so that their types are compared as strictly as those
  // of the table rows.
  expectSameRows({channels.kept[0].key, channels.kept[0].values}, {{2}, {-20.0, QString("renamed")}});
  // Changes are counted by row, not by column: the one change above sets two columns and counts
  // once.
  EXPECT_EQ(read.copy.keptChanges(), 1);
  EXPECT_EQ(channels.keyColumns(), QVector<int>{0});
}

TEST(SettingsCopy, AFloatIsKeptAsTheShortestDecimalThatReadsBackAsTheSameFloat) {
  SettingsCopy c = sampleCopy();
  c.tables[0].rows[0][3] = QVariant(0.1f);  // as setField stores a session's float
  const QByteArray text = tirra::db::settingsCopyText(c);
  // 0.1f widened to double is 0.10000000149..., which would show up in the text as "0.1000000".
  // The shortest decimal for that float is just 0.1.
  EXPECT_FALSE(text.contains("0.1000000")) << text.toStdString();
  const SettingsCopyRead read = tirra::db::parseSettingsCopy(text);
  ASSERT_EQ(read.status, Status::Read);
  // The value comes back as the double 0.1, which is not equal to 0.1f widened to double. Only
  // after narrowing to float do the two match.
  EXPECT_EQ(static_cast<float>(read.copy.tables[0].rows[0][3].toDouble()), 0.1f);
}

// A damage function gets the text of a whole copy and returns what the reader finds instead; some
// ignore the text and return their own.
struct TornCase {
  const char* label;
  std::function<QByteArray(const QByteArray&)> damage;
  const char* why;  // a part of the reason given
};

// The reasons follow how far the reader gets: no bytes at all is "empty", text that does not parse
// as JSON is "not whole", JSON without the format name is "not a settings copy" even if it has a
// list "tables", and only then is the missing list named.
const std::vector<TornCase> kUnusable = {
    {"CutInHalf", [](const QByteArray& t) { return t.left(t.size() / 2); }, "not whole"},
    {"CutBeforeTheLastBrace", [](const QByteArray& t) { return t.left(t.lastIndexOf('}')); }, "not whole"},
    {"CutAfterTheFirstByte", [](const QByteArray& t) { return t.left(1); }, "not whole"},
    {"Empty", [](const QByteArray&) { return QByteArray(); }, "empty"},
    {"ZeroBytesOfAPowerCut", [](const QByteArray& t) { return QByteArray(t.size(), '\0'); }, "not whole"},
    {"NotJson", [](const QByteArray&) { return QByteArray("schema = tirra\n"); }, "not whole"},
    {"AnotherJsonFile", [](const QByteArray&) { return QByteArray("{\"tables\": []}"); }, "not a settings copy"},
    {"AList", [](const QByteArray&) { return QByteArray("[1, 2]"); }, "not a settings copy"},
    {"NoTables",
     [](const QByteArray&) { return QByteArray("{\"format\": \"tirra-settings-copy\", \"version\": 1}"); },
     "no list \"tables\""},
};

TEST(SettingsCopy, ATornOrForeignCopyIsRefusedWithItsReason) {
  const QByteArray whole = tirra::db::settingsCopyText(sampleCopy());
  for (const TornCase& c : kUnusable) {
    const SettingsCopyRead read = tirra::db::parseSettingsCopy(c.damage(whole));
    EXPECT_EQ(read.status, Status::Unusable) << c.label;
    EXPECT_TRUE(read.why.contains(c.why)) << c.label << ": " << read.why.toStdString();
  }
}

// Edits of the JSON object of a whole copy.
struct EditCase {
  const char* label;
  std::function<void(QJsonObject&)> edit;
  bool usable;
  const char* why;  // a part of the reason, when unusable
};

// Returns a copy, as JSON values are held by value: a change to it does not reach the root until
// putTable stores it.
QJsonObject tableAt(QJsonObject& root, int i) { return root["tables"].toArray()[i].toObject(); }
// The array is a copy too, so it has to be put back into the root after its element is replaced.
void putTable(QJsonObject& root, int i, const QJsonObject& t) {
  QJsonArray tables = root["tables"].toArray();
  tables[i] = t;
  root["tables"] = tables;
}

const std::vector<EditCase> kEdits = {
    {"UnknownFieldAtTheTop", [](QJsonObject& r) { r["station"] = "box room 2"; }, true, ""},
    {"UnknownFieldOfATable",
     [](QJsonObject& r) {
       QJsonObject t = tableAt(r, 0);
       t["engine"] = "MyISAM";
       putTable(r, 0, t);
     },
     true, ""},
    {"UnknownFieldOfAColumn",
     [](QJsonObject& r) {
       // Three levels are copied out here, and each must be stored back from the inside outwards,
       // column, list, table, or the edit is lost and the case tests an unchanged copy.
       QJsonObject t = tableAt(r, 0);
       QJsonArray cols = t["columns"].toArray();
       QJsonObject c = cols[1].toObject();
       c["comment"] = "the channel letter";
       cols[1] = c;
       t["columns"] = cols;
       putTable(r, 0, t);
     },
     true, ""},
    {"ALaterVersion", [](QJsonObject& r) { r["version"] = 7; }, true, ""},
    {"NoKeptChanges",
     [](QJsonObject& r) {
       // A table without the list "kept" reads as one with no changes, unlike a copy without
       // "tables", which is refused.
       QJsonObject t = tableAt(r, 0);
       t.remove("kept");
       putTable(r, 0, t);
     },
     true, ""},
    {"ARowShortOfAValue",
     [](QJsonObject& r) {
       QJsonObject t = tableAt(r, 1);
       QJsonArray rows = t["rows"].toArray();
       // Index 2 is the third row, and the reason counts rows from 1. It holds one value where
       // nidaq has two columns.
       rows[2] = QJsonArray{3};
       t["rows"] = rows;
       putTable(r, 1, t);
     },
     false, "row 3 of table nidaq"},
    {"AColumnWithoutAType",
     [](QJsonObject& r) {
       QJsonObject t = tableAt(r, 1);
       QJsonArray cols = t["columns"].toArray();
       QJsonObject c = cols[1].toObject();
       c.remove("type");
       cols[1] = c;
       t["columns"] = cols;
       putTable(r, 1, t);
     },
     false, "no text \"type\""},
    {"AKeptChangeOfAnUnknownColumn",
     [](QJsonObject& r) {
       QJsonObject t = tableAt(r, 0);
       QJsonArray kept = t["kept"].toArray();
       QJsonObject k = kept[0].toObject();
       // Still two names for the two values, so the unknown name is the only thing wrong with the
       // change.
       k["columns"] = QJsonArray{"m_fPeakGain", "no_such_column"};
       kept[0] = k;
       t["kept"] = kept;
       putTable(r, 0, t);
     },
     false, "no_such_column"},
    {"ATableTwice",
     [](QJsonObject& r) {
       QJsonArray tables = r["tables"].toArray();
       // Adds nidaq again under the same name, which would leave a lookup by name with two
       // answers.
       tables.append(tables[1]);
       r["tables"] = tables;
     },
     false, "twice"},
};

TEST(SettingsCopy, NamesTheReaderDoesNotKnowArePassedOverAndWhatItNeedsIsChecked) {
  const QJsonObject whole = QJsonDocument::fromJson(tirra::db::settingsCopyText(sampleCopy())).object();
  for (const EditCase& c : kEdits) {
    // Each case edits its own copy, so one edit does not carry over into the next.
    QJsonObject edited = whole;
    c.edit(edited);
    const SettingsCopyRead read = tirra::db::parseSettingsCopy(QJsonDocument(edited).toJson());
    if (c.usable) {
      ASSERT_EQ(read.status, Status::Read) << c.label << ": " << read.why.toStdString();
      // The unknown or missing names must not disturb what is known: the channels rows are still
      // equal to the sample's, value by value.
      expectSameRows(read.copy.tables[0].rows, sampleTable().rows);
    } else {
      EXPECT_EQ(read.status, Status::Unusable) << c.label;
      EXPECT_TRUE(read.why.contains(c.why)) << c.label << ": " << read.why.toStdString();
    }
  }
}

TEST(SettingsCopy, AMissingFileIsNoCopyAndAFolderInItsPlaceIsUnusable) {
  QTemporaryDir dir;
  // Nothing has been written into the new folder, so this is the case of a first start without a
  // copy; it has its own status, apart from a copy that is there but cannot be used.
  const SettingsCopyRead none = tirra::db::readSettingsCopy(dir.filePath("settings-copy.json"));
  EXPECT_EQ(none.status, Status::Missing);
  ASSERT_TRUE(QDir().mkpath(dir.filePath("folder.json")));
  const SettingsCopyRead folder = tirra::db::readSettingsCopy(dir.filePath("folder.json"));
  EXPECT_EQ(folder.status, Status::Unusable);
  EXPECT_TRUE(folder.why.contains("not a file")) << folder.why.toStdString();
}

TEST(SettingsCopy, IsWrittenWholeOverTheOldOneWithNothingLeftBeside) {
  QTemporaryDir dir;
  const QString file = dir.filePath("tirra/settings-copy.json");  // the folder is made
  SettingsCopy first = sampleCopy();
  tirra::db::writeSettingsCopy(file, first);
  SettingsCopy second = sampleCopy();
  // Changes the first nidaq port from 1 to 7, so that the read below can tell the second copy from
  // the first.
  second.tables[1].rows[0][1] = 7;
  tirra::db::writeSettingsCopy(file, second);
  const SettingsCopyRead read = tirra::db::readSettingsCopy(file);
  ASSERT_EQ(read.status, Status::Read) << read.why.toStdString();
  EXPECT_EQ(read.copy.tables[1].rows[0][1].toInt(), 7);
  // Hidden files are listed as well, so a temporary file with a leading dot would also be noticed.
  EXPECT_EQ(QDir(dir.filePath("tirra")).entryList(QDir::Files | QDir::Hidden), QStringList{"settings-copy.json"});
}

TEST(SettingsCopy, AFolderThatCannotBeWrittenKeepsTheOldCopyAndSaysWhy) {
  // Folder permissions do not hold root back, so the write would succeed and the test would fail
  // for no fault of the writer.
  if (geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  QTemporaryDir dir;
  const QString file = dir.filePath("settings-copy.json");
  tirra::db::writeSettingsCopy(file, sampleCopy());
  const QByteArray before = [&] {
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  // Mode 0500 lets the folder be read and entered but takes no new file. The old copy itself stays
  // writable, so a writer that opened it directly would succeed and overwrite it; the refusal
  // expected below needs one that first makes a new file beside it.
  ASSERT_EQ(chmod(dir.path().toLocal8Bit().constData(), 0500), 0);
  SettingsCopy other = sampleCopy();
  other.database = "other";
  std::string why;
  try {
    tirra::db::writeSettingsCopy(file, other);
  } catch (const tirra::StationError& e) {
    why = e.what();
  }
  // Restored before the checks, as a failed ASSERT leaves the test early and the temporary folder
  // could not then be emptied and removed.
  chmod(dir.path().toLocal8Bit().constData(), 0700);
  EXPECT_NE(why.find("cannot be written"), std::string::npos) << why;
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
}

TEST(SettingsCopy, APlaceThatCannotTakeTheFileLeavesNothingBehindAndSaysWhy) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir().mkpath(dir.filePath("taken.json")));  // a folder where the file should go
  std::string why;
  try {
    tirra::db::writeSettingsCopy(dir.filePath("taken.json"), sampleCopy());
  } catch (const tirra::StationError& e) {
    why = e.what();
  }
  EXPECT_NE(why.find("cannot be written"), std::string::npos) << why;
  // The filter leaves folders out, so taken.json itself is not listed, and an empty list means
  // that no partly written file stayed beside it.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

struct KeepCase {
  const char* label;
  QVector<KeptChange> kept;
  KeptChange change;
  QVector<KeptChange> expected;
};

// Columns are matched without regard to case and keep their first spelling and place: BIRD_id with
// "Kea" replaces the value of bird_ID. A change of training and bird_ID joins as bird_ID, training
// with "Kea", 1. Rows are the same only if the whole key is: {1, "a"} and {1, "b"} stay apart.
const std::vector<KeepCase> kKeepCases = {
    {"FirstChange", {}, {{3}, {"bird_ID"}, {"Kiwi"}}, {{{3}, {"bird_ID"}, {"Kiwi"}}}},
    {"AnotherRow", {{{3}, {"bird_ID"}, {"Kiwi"}}}, {{4}, {"bird_ID"}, {"Moa"}},
     {{{3}, {"bird_ID"}, {"Kiwi"}}, {{4}, {"bird_ID"}, {"Moa"}}}},
    {"TheSameColumnAgainTakesTheLaterValue", {{{3}, {"bird_ID"}, {"Kiwi"}}}, {{3}, {"BIRD_id"}, {"Kea"}},
     {{{3}, {"bird_ID"}, {"Kea"}}}},
    {"AnotherColumnOfTheRowJoinsIt", {{{3}, {"bird_ID"}, {"Kiwi"}}}, {{3}, {"training", "bird_ID"}, {1, "Kea"}},
     {{{3}, {"bird_ID", "training"}, {"Kea", 1}}}},
    {"AKeyOfTwoColumns", {{{1, "a"}, {"x"}, {1}}}, {{1, "b"}, {"x"}, {2}}, {{{1, "a"}, {"x"}, {1}}, {{1, "b"}, {"x"}, {2}}}},
};

TEST(SettingsCopy, ChangesAreKeptOnceARowWithTheirLatestValues) {
  for (const KeepCase& c : kKeepCases) {
    // keepChange edits the list in place, so it is given a copy of the constant case.
    QVector<KeptChange> kept = c.kept;
    tirra::db::keepChange(kept, c.change);
    ASSERT_EQ(kept.size(), c.expected.size()) << c.label;
    for (int i = 0; i < kept.size(); ++i) {
      EXPECT_EQ(kept[i].columns, c.expected[i].columns) << c.label;
      expectSameRows({kept[i].key, kept[i].values}, {c.expected[i].key, c.expected[i].values});
    }
  }
}

struct TypedCase {
  const char* type;
  QVariant stored;
  QVariant expected;
};

// The width and "unsigned" after the type's name do not change the result: "int(11) unsigned"
// turns 42.0 into the int 42. Text that is no number stays text instead of becoming 0, the zero
// date becomes an invalid date rather than null, and a null stays null. A float column gives a
// double, as in the rows of a copy.
const std::vector<TypedCase> kTyped = {
    {"tinyint(4)", QString("1"), 1},
    {"int(11) unsigned", 42.0, 42},
    {"bigint(20)", QString("9007199254740993"), QVariant(qlonglong(9007199254740993LL))},
    {"smallint(6)", QString("not a number"), QString("not a number")},
    {"float", QString("0.1"), 0.1},
    {"double", 2, 2.0},
    {"date", QString("2026-03-02"), QDate(2026, 3, 2)},
    {"date", QString("0000-00-00"), QDate()},
    {"datetime", QString("2026-03-02 10:00:05"), QDateTime(QDate(2026, 3, 2), QTime(10, 0, 5))},
    {"time", QString("23:59:59"), QTime(23, 59, 59)},
    {"varchar(50)", QString("c:\\tirra\\in1"), QString("c:\\tirra\\in1")},
    {"char(10)", QString(), QString("")},
    {"varchar(10)", QVariant(), QVariant()},
};

TEST(SettingsCopy, StoredValuesReadBackAsTheirColumnsType) {
  // shown() gives "QString:" for a null text and for an empty one alike, so this loop cannot tell
  // them apart for char(10); the check after it does.
  for (const TypedCase& c : kTyped)
    EXPECT_EQ(shown(tirra::db::typedColumnValue(c.type, c.stored)), shown(c.expected)) << c.type << " " << shown(c.stored);
  // An empty text is a text, which the NOT NULL text columns take.
  EXPECT_FALSE(tirra::db::typedColumnValue("char(10)", QString()).toString().isNull());
}

}  // namespace
