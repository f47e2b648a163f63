// Connects the training handlers of the window to their widgets: each part of training
// wires its own controls in its own file.
#include "shell/tform1.h"

void TForm1::connectTrainingHandlers() {
  connectScheduleHandlers();
  connectSessionEditorHandlers();
  connectSoundListHandlers();
  connectPlaybackSettingsHandlers();
  connectTrainingDisplayHandlers();
}
