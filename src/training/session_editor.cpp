// The "sessions" page: enabling, times, trigger, list, onset, lock, shortcuts.
#include "shell/wiring.h"

void TForm1::connectSessionEditorHandlers() {}
