#pragma once
// The reference instrument's link on the main window's second port: one command at a
// time, its reply collected by a 50 ms timer until the awaited length is in, a time-out
// in seconds, no resend, and the complete reply handed to the step the sender named.
// A reply still owed to an abandoned exchange (a run's end, a time-out, a port closed) is
// awaited and dropped before the next command goes out.
// The drivers of the CS-2000 and the PR-650 live beside it (modCommRefClmtr_*.cpp).
#include "link/ReplyLedger.h"
#include "link/modPublicVariables.h"

#include <QByteArray>
#include <QString>
#include <optional>

// Reference instrument: 0 manual data entry, 1 second head, 2 PR-650, 3 self reference, 4 CS-2000.
inline long geRefClmtrType = 0;
inline int giRefClmtrCommPortNumber = 0;   // 0: none
// The PR-650's luminance unit: 0 nit, otherwise lux.
inline long glngPR650LuxMode = 0;

// ---- link state
inline long geRefClmtrNextStep = 0;        // handler of the awaited reply; set only by SendRefClmtrMsg
inline QByteArray gstrRefClmtrReply;       // bytes received since the last send
inline int giRefClmtrReplyLength = 0;      // bytes that make the reply complete (a minimum)
inline int giRefClmtrTimeoutSec = 0;
inline int giRefClmtrTickCount = 0;        // 50 ms ticks since the last send
inline bool gbooRefClmtrHookupComplete = false;
// Sends so far: a late look at a reply belongs to the send it was made for.
inline long glngRefClmtrSendCount = 0;
// What the link still owes, and the device it owes it on.
inline ReplyLedger gRefClmtrLedger;
// The link gave up on the instrument (no reply in time, or it went): its next hook-up starts over.
inline bool gbooRefClmtrLinkGaveUp = false;

// ---- what the drivers learn of the instrument
inline QString gstrRefClmtrModel;
inline QString gstrRefClmtrSN;
inline long glngCS2000NDFilter = 0;
inline long glngCS2000CloseUpLens = 0;
inline long glngCS2000UserCalNo = 0;
inline long glngCS2000ApertureStop = 0;
inline long giPR650StartupState = 0;       // 0, 1, 2: the start-up timer's next tick

// ---- the link
// The least time a PR-650 takes for a reading or a scan (its shutter, dark and light
// exposures and the spectrum's computing take seconds): a line sooner than this after "M" or
// "M5" answers an earlier request.
constexpr qint64 kPR650SoonestReadingMs = 150;

// Writes the message as it is (the caller appends the carriage return) and awaits a reply
// of at least replyLen bytes within timeoutSec seconds, then runs nextStep. An empty
// message writes nothing and only arms the wait. While a reply is still owed the message
// is held back and written once it is in (or the line was quiet past its patience).
// `soonestMs` is the least time the instrument takes to answer, counted from the request's
// write (for an empty message, from the request whose exchange it goes on with), such as a
// measuring time it announced; 0 leaves the link's own knowledge of the step (a PR-650
// reading or scan). Lines that come sooner are stale replies to earlier requests: dropped.
void SendRefClmtrMsg(const QByteArray& msg, int replyLen, int timeoutSec, long nextStep, qint64 soonestMs = 0);
// The exchange on its way (sent or held back) is given up: its reply is owed, not awaited.
void AbandonRefClmtrExchange();
// A message is held back behind a reply still owed.
bool RefClmtrSendIsHeld();
// One tick of the reply collection (the main window's timer handler stops the timer first).
void RefClmtrCommAccumTimerSub();
// Runs the handler of the awaited step, then echoes the reply into the setup window.
void GotRefClmtrCommMsgNowRunNext();
// No reply in time, or the port closed at a send: the four-line message, hook-up cleared,
// and a maker's run waiting on the instrument ended as Stop ends it.
void ReportRefClmtrNotResponding();
// The port closed under an exchange (the device vanished): the same, with its own message.
void ReportRefClmtrPortClosed();
// A reading the run asked for was refused or came garbled: the exchange ends, the run
// waiting on it ends as Stop ends it, then the one message is shown. The instrument stays
// hooked up: it answered.
void EndRefClmtrRunWithFault(const QString& message);
// The chosen instrument as messages name it.
QString RefClmtrDeviceName();
// A reply as a message quotes it: its first 40 bytes without the line's end, a byte that is
// not printable as "\xNN".
QString RefClmtrReplyForMessage(const QByteArray& reply);
// A field of a reading: a finite number with at least one digit, or nothing.
std::optional<double> RefClmtrReadingNumber(const QString& field);
// Closes the reference port, then opens it on the number (0 leaves it closed) and starts
// the chosen instrument's hook-up.
void OpenRefClmtrCommPort(int port);
void PrintRefClmtrCommPortStatus(int port);
void StartRefClmtrHookup();
// False, telling the user what is missing, while no instrument is hooked up or the hooked-up
// instrument's port has gone.
bool RefClmtrHookupIsComplete();
// A reference reading was handed over: the calibration run may move to its next target.
void GetPR650RefCommMeasurement();
void GetCS2000RefCommMeasurement();
// True when the reference port is open.
bool IsRefClmtrCommPortOpen();
void CloseRefClmtrCommPort();
// The reply as text, one character per byte.
QString RefClmtrReplyText(const QByteArray& reply);

