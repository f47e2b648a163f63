// The twenty sound lists: folders of .wav files, selection, swaps, manual play, lock.
#include <QLineEdit>

#include "shell/wiring.h"
#include "widgets/filelistbox.h"

// Exchanges the folders of channel k's two lists (k = 1..10) and their selections: list
// a takes b's folder and index, b takes a's. Every list is read again, as "Update Sound
// Lists" does, but without its pauses: a swap happens inside a timer tick.
void TForm1::swapChannelLists(int k) {
  const int a = 2 * (k - 1);
  const int b = a + 1;
  const int indexA = soundListBoxes[a]->itemIndex();
  const int indexB = soundListBoxes[b]->itemIndex();
  const QString folderA = soundListBoxes[a]->folder();
  const QString textA = folderEdits[a]->text();
  soundListBoxes[a]->setFolder(soundListBoxes[b]->folder());
  soundListBoxes[b]->setFolder(folderA);
  folderEdits[a]->setText(folderEdits[b]->text());
  folderEdits[b]->setText(textA);
  for (FileListBox* list : soundListBoxes) {
    const int kept = list->itemIndex();
    list->reread();
    list->setItemIndex(kept);
  }
  soundListBoxes[a]->setItemIndex(indexB);
  soundListBoxes[b]->setItemIndex(indexA);
}

void TForm1::connectSoundListHandlers() {}
