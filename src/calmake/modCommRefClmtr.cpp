#include "calmake/modCommRefClmtr.h"

#include "mainwindow/afrmMain.h"
#include "platform/SerialPort.h"

// The reference drivers are not part of this version: nothing is opened or sent yet.
void RefClmtrCommAccumTimerSub() {}
void PR650StartupSequence() {}
void OpenRefClmtrCommPort(int) {}
void SendRefClmtrMsg(const QByteArray&, int, double, long) {}

bool IsRefClmtrCommPortOpen() { return MainForm().MSCommRefClmtr->portOpen(); }

void CloseRefClmtrCommPort()
{
    if (IsRefClmtrCommPortOpen())
        MainForm().MSCommRefClmtr->setPortOpen(false);
}
