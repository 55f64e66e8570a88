#include "calmake/frmCalFileMakeRefClmtrSetup.h"

// The window is not part of this version: nothing is shown.
void RefClmtrSetupEchoSent(const QString&) {}
void RefClmtrSetupEchoReceived(const QString&) {}
void RefClmtrSetupShowPR650Frames() {}
void ClearRefClmtrStuffBecauseOfCommFailureOrNewRefClmtrChoice() {}
