// `tirra-recorder --report`: the real program, run as a technician or a lab script runs
// it, against a database on the test server and a station home with recordings in its
// channels' folders. What it prints is checked as a person or a script reads it.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSysInfo>
#include <gtest/gtest.h>
#include <vector>

#include "persistence/schema.h"
#include "recording/component/wav_files.h"
#include "support/stationhome.h"
#include "support/testdb.h"

namespace {

// Expected texts below contain this date and its weekday as literals, and the day before as a
// Sunday, so it cannot be moved alone.
const QDate kDay(2026, 3, 2);  // a Monday

// The two negative codes come from runProgram, not from the program: -1 when it did not start or
// finish in time, -2 when it crashed. The tests expect 0, 1 or 2, so neither can pass for a real
// result.
struct ProgramRun {
  int exitCode = -1;
  QString out, err;
};

// The real program with the given arguments, its drive c at home.
ProgramRun runProgram(const tirra::test::StationHome& home, const QStringList& args) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Folders in the database are written as "c:\\tirra\\in1"; this variable makes the program look
  // for them under the test's home, as the missing-folder message with its real path shows.
  env.insert("TIRRA_DRIVE_C", home.path());
  env.remove("DISPLAY");
  env.remove("QT_QPA_PLATFORM");  // no window system needed: none is asked for
  p.setProcessEnvironment(env);
  // The path of the program comes from the environment, so whoever starts the tests must set this
  // variable. Without it the start fails and the run comes back with exit code -1.
  p.start(qEnvironmentVariable("TIRRA_STATION_BINARY"), args);
  ProgramRun r;
  if (!p.waitForStarted(10000) || !p.waitForFinished(60000)) {
    // The process is killed and then waited for, so it is gone before the QProcess object is
    // destroyed. Output gathered so far is dropped.
    p.kill();
    p.waitForFinished(5000);
    return r;
  }
  // The exit code means something only after a normal exit, hence the separate value for a crash.
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
  // UTF-8 is required here: the report holds "Björk" and en dashes, which the comparisons expect
  // unchanged.
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

// The rows Python's csv module reads from the text.
QVector<QStringList> readWithPython(const QByteArray& text) {
  QProcess p;
  // With newline='' the carriage returns reach the csv module untouched, as it expects. The rows
  // travel back as JSON, which keeps commas and quotes inside fields apart from the field borders
  // and by default writes other than ASCII characters as escapes.
  p.start("python3", {"-c",
                      "import csv, io, json, sys\n"
                      "data = sys.stdin.buffer.read().decode('utf-8')\n"
                      "print(json.dumps(list(csv.reader(io.StringIO(data, newline='')))))\n"});
  p.write(text);
  // The script reads its input to the end; unless the channel is closed it would wait for more
  // until the timeout.
  p.closeWriteChannel();
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    // The function returns a value, so a fatal assertion cannot be used here; the failure is
    // recorded and an empty list returned.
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

// The station's tables as a station that ran leaves them: ten channel rows (letters a..j),
// the bird rows (channel c on row c+3) and twenty session rows, all at their defaults, and
// an empty key-peck log.
void createStationTables(const tirra::test::FreshDatabase& db) {
  db.exec(tirra::db::kCreateSettingsTable);
  db.exec(tirra::db::kCreateKeyPecksTable);
  db.exec(tirra::db::kCreateChannelsTable);
  db.exec(tirra::db::kCreateSessionsTable);
  // Rows are numbered from 1, so row j + 1 holds bird "j". Channel 1 uses row 3 and therefore
  // starts with bird "2" and folder in1; channel 10 uses row 12, with bird "11" and folder in10.
  // The first two rows share in0 through the max.
  for (int j = 0; j < 13; ++j)
    db.exec("INSERT INTO settings (bird_ID, input_folder) VALUES (?, ?)",
            {QString::number(j), QString("c:\\tirra\\in%1").arg(std::max(j - 1, 0))});
  for (const char* letter : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"})
    db.exec("INSERT INTO channels (id) VALUES (?)", {letter});
  // Two sessions for each of the ten channels, in channel order; setSession computes its row from
  // that.
  for (int s = 0; s < 20; ++s) db.exec("INSERT INTO sessions () VALUES ()");
}

// Channels count from 1 here, and channel + 2 gives the row: 3 for channel 1, 12 for channel 10.
// The row must exist already, as an update of a missing one changes nothing.
void setBird(const tirra::test::FreshDatabase& db, int channel, const QString& bird, const QString& folder,
             int training = 0) {
  db.exec("UPDATE settings SET bird_ID = ?, input_folder = ?, training = ? WHERE num = ?",
          {bird, folder, training, channel + 2});
}

// Session 1 or 2 of a channel (1..10).
void setSession(const tirra::test::FreshDatabase& db, int channel, int session, bool enabled, int sh, int sm, int eh,
                int em, bool quotaOn, int quota) {
  // Sessions lie in pairs: channel 2's first is 2 * 1 + 1 = 3, channel 10's second is 20.
  db.exec("UPDATE sessions SET enabled = ?, start_hour = ?, start_min = ?, end_hour = ?, end_min = ?, "
          "enable_quota = ?, quota = ? WHERE session_ID = ?",
          {int(enabled), sh, sm, eh, em, int(quotaOn), quota, 2 * (channel - 1) + session});
}

// The defaults make a key peck. Giving a sound file's name as the song makes the row a playback
// instead, and that is how the report tells the two apart in the counts expected below.
void peckRow(const tirra::test::FreshDatabase& db, const QString& bird, const QDate& date, const char* time,
             const QString& song = "keypeck event", int key = 1) {
  // No columns are named, so the values must keep the order in which the table was created.
  db.exec("INSERT INTO key_pecks VALUES (?, ?, ?, ?, ?)", {bird, key, song, date, QString(time)});
}

// A recording as the station keeps it: its name from the recorder's rule, 16-bit mono
// at 44.1 kHz, of the given number of sample frames.
void record(const QString& folder, const QString& bird, const QString& letter, const QDateTime& start, int frames) {
  ASSERT_TRUE(QDir().mkpath(folder));
  tirra::rec::WavWriter w;
  ASSERT_TRUE(w.open(folder + "/" + tirra::rec::recordingFileName(bird, letter, start)));
  const std::vector<std::int16_t> samples(frames, 500);
  ASSERT_TRUE(w.write(samples.data(), samples.size()));
  ASSERT_TRUE(w.close());
}

// The folder must exist already, unlike with record, which creates it. The file is flushed and
// closed when f goes out of scope.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Kept apart from createStationTables because the report must also work on a database without this
// table. A NULL in ended marks a condition still open. The unique key covers detail, which
// eventRow leaves at its default, so test rows have to differ in station, channel, kind, severity
// or start.
const char* const kCreateEvents =
    "CREATE TABLE IF NOT EXISTS `station_events` ("
    "`id` bigint NOT NULL AUTO_INCREMENT, `station` varchar(64) NOT NULL, `channel` tinyint NOT NULL, "
    "`kind` varchar(32) NOT NULL, `severity` varchar(16) NOT NULL, `began` datetime NOT NULL, "
    "`ended` datetime NULL, `text` varchar(255) NOT NULL, `detail` varchar(191) NOT NULL DEFAULT '', "
    "PRIMARY KEY (`id`), UNIQUE KEY `one_condition` (`station`,`channel`,`kind`,`detail`,`severity`,`began`)"
    ") ENGINE=InnoDB";

void eventRow(const tirra::test::FreshDatabase& db, const QString& station, int channel, const char* kind,
              const char* severity, const QString& began, const QString& ended, const QString& text) {
  // An empty end is bound as a null value, so the column becomes NULL; an empty string would not
  // say "still open".
  db.exec("INSERT INTO station_events (station, channel, kind, severity, began, ended, text) "
          "VALUES (?, ?, ?, ?, ?, ?, ?)",
          {station, channel, kind, severity, began,
           ended.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(ended), text});
}

// A day of a station, with what a report must count and what it must leave out.
class MorningReport : public ::testing::Test {
 protected:
  // The properties file names the database, which is how the program finds it. Tables come next,
  // since what follows mostly updates their default rows; channels not touched here keep the
  // defaults and should end up under "Not in use".
  void SetUp() override {
    home.writeProperties(db.name());
    createStationTables(db);
    const QString in1 = home.file("tirra/in1");
    // Channel 1: recording, both sessions on; its folder shared with channel 3.
    db.exec("UPDATE channels SET m_lBirdState = 1 WHERE chan = 1");
    // Written in capitals on purpose: the files are stored under "tirra/in1", so the folder has to
    // be found whatever the case of its letters.
    setBird(db, 1, "O'Neil", "c:\\TIRRA\\in1");
    setSession(db, 1, 1, true, 9, 0, 12, 0, true, 3);
    setSession(db, 1, 2, true, 13, 0, 16, 0, false, 10);
    // Channel 2: training, its folder gone; an overnight session and one switched off.
    setBird(db, 2, "Björk", "c:\\tirra\\in2", 1);
    setSession(db, 2, 1, true, 22, 0, 2, 0, true, 5);
    setSession(db, 2, 2, false, 7, 0, 8, 0, true, 5);
    // Channel 3: simple recording into channel 1's folder, nothing else.
    db.exec("UPDATE channels SET m_lBirdState = 5 WHERE chan = 3");
    // With two channels in one folder, only the bird and letter in a file's name can tell whose
    // recording it is. The underscore in this bird makes that harder.
    setBird(db, 3, "b_3", "c:\\tirra\\in1");
    // Channel 5: neither recording nor training, but its bird pecked.
    setBird(db, 5, "q5", "c:\\tirra\\in5");
    // An existing but empty folder must read as "none kept", in contrast to channel 2's, which is
    // missing.
    ASSERT_TRUE(QDir().mkpath(home.file("tirra/in5")));

    // Channel 1's recordings of the day: 2.0 s, 0.2 s and 60.0 s, and one that is no
    // sound file though named as one.
    record(in1, "O'Neil", "a", QDateTime(kDay, QTime(0, 0, 0, 0)), 88200);
    // 8820 frames are 0.2 s. Together with 88200 frames (2.0 s) and the minute below this makes
    // 62.2 s, printed as "1 min 02 s" for a person and as 62.2 in the CSV.
    record(in1, "O'Neil", "a", QDateTime(kDay, QTime(9, 15, 2, 31)), 8820);
    // It begins in the day's last millisecond and runs into the next day, yet counts in full: the
    // start decides.
    record(in1, "O'Neil", "a", QDateTime(kDay, QTime(23, 59, 59, 999)), 44100 * 60);
    // Its name is a proper recording's, so it belongs to the channel and the day. Having no
    // length, it is named separately and left out of the 3 kept.
    writeFile(in1 + "/O'Neil_a_2026-03-02_12-00-00-000.wav", "not a sound");
    // Not of the day, or not channel 1's.
    record(in1, "O'Neil", "a", QDateTime(kDay.addDays(-1), QTime(23, 59, 59, 999)), 44100);
    // Midnight belongs to the day it begins, so this one is already the next day's.
    record(in1, "O'Neil", "a", QDateTime(kDay.addDays(1), QTime(0, 0, 0, 0)), 44100);
    record(in1, "b_3", "c", QDateTime(kDay, QTime(14, 0, 0, 0)), 66150);  // channel 3's: 1.5 s
    writeFile(in1 + "/O'Neil_a_2026-03-02_13-00-00-000.wav.part", QByteArray(1000, '\0'));
    writeFile(in1 + "/notes.txt", "the bird sang well");

    // Channel 1's rows: three pecks, and playbacks at the edges of its windows.
    for (const char* t : {"08:59:59", "10:00:00", "14:00:00"}) peckRow(db, "O'Neil", kDay, t);
    // Of these nine, 09:00:00, 10:30:00 and both at 11:59:59 fall to session 1, making 4. 13:00:00
    // and 15:59:59 make 2 for session 2, and 08:59:59, 12:00:00 and 16:00:00 are the 3 outside.
    // The two equal rows are two playbacks and must not be merged.
    for (const char* t : {"08:59:59", "09:00:00", "10:30:00", "11:59:59", "11:59:59", "12:00:00", "13:00:00",
                          "15:59:59", "16:00:00"})
      peckRow(db, "O'Neil", kDay, t, "a, b.wav", 0);
    peckRow(db, "O'Neil", kDay.addDays(-1), "23:59:59", "a.wav");  // another day
    peckRow(db, "O'Neil", kDay.addDays(1), "00:00:00");
    // One letter longer than channel 1's bird, so a comparison by prefix would count it wrongly.
    peckRow(db, "O'Neill", kDay, "10:00:00", "a.wav");  // another bird
    // Channel 2's: inside the overnight window on both sides of midnight, and one in the
    // window of its switched-off session.
    for (const char* t : {"01:00:00", "23:30:00", "07:30:00"}) peckRow(db, "Björk", kDay, t, "song.wav", 2);
    // This single peck is what puts channel 5 in the report, as it neither records nor trains.
    peckRow(db, "q5", kDay, "12:00:00");

    db.exec(kCreateEvents);
    const QString d = "2026-03-02 ", before = "2026-03-01 ", after = "2026-03-03 ";
    eventRow(db, "box-7", 1, "key stuck", "warning", d + "10:00:00", d + "10:05:00", "key 1 of channel 1 held for 5 min");
    eventRow(db, "box-7", 2, "channel silent", "alarm", before + "22:00:00", "", "no recording kept for 4 h");
    // Over before the day began, so absent from this day's report but expected in that of the day
    // before.
    eventRow(db, "box-7", 2, "input dead", "warning", "2026-02-28 08:00:00", before + "09:00:00", "over before");
    // It starts exactly at the following midnight, which is already outside the day.
    eventRow(db, "box-7", 1, "input dead", "warning", after + "00:00:00", "", "began after");
    // Channel 0 stands for the station as a whole, so this goes under "Station" at the end.
    eventRow(db, "box-7", 0, "disk low", "warning", d + "23:10:00", after + "01:00:00",
             "c:\\tirra: 20 h of recording left");
    // A condition that ends exactly at the day's first second still counts as touching the day. It
    // is inserted after "disk low" but began earlier, so it also shows that the report sorts.
    eventRow(db, "box-7", 0, "server away", "alarm", before + "20:00:00", d + "00:00:00", "the server did not answer");
    eventRow(db, "box-8", 1, "key stuck", "alarm", d + "11:00:00", "", "another station's");
    // A box the channel rows do not know of: named under the station.
    eventRow(db, "box-7", 11, "key stuck", "warning", d + "06:00:00", d + "06:01:00", "an eleventh box");
  }

  // Both are made anew for each test, so one test may drop a table without disturbing the next.
  tirra::test::FreshDatabase db;
  tirra::test::StationHome home;
};

TEST_F(MorningReport, PrintsEachChannelsDayForAPerson) {
  const ProgramRun r = runProgram(home, {"--report", "--date", "2026-03-02", "--station", "box-7"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // Compared as a whole, so spacing and order count too. Within a section conditions go by channel
  // and then by start: channel 11's comes last although it began at 06:00, before "disk low".
  // "Other" appears only where playbacks fell outside both windows. The %1 takes the home folder,
  // which differs from run to run.
  const QString expected = QString(
      "Morning report of station box-7 for Monday, 2026-03-02\n"
      "\n"
      "Channel 1  O'Neil\n"
      "  Recordings   3 kept, 1 min 02 s in all; 1 file without a length "
      "(O'Neil_a_2026-03-02_12-00-00-000.wav: not a WAV file)\n"
      "  Pecks        3\n"
      "  Session 1    09:00 \u2013 12:00: 4 of 3 playbacks, 1 over the quota\n"
      "  Session 2    13:00 \u2013 16:00: 2 playbacks, no quota\n"
      "  Other        3 playbacks outside both windows\n"
      "  Conditions   1\n"
      "    warning  key stuck       10:00 \u2013 10:05: key 1 of channel 1 held for 5 min\n"
      "\n"
      "Channel 2  Björk\n"
      "  Recordings   folder c:\\tirra\\in2 is missing (%1/tirra/in2)\n"
      "  Pecks        0\n"
      "  Session 1    22:00 \u2013 02:00, overnight: 2 of 5 playbacks\n"
      "  Session 2    07:00 \u2013 08:00: off, yet 1 playback in its window\n"
      "  Conditions   1\n"
      "    alarm    channel silent  since 2026-03-01 22:00, still open: no recording kept for 4 h\n"
      "\n"
      "Channel 3  b_3\n"
      "  Recordings   1 kept, 1.5 s in all\n"
      "  Pecks        0\n"
      "  Session 1    off\n"
      "  Session 2    off\n"
      "  Conditions   none\n"
      "\n"
      "Channel 5  q5\n"
      "  Recordings   none kept\n"
      "  Pecks        1\n"
      "  Session 1    off\n"
      "  Session 2    off\n"
      "  Conditions   none\n"
      "\n"
      "Not in use: channels 4 and 6 to 10\n"
      "\n"
      "Station\n"
      "  Conditions   3\n"
      "    alarm    server away     2026-03-01 20:00 \u2013 00:00: the server did not answer\n"
      "    warning  disk low        23:10 \u2013 2026-03-03 01:00: c:\\tirra: 20 h of recording left\n"
      "    warning  key stuck       06:00 \u2013 06:01 (channel 11): an eleventh box\n")
      .arg(home.path());
  EXPECT_EQ(r.out, expected);
  // A successful run leaves the error stream empty, even with a folder missing and a file
  // unreadable.
  EXPECT_EQ(r.err, QString());
}

TEST_F(MorningReport, PrintsTheSameFactsAsCsvForAScript) {
  const ProgramRun r = runProgram(home, {"--report", "--csv", "--station", "box-7", "--date", "2026-03-02"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // The line end is checked on the raw text, because the csv module would accept a bare line feed
  // just as well.
  EXPECT_TRUE(r.out.startsWith("date,channel,bird,fact,value,severity,began,ended,text\r\n"))
      << r.out.left(80).toStdString();
  const QString missing = QString("folder c:\\tirra\\in2 is missing (%1/tirra/in2)").arg(home.path());
  const QString d = "2026-03-02";
  // An empty value and a zero differ: channel 2's missing folder leaves recordings and seconds
  // blank with the reason in text, while channel 5's empty folder gives 0 and 0.0. Quotas are
  // blank when not in force, also for channel 2's second session, which has one set but is off.
  // Unlike the printed report, other_playbacks is written even when it is 0.
  const QVector<QStringList> expected{
      {"date", "channel", "bird", "fact", "value", "severity", "began", "ended", "text"},
      {d, "1", "O'Neil", "recordings", "3", "", "", "", "without a length: O'Neil_a_2026-03-02_12-00-00-000.wav: not a WAV file"},
      {d, "1", "O'Neil", "recorded_seconds", "62.2", "", "", "", ""},
      {d, "1", "O'Neil", "pecks", "3", "", "", "", ""},
      {d, "1", "O'Neil", "session1_window", "09:00-12:00", "", "", "", "09:00 \u2013 12:00"},
      {d, "1", "O'Neil", "session1_quota", "3", "", "", "", ""},
      {d, "1", "O'Neil", "session1_playbacks", "4", "", "", "", "4 of 3 playbacks, 1 over the quota"},
      {d, "1", "O'Neil", "session2_window", "13:00-16:00", "", "", "", "13:00 \u2013 16:00"},
      {d, "1", "O'Neil", "session2_quota", "", "", "", "", "no quota"},
      {d, "1", "O'Neil", "session2_playbacks", "2", "", "", "", "2 playbacks, no quota"},
      {d, "1", "O'Neil", "other_playbacks", "3", "", "", "", ""},
      {d, "1", "O'Neil", "condition", "key stuck", "warning", "2026-03-02 10:00:00", "2026-03-02 10:05:00",
       "key 1 of channel 1 held for 5 min"},
      {d, "2", "Björk", "recordings", "", "", "", "", missing},
      {d, "2", "Björk", "recorded_seconds", "", "", "", "", missing},
      {d, "2", "Björk", "pecks", "0", "", "", "", ""},
      {d, "2", "Björk", "session1_window", "22:00-02:00", "", "", "", "22:00 \u2013 02:00, overnight"},
      {d, "2", "Björk", "session1_quota", "5", "", "", "", ""},
      {d, "2", "Björk", "session1_playbacks", "2", "", "", "", "2 of 5 playbacks"},
      {d, "2", "Björk", "session2_window", "07:00-08:00", "", "", "", "off"},
      {d, "2", "Björk", "session2_quota", "", "", "", "", ""},
      {d, "2", "Björk", "session2_playbacks", "1", "", "", "", "off, yet 1 playback in its window"},
      {d, "2", "Björk", "other_playbacks", "0", "", "", "", ""},
      {d, "2", "Björk", "condition", "channel silent", "alarm", "2026-03-01 22:00:00", "", "no recording kept for 4 h"},
      {d, "3", "b_3", "recordings", "1", "", "", "", ""},
      {d, "3", "b_3", "recorded_seconds", "1.5", "", "", "", ""},
      {d, "3", "b_3", "pecks", "0", "", "", "", ""},
      {d, "3", "b_3", "session1_window", "00:00-00:00", "", "", "", "off"},
      {d, "3", "b_3", "session1_quota", "", "", "", "", ""},
      {d, "3", "b_3", "session1_playbacks", "0", "", "", "", "off"},
      {d, "3", "b_3", "session2_window", "00:00-00:00", "", "", "", "off"},
      {d, "3", "b_3", "session2_quota", "", "", "", "", ""},
      {d, "3", "b_3", "session2_playbacks", "0", "", "", "", "off"},
      {d, "3", "b_3", "other_playbacks", "0", "", "", "", ""},
      {d, "5", "q5", "recordings", "0", "", "", "", ""},
      {d, "5", "q5", "recorded_seconds", "0.0", "", "", "", ""},
      {d, "5", "q5", "pecks", "1", "", "", "", ""},
      {d, "5", "q5", "session1_window", "00:00-00:00", "", "", "", "off"},
      {d, "5", "q5", "session1_quota", "", "", "", "", ""},
      {d, "5", "q5", "session1_playbacks", "0", "", "", "", "off"},
      {d, "5", "q5", "session2_window", "00:00-00:00", "", "", "", "off"},
      {d, "5", "q5", "session2_quota", "", "", "", "", ""},
      {d, "5", "q5", "session2_playbacks", "0", "", "", "", "off"},
      {d, "5", "q5", "other_playbacks", "0", "", "", "", ""},
      {d, "0", "", "condition", "server away", "alarm", "2026-03-01 20:00:00", "2026-03-02 00:00:00",
       "the server did not answer"},
      {d, "0", "", "condition", "disk low", "warning", "2026-03-02 23:10:00", "2026-03-03 01:00:00",
       "c:\\tirra: 20 h of recording left"},
      {d, "11", "", "condition", "key stuck", "warning", "2026-03-02 06:00:00", "2026-03-02 06:01:00", "an eleventh box"},
  };
  const QVector<QStringList> rows = readWithPython(r.out.toUtf8());
  // Fatal on a mismatch, as the loop indexes both lists by the same number.
  ASSERT_EQ(rows.size(), expected.size()) << r.out.toStdString();
  for (int i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], expected[i]) << "line " << i + 1;
}

TEST_F(MorningReport, ADayWithoutConditionsKeptSaysNoneEverywhere) {
  // Leaves the database as a station has it that keeps no conditions; the report must still come
  // out with exit code 0.
  db.exec("DROP TABLE station_events");
  ProgramRun r = runProgram(home, {"--report", "--date", "2026-03-02", "--station", "box-7"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // Five places: channels 1, 2, 3 and 5, and the station's own section.
  EXPECT_EQ(r.out.count("  Conditions   none (the database keeps no conditions yet)\n"), 5) << r.out.toStdString();
  EXPECT_FALSE(r.out.contains("key stuck"));
  EXPECT_TRUE(r.out.contains("  Pecks        3\n"));  // the rest of the day as before

  r = runProgram(home, {"--report", "--csv", "--date", "2026-03-02", "--station", "box-7"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QVector<QStringList> rows = readWithPython(r.out.toUtf8());
  ASSERT_FALSE(rows.isEmpty());
  // A closing row tells a script that conditions were not kept at all, which it could not know
  // from the mere absence of condition rows.
  EXPECT_EQ(rows.last(), (QStringList{"2026-03-02", "0", "", "conditions_kept", "no", "", "", "", "the database has no station_events table"}));
  // value(3) gives an empty string for a row that is too short, where indexing would be out of
  // range.
  for (const QStringList& row : rows) EXPECT_NE(row.value(3), "condition");
}

// Another day of the same station: only that day's rows, files and conditions.
TEST_F(MorningReport, AnotherDayCountsOnlyItsOwn) {
  const ProgramRun r = runProgram(home, {"--report", "--date", "2026-03-01", "--station", "box-7"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.startsWith("Morning report of station box-7 for Sunday, 2026-03-01\n")) << r.out.toStdString();
  // The recording is the one of 44100 frames started at 23:59:59.999, and the playback is the one
  // at 23:59:59, outside both windows. Both were rows the report for the following day had to
  // leave out.
  EXPECT_TRUE(r.out.contains("Channel 1  O'Neil\n"
                             "  Recordings   1 kept, 1.0 s in all\n"
                             "  Pecks        0\n"
                             "  Session 1    09:00 \u2013 12:00: 0 of 3 playbacks\n"
                             "  Session 2    13:00 \u2013 16:00: 0 playbacks, no quota\n"
                             "  Other        1 playback outside both windows\n"
                             "  Conditions   none\n"))
      << r.out.toStdString();
  // The day before, channel 2's input was dead until 09:00 and its silence began at 22:00.
  EXPECT_TRUE(r.out.contains("    warning  input dead      2026-02-28 08:00 \u2013 09:00: over before\n"
                             "    alarm    channel silent  since 22:00, still open: no recording kept for 4 h\n"))
      << r.out.toStdString();
  // Channel 5 drops out here because its only peck is a day later. Channels 1 to 3 stay, their
  // birds being recorded or trained.
  EXPECT_TRUE(r.out.contains("Not in use: channels 4 to 10\n")) << r.out.toStdString();
}

// Without --date the day is today's on the station's clock; without --station the
// conditions are those of this machine, by its host name.
TEST(MorningReportCommand, TodayAndThisStationByDefault) {
  tirra::test::FreshDatabase db;
  tirra::test::StationHome home;
  home.writeProperties(db.name());
  createStationTables(db);
  // Taken once before the rows are written, and compared again after the run to notice a change of
  // day.
  const QDate today = QDate::currentDate();
  peckRow(db, "2", today, "10:00:00");  // channel 1's bird as the tables begin
  db.exec(kCreateEvents);
  // Cut to 64 characters, the width of the station column, so that the name stored is the one the
  // report asks for.
  const QString host = QSysInfo::machineHostName().left(64);
  eventRow(db, host, 1, "input dead", "alarm", today.toString("yyyy-MM-dd") + " 07:00:00", "", "flat since 07:00");
  // The name merely begins like this machine's, so the station has to match in full.
  eventRow(db, host + "-other", 1, "key stuck", "alarm", today.toString("yyyy-MM-dd") + " 08:00:00", "", "not ours");
  const ProgramRun r = runProgram(home, {"--report"});
  // After midnight the program would report on another day than the rows were written for, so the
  // checks below would mean nothing.
  if (QDate::currentDate() != today) GTEST_SKIP() << "midnight passed during the run";
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.startsWith(QString("Morning report of station %1 for %2, %3\n")
                                   .arg(host, QLocale::c().dayName(today.dayOfWeek()), today.toString("yyyy-MM-dd"))))
      << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("Channel 1  2\n")) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("  Pecks        1\n")) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("    alarm    input dead      since 07:00, still open: flat since 07:00\n"))
      << r.out.toStdString();
  EXPECT_FALSE(r.out.contains("not ours"));
  // Only channel 1 has anything to tell; the other nine are at their defaults and are summed up in
  // one line.
  EXPECT_TRUE(r.out.contains("Not in use: channels 2 to 10\n")) << r.out.toStdString();
}

TEST(MorningReportCommand, BadArgumentsOrNoWayToTheDatabaseEndNonZeroWithAMessage) {
  tirra::test::FreshDatabase db;
  tirra::test::StationHome home;
  // No properties file: the station's own code and message.
  ProgramRun r = runProgram(home, {"--report"});
  // A missing properties file has exit code 2, while the failures further down end with 1, so a
  // script can tell them apart.
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.err.contains("cannot open input file")) << r.err.toStdString();
  EXPECT_EQ(r.out, QString());

  home.writeProperties(db.name());  // a database the station never ran on: no tables
  // says is a part of the message, not the whole. "2026-02-30" has the right form and must still
  // be refused, and a station name of one blank counts as no name. The last case has good
  // arguments and fails only at the database, where the message has to name the table it lacks.
  struct Case {
    const char* what;
    QStringList args;
    const char* says;
  } cases[] = {
      {"a date in another form", {"--report", "--date", "2.3.2026"},
       "--date wants a day as YYYY-MM-DD, such as 2026-03-02, not '2.3.2026'"},
      {"no such day", {"--report", "--date", "2026-02-30"}, "not '2026-02-30'"},
      {"no date after --date", {"--report", "--date"}, "--date wants a value"},
      {"an empty station", {"--report", "--station", " "}, "--station wants a name"},
      {"unknown option", {"--report", "--day", "2026-03-02"}, "unknown argument '--day'"},
      {"no tables", {"--report", "--date", "2026-03-02"}, "channels"},
  };
  for (const Case& c : cases) {
    r = runProgram(home, c.args);
    EXPECT_EQ(r.exitCode, 1) << c.what;
    EXPECT_TRUE(r.err.contains(c.says)) << c.what << ": " << r.err.toStdString();
    // Nothing on standard output when a run fails, so a script that saves the output does not take
    // an error for a report.
    EXPECT_EQ(r.out, QString()) << c.what;
  }

  // A server that cannot be reached.
  home.writePropertiesText("schema = " + db.name().toUtf8() +
                           "\nusername = tirra\npassword = tirra\nsocket = " + home.path().toUtf8() +
                           "/no-server.sock\n");
  // The properties now point to a socket that does not exist inside the home folder, so the
  // connection fails whatever server is running.
  r = runProgram(home, {"--report", "--date", "2026-03-02"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.startsWith("tirra-recorder: cannot reach the database " + db.name() + ": "))
      << r.err.toStdString();
  // The message passes on what was tried, so a technician can see which setting to look at.
  EXPECT_TRUE(r.err.contains("no-server.sock")) << r.err.toStdString();
  EXPECT_EQ(r.out, QString());
}

}  // namespace
