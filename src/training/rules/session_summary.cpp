/*
 * Turns a channel's two session records into one read-only text: a fixed legend of box colours,
 * then a paragraph for each session. Small helpers word the trigger, window and quota, and the
 * pieces are joined with bare carriage returns as line breaks.
 */
#include "training/rules/session_summary.h"

#include <array>
#include <charconv>

namespace tirra::training {

namespace {

// The single float widened and written with up to 15 significant digits, then cut: odds
// 0.1 come out as "0.100" (from 0.100000001490116). Always with '.', whatever the locale.
std::string numberText(float value, std::size_t keep) {
  // At 15 significant digits the longest result, with sign, point and exponent, stays well under
  // 32 characters, so the conversion cannot run out of room.
  std::array<char, 32> text{};
  const auto written = std::to_chars(text.data(), text.data() + text.size(),
                                     static_cast<double>(value), std::chars_format::general, 15);
  // Cuts without rounding: a gap of 0.7 is held as 0.699999988079071 and, with four characters
  // kept, reads "0.69"; a shorter text such as "2" stays whole.
  return std::string(text.data(), written.ptr).substr(0, keep);
}

std::string flagText(bool flag) { return flag ? "true" : "false"; }

std::string triggerText(const SessionRecord& s) {
  switch (s.control) {
    case 0: return "passive playbacks, odds per sec=" + numberText(s.odds, 5);
    case 1: return "operant, key 1";
    case 2: return "operant, key 2";
    // Either key alone triggers here, as decideTick takes control 3; they need not be pecked
    // together.
    case 3: return "operant, both keys";
    default: return {};
  }
}

// Numbers are not padded, so 9:05 reads "9:5", unlike in describeWindow.
std::string windowText(const SessionRecord& s) {
  return std::to_string(s.startHour) + ":" + std::to_string(s.startMinute) + " To " +
         std::to_string(s.endHour) + ":" + std::to_string(s.endMinute);
}

std::string quotaText(const SessionRecord& s) {
  return s.quotaEnabled ? "true, " + std::to_string(s.quota) : "false";
}

}  // namespace

std::string sessionDescription(const SessionRecord& s) {
  return triggerText(s) + " \r Session Enabled=" + flagText(s.enabled) +
         "\r Currently active=" + flagText(s.active) + "\r Active from " + windowText(s) +
         " Random onset=" + flagText(s.randomOnset) + ";\r Quota enabled=" + quotaText(s) +
         "\r Song played=" + std::to_string(s.songsPlayed) +
         "\r Minimum gap between playbacks=" + numberText(s.gap, 4) + " sec";
}

std::string channelSummary(const SessionRecord& first, const SessionRecord& second) {
  return std::string("The color of the box represents the state of training sessions:\r") +
         "Black - no training session is currently active \r" +
         "Teal - at least one training session is currently active \r" +
         "MoneyGreen - playback event (during gap)\r" +
         "Olive - playback quota for this playback is finished \r" +
         "Red - if key - pecking event, if the box is red -- playback error \r" +
         "\r\rSession 1: " + sessionDescription(first) +
         "\r\rSession 2: " + sessionDescription(second);
}

}  // namespace tirra::training
