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

// One look at the station.
struct StationLook {
  std::int64_t now = 0;  // seconds on the station's clock
  std::array<ChannelLook, 10> channels;
  bool lightsOn = true;
  int rowsWaiting = 0;
  std::int64_t steadyMs = 0;      // a clock that never jumps, for the ticks' share
  std::int64_t keyTicksRun = -1;  // the key clock's ticks so far, -1 while it does not run
  int keyTickIntervalMs = 100;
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
  std::map<std::string, FolderStart> folderStarts_;  // the first look of the day at each folder
  std::deque<std::pair<std::int64_t, std::int64_t>> ticks_;  // (steady ms, key ticks run)
  std::int64_t lastNow_ = 0;
  StationFacts facts_;
};

}  // namespace tirra::health
