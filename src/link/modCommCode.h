#pragma once
// The command link to the colorimeter head: one outstanding command, replies collected
// by the main window's 50 ms tick, resends after 40 silent ticks, failure reports.
#include <QByteArray>
#include <QDateTime>
#include <array>

// Port number: 1..16 a COM port, 255 the USB entry, 0 the USB entry with no head, -1 none.
inline int gintMScommColormtr1PortNo = -1;
inline bool gbooClmtrHookedUp = false;          // the program opened the port
inline bool gbooWaitingForClmtrReply = false;   // a bookkeeping send awaits its reply
inline QByteArray gstrClmtrLastCmd;             // last bookkeeping command, no CR
inline QByteArray gstrClmtrLastMsg;             // what a resend repeats, CR included
inline long glngClmtrBinarySend = 0;            // 1 while a binary block is sent
inline int gintClmtrExpectedReplyLen = 0;
inline long geResponseCascadeStep = 52;         // next-step code of the awaited reply
inline std::array<QByteArray, 10> gstrAccumCommMsg;  // 0: the main head; 1..9 the multi-head window
inline int gintClmtrSilentTicks = 0;
inline int gintClmtrResendCount = 0;
inline int gintBadMeasReplyCount = 0;
// Readings in a row the head answered with an error code or garbage; the fourth ends every run
// on the head, as three bad replies and the fourth end the live reading.
inline int gintBadReadingRepliesInARow = 0;
inline constexpr int kBadReadingRepliesBeforeGivingUp = 4;
inline QDateTime gvarTimeMeasBtn;               // last Measure command, shown in the failure report
inline int gintAutoRangeAnswersPending = 0;  // "J8" answers nobody awaits that may still arrive
inline bool gbooNameListWindowWarned = false;    // this exchange showed its missing-window box

inline constexpr int kClmtrTimeoutTicks = 40;   // 2 s without a byte
inline constexpr int kClmtrMaxSends = 4;        // first send and three resends
// "B9" measures black for about 20 s before it answers: it is awaited that long, and
// never resent, as a resend would start the measurement over.
inline constexpr int kClmtrBlackMeasureTimeoutTicks = 600;   // 30 s without a byte
inline bool ClmtrExchangeIsBlackMeasure() { return gstrClmtrLastCmd == "B9"; }
inline int ClmtrTimeoutTicks() { return ClmtrExchangeIsBlackMeasure() ? kClmtrBlackMeasureTimeoutTicks : kClmtrTimeoutTicks; }
inline int ClmtrMaxSends() { return ClmtrExchangeIsBlackMeasure() ? 1 : kClmtrMaxSends; }

// What the head still owes: the exchange on its way and the replies of sends whose exchange
// ended without them (Stop "X", Hold, a run's end, a time-out's resend or give-up). An owed
// reply is dropped as it comes, awaited as long as the link's own patience (sends x time-out);
// the next request is held back until it is in. Kept across a close and open of the port on
// the same device; another device (or none) forgets it.
class ReplyLedger;
ReplyLedger& HeadReplyLedger();
// How long a quiet line is waited for one reply of the exchange: every send's time-out.
inline qint64 ClmtrPatienceMs() { return qint64(ClmtrMaxSends()) * ClmtrTimeoutTicks() * 50; }
void AbandonReplyInProgress();
void DropAbandonedReplyBytes(QByteArray& got);
bool IsAbandonedReplyStillDue();

// Provenance: every request to the head is one exchange, numbered when it is asked for (a
// resend is the same exchange). At most one is on its way: a request asked for while an
// abandoned reply may still come (after "X", a time-out's resend, a run's end) goes out only
// once that reply is in and dropped, or long past its time, so no reply is ever taken for a
// later request's.
inline long glngClmtrExchangeAsked = 0;      // the newest exchange asked for
inline long glngClmtrExchangeAnswered = 0;   // the exchange whose reply is in hand
inline bool gbooClmtrReplyOutstanding = false;   // a request went out and its reply is not in
// A request waits for an abandoned reply before it goes out.
bool IsClmtrSendDeferred();
// The reply to the exchange on its way is complete: it answers that exchange; replies the
// head still owes for earlier sends of it (resends after time-outs) are awaited and dropped.
void NoteClmtrReplyComplete();
// The port was opened or closed: a reply on its way that nothing collects is abandoned; what
// the head owes is forgotten only when the port no longer names the device it is owed on.
void ForgetAbandonedReplies();
// Sends held back behind the exchange on its way (the busy rule) are dropped: the run or the
// link that asked for them ended.
void DropHeldClmtrSends();
bool IsClmtrSendHeld();

void SendCmdToColorimeterAndSetResponseCascade(const QByteArray& cmd, int replyLen, long nextStep);
void SendBinaryCmdToColorimeterAndSetResponseCascade(const QByteArray& block, int replyLen, long nextStep);
void SendMsgToColorimeterAndStartAccumTimer(const QByteArray& msg);
// Sends a message whose answer nobody awaits: the exchange on its way ends (the head
// drops it, a stream included), nothing is resent and no step runs.
void SendUnawaitedMsgToColorimeter(const QByteArray& msg);
void PurgeAndSendRawMsgToColorimeter(const QByteArray& msg);
void WriteMsgToColorimeterCommPort(const QByteArray& msg);
void SendStopCmdToColorimeter();
// Disarms the resends that a bad measurement reply scheduled.
void StopBadReplyPauseTimers();
void OpenColorimeterCommPort();
void InitializePublicCommVariables();
void ReportCommPortNotOpenAtSend(int code);
// The head's port closed by itself (the head unplugged) while an exchange was on its way: the
// exchange and the runs on the head end, and the message says the port closed.
void ReportCommPortClosedUnderExchange();
void ReportColorimeterNotResponding();
// A reading's reply (to "N5", "N6", "N7") with an error code other than the aiming lights' or
// garbage, the fourth in a row: the link gives up on the head's readings, ends the runs on it and
// says so once; true then, and the reply goes to no handler.
bool GaveUpOnRepeatedBadReadings();
// Bad reading replies, the last one in hand, were too many: the runs on the head end and one
// message names the colorimeter and what it answered (an error code, or garbage).
void ReportRepeatedBadReadings();
// The start-up request answered with garbage and no identity held: the hook-up failed.
void ReportGarbledStartupReply();
void FlashCommActivityLamp();

// Date and time as the reports print them.
QString NowText();

// The reply dispatcher: runs the handler that the next-step code names.
void RunAfterGotResponseCascade();
bool IsColorimeterResponseValid();
// Removes an unawaited "J8" answer from the front of the collected reply.
void DropStrayAutoRangeAnswer(QByteArray& reply);
// Removes that answer from the front of the bytes when it is awaited by nobody; says so.
bool DropAutoRangeAnswerAtFront(QByteArray& bytes);
