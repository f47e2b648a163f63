#pragma once
// The key path: what happens between a bird's peck and its sound. Each tick reads the
// card's three ports, then runs every session's tick (the key levels or chance turned into
// a playback of the next sound of its list, within gap and quota) and starts the
// playback; the rows go to the key-peck journal. The key clock runs the ticks on a thread
// of its own; a tick can also be run by hand (the station's timer stopped).
//
// The window never waits on a tick longer than the tick takes (microseconds): it takes
// the lock only to write its settings in or read the state out. What a tick changed on
// screen (colours, counters, the lists' selections, notices, messages) is kept here and
// taken by the window at its own pace (takeShown), so a window that is busy drawing or
// waiting delays what is shown, never a tick.
#include <QString>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "operant/journal/journal_format.h"
#include "operant/key_path/inheriting_mutex.h"
#include "operant/key_path/training_state.h"
#include "training/rules/playback_rules.h"

namespace tirra::operant {

// What a tick starts outside the key path; each may be called from the key clock's
// thread, so each must be safe there.
struct KeyPathOutlets {
  // Plays a stored sound on channel c, suspending its recording first when asked.
  std::function<void(int c, const QString& stored, bool suspendRecording)> play;
  // Why a stored sound cannot be played, or empty when it can.
  std::function<QString(const QString& stored)> refusal;
  // The local files list l plays next, to be decoded ahead.
  std::function<void(int list, const QStringList& localFiles)> decodeAhead;
  // Logs a key_pecks row; false when it could not be taken here (the window logs it).
  std::function<bool(const KeyPeckRow& row)> logRow;
};

// One thing a tick did that the window shows, in the order it happened.
struct ShownChange {
  enum class Kind {
    PassiveCounter,  // channel `index`'s passive count, one more
    KeyCounter,      // key `index`'s playback count, one more
    PlayCount,       // list `index`'s play count, one more
    ListMoved,       // list `index`'s selection moved (the window shows the cursor's)
    ListReadAgain,   // list `index` was read again from its folder
    SongLabel,       // list `index`'s song label shows `text`
    PlaybackError,   // channel `index`'s notice shows `text` (empty hides it)
    ChannelSound,    // channel `index` played `text` (`flag`: its recording suspended)
    Message,         // System Messages: `text`
    RowForWindow,    // a row the journal could not take here: `row`
  };
  Kind kind;
  int index = 0;
  QString text;
  bool flag = false;
  KeyPeckRow row;
};

// Everything the ticks since the last take changed on screen.
struct Shown {
  std::vector<ShownChange> changes;
  std::array<std::optional<BoxShown>, 10> boxes;    // the latest paint of each box
  std::array<std::optional<KeyColour>, 20> keys;    // the latest colour of each key
  bool rowsLogged = false;                          // key_pecks rows went to the journal
  bool keyLevelsRead = false;                       // the card's ports were read
};

class KeyPath {
 public:
  // The state with the lock held, for the window's reads and writes. The lock may be
  // taken again on the same thread; hold it for memory work only, never across a wait.
  // Its holder inherits the key clock's priority while the clock waits for it.
  class Access {
   public:
    explicit Access(KeyPath& path) : lock_(path.mutex_), state_(path.state_) {}
    TrainingState* operator->() { return &state_; }
    TrainingState& operator*() { return state_; }

   private:
    std::unique_lock<InheritingMutex> lock_;
    TrainingState& state_;
  };

  Access lock() { return Access(*this); }
  // Without the lock: only while no key clock runs (a station ticked by hand).
  TrainingState& unguarded() { return state_; }

  void setOutlets(KeyPathOutlets outlets);

  // One tick: the card read (while it is on), then the twenty sessions' ticks (while
  // recording runs).
  void tick();

  // What the ticks changed on screen since the last take.
  Shown takeShown();

 private:
  void readKeyLines();
  void sessionTick(int s);
  // The playback a session's tick decided on: the next sound of its list played and
  // counted; what played, for the row, or nothing.
  struct Played {
    int keyCode = 0;
    QString fileName;
  };
  std::optional<Played> playSessionSound(int s, const tirra::training::TickDecision& d,
                                         const tirra::training::KeyTickState& key1,
                                         const tirra::training::KeyTickState& key2);
  bool soundPlayable(int c, const QString& stored, int list);
  void advanceSound(int l);
  void decodeListAhead(int l);
  void logRow(const QString& bird, int key, const QString& song);
  void change(ShownChange::Kind kind, int index, const QString& text = {}, bool flag = false);

  InheritingMutex mutex_;  // the window waits on it only as long as a tick takes
  TrainingState state_;
  KeyPathOutlets outlets_;
  Shown shown_;
  std::int32_t samplesRead_ = 0;
  std::int32_t bytesPerSample_ = 0;
};

// How many files ahead of a list's selection are decoded.
inline constexpr int kMostSoundsAhead = 64;

}  // namespace tirra::operant
