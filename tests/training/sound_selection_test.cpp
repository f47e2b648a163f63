/*
 * Checks the rules that pick a channel's list and move its sound selection, with tables of inputs
 * and expected results. chooseList is checked by itself, while advanceSound, which moves the
 * selection, and soundsPlayedNext, which lists what is due to play, take the same selection, file
 * count and box states. ScriptedDraws hands out prepared random numbers and records the bound of
 * each request, so a case can check that a draw was made over the right range, or not at all.
 */
#include "training/rules/sound_selection.h"

#include <gtest/gtest.h>

#include "scripted_draws.h"

namespace tirra::training {
namespace {

using test::ScriptedDraws;

struct ListCase {
  int session, playbackList;
  bool key1Pecked;
  int list;
};

// Sessions pair up as (0, 1), (2, 3) and so on, and the result stays inside the session's own
// pair: session 5 with choice 1 gives 5, with choice 0 gives 4. Choice 2 lets the key decide, so
// session 19 gives 18 after key 1 and 19 otherwise. Choices outside 0 to 2 fall back to the first
// list of the pair.
TEST(SoundSelection, ChooseListPicksOneOfTheChannelsTwoLists) {
  const ListCase cases[] = {
      {0, 0, false, 0},  {0, 0, true, 0},   {1, 0, false, 0},  {0, 1, false, 1},
      {1, 1, true, 1},   {0, 2, true, 0},   {0, 2, false, 1},  {5, 0, false, 4},
      {5, 1, false, 5},  {4, 2, true, 4},   {19, 2, true, 18}, {19, 2, false, 19},
      {3, 7, true, 2},   {3, -1, false, 2}, {18, 3, false, 18},
  };
  for (const auto& c : cases)
    EXPECT_EQ(chooseList(c.session, c.playbackList, c.key1Pecked), c.list)
        << "session " << c.session << " list choice " << c.playbackList << " key 1 pecked "
        << c.key1Pecked;
}

TEST(SoundSelection, AutoScrollMovesToTheNextFileAndWrapsAtTheLast) {
  ScriptedDraws draws;
  const auto next = [&](int selected, int count) {
    return advanceSound(selected, count, false, true, draws.function());
  };
  int selected = 0;
  std::vector<int> seen;
  // Each result is fed back as the next selection, so from 0 of 3 files the walk is 1, 2, 0, 1.
  for (int i = 0; i < 4; ++i) seen.push_back(selected = next(selected, 3));
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
  EXPECT_EQ(next(0, 1), 0);    // one file keeps being selected
  EXPECT_EQ(next(-1, 3), 0);   // nothing selected yet: the first file
  EXPECT_EQ(next(7, 3), 0);    // left beyond the files by a folder change
  EXPECT_EQ(next(0, 0), kNoSelection);
  EXPECT_EQ(next(-1, 0), kNoSelection);
  EXPECT_TRUE(draws.askedFor().empty());
}

struct RandomCase {
  int selected, count;
  bool autoScroll;
  std::vector<int> draws;
  // The bounds expected to be asked for: the file count once, or nothing for an empty list.
  std::vector<int> askedFor;
  int expected;
};

// With both boxes on, file 2 of 5 and a draw of 2 stay at 2, where scrolling would have given 3.
TEST(SoundSelection, RandomSelectionDrawsAmongTheFilesAndComesBeforeAutoScroll) {
  const RandomCase cases[] = {
      {0, 5, false, {3}, {5}, 3},    {2, 5, true, {2}, {5}, 2},
      {0, 1, false, {0}, {1}, 0},    {0, 0, false, {}, {}, kNoSelection},
      {-1, 0, true, {}, {}, kNoSelection},
  };
  for (const auto& c : cases) {
    ScriptedDraws draws(c.draws);
    EXPECT_EQ(advanceSound(c.selected, c.count, true, c.autoScroll, draws.function()), c.expected)
        << c.selected << " of " << c.count;
    EXPECT_EQ(draws.askedFor(), c.askedFor) << c.selected << " of " << c.count;
  }
}

// Even a selection beyond the files, 4 of 3, is left as it is.
TEST(SoundSelection, WithoutEitherBoxTheSelectionStays) {
  ScriptedDraws draws;
  for (const auto& [selected, count] : {std::pair{2, 5}, std::pair{-1, 0}, std::pair{4, 3}})
    EXPECT_EQ(advanceSound(selected, count, false, false, draws.function()), selected);
  EXPECT_TRUE(draws.askedFor().empty());
}

struct AheadCase {
  int selected, count;
  bool randomSwitch, autoScroll;
  int most;
  std::vector<int> expected;
};

// Unlike advanceSound, which leaves -1 alone when neither box is on, this turns it into file 0 if
// there are files.
TEST(SoundSelection, TheSoundsPlayedNextStartAtTheSelectionAndWrap) {
  const AheadCase cases[] = {
      {1, 4, false, true, 10, {1, 2, 3, 0}},  // every file, from the selected one
      {2, 5, false, true, 3, {2, 3, 4}},      // no more than asked for
      {-1, 3, false, true, 10, {0, 1, 2}},    // nothing selected: the first plays first
      {7, 3, false, true, 2, {0, 1}},         // a selection beyond the files
      {2, 5, true, false, 2, {2, 3}},         // random: any may come; nearest first
      {3, 5, false, false, 10, {3}},          // neither box: the same file again
      {-1, 5, false, false, 10, {0}},
      {0, 0, true, true, 10, {}},             // an empty list
      {0, 4, false, true, 0, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(soundsPlayedNext(c.selected, c.count, c.randomSwitch, c.autoScroll, c.most), c.expected)
        << c.selected << " of " << c.count << " random " << c.randomSwitch << " scroll " << c.autoScroll;
}

}  // namespace
}  // namespace tirra::training
