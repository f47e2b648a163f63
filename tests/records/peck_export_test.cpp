// " To Excel" and `tirra-recorder --export-pecks`: the key-peck rows as a CSV file that
// spreadsheets and lab scripts read back exactly.
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTableView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

#include "persistence/schema.h"
#include "support/station_fixture.h"
#include "support/stationhome.h"
#include "support/testdb.h"
#include "support/wait.h"

namespace {

// A log holding what trips spreadsheets up: an apostrophe, a comma and quotes in a file
// name, a name beyond ASCII; inserted out of time order.
const char* const kSeed =
    "INSERT INTO key_pecks VALUES "
    "('O''Neil', 1, 'keypeck event', '2026-03-01', '09:15:00'),"
    "('Björk', 0, 'a, b.wav', '2026-03-01', '09:15:02'),"
    "('O''Neil', 0, 'say \"hi\".wav', '2026-03-02', '07:00:00'),"
    "('b3', 2, 'keypeck event', '2026-02-27', '23:59:59')";

const QByteArray kHeader = "\xEF\xBB\xBF" "bird_ID,key_pecked,song_played,date,time\r\n";
const QByteArray kB3 = "b3,2,keypeck event,2026-02-27,23:59:59\r\n";
const QByteArray kONeilPeck = "O'Neil,1,keypeck event,2026-03-01,09:15:00\r\n";
const QByteArray kBjork = "Bj\xC3\xB6rk,0,\"a, b.wav\",2026-03-01,09:15:02\r\n";
const QByteArray kONeilSong = "O'Neil,0,\"say \"\"hi\"\".wav\",2026-03-02,07:00:00\r\n";

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
}

// The rows Python's csv module reads from the file, header first.
QVector<QStringList> readWithPython(const QString& path) {
  QProcess p;
  p.start("python3", {"-c",
                      "import csv, json, sys\n"
                      "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                      "    print(json.dumps(list(csv.reader(f))))\n",
                      path});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    ADD_FAILURE() << "python3 failed: " << p.readAllStandardError().toStdString();
    return {};
  }
  QVector<QStringList> rows;
  for (const QJsonValue& row : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
    QStringList fields;
    for (const QJsonValue& v : row.toArray()) fields << v.toString();
    rows << fields;
  }
  return rows;
}

// Answers the export dialog: the grid's rows or all rows, then OK.
tirra::ScriptedPrompts::DialogScript chooseRows(bool all) {
  return [all](QDialog* d) {
    d->findChild<QRadioButton*>(all ? "exportAll" : "exportShown")->setChecked(true);
    return int(QDialog::Accepted);
  };
}

class ToExcel : public tirra::test::StationTest {
 protected:
  void exportTo(const QString& path, bool all) {
    prompts().dialogScripts.push_back(chooseRows(all));
    prompts().fileAnswers.push_back(path);
    form().widget<QPushButton>("ToExel")->click();
  }
  // Brings the "Log && options" page on screen: its grid is read while it is shown.
  void showLogPage() { form().controls->setCurrentWidget(form().widget<QWidget>("TabSheet4")); }
  int gridRows() {
    const QAbstractItemModel* m = form().widget<QTableView>("playbackDisplay")->model();
    return m ? m->rowCount() : -1;
  }
  QTemporaryDir out;
};

TEST_F(ToExcel, AllRowsGoOutOldestFirstByteForByteAndPythonReadsThemBack) {
  db().exec(kSeed);
  const QString path = out.filePath("pecks.csv");
  exportTo(path, true);
  EXPECT_EQ(readFile(path), kHeader + kB3 + kONeilPeck + kBjork + kONeilSong);
  EXPECT_EQ(prompts().messages().last(), "4 key-peck rows exported to " + QDir::toNativeSeparators(path));

  const QVector<QStringList> expected{
      {"bird_ID", "key_pecked", "song_played", "date", "time"},
      {"b3", "2", "keypeck event", "2026-02-27", "23:59:59"},
      {"O'Neil", "1", "keypeck event", "2026-03-01", "09:15:00"},
      {"Björk", "0", "a, b.wav", "2026-03-01", "09:15:02"},
      {"O'Neil", "0", "say \"hi\".wav", "2026-03-02", "07:00:00"},
  };
  EXPECT_EQ(readWithPython(path), expected);
}

