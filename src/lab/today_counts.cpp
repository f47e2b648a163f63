// Today's counts of each channel for the heartbeat, from the counters the window already
// holds: the recordings its recorder kept, the presses read on its two keys, the
// playbacks of its two sessions. Counted from the station's start (what an earlier run
// of the day did is not in them), and from 0 again when the station's clock passes
// midnight. A recording kept since the last look sends its sonogram to the lab.
#include "platform/clock.h"
#include "recording/component/ztbird.h"
#include "shell/tform1.h"

void TForm1::countLabToday() {
  const QDateTime now = tirra::now();
  const std::int64_t day = now.date().toJulianDay();
  std::array<std::uint64_t, 20> presses{};
  std::array<std::int32_t, 20> played{};
  {
    auto t = training();
    presses = t->keyPresses;
    for (int s = 0; s < 20; ++s) played[s] = t->sessions[s].songsPlayed;
  }
  for (int c = 0; c < 10; ++c) {
    LabChannelCounts& n = labCounts[c];
    const tirra::rec::ChannelStatus s = birdControls[c]->status();
    const std::int64_t keptBefore = n.kept.day;
    if (tirra::lab::countLook(n.kept, s.recordingsKept, day) > 0) {
      n.lastKept = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
      if (!s.lastKept.isEmpty()) publishSonogram(c, s.lastKept);
    } else if (keptBefore != day) {
      n.lastKept.clear();  // a new day: nothing kept in it yet
    }
    tirra::lab::countLook(n.pecks, std::int64_t(presses[2 * c] + presses[2 * c + 1]), day);
    tirra::lab::countLook(n.played[0], played[2 * c], day);
    tirra::lab::countLook(n.played[1], played[2 * c + 1], day);
  }
}
