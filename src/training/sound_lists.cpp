// The twenty sound lists: folders of .wav files, selection, swaps, manual play, lock.
#include "shell/wiring.h"

void TForm1::connectSoundListHandlers() {}
