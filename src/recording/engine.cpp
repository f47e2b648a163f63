// Recording for all active channels at once: "Start" checks the channels' folders and
// starts the engine, "Stop" stops it; while it runs, the bird controls report recordings,
// peak-count triggers and the ends of playbacks.
#include <QCheckBox>
#include <QMetaObject>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "platform/clock.h"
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
// A channel held back because its folders cannot be made is tried again this often, by
// the station's clock.
constexpr int kFolderRetrySeconds = 30;

QString heldText(const QString& problem) {
  return QString("Not recording: %1; trying again every %2 s").arg(problem).arg(kFolderRetrySeconds);
}
}  // namespace

// "Channel 3 (bird)" for System Messages.
static QString channelLabel(const TForm1* f, int c) {
  const QString bird = f->birdControls[c]->GetStringValue(tirra::rec::StringValue::BirdName);
  return QString("Channel %1%2").arg(c + 1).arg(bird.isEmpty() ? QString() : " (" + bird + ")");
}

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
  folderTrouble[c] = tirra::channelFoldersProblem(tmpSoundEdits[c]->text(), saveEdits[c]->text());
  if (!folderTrouble[c].isEmpty()) folderError = true;
}

// One channel's folders keep only that channel from recording: the others start, it is
// held back with the reason on its view and in System Messages, and tried again every
// 30 s. A person pressing "Start" also gets the folders message naming it; the unattended
// start (--start) shows no box. With no active channel whose folders can be used, a
// person's "Start" is refused as ever; the unattended one starts and waits for them.
void TForm1::btnStartEngineClick() {
  folderError = false;
  bool anyActive = false;
  int usable = 0;
  for (int c = 0; c < 10; ++c) {
    folderTrouble[c].clear();
    if (!activeBoxes[c]->isChecked()) continue;
    anyActive = true;
    checkChannelFolders(c);
    if (folderTrouble[c].isEmpty()) ++usable;
  }
  if (folderError && usable == 0 && !startingUnattended) {
    tirra::prompts().message(tirra::MsgKind::Error, kFolderError, kStartMessagePosition);
    folderTrouble.fill(QString());
    return;
  }
  if (!anyActive) {
    tirra::prompts().message(tirra::MsgKind::Error, kNothingToRecord, kStartMessagePosition);
    return;
  }
  QStringList held;
  for (int c = 0; c < 10; ++c) {
    if (folderTrouble[c].isEmpty()) {
      birdControls[c]->releaseRecording();
      continue;
    }
    // Held before the engine starts, so that the channel never opens a file.
    birdControls[c]->holdRecording(heldText(folderTrouble[c]));
    held << channelLabel(this, c) + ": " + folderTrouble[c];
  }
  pre_thresh_buffer->setEnabled(false);
  refreshChannelControls();
  applyRunningButtons();
  engineRunning = true;
  display->setEnabled(false);
  for (int c = 0; c < 10; ++c) evaluateChannel(c);
  ztBirdEngine1->StartEngine();
  nextFolderRetry = tirra::now().addSecs(kFolderRetrySeconds);
  for (int c = 0; c < 10; ++c)
    if (!folderTrouble[c].isEmpty()) systemMessage(channelLabel(this, c) + ": " + heldText(folderTrouble[c]));
  if (folderError && !startingUnattended)
    tirra::prompts().message(tirra::MsgKind::Error,
                             QString(kFolderError) + "\n\n" + held.join("\n") +
                                 QString("\n\nThe other channels record; this is tried again every %1 s.")
                                     .arg(kFolderRetrySeconds),
                             kStartMessagePosition);
}

void TForm1::retryHeldChannels() {
  if (!engineRunning || folderRetryBusy) return;
  struct Folders {
    int c;
    QString temp, stage1;
  };
  std::vector<Folders> held;
  for (int c = 0; c < 10; ++c)
    if (birdControls[c]->recordingHeld()) held.push_back({c, tmpSoundEdits[c]->text(), saveEdits[c]->text()});
  if (held.empty()) return;
  const QDateTime now = tirra::now();
  if (now < nextFolderRetry) return;
  nextFolderRetry = now.addSecs(kFolderRetrySeconds);
  folderRetryBusy = true;
  // Making folders can wait on a slow or absent disk: not on the window's thread.
  folderPool.start([this, held] {
    std::vector<std::pair<int, QString>> problems;
    for (const Folders& f : held) problems.emplace_back(f.c, tirra::channelFoldersProblem(f.temp, f.stage1));
    QMetaObject::invokeMethod(this, [this, problems] { heldChannelsLookedAt(problems); }, Qt::QueuedConnection);
  });
}

void TForm1::heldChannelsLookedAt(const std::vector<std::pair<int, QString>>& problems) {
  folderRetryBusy = false;
  for (const auto& [c, problem] : problems) {
    // Stopped meanwhile, or released: nothing to do.
    if (!engineRunning || !birdControls[c]->recordingHeld()) continue;
    if (problem.isEmpty()) {
      folderTrouble[c].clear();
      birdControls[c]->releaseRecording();
      systemMessage(channelLabel(this, c) + ": its folders can be used now; it records");
    } else if (problem != folderTrouble[c]) {
      folderTrouble[c] = problem;
      birdControls[c]->holdRecording(heldText(problem));
      systemMessage(channelLabel(this, c) + ": " + heldText(problem));
    }
  }
}

void TForm1::btnStopEngineClick() {
  // The sessions stop ticking before their channels stop.
  training()->engineRunning = false;
  pre_thresh_buffer->setEnabled(true);
  ztBirdEngine1->StopEngine();
  engineRunning = false;
  // The next "Start" looks at every channel's folders afresh.
  for (int c = 0; c < 10; ++c) {
    folderTrouble[c].clear();
    birdControls[c]->releaseRecording();
  }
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

void TForm1::runRecordingEpochs() {
  // Simple recording: a new file a few ticks after the start, closed and kept every
  // direct_recording_duration x 10 ticks.
  ++toggleCount;
  if (!toggleOn && toggleCount > 2) {
    for (int c = 0; c < 10; ++c) birdControls[c]->SetLongValue(tirra::rec::LongValue::Epoch, tirra::rec::Epoch::Begin);
    toggleOn = true;
  }
  if (toggleOn && direct_recording_duration->value() * 10 < toggleCount) {
    for (int c = 0; c < 10; ++c) birdControls[c]->SetLongValue(tirra::rec::LongValue::Epoch, tirra::rec::Epoch::End);
    toggleCount = 0;
    toggleOn = false;
  }
}

void TForm1::endRecordingDay() {
  // Today's recording counts start again in the day's last minutes.
  if (clockHour == 23 && clockMinute > 50) recordingsToday.fill(0);
}