TEST_F(ToExcel, TheGridsRowsAreTheNewestWithinTheLimitAsTheGridShowsThem) {
  db().exec(kSeed);
  showLogPage();
  form().widget<QSlider>("keypeck_Tb")->setValue(2);
  ASSERT_TRUE(tirra::test::waitFor([&] { return gridRows() == 2; }));
  const QString path = out.filePath("shown.csv");
  exportTo(path, false);
  EXPECT_EQ(readFile(path), kHeader + kONeilSong + kBjork);
}

// "The rows the grid shows" are the grid's rows, even when newer rows have reached the
// table since it was read: the file holds what the user saw.
TEST_F(ToExcel, TheShownRowsAreTheGridsEvenWhenTheTableHasNewerOnes) {
  db().exec(kSeed);
  showLogPage();
  ASSERT_TRUE(tirra::test::waitFor([&] { return gridRows() == 4; }));
  form().keypeckPoll->stop();  // the grid is not to look again before the export
  db().exec("INSERT INTO key_pecks VALUES ('newer', 1, 'n.wav', '2026-03-03', '08:00:00')");
  QVector<QStringList> shown;
  const QAbstractItemModel* m = form().widget<QTableView>("playbackDisplay")->model();
  for (int r = 0; r < m->rowCount(); ++r) {
    QStringList row;
    for (int c = 0; c < m->columnCount(); ++c) row << m->data(m->index(r, c)).toString();
    shown << row;
  }
  const QString path = out.filePath("shown.csv");
  exportTo(path, false);
  EXPECT_EQ(readFile(path), kHeader + kONeilSong + kBjork + kONeilPeck + kB3);
  QVector<QStringList> expected{{"bird_ID", "key_pecked", "song_played", "date", "time"}};
  expected += shown;
  EXPECT_EQ(readWithPython(path), expected);
  EXPECT_EQ(prompts().messages().last(), "4 key-peck rows exported to " + QDir::toNativeSeparators(path));
}

TEST_F(ToExcel, CancellingTheDialogOrTheFileWritesNothing) {
  db().exec(kSeed);
  prompts().dialogScripts.push_back([](QDialog*) { return int(QDialog::Rejected); });
  form().widget<QPushButton>("ToExel")->click();
  prompts().dialogScripts.push_back(chooseRows(true));  // then no file chosen
  form().widget<QPushButton>("ToExel")->click();
  EXPECT_TRUE(QDir(out.path()).isEmpty());
  EXPECT_TRUE(prompts().messages().isEmpty());
}

TEST_F(ToExcel, AFileThatCannotBeWrittenSaysSoAndLeavesNothingBehind) {
  db().exec(kSeed);
  // The target is a folder: the rows are written beside it, and the final rename fails.
  ASSERT_TRUE(QDir(out.path()).mkpath("taken.csv/inside"));
  exportTo(out.filePath("taken.csv"), true);
  ASSERT_EQ(prompts().messages().size(), 1);
  EXPECT_TRUE(prompts().messages()[0].startsWith("Cannot write " + QDir::toNativeSeparators(out.filePath("taken.csv"))))
      << prompts().messages()[0].toStdString();
  EXPECT_EQ(prompts().transcript.back().kind, tirra::MsgKind::Error);
  EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{"taken.csv"});

  // A folder that does not exist.
  prompts().clear();
  exportTo(out.filePath("missing/pecks.csv"), true);
  ASSERT_EQ(prompts().messages().size(), 1);
  EXPECT_TRUE(prompts().messages()[0].contains("cannot be written")) << prompts().messages()[0].toStdString();

  // A folder without write permission (root writes everywhere, so only a user sees it):
  // an earlier export there stays as it was.
  if (geteuid() != 0) {
    const QString folder = out.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile earlier(folder + "/pecks.csv");
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    prompts().clear();
    exportTo(folder + "/pecks.csv", true);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ(prompts().messages().size(), 1);
    EXPECT_EQ(readFile(folder + "/pecks.csv"), "earlier");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"pecks.csv"});
  }
}

struct CommandRun {
  int exitCode = -1;
  QString out, err;
};

