#pragma once
#include <string>

#include "training/rules/session_record.h"

namespace tirra::training {

// The text shown when a channel's box is clicked: what the colours mean, then both
// sessions of the channel.
std::string channelSummary(const SessionRecord& first, const SessionRecord& second);

// One session in that text: trigger, state, window, quota, count and gap.
std::string sessionDescription(const SessionRecord& s);

}  // namespace tirra::training
