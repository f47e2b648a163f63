// The window's side of the key path: the outlets a tick plays, decodes and logs through,
// the settings the window writes in before each tick, and what it shows of the ticks.
#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>
#include <exception>

#include "operant/journal/keypeck_journal.h"
#include "platform/paths.h"
#include "recording/component/sound_cache.h"
#include "recording/component/wav_files.h"
#include "recording/component/ztbird.h"
#include "recording/component/ztbirdengine.h"
#include "shell/tform1.h"
#include "widgets/colours.h"
#include "widgets/filelistbox.h"
#include "widgets/numlab.h"
#include "widgets/shape.h"

using tirra::operant::BoxShown;
using tirra::operant::ShownChange;

namespace {

QColor colourOf(KeyColour k) {
  switch (k) {
    case KeyColour::red: return colours::Red;
    case KeyColour::blue: return colours::Blue;
    case KeyColour::yellow: break;
  }
  return colours::Yellow;
}

QColor colourOf(BoxShown b) {
  switch (b) {
    case BoxShown::MoneyGreen: return colours::MoneyGreen;
    case BoxShown::Olive: return colours::Olive;
    case BoxShown::Red: return colours::Red;
    case BoxShown::Teal: break;
  }
  return colours::Teal;
}

}  // namespace

void TForm1::connectKeyPath() {
  tirra::operant::KeyPathOutlets outlets;
  // Each outlet is safe on the key clock's thread: the bird controls post to their
  // channel under their own lock, the sound cache and the journal take theirs.
  std::array<TztBird*, 10> birds{};
  for (int c = 0; c < 10; ++c) birds[c] = birdControls[c];
  outlets.play = [birds](int c, const QString& stored, bool mute) { birds[c]->playFromAnyThread(stored, mute); };
  tirra::rec::SoundCache* sounds = ztBirdEngine1 ? &ztBirdEngine1->sounds() : nullptr;
  outlets.refusal = [sounds](const QString& stored) {
    const QString local = stored.trimmed().isEmpty() ? QString() : tirra::localPath(stored);
    // A sound decoded ahead was checked then: no file is read for it now.
    if (sounds && !local.isEmpty())
      if (const auto known = sounds->knownRefusal(local)) return *known;
    return tirra::rec::unplayableWavReason(local);
  };
  const std::size_t budget = sounds ? sounds->limitBytes() / soundListBoxes.size() : 0;
  outlets.decodeAhead = [sounds, budget](int l, const QStringList& files) {
    if (sounds) sounds->preload(l, files, budget);
  };
  outlets.logRow = [this](const tirra::operant::KeyPeckRow& row) {
    tirra::operant::KeyPeckJournal* journal = journalForTicks.load();
    if (!journal) return false;
    journal->append(row);
    return true;
  };
  keyPath.setOutlets(std::move(outlets));
  // The key path plays from the lists as they are on screen: a list read again or moved
  // is written into it at the next tick.
  for (int l = 0; l < 20; ++l) {
    connect(soundListBoxes[l], &FileListBox::filesRead, this, [this, l] { listChanged(l); });
    connect(soundListBoxes[l], &QListWidget::currentRowChanged, this, [this, l] { listChanged(l); });
  }
  listsChanged.fill(true);
}

void TForm1::listChanged(int l) {
  if (!showingKeyPath) listsChanged[l] = true;
}

