#pragma once
// The reference instrument setup window: what the reference link shows in it while it is
// loaded. Least bodies until the window exists.
#include <QString>

inline bool gbooFrmCalFileMakeRefClmtrSetupIsOpen = false;

// The link's traffic: the sent and received message boxes.
void RefClmtrSetupEchoSent(const QString& text);
void RefClmtrSetupEchoReceived(const QString& text);
// A PR-650 answered: its command and scan frames are shown.
void RefClmtrSetupShowPR650Frames();
void ClearRefClmtrStuffBecauseOfCommFailureOrNewRefClmtrChoice();
