#pragma once
// The morning report: what each channel did on one day, as a technician reads it over
// coffee or a lab script reads it as CSV. The recordings kept in the channel's stage-1
// folder (their number and length, from the WAV headers), the bird's pecks, the playbacks
// of each daily session against its quota, and the health conditions the station kept in
// `station_events`.
//
// The gathering reads the database and the folders; everything else is plain functions
// over the plain data below, so the counting and wording rules are tested alone.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <optional>

#include "persistence/dataaccess.h"
#include "training/rules/session_record.h"

namespace tirra::records {

// What the name of a kept recording tells: the station names each file
// "<bird>_<letter>_<yyyy-MM-dd>_<hh-mm-ss-zzz>.wav" after the moment of its first sample
// ("_2", "_3" ... added when the name was taken). The bird's name may hold underscores,
// so the name is read from its end.
struct RecordingName {
  QString bird;
  QString letter;
  QDateTime start;
};
// Nothing for a file the station did not name (another program's, a ".part" copy).
std::optional<RecordingName> parseRecordingName(const QString& fileName);

// The length of the sound of a WAV file, from its headers (the "fmt " and "data"
// chunks); problem says why there is none (not a WAV file, cut short, no sound format
// the length can be told from). A data size beyond what the file holds (a file whose
// header was never finished) counts the sound the file does hold.
struct WavLength {
  double seconds = 0;
  QString problem;
};
WavLength wavLength(const QString& localFile);

// The recordings of one channel on one day.
struct DayRecordings {
  QString folder;    // the stage-1 folder as stored (c:\tirra\in1)
  QString local;     // the folder of this machine it stands for
  QString problem;   // why the folder could not be looked at (missing, not a folder, ...)
  int kept = 0;
  double seconds = 0;
  QStringList unreadable;  // "<file>: <why>" for files named as recordings whose length is unknown
};
// The channel's files of that day in its stage-1 folder: files the station named, with
// the channel's letter (a folder may serve several channels) and the day's date.
DayRecordings recordingsOfDay(const QString& storedFolder, const QString& letter, const QDate& day);

// One of the channel's two daily sessions as stored, and the playbacks of the day that
// fell in its window.
struct SessionDay {
  SessionRecord session;  // enabled, window, quota (sanitized as the station loads it)
  int playbacks = 0;
};
// Which of a channel's sessions (0: session 1, 1: session 2) a playback at hour:minute
// counts for: the one whose window holds that time, session 1 when both do; -1 when
// neither does.
int sessionHolding(const SessionRecord& first, const SessionRecord& second, int hour, int minute);

// One row of station_events.
struct StationEvent {
  int channel = 0;  // 1..10, 0 for the station itself
  QString kind;
  QString severity;
  QDateTime began;
  QDateTime ended;  // invalid: still open
  QString text;
  QString detail;
};

struct ChannelDay {
  int channel = 0;  // 1..10
  QString letter;   // the channel's letter (channels.id)
  QString bird;
  bool recordingOn = false;  // the channel is activated (its stored state)
  bool trainingOn = false;   // its Train switch (settings.training)
  DayRecordings recordings;
  int pecks = 0;
  std::array<SessionDay, 2> sessions{};
  int otherPlaybacks = 0;  // in neither session's window
  QVector<StationEvent> events;

  int playbacks() const { return sessions[0].playbacks + sessions[1].playbacks + otherPlaybacks; }
  // Listed in the report: it records or trains, or the day left anything of it
  // (recordings, rows, conditions). A channel that does neither is named as not in use.
  bool inUse() const;
};

struct MorningReport {
  QDate day;
  QString station;
  bool eventsKept = true;  // false: the database has no station_events table (yet)
  QVector<ChannelDay> channels;         // the channels the database has rows for, 1 first
  QVector<StationEvent> stationEvents;  // the station's own conditions (channel 0 or unknown)
};

// Reads everything of the day: channel rows (channels, settings bird rows, sessions),
// key_pecks counted by the server, station_events of `station`, and each channel's
// stage-1 folder. Throws tirra::StationError with the server's text when a statement fails.
MorningReport readMorningReport(tirra::db::Connection& conn, const QDate& day, const QString& station);

// "0 s", "4.2 s", "12 min 05 s", "2 h 03 min".
QString formatDuration(double seconds);
// "37 of 50 playbacks", "50 of 50 playbacks, quota reached", "12 playbacks, no quota",
// "off", "off, yet 3 playbacks in its window".
QString describeSessionDay(const SessionDay& s);
// When a condition was open, seen from the report's day: "09:12 – 11:40",
// "since 09:12, still open", "since 2026-03-01 22:00, still open", "23:10 – 2026-03-03 01:00".
QString describeSpan(const QDateTime& began, const QDateTime& ended, const QDate& day);
// The channel numbers as a person reads them: "3", "3 and 5", "2, 5 and 7 to 10".
QString describeChannels(const QVector<int>& channels);

// The report for a person: a heading, one block per channel in use, the channels not in
// use, the station's own conditions.
QString reportText(const MorningReport& report);
// The report for a script: one line per fact of a channel (recordings, recorded_seconds,
// pecks, session1_window, session1_quota, session1_playbacks, the same for session 2,
// other_playbacks, condition), under the header reportCsvHeader().
QStringList reportCsvHeader();
QVector<QStringList> reportCsvRows(const MorningReport& report);
// Header and rows as CSV text (records/data/csv.h), CRLF line ends, without the
// byte-order mark of the exported files: it is read from a pipe, not opened by a spreadsheet.
QByteArray reportCsv(const MorningReport& report);

}  // namespace tirra::records
