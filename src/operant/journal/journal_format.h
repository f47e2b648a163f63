#pragma once
// The key-peck journal's file: UTF-8 text, one line per record, each line ending in a
// CRC-32 of what precedes it, fields separated by tabs (a tab, newline, carriage return
// or backslash inside a value is written as \t, \n, \r or \\):
//
//   J <journal id> <next sequence> <crc>        the header, first line of the file
//   R <sequence> <database> <bird> <key> <song> <date> <time> <crc>
//                                              a key_pecks row waiting for the server
//   E <sequence> <database> <station> <channel> <kind> <severity> <began> <ended> <text> <detail> <crc>
//                                              a station_events row (a health condition
//                                              began, or ended) waiting for the server
//   F <sequence> <database> <station> <channel> <bird> <at> <target> <score> <delivered> <delay> <arrival> <crc>
//                                              a feedback_events row (a match of a channel's
//                                              song target, answered or a catch)
//   A <sequence> <database> <station> <channel> <bird> <played at> <song> <arrival> <crc>
//                                              a playback_arrivals row (a playback as the
//                                              channel's microphone heard it)
//   H <sequence> <database> <json> <crc>       a heartbeat of the station for its table
//                                              `stations` (tirra::lab::toJson, compact)
//   D <sequence> <crc>                         every row up to this sequence is written
//
// Sequences rise by one per row and never start again for a journal id: the server keeps
// the last sequence it took from each journal (table key_peck_journal), and rows at or
// below it are not written twice. A heartbeat overwrites its station's rows, so of the
// heartbeats of one station that wait only the newest is sent; the older ones are marked
// done with it. A last line without its newline (a write cut short by a power cut or a
// kill) is ignored; other lines that do not read back are counted as damaged.
#include <QByteArray>
#include <QString>
#include <QVector>
#include <optional>

#include "lab/rows/heartbeat.h"

namespace tirra::operant {

// One row of the key_pecks table as the station logs it.
struct KeyPeckRow {
  QString bird;  // bird_ID
  int key = 0;   // key_pecked: 1 or 2 the key, 0 passive playback, -1 both keys
  QString song;  // song_played: "keypeck event" or the played file's name
  QString date;  // date, yyyy-mm-dd
  QString time;  // time, hh:mm:ss

  bool operator==(const KeyPeckRow&) const = default;
};

// One row of the station's own table station_events: a health condition as it began
// (ended empty) or as it ended. Both are written as one row of the table, keyed by the
// station, channel, kind, detail, severity and beginning.
struct StationEventRow {
  QString station;
  int channel = 0;   // 1..10, 0 for the station itself
  QString kind;
  QString severity;  // "warning" or "alarm"
  QString began;     // yyyy-MM-dd hh:mm:ss
  QString ended;     // empty while it lasts
  QString text;
  QString detail;    // what tells two conditions of a kind and channel apart (a key, a folder)

  bool operator==(const StationEventRow&) const = default;
};

// One row of the station's own table feedback_events: a match of a channel's song target.
struct FeedbackEventRow {
  QString station;
  int channel = 0;        // 1..10
  QString bird;
  QString at;             // the target's end: yyyy-MM-dd hh:mm:ss.zzz
  QString target;         // the target's name
  double score = 0;
  bool delivered = false; // false: a catch, answered by nothing
  double delayMs = -1;    // from the target's end to the answer's first sample; < 0: none
  double arrivalMs = -1;  // from the target's end to the answer's arrival at the input; < 0: not heard

  bool operator==(const FeedbackEventRow&) const = default;
};

// One row of the station's own table playback_arrivals: a playback of a channel and when
// its microphone heard it.
struct PlaybackArrivalRow {
  QString station;
  int channel = 0;
  QString bird;
  QString playedAt;       // yyyy-MM-dd hh:mm:ss.zzz
  QString song;           // the played file's name, as key_pecks has it
  double arrivalMs = -1;  // from its first sample leaving the device to its arrival; < 0: not heard

  bool operator==(const PlaybackArrivalRow&) const = default;
};

// A row in the journal: its sequence, the database it goes to, and either a key_pecks row,
// a station_events row, a feedback_events row or a heartbeat.
struct JournalEntry {
  qint64 sequence = 0;
  QString database;
  KeyPeckRow row;
  std::optional<StationEventRow> event = std::nullopt;        // set for a station_events row
  std::optional<tirra::lab::StationBeat> beat = std::nullopt;  // set for a heartbeat
  std::optional<FeedbackEventRow> feedback = std::nullopt;     // set for a feedback_events row
  std::optional<PlaybackArrivalRow> arrival = std::nullopt;    // set for a playback_arrivals row
};

// The longest file name the `song_played` column keeps (char(80)).
inline constexpr int kSongPlayedLength = 80;
// A played file's name as its row keeps it: a longer name is cut to the column's length,
// ending in "..." so that a reader sees it was cut (the server would refuse it whole).
QString songForRow(const QString& song);

QByteArray headerLine(const QString& journalId, qint64 nextSequence);
// An R line; an E line for an event, an F line for a feedback event, an H line for a heartbeat.
QByteArray rowLine(const JournalEntry& entry);
QByteArray doneLine(qint64 upToSequence);

// What a journal file holds.
struct JournalContents {
  QString journalId;              // empty when the file has no readable header
  qint64 nextSequence = 1;        // above every sequence the file has used
  qint64 doneUpTo = 0;            // the highest done mark
  QVector<JournalEntry> waiting;  // rows above doneUpTo, in sequence order
  QByteArrayList damagedLines;    // complete lines that did not read back
  qint64 intactBytes = 0;         // length of the file up to its last complete line
  QByteArray cutShort;            // a last line without its newline (dropped)
};

JournalContents readJournal(const QByteArray& bytes);

// Tab-separated fields with the journal's escapes: for the file of rows the server
// refused, which a person reads.
QByteArray escapedFields(const QStringList& fields);

}  // namespace tirra::operant
