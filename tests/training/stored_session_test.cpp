/*
 * Checks that sanitizeLoaded pulls stray values of a loaded session into range and leaves good
 * ones alone. Each case edits two copies of stored(), one as the row read and one as the result
 * wanted, then compares them after the first is sanitized.
 */
#include "training/rules/stored_session.h"

#include <gtest/gtest.h>

#include <functional>

namespace tirra::training {
namespace {

// The values here must all be in range, since the first case expects them back unchanged. Quota
// and gap timer are not zero, so a reset to 0 shows up.
SessionRecord stored() {
  return {.enabled = true, .startHour = 9, .startMinute = 30, .endHour = 16, .endMinute = 45,
          .playbackList = 2, .quotaEnabled = true, .quota = 10, .gap = 2.0f, .gapTimer = 7,
          .control = 3, .odds = 0.1f};
}

struct LoadCase {
  const char* what;
  std::function<void(SessionRecord&)> row;       // what the row holds beyond stored()
  std::function<void(SessionRecord&)> expected;  // what the station keeps of it
};

TEST(StoredSession, SanitizeLoadedBringsStrayValuesIntoRange) {
  const auto same = [](SessionRecord&) {};
  // Hours are clamped to 0 to 24 and minutes to 0 to 59, so 25 becomes 24 and 60 becomes 59. A
  // list number outside 0 to 2 becomes 0 instead of the nearest value: 3 gives 0, not 2.
  const LoadCase cases[] = {
      {"values in range", same, same},
      {"negative gap timer", [](SessionRecord& s) { s.gapTimer = -5; },
       [](SessionRecord& s) { s.gapTimer = 0; }},
      {"negative quota", [](SessionRecord& s) { s.quota = -1; },
       [](SessionRecord& s) { s.quota = 0; }},
      {"hours below the day", [](SessionRecord& s) { s.startHour = -2; s.endHour = -1; },
       [](SessionRecord& s) { s.startHour = 0; s.endHour = 0; }},
      {"hours beyond midnight", [](SessionRecord& s) { s.startHour = 25; s.endHour = 30; },
       [](SessionRecord& s) { s.startHour = 24; s.endHour = 24; }},
      {"hours 0 and 24", [](SessionRecord& s) { s.startHour = 0; s.endHour = 24; },
       [](SessionRecord& s) { s.startHour = 0; s.endHour = 24; }},
      {"minutes out of the hour", [](SessionRecord& s) { s.startMinute = 60; s.endMinute = -1; },
       [](SessionRecord& s) { s.startMinute = 59; s.endMinute = 0; }},
      {"list number 3", [](SessionRecord& s) { s.playbackList = 3; },
       [](SessionRecord& s) { s.playbackList = 0; }},
      {"list number -1", [](SessionRecord& s) { s.playbackList = -1; },
       [](SessionRecord& s) { s.playbackList = 0; }},
      {"list number 1", [](SessionRecord& s) { s.playbackList = 1; },
       [](SessionRecord& s) { s.playbackList = 1; }},
  };
  for (const auto& c : cases) {
    // Both records start afresh for each case, so no edit carries over to the next.
    SessionRecord loaded = stored();
    c.row(loaded);
    SessionRecord expected = stored();
    c.expected(expected);
    sanitizeLoaded(loaded);
    EXPECT_EQ(loaded, expected) << c.what;
  }
}

}  // namespace
}  // namespace tirra::training
