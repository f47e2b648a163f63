// The twenty sound lists, two per channel: folders of .wav files with a selection, the
// choice of list for a playback and the selection's move after it, swaps, manual play, the
// play counters, the lock of a channel's list controls and the one- or two-list mode.
#include "training/sound_lists.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QThread>
#include <QToolButton>

#include "platform/paths.h"
#include "platform/prompts.h"
#include "platform/random.h"
#include "recording/component/wav_files.h"
#include "recording/component/sound_cache.h"
#include "recording/component/ztbird.h"
#include "recording/component/ztbirdengine.h"
#include "shell/wiring.h"
#include "training/rules/playback_rules.h"
#include "training/rules/sound_selection.h"
#include "widgets/colours.h"
#include "widgets/filelistbox.h"
#include "widgets/numlab.h"
#include "widgets/radiogroup.h"
#include "widgets/shape.h"

namespace {

const char* const kSoundFilter = "Sound files (*.wav)|*.WAV";
const char* const kDialogFileName = "not relevant";
// "Update Sound Lists" pauses this long after re-reading each list.
constexpr unsigned long kUpdatePauseMs = 50;

// Why a list holds no file, in the words its song label and tooltip show.
QString emptyListReason(const FileListBox& list) {
  const QString folder = list.folder();
  const QFileInfo dir(tirra::localPath(folder));
  if (!dir.exists()) return "folder not found: " + folder;
  if (!dir.isDir()) return "not a folder: " + folder;
  if (!dir.isReadable() || !dir.isExecutable()) return "folder not readable: " + folder;
  if (list.mask().compare("*.wav", Qt::CaseInsensitive) == 0) return "no .wav files in " + folder;
  return QString("no files matching %1 in %2").arg(list.mask(), folder);
}


// A folder as the tables keep it: a local folder under a drive's folder becomes
// "x:\rest" (drive c is always mapped, the others when their TIRRA_DRIVE_X is set), so
// the suite's other programs read it as their own. Anything else stays as it is.
QString storedFolder(const QString& localFolder) {
  const QString local = QDir::cleanPath(localFolder);
  QString best;
  int bestLength = -1;
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    if (letter != 'c' && !qEnvironmentVariableIsSet(QByteArray("TIRRA_DRIVE_") + char(letter - 'a' + 'A'))) continue;
    const QString root = QDir::cleanPath(tirra::driveRoot(QChar(letter)));
    const bool inside = local == root || local.startsWith(root == "/" ? root : root + "/");
    if (!inside || root.size() <= bestLength) continue;
    bestLength = int(root.size());
    QString rest = local.mid(root.size());
    if (rest.startsWith('/')) rest.remove(0, 1);
    rest.replace('/', '\\');
    best = QString(QChar(letter)) + ":\\" + rest;
  }
  return bestLength >= 0 ? best : local;
}

// Two folders name the same place (stored or local, in any case of the stored names).
bool sameFolder(const QString& a, const QString& b) {
  return QDir::cleanPath(tirra::localPath(a)) == QDir::cleanPath(tirra::localPath(b));
}

// Every list read again, each keeping its selected index. The button pauses after each
// list; a swap, which runs inside a timer tick, never does.
void rereadAllLists(TForm1* f, unsigned long pauseMs) {
  for (FileListBox* list : f->soundListBoxes) {
    const int kept = list->itemIndex();
    list->reread();
    if (pauseMs > 0) QThread::msleep(pauseMs);
    list->setItemIndex(kept);
  }
}

// The list controls the lock disables, of lists a and b: the file lists and folder boxes,
// which also turn to the button face, and the buttons and boxes beside them.
void lockListControls(TForm1* f, int l, bool locked, const QColor& background) {
  for (QWidget* w : {static_cast<QWidget*>(f->soundListBoxes[l]), static_cast<QWidget*>(f->folderEdits[l])}) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, background);
    w->setPalette(p);
    w->setEnabled(!locked);
  }
  for (QWidget* w : {static_cast<QWidget*>(f->inputButtons[l]), static_cast<QWidget*>(f->resetCountsButtons[l]),
                     static_cast<QWidget*>(f->randomSwitchBoxes[l]), static_cast<QWidget*>(f->autoScrollBoxes[l])})
    w->setEnabled(!locked);
  // Play works only while the engine runs; the engine's start and stop follow the same rule.
  f->playButtons[l]->setEnabled(!locked && f->engineRunning);
}
}  // namespace

