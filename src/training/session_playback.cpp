// A session's playback, once its tick has decided to play: the list it plays from, the
// next sound of that list (self feedback's replacement for a recording that is gone), the
// check that refuses a file that cannot play, the sound played, and the counters. The
// caller logs the row.
#include <QLabel>

#include "platform/file_names.h"
#include "platform/paths.h"
#include "shell/tform1.h"
#include "training/sound_lists.h"
#include "widgets/colours.h"
#include "widgets/filelistbox.h"
#include "widgets/numlab.h"
#include "widgets/shape.h"

namespace {

// The file name of a stored path: what follows the last backslash or colon; of a path
// of this machine, what follows its last slash (a backslash there is part of the name).
QString fileNameOf(const QString& path) {
  if (path.startsWith('/')) return path.mid(path.lastIndexOf('/') + 1);
  const int cut = std::max(path.lastIndexOf('\\'), path.lastIndexOf(':'));
  return path.mid(cut + 1);
}

}  // namespace

std::optional<TForm1::SessionSound> TForm1::playSessionSound(int s, const tirra::training::TickDecision& d,
                                                             const tirra::training::KeyTickState& key1,
                                                             const tirra::training::KeyTickState& key2) {
  using namespace tirra::training;
  const int c = s / 2;
  const int l = chooseList(s);
  FileListBox* list = soundListBoxes[l];
  if (list->itemIndex() >= 0) {
    playbackErrorLabels[c]->setVisible(false);
  } else {
    list->setItemIndex(0);
    if (list->itemIndex() < 0) {
      playbackErrorLabels[c]->setText(QStringLiteral("Nothing to play"));
      playbackErrorLabels[c]->setVisible(true);
      boxShapes[c]->setBrushColor(colours::Red);
      return std::nullopt;
    }
  }
  QString path = list->selectedPath();
  songLabels[l]->setText(fileNameOf(path));
  // Self feedback: a listed recording that is gone is replaced by what the channel's first
  // list now holds at the same place; the log names the file that played.
  if (biofeedbackBoxes[c]->isChecked() && !tirra::existsOnDisk(tirra::localPath(path))) {
    FileListBox* first = soundListBoxes[2 * c];
    const int kept = first->itemIndex();
    first->reread();
    first->setItemIndex(kept);
    path = first->selectedPath();
  }
  // A file that cannot be played is refused with its reason (told once per file until
  // the list is read again); the list moves on as after a playback, so a broken file
  // does not block the session.
  if (!soundPlayable(*this, c, path, l)) {
    advanceSound(l);
    return std::nullopt;
  }
  playOnChannel(*this, c, path);

  const PlaybackCount counted = countPlayback(sessionRecords[s], d, key1, key2, tickRate());
  NumLab* counter = counted.counter == PlaybackCount::Passive ? passivePlayedLabels[c]
                    : counted.counter == PlaybackCount::Key1  ? playbackCountLabels[2 * c]
                                                              : playbackCountLabels[2 * c + 1];
  counter->setValue(counter->value() + 1);
  playCountLabels[l]->setValue(playCountLabels[l]->value() + 1);
  const SessionSound played{counted.keyCode, fileNameOf(path)};
  advanceSound(l);
  return played;
}
