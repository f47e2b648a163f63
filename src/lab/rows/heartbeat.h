#pragma once
// A station's heartbeat: what the lab view shows of one station, written every 30 s (and
// at the start and the close) as one statement to the station's own table `stations`:
// one row for the station itself (channel 0) and one per channel (1..10), keyed by the
// station's name and the channel, each overwritten by the next heartbeat.
//
// The same rows are made by the station, by the load tool that plays many stations, and
// read by tirra-lab; this file is where their shape is said once.
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <optional>

namespace tirra::lab {

inline constexpr int kChannels = 10;

// A channel as the lab sees it.
struct ChannelBeat {
  QString bird;
  QString recording;      // "recording", "stopped", "failed" (its device, or its folders
                          // cannot take recordings), "off" (not in use)
  QString input;          // the input's description: a device's name or a file input's file
  int keptToday = 0;      // recordings kept today (since the station's start, if later)
  QString lastKept;       // yyyy-MM-dd hh:mm:ss of the newest kept today; empty when none
  bool training = false;  // the channel's Train switch
  int sessionActive = 0;  // 1 or 2 while a session runs, else 0
  int pecksToday = 0;     // presses read on the channel's two keys today (since the start)
  int playbacksToday = 0; // playbacks of both sessions today (since the start)
  int quotaToday = 0;     // both sessions' quotas (0: no quota)
  QString health;         // "green", "amber" or "red"

  bool operator==(const ChannelBeat&) const = default;
};

struct StationBeat {
  QString station;         // the station's name (stationName())
  QString version;         // the program's version
  QString started;         // yyyy-MM-dd hh:mm:ss the program started
  QString lastSeen;        // yyyy-MM-dd hh:mm:ss of this heartbeat
  bool engineRunning = false;
  bool closed = false;     // the close's heartbeat: the station was closed, not lost
  QString health;          // the station's own light
  std::array<ChannelBeat, kChannels> channels{};

  bool operator==(const StationBeat&) const = default;
};

// The table, made where it is missing. Its primary key makes every heartbeat an
// overwrite of the station's eleven rows, so the server's work per heartbeat stays the
// same however long the station runs.
extern const char* const kCreateStationsTable;

// The one statement of a heartbeat: eleven rows inserted or overwritten, with
// heartbeatValues' values bound in order.
QString heartbeatStatement();
QVariantList heartbeatValues(const StationBeat& beat);

// The heartbeat as the journal keeps it (compact JSON), and back; nullopt when the text
// is not a heartbeat.
QByteArray toJson(const StationBeat& beat);
std::optional<StationBeat> fromJson(const QByteArray& json);

// Pictures of a station's last kept recordings, published for the lab view: a few per
// channel, the oldest removed as new ones come.
extern const char* const kCreateSonogramsTable;
inline constexpr int kSonogramsPerChannel = 5;

}  // namespace tirra::lab
