// The sessions' defaults, restored from "Log & options": every session off, triggered by
// either key, playing its channel's first list, with a gap of 2 s, odds of 0.1 per second
// and a quota of 10, quota on. The gap under way keeps the length of the gap it began with.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>

#include "shell/tform1.h"

void TForm1::restoreTrainingDefaults() {
  const int T = tickRate();
  for (int s = 0; s < 20; ++s) {
    // The record is written a step at a time, between the controls' changes, which run
    // handlers of their own (the lock is never held across them).
    {
      auto t = training();
      SessionRecord& r = t->sessions[s];
      r.gapTimer = static_cast<std::int32_t>(static_cast<double>(T) * static_cast<double>(r.gap));
      r.quota = 10;
      r.quotaEnabled = true;
      r.playbackList = 0;
    }
    playbackListCombos[s]->setCurrentIndex(0);
    training()->sessions[s].control = 3;
    playbackControlCombos[s]->setCurrentIndex(3);
    {
      auto t = training();
      t->sessions[s].gap = 2.0f;
      t->sessions[s].odds = 0.1f;
    }
    sessionBoxes[s]->setChecked(false);
    training()->sessions[s].enabled = false;
    sessionPanels[s]->setVisible(false);
    enableQuotaBoxes[s]->setChecked(true);
  }
}