// Read each window tick: what a session's tick obeys, as the controls show it now.
void TForm1::feedKeyPath() {
  const bool allowed = !(dont_train_at_night->isChecked() && nightTime());
  std::array<float, 20> odds{};
  for (int s = 0; s < 20; ++s) odds[s] = static_cast<float>(passiveOddsLabels[s]->value());
  std::array<tirra::operant::ChannelTraining, 10> channels;
  for (int c = 0; c < 10; ++c)
    channels[c] = {birdNames[c], biofeedbackBoxes[c]->isChecked(), muteRecordingBoxes[c]->isChecked()};
  std::array<std::optional<tirra::operant::SoundListCursor>, 20> lists;
  for (int l = 0; l < 20; ++l) {
    if (!listsChanged[l]) continue;
    listsChanged[l] = false;
    const FileListBox* box = soundListBoxes[l];
    tirra::operant::SoundListCursor cursor;
    cursor.folder = box->folder();
    cursor.mask = box->mask();
    for (int i = 0; i < box->count(); ++i) cursor.names << box->fileName(i);
    cursor.reading = box->readings();
    cursor.index = box->itemIndex();
    lists[l] = std::move(cursor);
  }
  auto t = training();
  t->cardOn = NIcard_exists && NIcard_exists->isChecked();
  t->engineRunning = engineRunning;
  t->letGoOfKey = let_go_of_key->isChecked();
  t->keyTrack = key_track->isChecked();
  t->playbacksAllowed = allowed;
  t->tickRate = tickRate();
  t->dateText = dateText;
  t->timeText = timeText;
  t->channels = channels;
  for (int s = 0; s < 20; ++s) t->sessions[s].odds = odds[s];
  for (int l = 0; l < 20; ++l) {
    if (lists[l]) t->lists[l] = std::move(*lists[l]);
    t->lists[l].randomSwitch = randomSwitchBoxes[l]->isChecked();
    t->lists[l].autoScroll = autoScrollBoxes[l]->isChecked();
  }
}

// What the ticks changed, in the order they changed it. A row the journal could not take
// on the clock's thread is logged here, where a journal that cannot open says why.
void TForm1::showKeyPath() {
  tirra::operant::Shown shown = keyPath.takeShown();
  showingKeyPath = true;
  std::exception_ptr failed;
  for (const ShownChange& ch : shown.changes) {
    const int i = ch.index;
    switch (ch.kind) {
      case ShownChange::Kind::PassiveCounter: passivePlayedLabels[i]->setValue(passivePlayedLabels[i]->value() + 1); break;
      case ShownChange::Kind::KeyCounter: playbackCountLabels[i]->setValue(playbackCountLabels[i]->value() + 1); break;
      case ShownChange::Kind::PlayCount: playCountLabels[i]->setValue(playCountLabels[i]->value() + 1); break;
      case ShownChange::Kind::ListMoved: soundListBoxes[i]->setItemIndex(training()->lists[i].index); break;
      case ShownChange::Kind::ListReadAgain:
        soundListBoxes[i]->reread();
        soundListBoxes[i]->setItemIndex(training()->lists[i].index);
        break;
      case ShownChange::Kind::SongLabel: songLabels[i]->setText(ch.text); break;
      case ShownChange::Kind::PlaybackError:
        if (!ch.text.isEmpty()) playbackErrorLabels[i]->setText(ch.text);
        playbackErrorLabels[i]->setVisible(!ch.text.isEmpty());
        break;
      case ShownChange::Kind::ChannelSound: birdControls[i]->notePlayedElsewhere(ch.text, ch.flag); break;
      case ShownChange::Kind::Message: systemMessage(ch.text); break;
      case ShownChange::Kind::RowForWindow:
        try {
          keypeckJournal().append(ch.row);
          shown.rowsLogged = true;
        } catch (...) {
          if (!failed) failed = std::current_exception();
        }
        break;
    }
  }
  showingKeyPath = false;
  for (int k = 0; k < 20; ++k)
    if (shown.keys[k]) keyShapes[k]->setBrushColor(colourOf(*shown.keys[k]));
  for (int c = 0; c < 10; ++c)
    if (shown.boxes[c]) boxShapes[c]->setBrushColor(colourOf(*shown.boxes[c]));
  // The grid on screen reads the new rows shortly (the journal's writer is quick; if it
  // is not, its waitingChanged brings another read when the rows are in).
  if (shown.rowsLogged) followNewKeypeckRows();
  // The detectors are painted only while their page is on screen.
  if (shown.keyLevelsRead && controls->currentWidget() == devices) showDetectorStates();
  if (failed) std::rethrow_exception(failed);
}

void TForm1::startKeyClock() {
  if (!keyClock) keyClock = std::make_unique<tirra::operant::KeyClock>(keyPath);
  keyClock->start(Timer1->interval());
}

void TForm1::stopKeyClock() {
  if (keyClock) keyClock->stop();
}