namespace tirra::training {

// An empty list says why on its song label and in its tooltip; once it holds files again
// both show what they showed before. Every re-read passes through an empty list (the
// list is cleared, then filled), so a folder with files leaves the labels as they were.
void watchListContents(FileListBox* list, QLabel* song) {
  const QString listHint = list->toolTip();
  // The list's model is destroyed, and cleared once more, after the list's own part of
  // the object has gone: the list is then no longer a FileListBox and holds no folder.
  auto showNotice = [list, song] {
    if (!qobject_cast<FileListBox*>(list) || list->count() > 0) return;
    const QString reason = emptyListReason(*list);
    if (!song->property("notice").toBool()) song->setProperty("textBeforeNotice", song->text());
    song->setProperty("notice", true);
    song->setText(reason);
    song->setToolTip(reason);
    list->setToolTip(reason);
  };
  auto clearNotice = [list, song, listHint] {
    if (!qobject_cast<FileListBox*>(list) || list->count() == 0 || !song->property("notice").toBool()) return;
    if (song->text() == song->toolTip()) song->setText(song->property("textBeforeNotice").toString());
    song->setProperty("notice", false);
    song->setToolTip({});
    list->setToolTip(listHint);
  };
  QObject::connect(list->model(), &QAbstractItemModel::modelReset, list, showNotice);
  QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, list, clearNotice);
  QObject::connect(list->model(), &QAbstractItemModel::rowsRemoved, list, showNotice);
}

bool soundPlayable(TForm1& form, int c, const QString& stored) {
  const QString local = stored.trimmed().isEmpty() ? QString() : tirra::localPath(stored);
  // A sound decoded ahead was checked then: the window reads no file for it now.
  const std::optional<QString> known =
      form.ztBirdEngine1 && !local.isEmpty() ? form.ztBirdEngine1->sounds().knownRefusal(local) : std::nullopt;
  const QString why = known ? *known : tirra::rec::unplayableWavReason(local);
  if (why.isEmpty()) return true;
  form.playbackErrorLabels[c]->setText(kBadSoundNotice);
  form.playbackErrorLabels[c]->setVisible(true);
  form.boxShapes[c]->setBrushColor(colours::Red);
  form.systemMessage(QString("Channel %1: cannot play %2: %3").arg(c + 1).arg(stored.isEmpty() ? "(no file)" : stored, why));
  return false;
}

void playOnChannel(TForm1& form, int c, const QString& stored) {
  TztBird* bird = form.birdControls[c];
  bird->SetStringValue(2, stored);
  if (form.muteRecordingBoxes[c]->isChecked()) bird->SetLongValue(10, 1);
  bird->TriggerSound();
}

}  // namespace tirra::training

// Each list may hold a twentieth of the engine's decoded sounds; a list of a few songs is
// held whole, a folder of thousands its next ones. Only names are handed over here: the
// files are looked at and read on the engine's loader thread.
void TForm1::decodeListAhead(int l) {
  FileListBox* list = soundListBoxes[l];
  if (!ztBirdEngine1 || !list || !randomSwitchBoxes[l] || !autoScrollBoxes[l]) return;  // before the start-up
  QStringList files;
  for (int i : tirra::training::soundsPlayedNext(list->itemIndex(), list->count(), randomSwitchBoxes[l]->isChecked(),
                                                 autoScrollBoxes[l]->isChecked(), tirra::operant::kMostSoundsAhead))
    files << tirra::localPath(list->path(i));
  tirra::rec::SoundCache& sounds = ztBirdEngine1->sounds();
  sounds.preload(l, files, sounds.limitBytes() / soundListBoxes.size());
}

void TForm1::soundListRead(QObject* sender) {
  const int l = indexOfSender(soundListBoxes, sender);
  if (l >= 0) decodeListAhead(l);
}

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
  rereadAllLists(this, 0);
  soundListBoxes[a]->setItemIndex(indexB);
  soundListBoxes[b]->setItemIndex(indexA);
}

// Plays the channel's current sound, which is the file last clicked in either of its
// lists or last played by a session, not necessarily this list's selection. The session
// with the list's number then waits its gap before its next automatic playback. A file
// that cannot be played is refused: nothing is counted, no gap starts, and the selection
// stays where it is, as after any play by hand.
void TForm1::playSoundManually(int l) {
  const int c = l / 2;
  const QString sound = birdControls[c]->GetStringValue(2);
  if (!tirra::training::soundPlayable(*this, c, sound)) return;
  playCountLabels[l]->setValue(playCountLabels[l]->value() + 1);
  tirra::training::playOnChannel(*this, c, sound);
  auto t = training();
  t->sessions[l].gapTimer = tirra::training::gapToTicks(t->sessions[l].gap, tickRate());
}

// Lists a = 2c and b = 2c+1 locked (button down) or free. Free Play buttons are enabled
// only while the engine runs.
void TForm1::applyPlaybackLock(int c) {
  const bool locked = lockButtons[c]->isChecked();
  const QColor background = locked ? palette().color(QPalette::Button) : QColor(Qt::white);
  lockListControls(this, 2 * c, locked, background);
  lockListControls(this, 2 * c + 1, locked, background);
  muteRecordingBoxes[c]->setEnabled(!locked);
  switchListsBoxes[c]->setEnabled(!locked);
  switchQuotaBars[c]->setEnabled(!locked);
  lockButtons[c]->setText(locked ? "Unlock" : "Lock");
}

