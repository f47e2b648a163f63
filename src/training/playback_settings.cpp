// The Train and Reset buttons and each session's quota, gap and odds.
#include "shell/wiring.h"

void TForm1::connectPlaybackSettingsHandlers() {}
