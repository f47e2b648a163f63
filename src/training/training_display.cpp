// The channel summary behind each box and the explanations behind the counters.
#include "shell/wiring.h"

void TForm1::connectTrainingDisplayHandlers() {}
