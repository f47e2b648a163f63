// Recording for all active channels at once: "Start" checks the channels' folders and
// starts the engine, "Stop" stops it; while it runs, the bird controls report recordings,
// peak-count triggers and the ends of playbacks.
#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "platform/paths.h"
#include "platform/prompts.h"
#include "recording/component/bird_values.h"
#include "recording/component/ztbird.h"
#include "recording/component/ztbirdengine.h"
#include "shell/tform1.h"

using tirra::rec::LongValue;
using tirra::rec::Notification;
using tirra::rec::Suspend;

namespace {
const char* const kFolderError =
    "At list one of the folders in the recording destination is invalid. Please go to 'recording' "
    "and change temporary or stage 1 storage location";
// As shown: the stored text's doubled ampersand shows as one.
const char* const kNothingToRecord =
    "There is nothing to record: Please configure & activate at least one of the channels first.";
const QPoint kStartMessagePosition(10, 50);
}  // namespace

// The Play buttons of every channel whose sound lists are not locked follow the engine;
// a locked channel's stay as its lock set them.
static void setUnlockedPlayButtons(TForm1* f, bool enabled) {
  for (int c = 0; c < 10; ++c) {
    if (!f->lockButtons[c] || f->lockButtons[c]->isChecked()) continue;
    f->playButtons[2 * c]->setEnabled(enabled);
    f->playButtons[2 * c + 1]->setEnabled(enabled);
  }
}

void TForm1::applyRunningButtons() {
  btnStartEngine->setEnabled(false);
  SaveDefault->setEnabled(false);
  loadConfig->setEnabled(false);
  btnStopEngine->setEnabled(true);
  setUnlockedPlayButtons(this, true);
}

void TForm1::applyStoppedButtons() {
  btnStartEngine->setEnabled(true);
  SaveDefault->setEnabled(true);
  loadConfig->setEnabled(true);
  btnStopEngine->setEnabled(false);
  setUnlockedPlayButtons(this, false);
}

void TForm1::checkChannelFolders(int c) {
  // Both folders are always tried; an empty text is an invalid folder too.
  for (const QString& folder : {tmpSoundEdits[c]->text(), saveEdits[c]->text()}) {
    if (folder.trimmed().isEmpty() || !tirra::makeFolders(folder)) folderError = true;
  }
}

void TForm1::btnStartEngineClick() {
  folderError = false;
  bool anyActive = false;
  for (int c = 0; c < 10; ++c) {
    if (!activeBoxes[c]->isChecked()) continue;
    anyActive = true;
    checkChannelFolders(c);
  }
  if (folderError) {
    tirra::prompts().message(tirra::MsgKind::Error, kFolderError, kStartMessagePosition);
    return;
  }
  if (!anyActive) {
    tirra::prompts().message(tirra::MsgKind::Error, kNothingToRecord, kStartMessagePosition);
    return;
  }
  pre_thresh_buffer->setEnabled(false);
  refreshChannelControls();
  applyRunningButtons();
  engineRunning = true;
  display->setEnabled(false);
  for (int c = 0; c < 10; ++c) evaluateChannel(c);
  ztBirdEngine1->StartEngine();
}

void TForm1::btnStopEngineClick() {
  pre_thresh_buffer->setEnabled(true);
  ztBirdEngine1->StopEngine();
  engineRunning = false;
  applyStoppedButtons();
  display->setEnabled(true);
  for (QCheckBox* b : activeBoxes) b->setEnabled(true);
}

void TForm1::ztBird1BirdNotification(QObject* sender, int nEventID) {
  const int c = indexOfSender(birdControls, sender);
  if (c < 0) return;
  switch (nEventID) {
    case Notification::RecordingStarted:
      ++recordingsToday[c];
      recordedBars[c]->setValue(std::min(recordingsToday[c], recordedBars[c]->maximum()));
      break;
    case Notification::PeaksReached:  // vocal feedback when the channel asks for it
      if (triggerButtons[c]->isChecked()) birdControls[c]->TriggerSound();
      break;
    case Notification::PlaybackEnded:  // recording resumes after a playback ...
    case Notification::PlaybackNotPlayed:
      // ... once no sound asked for is still to play (a newer sound may have cut this one
      // short, or taken its place before it started).
      if (birdControls[c]->soundsAsked() == 0) birdControls[c]->SetLongValue(LongValue::Suspend, Suspend::Resume);
      break;
    default:
      break;
  }
}

// What a channel's control tells about its sound device and files (shown on its view
// already) goes into System Messages with the time, naming the channel.
void TForm1::ztBird1BirdMessage(QObject* sender, const QString& text) {
  const int c = indexOfSender(birdControls, sender);
  if (c < 0) return;
  const QString bird = birdControls[c]->GetStringValue(tirra::rec::StringValue::BirdName);
  systemMessage(QString("Channel %1%2: %3").arg(c + 1).arg(bird.isEmpty() ? QString() : " (" + bird + ")", text));
}
