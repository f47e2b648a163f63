/*
 * Checks which warnings trainWarnings gives for each tabled state of a channel, from its enabled
 * sessions, its active flag and its selected sounds.
 */
#include "training/rules/training_switch.h"

#include <gtest/gtest.h>

namespace tirra::training {
namespace {

using W = TrainWarning;

// The vectors are compared element by element, so order counts: a channel that is off and has no
// sound must give ChannelOff first. A missing session hides both of these, and NoSessionEnabled
// then stands alone.
TEST(TrainingSwitch, WarningsFollowTheChannelsReadinessInOrder) {
  struct Case {
    TrainingReadiness channel;
    std::vector<TrainWarning> warnings;
  } cases[] = {
      {{.anySessionEnabled = true, .channelActive = true, .anySoundSelected = true}, {}},
      {{.anySessionEnabled = true, .channelActive = false, .anySoundSelected = true}, {W::ChannelOff}},
      {{.anySessionEnabled = true, .channelActive = true, .anySoundSelected = false}, {W::NoSoundSelected}},
      {{.anySessionEnabled = true, .channelActive = false, .anySoundSelected = false},
       {W::ChannelOff, W::NoSoundSelected}},
      // Without a session nothing else is looked at: training cannot be done at all.
      {{.anySessionEnabled = false, .channelActive = false, .anySoundSelected = false}, {W::NoSessionEnabled}},
      {{.anySessionEnabled = false, .channelActive = true, .anySoundSelected = true}, {W::NoSessionEnabled}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(trainWarnings(c.channel), c.warnings)
        << "sessions " << c.channel.anySessionEnabled << " active " << c.channel.channelActive
        << " sounds " << c.channel.anySoundSelected;
}

}  // namespace
}  // namespace tirra::training
