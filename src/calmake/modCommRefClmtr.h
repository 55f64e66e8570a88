#pragma once
// The reference instrument's link. Only the entry points the main window's timers and the
// calibration-file maker call exist so far.

// Reference instrument: 0 manual data entry, 1 second head, 2 PR-650, 3 self reference, 4 CS-2000.
inline long geRefClmtrType = 0;
inline int giRefClmtrCommPortNumber = 0;
// The PR-650's luminance unit: 0 nit, otherwise lux.
inline long glngPR650LuxMode = 0;

// One tick of the reference instrument's reply collection.
void RefClmtrCommAccumTimerSub();
// The next start-up step of the PR-650.
void PR650StartupSequence();
#include <QByteArray>

// Opens the reference port on that number and asks the instrument who it is.
void OpenRefClmtrCommPort(int port);
// True when the reference port is open.
bool IsRefClmtrCommPortOpen();
void CloseRefClmtrCommPort();
// Sends a message to the reference instrument; the reply goes to the step after the time-out.
void SendRefClmtrMsg(const QByteArray& msg, int replyLen, double timeoutSec, long nextStep);
