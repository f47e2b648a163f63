#include "health/rules/facts.h"

#include <algorithm>

namespace tirra::health {

namespace {
constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kDay = 24 * 3600;
}  // namespace

void FactsCollector::look(const StationLook& look, const std::vector<FolderLook>& folders) {
  const std::int64_t now = look.now;
  for (int c = 0; c < 10; ++c) {
    const ChannelLook& l = look.channels[c];
    Channel& ch = channels_[c];
    ChannelFacts& f = facts_.channels[c];
    f.recordingOn = l.recordingOn;
    if (!l.recordingOn) {
      ch = Channel{};
      const auto keys = f.keyPressedSince;
      f = ChannelFacts{};
      f.keyPressedSince = keys;
    } else {
      // Recording began (or the counters began again): the silence is counted from now.
      if (!ch.recordingOn || l.samplesProcessed < ch.processed) {
        ch = Channel{};
        ch.recordingOn = true;
        ch.keptCount = l.recordingsKept;
        ch.processed = l.samplesProcessed;
        ch.aboveFloor = l.samplesAboveFloor;
        f.lastKeptAt = now;
        f.flatSince = 0;
      } else {
        if (l.recordingsKept != ch.keptCount) f.lastKeptAt = now;
        // Sound came in and none of it was above the floor: flat since the last look.
        if (l.samplesProcessed > ch.processed) {
          if (l.samplesAboveFloor > ch.aboveFloor)
            f.flatSince = 0;
          else if (f.flatSince == 0)
            f.flatSince = lastNow_ > 0 ? lastNow_ : now;
        }
        ch.keptCount = l.recordingsKept;
        ch.processed = l.samplesProcessed;
        ch.aboveFloor = l.samplesAboveFloor;
      }
      ch.minute.push_back({now, std::int64_t(l.samplesProcessed), std::int64_t(l.samplesAtFullScale)});
      while (ch.minute.size() > 1 && now - ch.minute[1][0] >= kMinute) ch.minute.pop_front();
      const auto& first = ch.minute.front();
      const std::int64_t processed = std::int64_t(l.samplesProcessed) - first[1];
      f.clippedPercent = now - first[0] >= kMinute && processed > 0
                             ? 100.0 * double(std::int64_t(l.samplesAtFullScale) - first[2]) / double(processed)
                             : 0;
    }
    f.deviceFailedSince = l.recordingOn && l.inputFailed ? (f.deviceFailedSince ? f.deviceFailedSince : now) : 0;
    for (int k = 0; k < 2; ++k)
      f.keyPressedSince[k] = l.keyPressed[k] ? (f.keyPressedSince[k] ? f.keyPressedSince[k] : now) : 0;
  }
  facts_.lightsOn = look.lightsOn;

  // Folders: how fast each fills since the first look of the day.
  facts_.folders.clear();
  for (const FolderLook& fl : folders) {
    FolderFacts f;
    f.path = fl.path;
    f.channel = fl.channel;
    f.writable = fl.writable;
    f.whyNot = fl.whyNot;
    f.freeBytes = fl.freeBytes;
    if (fl.freeBytes >= 0) {
      FolderStart& start = folderStarts_[fl.path];
      if (start.at == 0 || start.day != now / kDay || fl.freeBytes > start.freeBytes) start = {now, fl.freeBytes, now / kDay};
      const double hours = double(now - start.at) / 3600.0;
      // A rate needs a quarter of an hour of looking, so that one recording is not a day's rate.
      if (hours >= 0.25) f.bytesPerHour = double(start.freeBytes - fl.freeBytes) / hours;
    }
    facts_.folders.push_back(std::move(f));
  }

  // Key-peck rows waiting: since the first look that saw any.
  if (look.rowsWaiting <= 0)
    facts_.rowsWaitingSince = 0;
  else if (facts_.rowsWaitingSince == 0)
    facts_.rowsWaitingSince = now;
  facts_.rowsWaiting = look.rowsWaiting;

  // The key clock's ticks run against those due over the last minute.
  if (look.keyTicksRun < 0) {
    ticks_.clear();
    facts_.tickHeldPercent.reset();
  } else {
    if (!ticks_.empty() && look.keyTicksRun < ticks_.back().second) ticks_.clear();  // started again
    const std::int64_t t = look.steadyMs;
    ticks_.push_back({t, look.keyTicksRun});
    while (ticks_.size() > 1 && t - ticks_[1].first >= kMinute * 1000) ticks_.pop_front();
    const std::int64_t span = t - ticks_.front().first;
    if (span >= kMinute * 1000) {
      const double due = double(span) / std::max(1, look.keyTickIntervalMs);
      facts_.tickHeldPercent = std::min(100.0, 100.0 * double(look.keyTicksRun - ticks_.front().second) / due);
    } else {
      facts_.tickHeldPercent.reset();
    }
  }
  // The database server: away since the first look it did not answer.
  if (look.serverAnswered == 1) {
    facts_.serverAwaySince = 0;
    facts_.serverWhy.clear();
  } else if (look.serverAnswered == 0) {
    if (facts_.serverAwaySince == 0) facts_.serverAwaySince = now;
    facts_.serverWhy = look.serverWhy;
  }

  watchSessions(look, look.day != 0 ? look.day : now / kDay);
  lastNow_ = now;
}

void FactsCollector::watchSessions(const StationLook& look, std::int64_t day) {
  facts_.sessions.clear();
  for (int i = 0; i < 20; ++i) {
    const SessionLook& l = look.sessions[i];
    SessionWatch& w = sessions_[i];
    const int c = i / 2;
    std::uint64_t presses = 0;
    if (l.control == 1 || l.control == 3) presses += look.keyPresses[2 * c];
    if (l.control == 2 || l.control == 3) presses += look.keyPresses[2 * c + 1];
    if (l.active && !w.active) {
      w.active = true;
      w.mostPlayed = l.songsPlayed;
      w.pressesAtStart = presses;
    }
    if (w.active && l.active) {
      w.mostPlayed = std::max(w.mostPlayed, l.songsPlayed);
      w.window = l.window;
    }
    if (w.active && !l.active) {
      w.active = false;
      // A window cut short by recording stopping says nothing of the bird.
      if (look.channels[c].recordingOn) {
        w.pecksDayBefore = w.endedDay == day - 1 ? std::optional<int>(w.pecks) : std::nullopt;
        w.endedDay = day;
        w.endedAt = look.now;
        w.playedNothing = w.mostPlayed == 0;
        w.pecks = int(presses >= w.pressesAtStart ? presses - w.pressesAtStart : presses);
      }
    }
    if (w.endedDay != day) continue;
    SessionFacts f;
    f.channel = c;
    f.session = i % 2;
    f.window = w.window;
    f.windowEndedAt = w.endedAt;
    f.keyed = l.control != 0;
    f.playedNothing = w.playedNothing;
    f.pecksInWindow = w.pecks;
    f.pecksDayBefore = w.pecksDayBefore;
    facts_.sessions.push_back(std::move(f));
  }
}

}  // namespace tirra::health