void TForm1::play0Click(QObject* sender) {
  const int l = indexOfSender(playButtons, sender);
  if (l >= 0) playSoundManually(l);
}

void TForm1::lock0Click(QObject* sender) {
  const int c = indexOfSender(lockButtons, sender);
  if (c >= 0) applyPlaybackLock(c);
}

// The folder of the file chosen becomes the list's folder; the file itself is not
// selected. Cancelling changes nothing.
void TForm1::input0Click(QObject* sender) {
  const int l = indexOfSender(inputButtons, sender);
  if (l < 0) return;
  const QString chosen = tirra::prompts().openFileName(this, kSoundFilter, kDialogFileName);
  if (chosen.isEmpty()) return;
  const QString folder = storedFolder(QFileInfo(tirra::localPath(chosen)).absolutePath());
  soundListBoxes[l]->setFolder(folder);
  // A drive's folder is shown with a backslash after it, a folder outside the drives
  // (kept under its own name) with a slash; a root has its separator already.
  QString shown = soundListBoxes[l]->folder();
  if (!shown.endsWith('\\') && !shown.endsWith('/')) shown += shown.startsWith('/') ? "/" : "\\";
  folderEdits[l]->setText(shown);
}

// A clicked file becomes the channel's playback sound.
void TForm1::playbacks_0Click(QObject* sender) {
  const int l = indexOfSender(soundListBoxes, sender);
  if (l < 0) return;
  FileListBox* list = soundListBoxes[l];
  songLabels[l]->setText(list->fileName(list->itemIndex()));
  if (list->itemIndex() >= 0) birdControls[l / 2]->SetStringValue(2, list->selectedPath());
  decodeListAhead(l);
}

// The folder box's text applied as a path: its folder part becomes the list's folder, a
// file part with "*" or "?" its mask, any other file part selects that file. Each part
// changes the list only when it differs from what the list shows, so moving about in the
// box keeps the selection. A file part that names no file in the list changes nothing
// (every key typed on the way to a name passes through such a part); a folder that does
// not exist, or a mask that matches nothing, leaves the list empty with its notice.
void TForm1::playbacks_folder0KeyUp(QObject* sender) {
  const int l = indexOfSender(folderEdits, sender);
  if (l < 0) return;
  FileListBox* list = soundListBoxes[l];
  const QString text = folderEdits[l]->text();
  // A folder typed without its final separator is the folder, not a file in its parent.
  if (!text.endsWith('\\') && !text.endsWith('/') && QFileInfo(tirra::localPath(text)).isDir()) {
    if (!sameFolder(text, list->folder())) list->setFolder(text);
    return;
  }
  const int cut = int(std::max(text.lastIndexOf('\\'), text.lastIndexOf('/')));
  QString filePart = text;
  if (cut >= 0) {
    QString folderPart = text.left(cut);
    // The root of a drive or of the file system keeps its separator.
    if (folderPart.isEmpty() || (folderPart.size() == 2 && folderPart[1] == ':')) folderPart = text.left(cut + 1);
    if (!sameFolder(folderPart, list->folder())) list->setFolder(folderPart);
    filePart = text.mid(cut + 1);
  }
  if (filePart.contains('*') || filePart.contains('?')) {
    if (filePart != list->mask()) list->setMask(filePart);
    return;
  }
  if (filePart.isEmpty()) return;
  for (int i = 0; i < list->count(); ++i) {
    if (list->fileName(i).compare(filePart, Qt::CaseInsensitive) == 0) {
      list->setItemIndex(i);
      return;
    }
  }
}

void TForm1::reset_counts0Click(QObject* sender) {
  const int l = indexOfSender(resetCountsButtons, sender);
  if (l >= 0) playCountLabels[l]->setValue(0);
}

void TForm1::switch_quota_Tb1Change(QObject* sender) {
  const int c = indexOfSender(switchQuotaBars, sender);
  if (c >= 0) switchQuotaLabels[c]->setValue(switchQuotaBars[c]->value());
}

// One or two lists per session. Only what is shown changes: a session set to its second
// list plays from it in either mode. The window keeps its size; the lists flow into the
// sound page's width, two to a row in either mode.
void TForm1::modeClick() {
  const bool two = widget<RadioGroup>("mode")->itemIndex() == 1;
  for (QComboBox* combo : playbackListCombos) combo->setVisible(two);
  for (QFrame* panel : listPanels) panel->setVisible(two);
}

// Each list read again, keeping its selection. Pressing the button keeps the station's
// pause of 50 ms after each list (about a second in all, the window waiting); a swap
// inside a timer tick re-reads without it.
void TForm1::Update_listsClick() { rereadAllLists(this, kUpdatePauseMs); }