// The real program with the given arguments, its drive c at home.
CommandRun runProgram(const tirra::test::StationHome& home, const QStringList& args) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TIRRA_DRIVE_C", home.path());
  env.remove("DISPLAY");
  env.remove("QT_QPA_PLATFORM");  // no window system needed: none is asked for
  p.setProcessEnvironment(env);
  p.start(qEnvironmentVariable("TIRRA_STATION_BINARY"), args);
  CommandRun r;
  if (!p.waitForStarted(10000) || !p.waitForFinished(60000)) {
    p.kill();
    p.waitForFinished(5000);
    return r;
  }
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

TEST(ExportCommand, WritesTheFilteredRowsFromThePropertiesDatabaseAndExits) {
  tirra::test::FreshDatabase db;
  tirra::test::StationHome home;
  home.writeProperties(db.name());
  db.exec(tirra::db::kCreateKeyPecksTable);
  db.exec(kSeed);
  QTemporaryDir out;
  struct Case {
    const char* what;
    QStringList filters;
    QByteArray expected;
  } cases[] = {
      {"no filter", {}, kHeader + kB3 + kONeilPeck + kBjork + kONeilSong},
      {"from", {"--from", "2026-03-01"}, kHeader + kONeilPeck + kBjork + kONeilSong},
      {"to", {"--to", "2026-03-01"}, kHeader + kB3 + kONeilPeck + kBjork},
      {"one day", {"--from", "2026-03-01", "--to", "2026-03-01"}, kHeader + kONeilPeck + kBjork},
      {"bird", {"--bird", "O'Neil"}, kHeader + kONeilPeck + kONeilSong},
      {"bird beyond ASCII", {"--bird", "Björk"}, kHeader + kBjork},
      {"all filters", {"--to", "2026-03-01", "--bird", "O'Neil", "--from", "2026-02-01"}, kHeader + kONeilPeck},
      {"nothing matches", {"--bird", "nobody"}, kHeader},
  };
  int n = 0;
  for (const Case& c : cases) {
    const QString path = out.filePath(QString("export %1.csv").arg(++n));
    const CommandRun r = runProgram(home, QStringList{"--export-pecks", path} + c.filters);
    EXPECT_EQ(r.exitCode, 0) << c.what << ": " << r.err.toStdString();
    EXPECT_EQ(readFile(path), c.expected) << c.what;
  }
  // Python reads what the command wrote, as the grid would show it.
  const QVector<QStringList> back = readWithPython(out.filePath("export 6.csv"));
  ASSERT_EQ(back.size(), 2);
  EXPECT_EQ(back[1], (QStringList{"Björk", "0", "a, b.wav", "2026-03-01", "09:15:02"}));
}

TEST(ExportCommand, BadArgumentsOrNoWayToTheDatabaseEndNonZeroWithAMessage) {
  tirra::test::FreshDatabase db;
  tirra::test::StationHome home;
  QTemporaryDir out;
  const QString path = out.filePath("x.csv");
  // No properties file: the station's own code and message.
  CommandRun r = runProgram(home, {"--export-pecks", path});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.err.contains("cannot open input file")) << r.err.toStdString();

  home.writeProperties(db.name());  // a database without key_pecks
  struct Case {
    const char* what;
    QStringList args;
    const char* says;
  } cases[] = {
      {"bad date", {"--export-pecks", path, "--from", "1.3.2026"}, "--from wants a date as YYYY-MM-DD"},
      {"no file", {"--export-pecks"}, "--export-pecks wants a value"},
      {"unknown option", {"--export-pecks", path, "--birds", "x"}, "unknown argument '--birds'"},
      {"days the wrong way round", {"--export-pecks", path, "--from", "2026-03-02", "--to", "2026-03-01"},
       "--from is later than --to"},
      {"no key_pecks table", {"--export-pecks", path}, "key_pecks"},
  };
  auto expectRefused = [&](const Case& c) {
    r = runProgram(home, c.args);
    EXPECT_NE(r.exitCode, 0) << c.what;
    EXPECT_NE(r.exitCode, -1) << c.what << ": did not finish";
    EXPECT_TRUE(r.err.contains(c.says)) << c.what << ": " << r.err.toStdString();
  };
  for (const Case& c : cases) expectRefused(c);
  db.exec(tirra::db::kCreateKeyPecksTable);
  expectRefused({"unwritable folder", {"--export-pecks", out.filePath("missing/x.csv")}, "Cannot write"});
  EXPECT_TRUE(QDir(out.path()).isEmpty());
}

}  // namespace
