// Each channel panel can show the sonogram of the channel's last kept recording in place
// of its waveform. That file (or, before the channel kept one, the newest WAV file of the
// stage-1 folder) is read and transformed on the station's sonogram pool, never on the
// window's thread; a new kept recording (the control's kept count moves) brings a new
// sonogram while the panel shows it.
#include <QDir>
#include <QFileInfo>
#include <QThreadPool>
#include <QToolButton>

#include "platform/paths.h"
#include "recording/component/bird_values.h"
#include "recording/component/ztbird.h"
#include "recording/sonogram/sonogram_view.h"
#include "shell/tform1.h"

using tirra::rec::StringValue;
using tirra::sono::SonogramView;

namespace {

// The newest WAV file in a folder; empty when there is none.
QString newestRecording(const QString& folder) {
  const QFileInfoList files =
      QDir(folder).entryInfoList({"*.wav", "*.WAV", "*.Wav"}, QDir::Files, QDir::Time);
  return files.isEmpty() ? QString() : files.first().absoluteFilePath();
}

}  // namespace

void TForm1::sonoToggle1Click(QObject* sender) {
  const int c = indexOfSender(sonogramToggles, sender);
  if (c < 0) return;
  const bool sono = sonogramToggles[c]->isChecked();
  birdControls[c]->setVisible(!sono);
  sonogramViews[c]->setVisible(sono);
  if (sono) showLastKeptSonogram(c);
}

void TForm1::watchKeptRecordings() {
  for (int c = 0; c < 10; ++c)
    if (sonogramViews[c] && sonogramViews[c]->isVisible() &&
        birdControls[c]->status().recordingsKept != sonogramKeptSeen[c])
      showLastKeptSonogram(c);
}

void TForm1::showLastKeptSonogram(int c) {
  if (sonogramBusy[c]) return;  // the next look starts once this one is done
  sonogramBusy[c] = true;
  sonogramKeptSeen[c] = birdControls[c]->status().recordingsKept;
  const QString folder = tirra::localPath(birdControls[c]->GetStringValue(StringValue::Stage1Folder));
  // The channel's own last kept file when it kept one since the start: a folder of months
  // of recordings is then not listed for every new one.
  const QString kept = birdControls[c]->status().lastKept;
  SonogramView* view = sonogramViews[c];
  if (view->picture().image.isNull()) view->setMessage("reading the last kept recording...");
  // The pool belongs to the window and waits for its tasks before the views go, so the
  // view outlives every task that answers it.
  sonogramPool.start([this, c, folder, kept, view] {
    const QString file = kept.isEmpty() ? newestRecording(folder) : kept;
    tirra::sono::SonogramPicture picture;
    if (file.isEmpty())
      picture.error = QString("no kept recording in %1 yet").arg(QDir::toNativeSeparators(folder));
    else
      picture = tirra::sono::sonogramOfFile(file);
    QMetaObject::invokeMethod(
        view,
        [this, c, view, picture] {
          sonogramBusy[c] = false;
          // A file that could not be read keeps the picture shown, with the reason.
          if (picture.sonogram || view->picture().image.isNull())
            view->setPicture(picture);
          else
            view->setMessage(picture.error);
        },
        Qt::QueuedConnection);
  });
}
