#include "calmake/modCommRefClmtr.h"

void RefClmtrCommAccumTimerSub() {}
void PR650StartupSequence() {}
