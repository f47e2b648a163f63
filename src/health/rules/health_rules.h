#pragma once
// The station's health: what a technician checks on a morning round, as rules over plain
// facts. The monitor gathers the facts (health/monitor), the rules say which conditions
// are open, and the tracker says which began and which ended since the last look.
//
// Plain C++, no Qt: the rules are tested by tables of cases.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tirra::health {

enum class Kind {
  ChannelSilent,      // recording on, lights on, no recording kept for hours
  InputDead,          // the input's level flat (digital silence or below -80 dBFS)
  InputClipping,      // too many samples at full scale over a minute
  DeviceFailed,       // the channel's sound device failed and is being opened again
  KeyStuck,           // a key read pressed for too long
  FolderNotWritable,  // a temporary or stage-1 folder that cannot be written
  DiskLow,            // free space for less than a day (warning) or an hour (alarm) of recording
  RowsWaiting,        // key-peck rows waiting for the server too long
  TickBehind,         // the keys' tick held below its share over a minute
  KeySilent,          // a key session's window passed with no peck, where the bird pecked the day before
  SessionPlayedNothing,  // a session that began and played nothing all its window
  ServerAway,         // the database server does not answer
};

enum class Severity { Warning, Alarm };

// The name a condition is known by (in station_events, alerts and the list).
const char* kindName(Kind kind);
const char* severityName(Severity severity);

// Each rule's threshold, as a lab may change it.
struct Settings {
  int silentHours = 4;
  int deadMinutes = 10;
  double clippedPercent = 1.0;    // of the last minute's samples
  int keyStuckSeconds = 60;
  double diskWarningHours = 24;   // of recording at today's rate
  double diskAlarmHours = 1;
  int rowsWaitingMinutes = 5;
  double tickHeldPercent = 99.0;  // of the last minute's ticks
  int serverAwayMinutes = 2;
};

// Times are seconds on the station's clock; 0 means "not so".
struct ChannelFacts {
  bool recordingOn = false;          // the channel records (on, and recording started)
  std::int64_t lastKeptAt = 0;       // the last recording kept, or when recording began
  std::int64_t flatSince = 0;        // the input has been flat since
  double clippedPercent = 0;         // of the last minute's samples at full scale
  std::int64_t deviceFailedSince = 0;
  std::array<std::int64_t, 2> keyPressedSince{};  // keys 1 and 2
};

struct FolderFacts {
  std::string path;     // as the channel names it
  int channel = 0;      // 0..9
  bool writable = true;
  std::string whyNot;   // the system's reason when not writable
  std::int64_t freeBytes = -1;      // -1 unknown
  double bytesPerHour = 0;          // today's rate of recording into it (all its channels)
};

// A training session's window as it went today. Sessions are numbered 0 and 1 per channel.
struct SessionFacts {
  int channel = 0;
  int session = 0;
  std::string window;               // "07:00 – 09:00", as the session list shows it
  std::int64_t windowEndedAt = 0;   // today's window has passed (0: not yet today)
  bool keyed = false;               // its playbacks are asked for by pecks
  bool playedNothing = false;       // it began and played nothing all window
  int pecksInWindow = 0;            // on its keys
  std::optional<int> pecksDayBefore;  // in the day before's window, when the station saw it
};

struct StationFacts {
  std::array<ChannelFacts, 10> channels;
  bool lightsOn = true;
  std::vector<FolderFacts> folders;
  std::int64_t rowsWaitingSince = 0;  // the oldest key-peck row still waiting
  int rowsWaiting = 0;
  std::optional<double> tickHeldPercent;  // of the last minute, once a minute has passed
  std::vector<SessionFacts> sessions;       // those whose window passed today
  std::int64_t serverAwaySince = 0;         // the first look the server did not answer
  std::string serverWhy;                    // what the server (or the network) said
};

// One open condition. `channel` is 0..9, or -1 for the station.
struct Condition {
  Kind kind = Kind::ChannelSilent;
  int channel = -1;
  Severity severity = Severity::Warning;
  std::int64_t since = 0;
  std::string text;     // for a person: what, where and since when
  std::string detail;   // what tells two conditions of a kind and channel apart (a key, a folder)

  // The condition's identity: the same condition at the next evaluation.
  std::string identity() const;
};

// The conditions open at `now`.
std::vector<Condition> evaluate(const StationFacts& facts, const Settings& settings, std::int64_t now);

// The open conditions over time.
class Tracker {
 public:
  struct Change {
    Condition condition;  // as it began, or as it was when it ended
    bool began = false;
    std::int64_t at = 0;  // when it began (its since) or ended
  };
  // The conditions open now; what began and what ended since the last update. A condition
  // whose severity changes ends and begins again.
  std::vector<Change> update(const std::vector<Condition>& open, std::int64_t now);
  const std::vector<Condition>& open() const { return open_; }

 private:
  std::vector<Condition> open_;
};

// The worst severity among the open conditions of a channel (-1: the station's own);
// nothing when none is open.
std::optional<Severity> worstOf(const std::vector<Condition>& open, int channel);

// A light's colour as the lab's tables and pages name it: "green" with nothing open,
// "amber" for a warning, "red" for an alarm.
const char* lightName(std::optional<Severity> worst);

}  // namespace tirra::health