// ---- CS-2000 (modCommRefClmtr_cs2000.cpp)
bool IsCS2000ReplyOK00();
// The number at position 6 of the reply (one character; two for the user calibration).
long ParseCS2000ReplyValue(int characters = 1);
void CS2000_Ref_Clmtr_SetToRemoteNowSetTo60HzSync();   // step 12
void CS2000_Ref_Clmtr_SetTo60HzNowGetNDFilter();       // step 13
void CS2000_Ref_Clmtr_GotNDFilterNowGetLens();         // step 7
void CS2000_Ref_Clmtr_GotLensNowGetUserCal();          // step 8
void CS2000_Ref_Clmtr_GotUserCalNowGetStatus();        // step 9
void CS2000_Ref_Clmtr_GotStatusNowGetID();             // step 10
void GotCS2000_Ref_Clmtr_StartupStringNowUseIt();      // step 11
// Replies to these steps are one line, whole at its carriage return.
bool RefClmtrStepIsCS2000(long step);

// ---- PR-650 (modCommRefClmtr_pr650.cpp)
// Starts the wake-up: RTS and DTR on, then the RTS pulse by the start-up timer.
void RaiseRefPortLinesForPR650();
// The next start-up step of the PR-650.
void PR650StartupSequence();
QByteArray PR650SetupCommand();
void PR650SetupReplyCompletesHookup();                 // step 1
void ParsePR650MeasurementData();                      // step 3
void PrintPR650ReplyToSetupForm();                     // step 4
void RequestPR650SerialNumber();
void GotPR650SerialNumberNowDisplayIt();               // step 14
// A reading or scan refused: its first line, CR LF ended, starts with a code other than "00".
bool IsPR650ErrorReply(const QByteArray& reply);

// ---- a second head of the line (modCommRefClmtr_head.cpp)
inline int giRefClmtrMatrixNo = 0;                    // 0 identity, 1..96 a user file of that head
inline CalMatrix gdouRefClmtrMatrix = kIdentityMatrix; // corrects its readings, 1..9 row by row
inline QString gstrRefClmtrMatrixName;
inline QString gstrRefClmtrTenNames;                  // names of files 1..10 from its start-up string
inline QString gstrRefClmtr96Names;
void RequestRefClmtrIdentity();
void GotRefClmtrIdentityNowGetMatrix();               // step 6
void RequestRefClmtrMatrix();
void SendRefClmtrMatrixNumber();                      // step 15
void GotRefClmtrMatrixNowParse();                     // step 16
void LoadIdentityRefClmtrMatrix();
void PrintRefClmtrMatrix();
// A reading of the reference head: its echo and the end marker, as the unit's are checked.
bool IsRefHeadReadingValid(const QByteArray& reply);
