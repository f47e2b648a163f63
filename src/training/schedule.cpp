// Sessions against the clock and the light period; each channel's training display.
#include "shell/wiring.h"

void TForm1::connectScheduleHandlers() {}
