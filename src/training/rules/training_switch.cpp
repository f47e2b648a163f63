/*
 * Turns a channel's three readiness flags into an ordered list of warnings, and each warning into
 * its message; neither function shows anything or changes any state.
 */
#include "training/rules/training_switch.h"

namespace tirra::training {

std::vector<TrainWarning> trainWarnings(const TrainingReadiness& channel) {
  if (!channel.anySessionEnabled) return {TrainWarning::NoSessionEnabled};
  std::vector<TrainWarning> warnings;
  // The two checks are independent: with the channel off and no sound selected both warnings are
  // returned, ChannelOff first; with both flags true the list stays empty.
  if (!channel.channelActive) warnings.push_back(TrainWarning::ChannelOff);
  if (!channel.anySoundSelected) warnings.push_back(TrainWarning::NoSoundSelected);
  return warnings;
}

std::string trainWarningText(TrainWarning warning) {
  switch (warning) {
    case TrainWarning::NoSessionEnabled:
      return "Both operant training and passive playbacks are off -- training cannot be done. "
             "Try setting a training session below.";
    case TrainWarning::ChannelOff:
      return "You activated a training session but the recording channel is turned off. Training "
             "will not start unless you set valid input and output channels. Click the Setting "
             "button (right side of this button)";
    case TrainWarning::NoSoundSelected:
      return "You activated a training session but no sounds are selected for playbacks. Go to "
             "Playbacks->sounds and select a sound for playbacks in the appropriate channel)";
  }
  // Reached only by a value that matches no enumerator, which gets an empty text.
  return {};
}

}  // namespace tirra::training
