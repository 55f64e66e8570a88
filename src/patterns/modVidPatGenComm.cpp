#include "patterns/modVidPatGenComm.h"

#include "mainwindow/afrmMain.h"

#include <QTimer>

void VPGCommAccumTimerSub() { MainForm().tmrPatGenCommMsgAccum->stop(); }
