#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "training/rules/random_below.h"
#include "training/rules/session_record.h"

namespace tirra::training {

// Whether the clock (hour 0..23, minute 0..59) lies in the session's daily window.
// An end hour of 24 is midnight at the end of the day.
bool inWindow(const SessionRecord& s, int hour, int minute);

enum class Evaluation {
  Inactive,       // disabled or outside its window: the caller clears `active`
  Begins,         // the caller runs beginSession
  StaysActive,
  WaitsForOnset,  // inside the window, its random onset has not come yet
  WaitsForLights, // inside the window at night: it begins with the first evaluation by day
};

// What the schedule makes of a session now. Changes nothing; draws only for a waiting
// random onset. At night (`night`) no session begins, whoever evaluates it; one that is
// active stays so, as the night leaves every session as it was.
Evaluation evaluateSession(const SessionRecord& s, int hour, int minute,
                           const RandomBelow& randomBelow, bool night = false);

// A new training day: at the first evaluation by day after a night every session is
// taken as not begun, so that each one inside its window begins afresh (its playback
// count, its counters, list switching and onset), whatever it did the day before.
void beginTrainingDay(std::array<SessionRecord, 20>& sessions);

// The session's daily window as the editor describes it: "09:00 – 16:00", a window whose
// end comes before its start "22:00 – 02:00, overnight", one with no length "10:00 –
// 10:00, never (no length)".
std::string describeWindow(const SessionRecord& s);

// Whether a random-onset session inside its window begins at this evaluation.
bool randomOnsetFires(const SessionRecord& s, int hour, int minute,
                      const RandomBelow& randomBelow);

// What the window must do besides the record's own changes when a session begins.
struct SessionBeginning {
  bool swapLists = false;    // swap the lists of every channel in channelsToSwap
  bool resetKey1 = false;    // the channel's key-1 count := 0
  bool resetKey2 = false;    // the channel's key-2 count := 0
  bool resetPassive = false; // the channel's passive count := 0
};

// Begins session `sessionIndex` (0..19): marks it active, clears its playback count and
// counts the beginning in the station-wide `sessionStartCount`.
SessionBeginning beginSession(SessionRecord& s, int sessionIndex,
                              std::int32_t& sessionStartCount);

// Whether the whole hour lies outside the light period (lights on at `lightsOn`, off at
// `lightsOff`).
bool nightTime(int hour, int lightsOn, int lightsOff);

// The channel numbers (1..10) whose "switch lists" box is checked.
std::vector<int> channelsToSwap(const std::array<bool, 10>& switchListsChecked);

}  // namespace tirra::training
