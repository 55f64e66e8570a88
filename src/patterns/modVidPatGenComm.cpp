#include "patterns/modVidPatGenComm.h"

#include "link/afrmMain.h"

#include <QTimer>

void VPGCommAccumTimerSub() { MainForm().tmrPatGenCommMsgAccum->stop(); }
