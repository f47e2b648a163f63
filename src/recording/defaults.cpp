// The channels' defaults, restored from "Log & options": bird names 1 to 10, the
// statistics view, the maximal duration of the bar, the default folders (made where they
// can be), and today's recording counts back to 0. Key processing and the epoch toggle
// stop; the engine itself keeps running.
#include <QSlider>

#include "platform/paths.h"
#include "recording/component/bird_values.h"
#include "recording/component/ztbird.h"
#include "shell/tform1.h"

void TForm1::restoreRecordingDefaults() {
  using tirra::rec::LongValue;
  using tirra::rec::StringValue;
  engineRunning = false;
  recordingsToday.fill(0);
  for (int c = 0; c < 10; ++c) {
    birdControls[c]->SetStringValue(StringValue::BirdName, QString::number(c + 1));
    birdControls[c]->SetLongValue(LongValue::MaxDurationMs, MaxDur->value() * 1000);
    birdControls[c]->SetLongValue(LongValue::RecordingDisplay, 3);
  }
  // A folder that cannot be made is still given to the controls.
  const QString temporary = QStringLiteral("c:\\TIRRA\\tmpSound");
  tirra::makeFolders(temporary);
  for (TztBird* b : birdControls) b->SetStringValue(StringValue::TempFolder, temporary);
  for (int c = 0; c < 10; ++c) {
    const QString stage1 = QStringLiteral("c:\\TIRRA\\in") + QString::number(c + 1);
    tirra::makeFolders(stage1);
    birdControls[c]->SetStringValue(StringValue::Stage1Folder, stage1);
  }
}
