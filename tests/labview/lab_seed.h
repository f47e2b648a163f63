#pragma once
// A lab as the stations leave it in the shared database, for the lab view's tests: three
// stations written with the stations' own heartbeat statement, an open and an ended health
// condition, a bird's key-peck rows, its channel's sessions and a published sonogram.
#include <QString>

#include "support/testdb.h"

namespace tirra::test {

// What the seeded lab holds, for the checks.
namespace seeded {
inline const QString kLost = "box-lost";      // last heartbeat 10 minutes ago
inline const QString kRed = "box-red";        // channel 2 red, with an open alarm
inline const QString kCalm = "box-calm";      // all well
inline const QString kCalmBird = "calmbird";  // box-calm's channel 1
inline const QString kAlarmText = "Channel 2: the input is flat (digital silence) since 09:12";
inline const QString kEndedText = "Channel 3: clipping ended long ago";
inline constexpr int kCalmPecks = 42;  // today's count in its heartbeat
inline constexpr int kCalmPlaybacks = 7;
inline constexpr int kCalmQuota = 10;
inline constexpr int kCalmKept = 5;
// Its key_pecks rows: pecks in two hours, playbacks in one, within the last two days.
inline constexpr int kChartPecks = 8;
inline constexpr int kChartPlaybacks = 2;
inline constexpr int kPeckHours = 2;
inline constexpr int kPlaybackHours = 1;
inline constexpr int kSonogramWidth = 240;
}  // namespace seeded

void seedLab(const FreshDatabase& db);

// The server's clock moved by `seconds`, as the stations' heartbeats write it.
QString serverTime(const FreshDatabase& db, int seconds = 0);

// Writes a station's heartbeat as a station does: channel 0 and ten channels. One
// channel (1..10) gets the values given, the others are unused.
struct BeatChannel {
  int channel = 1;
  QString bird;
  QString recording = "recording";
  QString health = "green";
  int pecks = 0, playbacks = 0, quota = 0, kept = 0;
  QString lastKept;
  bool training = false;
  int session = 0;
};
void writeHeartbeat(const FreshDatabase& db, const QString& station, const QString& lastSeen, bool closed,
                    const QString& stationHealth, const QList<BeatChannel>& channels);

}  // namespace tirra::test
