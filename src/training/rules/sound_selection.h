#pragma once
#include <vector>

#include "training/rules/random_below.h"

namespace tirra::training {

constexpr int kNoSelection = -1;

// The sound list (0..19) session `session` plays from: by its `playbackList`, and for
// choice 2 by whether the channel's key 1 was pecked in this tick.
int chooseList(int session, int playbackList, bool key1Pecked);

// The list's selected index after a playback: a random file, the next file (wrapping to
// the first) or the same, by the list's two boxes. `count` is the number of files.
int advanceSound(int selected, int count, bool randomSwitch, bool autoScroll,
                 const RandomBelow& randomBelow);

// The files a list may play next, in the order worth decoding them ahead: the selected
// one (the first file when none is), then those after it, wrapping; with neither box only
// that one. At most `most`; none for an empty list.
std::vector<int> soundsPlayedNext(int selected, int count, bool randomSwitch, bool autoScroll, int most);

}  // namespace tirra::training
