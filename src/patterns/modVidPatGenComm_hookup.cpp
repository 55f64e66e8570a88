// Hooking the pattern generator up and naming it. The makes and their protocols come
// with the pattern generator Parts; until then no make is known by name.
#include "patterns/modVidPatGenComm.h"

#include "mainwindow/afrmMain.h"
#include "platform/SerialPort.h"

QString GetPatGenName(long)
{
    gstrVideoSource.clear();
    return gstrVideoSource;
}

void ShowVideoControlStatus() {}

void OpenPatGenCommPortIfFree(int& port)
{
    SerialPort* p = MainForm().MSCommPatGen;
    p->setPortOpen(false);
    // A port the colorimeter holds cannot be opened twice.
    gbooVPGCommPortOpen = p->setCommPort(port) && p->setPortOpen(true);
}

void LoadRecentPatGenCommSettings(long&) {}
void ConnectPatternGenerator() {}
bool IsVideoSourceAnyAstro() { return false; }

void SendPatGenCommString(const QByteArray& text) { MainForm().MSCommPatGen->output(text); }
