// Connects the training handlers of the window to their widgets.
#include "shell/wiring.h"

void TForm1::connectTrainingHandlers() {}
