#pragma once
// From looks at the station to the facts the rules read: counters taken every few
// seconds become "flat since", "pressed since", "the last minute's share" and so on.
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>

#include "health/rules/health_rules.h"

namespace tirra::health {

// One look at a channel: what its recording reported, cumulative since recording started.
struct ChannelLook {
  bool recordingOn = false;
  std::uint64_t samplesProcessed = 0;
  std::uint64_t samplesAboveFloor = 0;   // louder than -80 dBFS
  std::uint64_t samplesAtFullScale = 0;
  std::int64_t recordingsKept = 0;
  bool inputFailed = false;
  std::array<bool, 2> keyPressed{};
};

// One look at a training session (sessions 2c and 2c+1 belong to channel c).
struct SessionLook {
  bool active = false;        // it began and its window has not passed
  int control = 0;            // 0 passive, 1 key 1, 2 key 2, 3 either key
  int songsPlayed = 0;        // since it began
  std::string window;         // "07:00 – 09:00"
};

// One look at the station.
struct StationLook {
  std::int64_t now = 0;  // seconds on the station's clock
  std::array<ChannelLook, 10> channels;
  bool lightsOn = true;
  int rowsWaiting = 0;
  std::int64_t steadyMs = 0;      // a clock that never jumps, for the ticks' share
  std::int64_t keyTicksRun = -1;  // the key clock's ticks so far, -1 while it does not run
  int keyTickIntervalMs = 100;
  std::int64_t day = 0;           // the station's local date as a day number (0: from now)
  std::array<SessionLook, 20> sessions;
  std::array<std::uint64_t, 20> keyPresses{};  // presses of key 2c+k since the station started
  // The database server at this look: 1 answered, 0 did not (why says what it said),
  // -1 not asked at this look.
  int serverAnswered = -1;
  std::string serverWhy;
};

// A folder as the disk shows it at a look.
struct FolderLook {
  std::string path;
  int channel = 0;
  bool writable = true;
  std::string whyNot;
  std::int64_t freeBytes = -1;
};

class FactsCollector {
 public:
  // Takes a look; the facts follow from it and the looks before.
  void look(const StationLook& look, const std::vector<FolderLook>& folders);
  const StationFacts& facts() const { return facts_; }

 private:
  struct Channel {
    bool recordingOn = false;
    std::int64_t keptCount = 0;
    std::uint64_t processed = 0, aboveFloor = 0;
    std::deque<std::array<std::int64_t, 3>> minute;  // (time, processed, at full scale)
  };
  struct FolderStart {
    std::int64_t at = 0;
    std::int64_t freeBytes = 0;
    std::int64_t day = 0;
  };
  std::array<Channel, 10> channels_;
  // A session's window as the looks saw it: open while the session is active, then its
  // outcome for the day it passed.
  struct SessionWatch {
    bool active = false;
    int mostPlayed = 0;
    std::uint64_t pressesAtStart = 0;
    std::int64_t endedDay = -1;
    std::int64_t endedAt = 0;
    bool playedNothing = false;
    int pecks = 0;
    std::optional<int> pecksDayBefore;
    std::string window;
  };
  void watchSessions(const StationLook& look, std::int64_t day);

  std::array<SessionWatch, 20> sessions_;
  std::map<std::string, FolderStart> folderStarts_;  // the first look of the day at each folder
  std::deque<std::pair<std::int64_t, std::int64_t>> ticks_;  // (steady ms, key ticks run)
  std::int64_t lastNow_ = 0;
  StationFacts facts_;
};

}  // namespace tirra::health
