/*
 * Both lookups check their range before indexing: a cursor at -1 yields an empty path, a key on
 * port 3 reads 1.
 */
#include "operant/key_path/training_state.h"

#include "platform/sound_folder.h"

namespace tirra::operant {

QString SoundListCursor::path(int i) const {
  if (i < 0 || i >= count()) return {};
  return soundPathIn(folder, names[i]);
}

int TrainingState::keyLevel(int k) const {
  const KeyInput& key = keys[k];
  if (key.port < 0 || key.port > 2 || key.line < 0 || key.line > 99) return 1;
  return ports[key.port][key.line];
}

}  // namespace tirra::operant
