/*
 * Gathers one day of a station from the database and the recording folders, then words it as text
 * or CSV. readMorningReport fills one ChannelDay after another: bird and session windows first,
 * because countRows needs them to place the playbacks, then the folder scan, and the conditions
 * once all channels stand. reportText and reportCsvRows only read the result, and both pass over
 * channels for which inUse is false. Trouble with a folder or a WAV file is kept as a problem text
 * beside the counts, so it does not end the report.
 */
#include "records/data/morning_report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QtEndian>
#include <cmath>

#include "platform/paths.h"
#include "records/data/csv.h"
#include "training/rules/session_schedule.h"
#include "training/rules/stored_session.h"

namespace tirra::records {

namespace {

const QString kDash = QStringLiteral(" \u2013 ");
// The `song_played` value that marks a row of `key_pecks` as a peck; countRows takes a row with
// another value as a playback.
const char* const kPeckSong = "keypeck event";
const char* const kEventsTable = "station_events";

QString plural(int n, const QString& one, const QString& many) {
  return QString::number(n) + ' ' + (n == 1 ? one : many);
}

// The letter as the station writes it into a recording's name: a channel without one
// records under "x".
QString fileLetter(const QString& letter) {
  const QString l = letter.trimmed();
  return l.isEmpty() ? QStringLiteral("x") : l;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Recordings

std::optional<RecordingName> parseRecordingName(const QString& fileName) {
  // The first group is greedy, so underscores stay with the bird:
  // "red_7_A_2026-03-02_09-12-05-250_2.wav" gives bird "red_7", letter "A" and the start
  // 09:12:05.250. The trailing "_2" is matched but not kept.
  static const QRegularExpression pattern(
      QStringLiteral("^(.*)_([^_]+)_(\\d{4}-\\d{2}-\\d{2})_(\\d{2}-\\d{2}-\\d{2}-\\d{3})(?:_\\d+)?\\.wav$"),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = pattern.match(fileName);
  if (!m.hasMatch()) return std::nullopt;
  const QDate date = QDate::fromString(m.captured(3), QStringLiteral("yyyy-MM-dd"));
  const QTime time = QTime::fromString(m.captured(4), QStringLiteral("hh-mm-ss-zzz"));
  // The pattern checks digits only, so month 13 or hour 25 gets this far and is turned away here.
  if (!date.isValid() || !time.isValid()) return std::nullopt;
  return RecordingName{m.captured(1), m.captured(2), QDateTime(date, time)};
}

// Walks the chunks that follow the 12-byte RIFF header, each an 8-byte head and a body, until the
// format and the data size are both known. Every return without a length sets problem, which is
// how recordingsOfDay tells a failure from a sound of 0 seconds.
WavLength wavLength(const QString& localFile) {
  WavLength r;
  QFile f(localFile);
  if (!f.open(QIODevice::ReadOnly)) {
    r.problem = QStringLiteral("cannot be read (%1)").arg(f.errorString());
    return r;
  }
  const qint64 size = f.size();
  const QByteArray riff = f.read(12);
  if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE") {
    r.problem = QStringLiteral("not a WAV file");
    return r;
  }
  quint32 rate = 0;
  quint16 blockAlign = 0;
  qint64 dataBytes = -1;
  qint64 pos = 12;
  // The walk goes on past a data chunk while rate is still 0, so a format chunk that comes later
  // is found too. With fewer than 8 bytes left there is no further head to read.
  while (pos + 8 <= size && (dataBytes < 0 || rate == 0)) {
    // pos leads the walk, not the file's read position, which stands somewhere inside the last
    // chunk after its head or format was read.
    if (!f.seek(pos)) break;
    const QByteArray head = f.read(8);
    if (head.size() < 8) break;
    const QByteArray id = head.left(4);
    const quint32 chunk = qFromLittleEndian<quint32>(head.constData() + 4);
    const qint64 body = pos + 8;
    if (id == "fmt ") {
      const QByteArray fmt = f.read(16);
      if (fmt.size() < 16) break;
      // In a WAV format chunk, byte 4 starts the frames per second and byte 12 the bytes per
      // frame, one frame being a sample of each sound channel.
      rate = qFromLittleEndian<quint32>(fmt.constData() + 4);
      blockAlign = qFromLittleEndian<quint16>(fmt.constData() + 12);
    } else if (id == "data") {
      // The loop condition keeps body within the size taken at the start, so present is not
      // negative.
      const qint64 present = size - body;
      // A header whose sizes were never written (0, or the "unknown" of a stream) or that
      // announces more than the file holds: the sound that is there counts.
      dataBytes = (chunk == 0 || chunk == 0xFFFFFFFFu || qint64(chunk) > present) ? present : qint64(chunk);
    }
    // RIFF pads a body of odd length with one byte that its size leaves out: a 5-byte body at 20
    // puts the next head at 26. The sum is made in 64 bits, because a large 32-bit size could wrap
    // and send the walk backwards.
    pos = body + qint64(chunk) + (chunk & 1);
  }
  // Both values are divisors below, so a 0 in either has to end here.
  if (rate == 0 || blockAlign == 0) {
    r.problem = QStringLiteral("no sound format in its header");
    return r;
  }
  if (dataBytes < 0) {
    r.problem = QStringLiteral("no sound in it (no data chunk)");
    return r;
  }
  // The whole-number division drops an unfinished last frame: 176403 bytes at 4 per frame are
  // 44100 frames, which is 1 second at a rate of 44100.
  r.seconds = double(dataBytes / blockAlign) / double(rate);
  return r;
}

// An empty problem means that the folder was looked at; kept being 0 does not tell that. Name,
// date and letter are tested before a file is opened, so the files of other days cost no header
// reading.
DayRecordings recordingsOfDay(const QString& storedFolder, const QString& letter, const QDate& day) {
  DayRecordings r;
  r.folder = storedFolder;
  if (storedFolder.trimmed().isEmpty()) {
    r.problem = QStringLiteral("no folder is set");
    return r;
  }
  r.local = tirra::localPath(storedFolder);
  const QFileInfo info(r.local);
  if (!info.exists()) {
    r.problem = QStringLiteral("is missing");
    return r;
  }
  if (!info.isDir()) {
    r.problem = QStringLiteral("is not a folder");
    return r;
  }
  const QDir dir(r.local);
  // On Unix-like systems, listing a folder takes its read permission and reaching the files in it
  // takes its execute permission, so both are asked for.
  if (!info.isReadable() || !info.isExecutable()) {
    r.problem = QStringLiteral("cannot be read");
    return r;
  }
  const QString ours = fileLetter(letter);
  // QDir::Hidden lets in names that begin with a dot, as those of a bird called ".7" would. The
  // order by name also settles which unreadable file recordingsText names.
  const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
  for (const QFileInfo& file : files) {
    const std::optional<RecordingName> name = parseRecordingName(file.fileName());
    // The start alone decides the day: a recording begun at 23:59 counts here in full, even if it
    // runs past midnight.
    if (!name || name->start.date() != day || name->letter.compare(ours, Qt::CaseInsensitive) != 0) continue;
    const WavLength length = wavLength(file.filePath());
    // A file without a length goes to unreadable and not into kept, so kept and seconds cover the
    // same files.
    if (!length.problem.isEmpty()) {
      r.unreadable << file.fileName() + ": " + length.problem;
      continue;
    }
    ++r.kept;
    r.seconds += length.seconds;
  }
  return r;
}

// ---------------------------------------------------------------------------------------
// Sessions and channels

int sessionHolding(const SessionRecord& first, const SessionRecord& second, int hour, int minute) {
  if (tirra::training::inWindow(first, hour, minute)) return 0;
  if (tirra::training::inWindow(second, hour, minute)) return 1;
  return -1;
}

// An unreadable recording is a sign of use, but a folder problem is not: a channel that is
// switched off and has no other trace stays idle even when its folder is gone.
bool ChannelDay::inUse() const {
  return recordingOn || trainingOn || recordings.kept > 0 || !recordings.unreadable.isEmpty() || pecks > 0 ||
         playbacks() > 0 || !events.isEmpty();
}

// ---------------------------------------------------------------------------------------
// Reading the day

namespace {

// The rows of a statement, each as its column values.
QVector<QVariantList> rowsOf(tirra::db::Connection& conn, const QString& statement, int columns,
                             const QVariantList& bindings = {}) {
  // Copies the whole result, so callers work on plain values after the query object is gone. They
  // pick values by position, so columns has to match the select list of the statement.
  tirra::db::Query q(conn);
  q.open(statement, bindings);
  QVector<QVariantList> rows;
  for (q.first(); !q.eof(); q.next()) {
    QVariantList row;
    for (int c = 0; c < columns; ++c) row << q.value(c);
    rows << row;
  }
  return rows;
}

// Asks the server's catalogue first, because selecting from a table that does not exist would fail
// and end the report. BINARY makes the comparison heed upper and lower case.
bool tableExists(tirra::db::Connection& conn, const QString& table) {
  const QVector<QVariantList> rows =
      rowsOf(conn,
             "SELECT COUNT(*) FROM information_schema.`TABLES` "
             "WHERE `TABLE_SCHEMA` = DATABASE() AND BINARY `TABLE_NAME` = ?",
             1, {table});
  return !rows.isEmpty() && rows[0][0].toInt() > 0;
}

QString dayStartText(const QDate& day) { return day.toString(QStringLiteral("yyyy-MM-dd")) + " 00:00:00"; }

// The pecks and playbacks of one bird on the day, the playbacks into their sessions.
void countRows(tirra::db::Connection& conn, const QDate& day, ChannelDay& ch) {
  // Without a bird there is no name to match rows by, so the counts keep their zeros.
  if (ch.bird.isEmpty()) return;
  const QVector<QVariantList> rows =
      rowsOf(conn,
             "SELECT (`song_played` = ?) AS `peck`, HOUR(`time`) AS `h`, MINUTE(`time`) AS `m`, COUNT(*) "
             "FROM `key_pecks` WHERE `bird_ID` = ? AND `date` = ? GROUP BY `peck`, `h`, `m`",
             4, {QString::fromLatin1(kPeckSong), ch.bird, day});
  // One result row stands for all pecks or all playbacks of one minute: ten playbacks at 09:12
  // arrive as a single row with count 10. That is why counts are added up, and why a minute is the
  // finest step at which a session can be told.
  for (const QVariantList& row : rows) {
    const int count = row[3].toInt();
    if (row[0].toInt() == 1) {
      ch.pecks += count;
      continue;
    }
    // Reads the windows from ch, so the caller has to load the sessions before it calls countRows.
    const int s = sessionHolding(ch.sessions[0].session, ch.sessions[1].session, row[1].toInt(), row[2].toInt());
    if (s < 0)
      ch.otherPlaybacks += count;
    else
      ch.sessions[s].playbacks += count;
  }
}

// Selects the conditions that touch the day, not just those that began in it. For 2 March, one
// open from 1 March 22:00 to 2 March 00:30 is taken, one that ended on 1 March at 23:59 is not,
// and one still open is taken however early it began.
QVector<StationEvent> readEvents(tirra::db::Connection& conn, const QDate& day, const QString& station) {
  const QVector<QVariantList> rows =
      rowsOf(conn,
             "SELECT `channel`, `kind`, `severity`, `began`, `ended`, `text`, `detail` FROM `station_events` "
             "WHERE `station` = ? AND `began` < ? AND (`began` >= ? OR `ended` IS NULL OR `ended` >= ?) "
             "ORDER BY `channel`, `began`, `kind`, `id`",
             7, {station, dayStartText(day.addDays(1)), dayStartText(day), dayStartText(day)});
  QVector<StationEvent> events;
  for (const QVariantList& row : rows) {
    StationEvent e;
    e.channel = row[0].toInt();
    e.kind = row[1].toString();
    e.severity = row[2].toString();
    e.began = row[3].toDateTime();
    // A NULL end becomes an invalid time, which describeSpan words as still open and isoMoment
    // leaves empty.
    e.ended = row[4].isNull() ? QDateTime() : row[4].toDateTime();
    e.text = row[5].toString();
    e.detail = row[6].toString();
    events << e;
  }
  return events;
}

}  // namespace

MorningReport readMorningReport(tirra::db::Connection& conn, const QDate& day, const QString& station) {
  MorningReport report;
  report.day = day;
  report.station = station;
  // Channel c is record c+1 of `channels`, bird row c+3 of `settings` and sessions 2c
  // and 2c+1 (records 2c+1 and 2c+2 of `sessions`), all in primary-key order.
  const QVector<QVariantList> channels =
      rowsOf(conn, "SELECT `id`, `m_lBirdState` FROM `channels` ORDER BY `chan` LIMIT 10", 2);
  const QVector<QVariantList> birds = rowsOf(
      conn, "SELECT `bird_ID`, `input_folder`, `training` FROM `settings` ORDER BY `num` LIMIT 2, 10", 3);
  const QVector<QVariantList> sessions =
      rowsOf(conn,
             "SELECT `enabled`, `start_hour`, `start_min`, `end_hour`, `end_min`, `enable_quota`, `quota` "
             "FROM `sessions` ORDER BY `session_ID` LIMIT 20",
             7);
  // The three lists are matched by position, so the ORDER BY of each statement matters. `channels`
  // sets how many entries the report gets; where another list is shorter, the fields keep their
  // defaults, such as no bird and training off.
  for (int c = 0; c < channels.size(); ++c) {
    ChannelDay ch;
    ch.channel = c + 1;
    ch.letter = channels[c][0].toString();
    // Odd means active: 9 is mode 2 and active, 8 is mode 2 and not. Comparing with 0 also holds
    // for negative odd values, whose remainder is -1.
    ch.recordingOn = channels[c][1].toInt() % 2 != 0;  // 4 x mode + 1 while active
    QString folder;
    if (c < birds.size()) {
      ch.bird = birds[c][0].toString().trimmed();
      folder = birds[c][1].toString();
      ch.trainingOn = birds[c][2].toInt() != 0;
    }
    for (int k = 0; k < 2; ++k) {
      // The fourth channel has c = 3 and so takes the entries 6 and 7.
      const int s = 2 * c + k;
      if (s >= sessions.size()) continue;
      const QVariantList& row = sessions[s];
      SessionRecord& rec = ch.sessions[k].session;
      rec.enabled = row[0].toInt() != 0;
      rec.startHour = row[1].toInt();
      rec.startMinute = row[2].toInt();
      rec.endHour = row[3].toInt();
      rec.endMinute = row[4].toInt();
      rec.quotaEnabled = row[5].toInt() != 0;
      rec.quota = row[6].toInt();
      // Comes after the last stored value is copied and before countRows tests the windows, so the
      // counting and the wording rest on the same values.
      tirra::training::sanitizeLoaded(rec);
    }
    countRows(conn, day, ch);
    // Without a settings row folder is still empty, and the scan reports that no folder is set.
    ch.recordings = recordingsOfDay(folder, ch.letter, day);
    report.channels << ch;
  }
  report.eventsKept = tableExists(conn, QString::fromLatin1(kEventsTable));
  if (report.eventsKept) {
    for (const StationEvent& e : readEvents(conn, day, station)) {
      // Channel numbers start at 1 and the vector at 0. A number with no entry, such as 0 or one
      // above the last channel, goes to the station's list, so no condition is dropped.
      if (e.channel >= 1 && e.channel <= report.channels.size())
        report.channels[e.channel - 1].events << e;
      else
        report.stationEvents << e;
    }
  }
  return report;
}

// ---------------------------------------------------------------------------------------
// Wording

QString formatDuration(double seconds) {
  // Put as a negation so that NaN, for which every comparison is false, also gives "0 s".
  if (!(seconds > 0)) return QStringLiteral("0 s");
  // From 59.95 on, one decimal would round up to "60.0 s". So 59.9 stays in seconds, while 59.96
  // goes on and reads "1 min 00 s".
  if (seconds < 59.95) return QLocale::c().toString(seconds, 'f', 1) + " s";
  const qint64 whole = std::llround(seconds);
  if (whole < 3600) return QStringLiteral("%1 min %2 s").arg(whole / 60).arg(whole % 60, 2, 10, QChar('0'));
  // Adding 30 rounds to the nearest minute before the hours are split off: 7190 s become 120
  // minutes and read "2 h 00 min", where rounding the minutes alone could give 60.
  const qint64 minutes = (whole + 30) / 60;
  return QStringLiteral("%1 h %2 min").arg(minutes / 60).arg(minutes % 60, 2, 10, QChar('0'));
}

QString describeSessionDay(const SessionDay& s) {
  const QString played = plural(s.playbacks, QStringLiteral("playback"), QStringLiteral("playbacks"));
  if (!s.session.enabled) {
    if (s.playbacks == 0) return QStringLiteral("off");
    return QStringLiteral("off, yet %1 in its window").arg(played);
  }
  if (!s.session.quotaEnabled) return played + QStringLiteral(", no quota");
  // The noun follows the quota and not the count: "1 of 50 playbacks", but "0 of 1 playback".
  QString text = QStringLiteral("%1 of %2 %3")
                     .arg(s.playbacks)
                     .arg(s.session.quota)
                     .arg(s.session.quota == 1 ? QStringLiteral("playback") : QStringLiteral("playbacks"));
  // With a quota of 50, a count of 50 adds "quota reached", 53 adds "3 over the quota" and 49 adds
  // nothing.
  if (s.playbacks == s.session.quota)
    text += QStringLiteral(", quota reached");
  else if (s.playbacks > s.session.quota)
    text += QStringLiteral(", %1 over the quota").arg(s.playbacks - s.session.quota);
  return text;
}

QString describeSpan(const QDateTime& began, const QDateTime& ended, const QDate& day) {
  // The date appears only for a moment outside the report's day, so that a span across midnight
  // cannot be taken for one within the day.
  auto moment = [&](const QDateTime& t) {
    return t.toString(t.date() == day ? QStringLiteral("HH:mm") : QStringLiteral("yyyy-MM-dd HH:mm"));
  };
  if (!ended.isValid()) return QStringLiteral("since %1, still open").arg(moment(began));
  return moment(began) + kDash + moment(ended);
}

QString describeChannels(const QVector<int>& channels) {
  // Runs of three or more read "7 to 10".
  QStringList parts;
  // Each pass takes the longest run of consecutive numbers from i to j and goes on behind it. Runs
  // are found only in ascending input, which is how reportText collects its idle channels.
  for (int i = 0; i < channels.size();) {
    int j = i;
    while (j + 1 < channels.size() && channels[j + 1] == channels[j] + 1) ++j;
    // j - i is one less than the length of the run. The pair 3, 4 gives 1, stays two parts and
    // reads "3 and 4"; 7 to 10 gives 3 and becomes one part.
    if (j - i >= 2) {
      parts << QStringLiteral("%1 to %2").arg(channels[i]).arg(channels[j]);
    } else {
      for (int k = i; k <= j; ++k) parts << QString::number(channels[k]);
    }
    i = j + 1;
  }
  // An empty list ends here as an empty text, and takeLast below is reached only with two parts or
  // more.
  if (parts.size() <= 1) return parts.join(QString());
  const QString last = parts.takeLast();
  return parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

namespace {

QString folderText(const DayRecordings& r) {
  // "no folder is set" stands alone. The other problems from recordingsOfDay are worded to follow
  // the folder's name, as in "folder X is missing", so a new one has to read well there too.
  if (r.folder.trimmed().isEmpty()) return r.problem;
  // Both texts go in with one arg call, which leaves a "%1" inside a folder's name as it is.
  QString text = QStringLiteral("folder %1 %2").arg(r.folder, r.problem);
  if (!r.local.isEmpty() && r.local != r.folder) text += QStringLiteral(" (%1)").arg(r.local);
  return text;
}

QString recordingsText(const DayRecordings& r) {
  // Comes before the count is looked at, since "none kept" would be a false statement about a
  // folder that was not read.
  if (!r.problem.isEmpty()) return folderText(r);
  QString text = r.kept == 0 ? QStringLiteral("none kept")
                             : QStringLiteral("%1 kept, %2 in all").arg(r.kept).arg(formatDuration(r.seconds));
  // Only the first file is named here; reportCsvRows lists them all.
  if (!r.unreadable.isEmpty())
    text += QStringLiteral("; %1 without a length (%2)")
                .arg(plural(r.unreadable.size(), QStringLiteral("file"), QStringLiteral("files")),
                     r.unreadable.first() + (r.unreadable.size() > 1 ? QStringLiteral(", ...") : QString()));
  return text;
}

const int kLabelWidth = 13;

// Pads the label to 12 characters and adds a space, so the texts line up. A longer label would
// push its text to the right and not be cut.
QString line(const QString& label, const QString& text) {
  return QStringLiteral("  ") + label.leftJustified(kLabelWidth - 1) + ' ' + text + '\n';
}

QString conditionsText(const QVector<StationEvent>& events, const QDate& day, bool kept, bool stationLevel) {
  // kept changes only the wording of an empty list, so that a database without the table is not
  // read as a day without trouble.
  if (events.isEmpty()) return line(QStringLiteral("Conditions"), kept ? QStringLiteral("none")
                                                                       : QStringLiteral("none (the database keeps no conditions yet)"));
  QString text = line(QStringLiteral("Conditions"), QString::number(events.size()));
  for (const StationEvent& e : events) {
    text += QStringLiteral("    ") + e.severity.leftJustified(8) + ' ' + e.kind.leftJustified(15) + ' ' +
            describeSpan(e.began, e.ended, day);
    // A row of a channel the station has no row for shows under the station, named.
    if (stationLevel && e.channel != 0) text += QStringLiteral(" (channel %1)").arg(e.channel);
    if (!e.text.isEmpty()) text += QStringLiteral(": ") + e.text;
    text += '\n';
  }
  return text;
}

QString windowOf(const SessionRecord& s) { return QString::fromStdString(tirra::training::describeWindow(s)); }

// A window for a script: "09:00-16:00".
QString plainWindow(const SessionRecord& s) {
  auto hm = [](int h, int m) {
    return QStringLiteral("%1:%2").arg(h, 2, 10, QChar('0')).arg(m, 2, 10, QChar('0'));
  };
  return hm(s.startHour, s.startMinute) + '-' + hm(s.endHour, s.endMinute);
}

// The end of an open condition is invalid and gives an empty CSV field.
QString isoMoment(const QDateTime& t) {
  return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

}  // namespace

QString reportText(const MorningReport& report) {
  QString text = QStringLiteral("Morning report of station %1 for %2, %3\n")
                     .arg(report.station, QLocale::c().dayName(report.day.dayOfWeek()),
                          report.day.toString(QStringLiteral("yyyy-MM-dd")));
  // Idle channels get no block of their own; their numbers are gathered here for one line after
  // the blocks.
  QVector<int> idle;
  for (const ChannelDay& ch : report.channels) {
    if (!ch.inUse()) {
      idle << ch.channel;
      continue;
    }
    text += '\n';
    text += QStringLiteral("Channel %1  %2\n").arg(ch.channel).arg(ch.bird.isEmpty() ? QStringLiteral("(no bird)")
                                                                                    : ch.bird);
    text += line(QStringLiteral("Recordings"), recordingsText(ch.recordings));
    text += line(QStringLiteral("Pecks"), QString::number(ch.pecks));
    for (int k = 0; k < 2; ++k) {
      const SessionDay& s = ch.sessions[k];
      // A session that is off and gave nothing is just "off": its window says nothing then.
      const bool idleSession = !s.session.enabled && s.playbacks == 0;
      text += line(QStringLiteral("Session %1").arg(k + 1),
                   idleSession ? describeSessionDay(s) : windowOf(s.session) + ": " + describeSessionDay(s));
    }
    if (ch.otherPlaybacks > 0)
      text += line(QStringLiteral("Other"),
                   plural(ch.otherPlaybacks, QStringLiteral("playback"), QStringLiteral("playbacks")) +
                       QStringLiteral(" outside both windows"));
    text += conditionsText(ch.events, report.day, report.eventsKept, false);
  }
  if (report.channels.isEmpty()) text += QStringLiteral("\nThe database has no channel rows.\n");
  if (!idle.isEmpty())
    text += QStringLiteral("\nNot in use: %1 %2\n")
                .arg(idle.size() == 1 ? QStringLiteral("channel") : QStringLiteral("channels"), describeChannels(idle));
  text += QStringLiteral("\nStation\n");
  // Written even when the list is empty, so every report ends with the state of the station.
  text += conditionsText(report.stationEvents, report.day, report.eventsKept, true);
  return text;
}

// The order of these nine names is also the order in which the fact and conditions lambdas of
// reportCsvRows fill a row, so a change of columns has to be made in all three.
QStringList reportCsvHeader() {
  return {"date", "channel", "bird", "fact", "value", "severity", "began", "ended", "text"};
}

QVector<QStringList> reportCsvRows(const MorningReport& report) {
  const QString date = report.day.toString(QStringLiteral("yyyy-MM-dd"));
  QVector<QStringList> rows;
  // Leaves severity, began and ended empty, as only condition rows use them.
  auto fact = [&](int channel, const QString& bird, const QString& name, const QString& value,
                  const QString& text = QString()) {
    rows << QStringList{date, QString::number(channel), bird, name, value, {}, {}, {}, text};
  };
  // The channel number comes from the event itself, so a condition in the station's list that
  // names an unknown channel 12 still shows 12, with an empty bird.
  auto conditions = [&](const QString& bird, const QVector<StationEvent>& events) {
    for (const StationEvent& e : events)
      rows << QStringList{date,   QString::number(e.channel), bird, QStringLiteral("condition"), e.kind, e.severity,
                          isoMoment(e.began), isoMoment(e.ended), e.text};
  };
  for (const ChannelDay& ch : report.channels) {
    if (!ch.inUse()) continue;
    const DayRecordings& r = ch.recordings;
    // When the folder could not be looked at, the values of both recording rows stay empty and are
    // not 0, so a script can tell "unknown" from "none".
    const bool looked = r.problem.isEmpty();
    QString note = looked ? QString() : folderText(r);
    if (looked && !r.unreadable.isEmpty())
      note = QStringLiteral("without a length: ") + r.unreadable.join(QStringLiteral("; "));
    fact(ch.channel, ch.bird, QStringLiteral("recordings"), looked ? QString::number(r.kept) : QString(), note);
    // A folder problem is noted on this row too, but the list of files without a length stands on
    // the recordings row alone.
    fact(ch.channel, ch.bird, QStringLiteral("recorded_seconds"),
         looked ? QLocale::c().toString(r.seconds, 'f', 1) : QString(), looked ? QString() : note);
    fact(ch.channel, ch.bird, QStringLiteral("pecks"), QString::number(ch.pecks));
    for (int k = 0; k < 2; ++k) {
      const SessionDay& s = ch.sessions[k];
      const QString prefix = QStringLiteral("session%1_").arg(k + 1);
      fact(ch.channel, ch.bird, prefix + "window", plainWindow(s.session),
           s.session.enabled ? windowOf(s.session) : QStringLiteral("off"));
      // A quota of 50 in force gives the value 50; a session that is on without a quota gives an
      // empty value and the text "no quota"; one that is off leaves both empty.
      fact(ch.channel, ch.bird, prefix + "quota",
           s.session.enabled && s.session.quotaEnabled ? QString::number(s.session.quota) : QString(),
           s.session.enabled && !s.session.quotaEnabled ? QStringLiteral("no quota") : QString());
      fact(ch.channel, ch.bird, prefix + "playbacks", QString::number(s.playbacks), describeSessionDay(s));
    }
    fact(ch.channel, ch.bird, QStringLiteral("other_playbacks"), QString::number(ch.otherPlaybacks));
    conditions(ch.bird, ch.events);
  }
  conditions(QString(), report.stationEvents);
  // Tells a script why there are no condition rows. The row is written only when the table is
  // absent, under channel 0 for the station.
  if (!report.eventsKept)
    fact(0, QString(), QStringLiteral("conditions_kept"), QStringLiteral("no"),
         QStringLiteral("the database has no station_events table"));
  return rows;
}

// Puts the lines together itself, because csvDocument would start them with the mark.
QByteArray reportCsv(const MorningReport& report) {
  QByteArray out = csvLine(reportCsvHeader()).toUtf8() + "\r\n";
  for (const QStringList& row : reportCsvRows(report)) out += csvLine(row).toUtf8() + "\r\n";
  return out;
}

}  // namespace tirra::records
