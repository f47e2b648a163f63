#include "training/rules/sound_selection.h"

#include <algorithm>

namespace tirra::training {

// A list number that names no list (only a hand-edited row holds one) plays the channel's
// first list, as choice 0 does.
int chooseList(int session, int playbackList, bool key1Pecked) {
  const int first = session / 2 * 2;
  switch (playbackList) {
    case 1: return first + 1;
    case 2: return key1Pecked ? first : first + 1;
    default: return first;
  }
}

// An empty list selects nothing, so the next trigger finds nothing to play.
int advanceSound(int selected, int count, bool randomSwitch, bool autoScroll,
                 const RandomBelow& randomBelow) {
  if (randomSwitch) return count > 0 ? randomBelow(count) : kNoSelection;  // may repeat a file
  if (!autoScroll) return selected;
  if (count <= 0) return kNoSelection;
  return selected > count - 2 ? 0 : selected + 1;
}

// A random list may play any file: those nearest the selection come first only because
// some order must be chosen within the budget.
std::vector<int> soundsPlayedNext(int selected, int count, bool randomSwitch, bool autoScroll, int most) {
  std::vector<int> next;
  if (count <= 0 || most <= 0) return next;
  const int first = selected >= 0 && selected < count ? selected : 0;
  const int n = randomSwitch || autoScroll ? std::min(count, most) : 1;
  for (int i = 0; i < n; ++i) next.push_back((first + i) % count);
  return next;
}

}  // namespace tirra::training
