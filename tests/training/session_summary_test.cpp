/*
 * Checks the text that describes a channel's two sessions, character by character. channelSummary
 * puts a fixed colour key in front of two session descriptions, and sessionDescription builds one
 * of these from a record. Lines are parted by a carriage return alone, and the spaces around it
 * are part of the expected text.
 */
#include "training/rules/session_summary.h"

#include <gtest/gtest.h>

#include <string>

namespace tirra::training {
namespace {

// Start minute 5 and gap 0.7 are here for the formatting: times get no leading zero, so 9:05 reads
// 9:5, and the gap reads 0.69.
SessionRecord passiveMorning() {
  return {.enabled = true, .active = true, .startHour = 9, .startMinute = 5, .endHour = 16,
          .quotaEnabled = true, .quota = 10, .songsPlayed = 3, .gap = 0.7f, .control = 0,
          .odds = 0.1f};
}

// Enabled, active and quota keep their defaults, which gives the summary its false branches.
SessionRecord operantNight() {
  return {.startHour = 22, .endHour = 2, .endMinute = 30, .randomOnset = true, .gap = 12.5f,
          .control = 3};
}

TEST(SessionSummary, ChannelSummaryIsTheColourKeyThenBothSessions) {
  const std::string expected =
      "The color of the box represents the state of training sessions:\r"
      "Black - no training session is currently active \r"
      "Teal - at least one training session is currently active \r"
      "MoneyGreen - playback event (during gap)\r"
      "Olive - playback quota for this playback is finished \r"
      "Red - if key - pecking event, if the box is red -- playback error \r"
      "\r\rSession 1: passive playbacks, odds per sec=0.100 \r Session Enabled=true\r"
      " Currently active=true\r Active from 9:5 To 16:0 Random onset=false;\r"
      " Quota enabled=true, 10\r Song played=3\r Minimum gap between playbacks=0.69 sec"
      "\r\rSession 2: operant, both keys \r Session Enabled=false\r Currently active=false\r"
      " Active from 22:0 To 2:30 Random onset=true;\r Quota enabled=false\r Song played=0\r"
      " Minimum gap between playbacks=12.5 sec";
  EXPECT_EQ(channelSummary(passiveMorning(), operantNight()), expected);
}

// The text is cut, not rounded, after the float becomes a double: 0.1f is 0.10000000149, whose
// first five characters are 0.100. Shorter texts such as 1 or 0.5 stay as they are.
TEST(SessionSummary, OddsAreTheWidenedFloatCutToFiveCharacters) {
  const std::pair<float, const char*> cases[] = {
      {0.1f, "0.100"}, {0.05f, "0.050"}, {1.0f, "1"}, {0.025f, "0.025"}, {0.3f, "0.300"},
      {0.00625f, "0.006"}, {20.0f, "20"}, {0.5f, "0.5"},
  };
  for (const auto& [odds, text] : cases) {
    SessionRecord s;
    s.odds = odds;
    const std::string description = sessionDescription(s);
    EXPECT_EQ(description.substr(0, description.find(" \r Session Enabled=")),
              std::string("passive playbacks, odds per sec=") + text)
        << odds;
  }
}

// Cutting can show less than was set: 0.7f is really 0.69999998..., so four characters give 0.69,
// and 1.3f gives 1.29 in the same way.
TEST(SessionSummary, GapIsTheWidenedFloatCutToFourCharacters) {
  const std::pair<float, const char*> cases[] = {
      {2.0f, "2"}, {0.7f, "0.69"}, {12.5f, "12.5"}, {0.3f, "0.30"}, {99.9f, "99.9"},
      {1.3f, "1.29"}, {0.0f, "0"},
  };
  const std::string label = "\r Minimum gap between playbacks=";
  for (const auto& [gap, text] : cases) {
    SessionRecord s;
    s.gap = gap;
    const std::string description = sessionDescription(s);
    EXPECT_EQ(description.substr(description.find(label) + label.size()),
              std::string(text) + " sec")
        << gap;
  }
}

TEST(SessionSummary, TriggerTextFollowsTheControl) {
  const std::pair<int, const char*> cases[] = {
      {1, "operant, key 1"}, {2, "operant, key 2"}, {3, "operant, both keys"}, {4, ""},
      {-1, ""},
  };
  for (const auto& [control, text] : cases) {
    SessionRecord s;
    s.control = control;
    // rfind from position 0 equals 0 only if the description starts with this text. For an unknown
    // control it therefore starts directly with the space before the first break.
    EXPECT_EQ(sessionDescription(s).rfind(std::string(text) + " \r Session Enabled=false", 0), 0u)
        << control;
  }
}

TEST(SessionSummary, QuotaIsShownWithItsNumberOnlyWhenEnabled) {
  SessionRecord s = passiveMorning();
  // The text on both sides is part of the search, so nothing else can stand between the onset, the
  // quota and the songs.
  EXPECT_NE(sessionDescription(s).find(";\r Quota enabled=true, 10\r Song played=3"),
            std::string::npos);
  s.quotaEnabled = false;
  EXPECT_NE(sessionDescription(s).find(";\r Quota enabled=false\r Song played=3"),
            std::string::npos);
}

}  // namespace
}  // namespace tirra::training
