#pragma once
#include <string>
#include <vector>

namespace tirra::training {

// What a channel needs for training when its Train button goes down, and what the user
// is told about it.
struct TrainingReadiness {
  bool anySessionEnabled = false;  // "Session 1" or "Session 2" of the channel is checked
  bool channelActive = false;      // the channel's "Active" box is checked
  bool anySoundSelected = false;   // one of the channel's two sound lists has a selection
};

enum class TrainWarning {
  NoSessionEnabled,  // training cannot be done: the Train buttons go up again
  ChannelOff,
  NoSoundSelected,
};

// The warnings to show, in order. Without an enabled session that is the only one.
std::vector<TrainWarning> trainWarnings(const TrainingReadiness& channel);

// The warning's text as the message box shows it.
std::string trainWarningText(TrainWarning warning);

}  // namespace tirra::training
