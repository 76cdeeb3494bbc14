// While a replacement output exists beside the output, the ending signals
// (ending_signals.h) each remove that file first and then end the run as
// they would have without us, so only SIGKILL can leave it behind.
#pragma once

// While `name` in the folder `folder` exists, an ending signal removes it.
// Both are called with the ending signals held (EndingSignalsHeld).
void guardReplacement(int folder, const char* name);
void releaseReplacement();
