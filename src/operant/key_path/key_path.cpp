#include "operant/key_path/key_path.h"

#include "platform/file_names.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "platform/sound_folder.h"
#include "training/rules/sound_selection.h"

namespace tirra::operant {

using namespace tirra::daqmx;
using namespace tirra::training;

namespace {

const RandomBelow kRandom = [](int n) { return tirra::randomBelow(n); };

// The file name of a stored path: what follows the last backslash or colon; of a path
// of this machine, what follows its last slash (a backslash there is part of the name).
QString fileNameOf(const QString& path) {
  if (path.startsWith('/')) return path.mid(path.lastIndexOf('/') + 1);
  const int cut = std::max(path.lastIndexOf('\\'), path.lastIndexOf(':'));
  return path.mid(cut + 1);
}

BoxShown shownOf(BoxPaint p) {
  switch (p) {
    case BoxPaint::MoneyGreen: return BoxShown::MoneyGreen;
    case BoxPaint::Olive: return BoxShown::Olive;
    case BoxPaint::Teal:
    case BoxPaint::None: break;
  }
  return BoxShown::Teal;
}

}  // namespace

void KeyPath::setOutlets(KeyPathOutlets outlets) {
  std::lock_guard lock(mutex_);
  outlets_ = std::move(outlets);
}

void KeyPath::tick() {
  std::lock_guard lock(mutex_);
  // 2. Digital input; 3. the training sessions, while recording.
  if (state_.cardOn) readKeyLines();
  if (state_.engineRunning)
    for (int s = 0; s < 20; ++s) sessionTick(s);
}

Shown KeyPath::takeShown() {
  std::lock_guard lock(mutex_);
  Shown taken = std::move(shown_);
  shown_ = Shown{};
  return taken;
}

void KeyPath::change(ShownChange::Kind kind, int index, const QString& text, bool flag) {
  shown_.changes.push_back({kind, index, text, flag, {}});
}

// A port whose read fails (no card, no library) reads released, so that no key reads
// pressed that no bird pressed.
void KeyPath::readKeyLines() {
  for (int p = 0; p < 3; ++p) {
    const int32 status = DAQmxReadDigitalLines(state_.keyTasks[p], kSamplesPerRead, kReadTimeoutSeconds,
                                               kGroupByChannel, state_.ports[p], kPortBufferBytes, &samplesRead_,
                                               &bytesPerSample_, nullptr);
    if (status < 0) state_.ports.release(p);
  }
  // Presses counted as they begin, for the health watch's "key silent".
  for (int k = 0; k < 20; ++k) {
    const bool pressed = state_.keyLevel(k) == 0;
    if (pressed && !state_.keyDown[k]) ++state_.keyPresses[k];
    state_.keyDown[k] = pressed;
  }
  shown_.keyLevelsRead = true;
}

void KeyPath::sessionTick(int s) {
  SessionRecord& r = state_.sessions[s];
  const int c = s / 2;
  KeyInput& key1 = state_.keys[2 * c];
  KeyInput& key2 = state_.keys[2 * c + 1];
  KeyTickState k1{key1.colour, key1.pecked};
  KeyTickState k2{key2.colour, key2.pecked};
  TickInputs in;
  in.key1Pressed = state_.keyLevel(2 * c) == 0;
  in.key2Pressed = state_.keyLevel(2 * c + 1) == 0;
  in.letGoOfKey = state_.letGoOfKey;
  in.keyTrack = state_.keyTrack;
  // "No playbacks at night": a session still active when night falls plays nothing until
  // the day's first evaluation (pecks are still logged).
  in.playbacksAllowed = state_.playbacksAllowed;
  const TickDecision d = decideTick(r, k1, k2, in, kRandom);
  if (!d.ran) return;
  key1.colour = k1.colour;
  key1.pecked = k1.pecked;
  key2.colour = k2.colour;
  key2.pecked = k2.pecked;
  if (r.control != 0) {
    shown_.keys[2 * c] = key1.colour;
    shown_.keys[2 * c + 1] = key2.colour;
  }
  for (int j = 0; j < 2; ++j)
    if (d.logPeck[j]) logRow(state_.channels[c].bird, j + 1, QStringLiteral("keypeck event"));
  if (d.box != BoxPaint::None) shown_.boxes[c] = shownOf(d.box);
  if (!d.play) return;
  // Training plays the session's next sound; the row names what played.
  if (const auto played = playSessionSound(s, d, k1, k2))
    logRow(state_.channels[c].bird, played->keyCode, played->fileName);
}

std::optional<KeyPath::Played> KeyPath::playSessionSound(int s, const TickDecision& d, const KeyTickState& key1,
                                                         const KeyTickState& key2) {
  const int c = s / 2;
  // A session whose stored list number names no list (only a hand-edited row holds one)
  // plays the channel's first list.
  const int l = chooseList(s, state_.sessions[s].playbackList, state_.keys[2 * c].pecked);
  SoundListCursor& list = state_.lists[l];
  if (list.index >= 0 && list.index < list.count()) {
    change(ShownChange::Kind::PlaybackError, c);
  } else {
    list.index = list.count() > 0 ? 0 : -1;
    change(ShownChange::Kind::ListMoved, l);
    if (list.index < 0) {
      change(ShownChange::Kind::PlaybackError, c, QStringLiteral("Nothing to play"));
      shown_.boxes[c] = BoxShown::Red;
      return std::nullopt;
    }
  }
  QString path = list.path(list.index);
  change(ShownChange::Kind::SongLabel, l, fileNameOf(path));
  // Self feedback: a listed recording that is gone is replaced by what the channel's first
  // list now holds at the same place; the log names the file that played.
  if (state_.channels[c].selfFeedback && !tirra::existsOnDisk(tirra::localPath(path))) {
    SoundListCursor& first = state_.lists[2 * c];
    const int kept = first.index;
    first.names = tirra::listSoundFolder(first.folder, first.mask);
    ++first.reading;
    first.index = kept >= 0 && kept < first.count() ? kept : -1;
    change(ShownChange::Kind::ListReadAgain, 2 * c);
    path = first.path(first.index);
  }
  // A file that cannot be played is refused with its reason (told once per file until
  // the list is read again); the list moves on as after a playback, so a broken file
  // does not block the session.
  if (!soundPlayable(c, path, l)) {
    advanceSound(l);
    return std::nullopt;
  }
  const bool mute = state_.channels[c].muteRecording;
  if (outlets_.play) outlets_.play(c, path, mute);
  change(ShownChange::Kind::ChannelSound, c, path, mute);

  const PlaybackCount counted = countPlayback(state_.sessions[s], d, key1, key2, state_.tickRate);
  switch (counted.counter) {
    case PlaybackCount::Passive: change(ShownChange::Kind::PassiveCounter, c); break;
    case PlaybackCount::Key1: change(ShownChange::Kind::KeyCounter, 2 * c); break;
    case PlaybackCount::Key2: change(ShownChange::Kind::KeyCounter, 2 * c + 1); break;
  }
  change(ShownChange::Kind::PlayCount, l);
  const Played played{counted.keyCode, fileNameOf(path)};
  advanceSound(l);
  return played;
}

bool KeyPath::soundPlayable(int c, const QString& stored, int l) {
  const QString why = outlets_.refusal ? outlets_.refusal(stored) : QString();
  if (why.isEmpty()) return true;
  change(ShownChange::Kind::PlaybackError, c, kBadSoundNotice);
  shown_.boxes[c] = BoxShown::Red;
  RefusedSounds& told = state_.refusedTold[l];
  const int reading = state_.lists[l].reading;
  if (told.reading != reading) told = {reading, {}};
  if (told.files.contains(stored)) return false;
  told.files.insert(stored);
  change(ShownChange::Kind::Message, c,
         QString("Channel %1: cannot play %2: %3").arg(c + 1).arg(stored.isEmpty() ? "(no file)" : stored, why));
  return false;
}

void KeyPath::advanceSound(int l) {
  SoundListCursor& list = state_.lists[l];
  const int next = tirra::training::advanceSound(list.index, list.count(), list.randomSwitch, list.autoScroll, kRandom);
  list.index = next >= 0 && next < list.count() ? next : -1;
  change(ShownChange::Kind::ListMoved, l);
  decodeListAhead(l);
}

// Only names are handed over: the files are looked at and read on the engine's loader
// thread.
void KeyPath::decodeListAhead(int l) {
  if (!outlets_.decodeAhead) return;
  const SoundListCursor& list = state_.lists[l];
  QStringList files;
  for (int i : soundsPlayedNext(list.index, list.count(), list.randomSwitch, list.autoScroll, kMostSoundsAhead))
    files << tirra::localPath(list.path(i));
  outlets_.decodeAhead(l, files);
}

// One row of the key-peck log: into the journal at once (it never waits for the server),
// or, when the journal is not open, handed to the window, which opens it or says why.
void KeyPath::logRow(const QString& bird, int key, const QString& song) {
  const KeyPeckRow row{bird, key, songForRow(song), state_.dateText, state_.timeText};
  if (outlets_.logRow && outlets_.logRow(row)) {
    shown_.rowsLogged = true;
    return;
  }
  ShownChange handed{ShownChange::Kind::RowForWindow, 0, {}, false, row};
  shown_.changes.push_back(std::move(handed));
}

}  // namespace tirra::operant
