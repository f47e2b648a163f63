#pragma once
// What a training tick reads and writes, in one place: the sessions, the keys and the
// card's levels, the sound lists' files and selections, and the window's settings the
// tick obeys. The key path guards it with its lock; the window writes its settings into
// it and reads what the ticks made of it.
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

#include "operant/daqmx.h"
#include "training/rules/key_input.h"
#include "training/rules/session_record.h"

namespace tirra::operant {

// The notice a channel shows when it refused a sound file.
inline constexpr const char* kBadSoundNotice = "Bad sound file";

// A sound list as a tick plays from it: the files the list on screen shows, its
// selection and its two boxes.
struct SoundListCursor {
  QString folder;      // stored form
  QString mask;
  QStringList names;   // sorted, as listed
  int reading = 0;     // the list's readings(): what was found of one reading holds until the next
  int index = -1;      // the selection, -1 for none
  bool randomSwitch = false;
  bool autoScroll = false;

  int count() const { return int(names.size()); }
  QString path(int i) const;  // stored path of file i, empty outside the list
};

// The files of a list's reading that a session refused and System Messages named.
struct RefusedSounds {
  int reading = -1;
  QSet<QString> files;
};

// A channel's settings a tick obeys.
struct ChannelTraining {
  QString bird;
  bool selfFeedback = false;   // vocal feedback on: a listed recording that is gone is replaced
  bool muteRecording = false;  // "Don't record playbacks"
};

// How a tick left a channel's box.
enum class BoxShown { Teal, MoneyGreen, Olive, Red };

struct TrainingState {
  std::array<SessionRecord, 20> sessions{};
  std::array<KeyInput, 20> keys{};
  PortLevels ports;  // released until a read says otherwise
  std::array<daqmx::TaskHandle, 3> keyTasks{};
  bool cardOn = false;  // "NI card exists": the keys are read each tick
  std::array<bool, 20> keyDown{};              // key k read pressed at the last read
  std::array<std::uint64_t, 20> keyPresses{};  // presses of key k since the station started
  std::array<SoundListCursor, 20> lists;
  std::array<RefusedSounds, 20> refusedTold;
  std::array<ChannelTraining, 10> channels;
  bool engineRunning = false;     // sessions tick only while recording runs
  bool letGoOfKey = false;        // "Playbacks only during off->on switching of key"
  bool keyTrack = false;          // every peck logged
  bool playbacksAllowed = true;   // false at night with "No playbacks at night" checked
  int tickRate = 10;              // ticks per second
  QString dateText, timeText;     // the clock as the window last read it, for the rows

  // The level byte of key k's line: 0 pressed; a key wired outside the card's three ports
  // or outside the read buffer reads released.
  int keyLevel(int k) const;
};

}  // namespace tirra::operant
