// The station's link: one reply wait per box, one 50 ms poll for all of them, stopping a
// box, and each box's port chooser.
#include "multihead/frmMultiColorimeters.h"

#include "flicker/modFFT_run.h"
#include "flicker/modFFT_run_graph.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "platform/CaughtReason.h"
#include "platform/DropDownComboBox.h"
#include "platform/SerialPort.h"

#include <QLabel>
#include <QScopedValueRollback>
#include <QTimer>
#include <utility>
#include <stdexcept>

void frmMultiColorimeters::SendMultiColorMsg(int box, const QByteArray& msg, int expectedLen, int timeoutSec,
                                             long nextStep)
{
    try {
        CheckBox(box);
        if (!gbooMultiColorPortOpen[box]) {
            ShowText("error: port not open in sub SendMultiColorMsg", vbOKOnly);
            return;
        }
        SerialPort* port = MSCommMultipleColorimeters[box];
        // One exchange on its way per box: a command sent while another awaits its reply
        // abandons that one (its reply is owed and dropped, its chain ends), and every command
        // goes out only once the box's link owes nothing: the head answers in turn, so a reply
        // still coming would be taken for this command's. A flicker stream is no exchange waited on.
        const bool heldBack = m_sendAfterAbandoned[box].has_value();
        if (gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[box] && !gbooFFT_is_Active[box] && !heldBack)
            AbandonExchange(box);
        if (gBoxReplyLedger[box].Owes()) {
            m_sendAfterAbandoned[box] = BoxSend{msg, expectedLen, timeoutSec, nextStep};
            gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[box] = true;
            if (!tmrAccumCommMsg->isActive())
                tmrAccumCommMsg->start();
            return;
        }
        m_sendAfterAbandoned[box].reset();
        port->input();  // stale bytes of an earlier exchange
        gintMultiColorExpectedLenB[box] = expectedLen;
        gintMultiColorTimeoutSec[box] = timeoutSec;
        glngMultiColorNextStep[box] = nextStep;
        gstrAccumCommMsg[box].clear();
        gintMultiColorTicks[box] = 0;
        gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[box] = true;
        m_lastBoxCommand[box] = msg;
        // The box's patience for the reply: its time-out (a box never sends a command twice).
        gBoxReplyLedger[box].Attach(port->devicePath());
        gBoxReplyLedger[box].Sent(ReplyLedger::Shape::Length(expectedLen), 1000LL * timeoutSec);
        if (!port->output(msg))
            throw std::runtime_error("write");
        FlashCommIndicator();
        if (!tmrAccumCommMsg->isActive())
            tmrAccumCommMsg->start();
    } catch (...) {
        ShowText(WithCaughtReason("error in Sub SendMultiColorMsg"), vbOKOnly);
    }
}

void frmMultiColorimeters::ForgetAbandonedExchange(int box)
{
    gBoxReplyLedger[box].Forget();
    m_sendAfterAbandoned[box].reset();
}

void frmMultiColorimeters::AbandonExchange(int box)
{
    gBoxReplyLedger[box].Abandon(gstrAccumCommMsg[box]);
    gstrAccumCommMsg[box].clear();
    if (!tmrAccumCommMsg->isActive())
        tmrAccumCommMsg->start();
}

void frmMultiColorimeters::EndAbandonedExchange(int box)
{
    const std::optional<BoxSend> next = m_sendAfterAbandoned[box];
    m_sendAfterAbandoned[box].reset();
    gstrAccumCommMsg[box].clear();
    gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[box] = false;
    if (next)
        SendMultiColorMsg(box, next->msg, next->expectedLen, next->timeoutSec, next->nextStep);
}

void frmMultiColorimeters::TakeWhatCameBeforeClosing(int box, bool exchangeEnds)
{
    SerialPort* port = MSCommMultipleColorimeters[box];
    if (!port->portOpen())
        return;
    QByteArray got = port->input();
    gBoxReplyLedger[box].DropOwed(got);
    const bool ownExchange = gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[box] && !gbooFFT_is_Active[box]
                             && !m_sendAfterAbandoned[box] && gbooMultiColorPortOpen[box];
    if (!ownExchange)
        return;
    gstrAccumCommMsg[box] += got;
    if (exchangeEnds)
        AbandonExchange(box);
}

void frmMultiColorimeters::DropRepliesToOtherRequests(int box)
{
    QByteArray& bytes = gstrAccumCommMsg[box];
    const QByteArray echo = m_lastBoxCommand[box].left(2);
    while (bytes.size() >= kBoxColourReplyLen && bytes.at(0) == 'N' && bytes.left(2) != echo
           && bytes.at(12) == '<' && bytes.at(14) == '>') {
        bytes.remove(0, kBoxColourReplyLen);
        gintMultiColorTicks[box] = 0;   // the head measures this request after that one
    }
}

void frmMultiColorimeters::BoxPortLost(int box)
{
    // The next tick ends the box, whether it waits or not.
    m_portLost[box] = true;
    if (!tmrAccumCommMsg->isActive())
        tmrAccumCommMsg->start();
}

void frmMultiColorimeters::EndBoxAfterPortFailure(int box)
{
    m_portLost[box] = false;
    m_linkGaveUp[box] = true;
    ForgetAbandonedExchange(box);   // the device is gone: nothing more comes
    gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[box] = false;
    gbooMultiColorPortOpen[box] = false;
    gbooMeasBtnHasBeenPressed[box] = false;
    gbooFFT_is_Active[box] = false;
    gbooBoxInitialized[box] = false;
    gbooBoxCalFileLoaded[box] = false;
    gstrAccumCommMsg[box].clear();
    gstrAccumFlickerMsg[box].clear();
    MSCommMultipleColorimeters[box]->setPortOpen(false);
    labelCalFileMsg[box]->setText("no comm / no response");
    for (int shown : BoxesOfHead(box))
        ShowBoxAsStale(shown);
}

// A lost or silent station is one message naming every box it took; boxes lost while it is
// up are named together once it is answered, not in a message stacked on it.
void frmMultiColorimeters::TellLostBoxes(const QList<int>& portGone, const QList<int>& silent)
{
    m_lostBoxesUntold += portGone;
    m_silentBoxesUntold += silent;
    if (m_tellingLostBoxes)
        return;
    m_tellingLostBoxes = true;
    while (!m_lostBoxesUntold.isEmpty() || !m_silentBoxesUntold.isEmpty() || !m_badReadingBoxesUntold.isEmpty()
           || !m_badHookUpBoxesUntold.isEmpty()) {
        if (!m_lostBoxesUntold.isEmpty())
            ShowText(LostBoxesText(std::exchange(m_lostBoxesUntold, {})), vbOKOnly);
        else if (!m_silentBoxesUntold.isEmpty())
            ShowText(SilentBoxesText(std::exchange(m_silentBoxesUntold, {})), vbOKOnly);
        else if (!m_badReadingBoxesUntold.isEmpty())
            ShowText(BadReadingBoxesText(std::exchange(m_badReadingBoxesUntold, {})), vbOKOnly);
        else
            ShowText(BadHookUpBoxesText(std::exchange(m_badHookUpBoxesUntold, {})), vbOKOnly);
    }
    m_tellingLostBoxes = false;
}

QString frmMultiColorimeters::BoxNumberList(const QList<int>& boxes)
{
    QStringList numbers;
    for (int box : boxes)
        numbers << QString::number(box);
    return numbers.join(QStringLiteral(", "));
}

namespace {
QString BoxesAt(const QList<int>& boxes)
{
    return boxes.size() == 1 ? "Box#" + BlankSigned(boxes.first())
                             : "Boxes# " + frmMultiColorimeters::BoxNumberList(boxes) + ".\r";
}
QString BoxesWithPorts(const QList<int>& boxes)
{
    QStringList causes;
    for (int box : boxes)
        causes << "Box" + BlankSigned(box) + ", comm" + BlankSigned(glngMultiColorPortNo[box]);
    return causes.join("; ");
}
} // namespace

QString frmMultiColorimeters::LostBoxesText(const QList<int>& boxes) const
{
    const QString at = BoxesAt(boxes);
    return "Error in tmrAccumCommMsg_Timer.\rI stopped checking responses at " + at
           + (at.endsWith('\r') ? QString() : QStringLiteral("\r")) + "Probable Cause: " + BoxesWithPorts(boxes)
           + "\rPlease use the menu Setup to reselect the ports";
}

QString frmMultiColorimeters::SilentBoxesText(const QList<int>& boxes) const
{
    const QString at = BoxesAt(boxes);
    return "No response to the measuring command in time.\rI stopped measuring at " + at
           + (at.endsWith('\r') ? QString() : QStringLiteral("\r")) + "Silent: " + BoxesWithPorts(boxes)
           + "\rPlease use the menu Setup to reselect the ports";
}

QString frmMultiColorimeters::BadReadingBoxesText(const QList<int>& boxes) const
{
    const QString at = BoxesAt(boxes);
    QStringList answers;
    for (int box : boxes)
        answers << "Box" + BlankSigned(box) + ", comm" + BlankSigned(glngMultiColorPortNo[box]) + ": "
                       + m_badReadingAnswer[box];
    return "Bad replies to the measuring command.\rI stopped measuring at " + at
           + (at.endsWith('\r') ? QString() : QStringLiteral("\r")) + "Answered: " + answers.join("; ")
           + "\rPlease use the menu Setup to reselect the ports";
}

QString frmMultiColorimeters::BadHookUpBoxesText(const QList<int>& boxes) const
{
    const QString at = BoxesAt(boxes);
    QStringList what;
    for (int box : boxes)
        what << "Box" + BlankSigned(box) + ", comm" + BlankSigned(glngMultiColorPortNo[box]) + ": " + m_badHookUpWhat[box];
    return "Bad replies at hook-up; nothing was taken from them.\rI stopped the hook-up at " + at
           + (at.endsWith('\r') ? QString() : QStringLiteral("\r")) + what.join("; ")
           + "\rPlease use the menu Setup to reselect the ports";
}

QString frmMultiColorimeters::GivenUpBoxesText(const QList<int>& boxes) const
{
    const QString at = BoxesAt(boxes);
    return "Not measured at " + at + (at.endsWith('\r') ? QString() : QStringLiteral("\r")) + "Comm given up: "
           + BoxesWithPorts(boxes) + "\rPlease use the menu Setup to reselect the ports";
}

void frmMultiColorimeters::StopBoxUntilHookedUp(int head, const QString& label)
{
    gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[head] = false;
    labelCalFileMsg[head]->setText(label);
    gbooMeasBtnHasBeenPressed[head] = false;
    gbooBoxCalFileLoaded[head] = false;
    gbooBoxInitialized[head] = false;
    m_badReadingsInARow[head] = 0;
}

void frmMultiColorimeters::tmrAccumCommMsg_Timer()
{
    tmrAccumCommMsg->stop();
    // A message shown while a reply is worked off runs the event loop: the boxes are not
    // worked off again under it (a garbled frame would be parsed again, another head's frame
    // would overwrite its outcome). The poll goes on once that tick is over.
    if (m_inPollTick) {
        m_pollAfterTick = true;
        return;
    }
    const QScopedValueRollback inside(m_inPollTick, true);
    m_pollAfterTick = false;
    bool anyWaiting = false;
    QList<int> failures, silent;
    for (int box = 1; box <= kStationBoxes; ++box) {
        ReplyLedger& owed = gBoxReplyLedger[box];
        const bool heldBack = m_sendAfterAbandoned[box].has_value();
        const bool ownExchange = gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[box] && !heldBack;
        const bool waiting = (ownExchange || heldBack || owed.Owes()) && gbooMultiColorPortOpen[box];
        if (!waiting && !m_portLost[box])
            continue;
        SerialPort* port = MSCommMultipleColorimeters[box];
        // A vanished device ends its own box only; the other heads go on.
        if (m_portLost[box] || !port->portOpen()) {
            if (gbooMultiColorPortOpen[box]) {
                EndBoxAfterPortFailure(box);
                failures << box;
            }
            m_portLost[box] = false;
            continue;
        }
        if (!ownExchange) {
            // Only replies of exchanges given up are still coming: dropped as they come. What
            // waits behind them goes out once they are in or the line has been quiet as long as
            // the box would wait for them.
            QByteArray got = port->input();
            if (!port->portOpen()) {
                EndBoxAfterPortFailure(box);
                failures << box;
                continue;
            }
            owed.DropOwed(got);
            if (owed.Owes())
                anyWaiting = true;
            else if (heldBack)
                EndAbandonedExchange(box);
            anyWaiting = anyWaiting || gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[box];
            continue;
        }
        ++gintMultiColorTicks[box];
        if (gintMultiColorTicks[box] < kBoxTicksPerSecond * gintMultiColorTimeoutSec[box]) {
            if (owed.Owes()) {
                QByteArray got = port->input();
                owed.DropOwed(got);
                gstrAccumCommMsg[box] += got;
            } else {
                port->inputInto(gstrAccumCommMsg[box]);
            }
            if (!port->portOpen()) {
                EndBoxAfterPortFailure(box);
                failures << box;
                continue;
            }
            if (!TakeBoxReplyBytes(box))
                anyWaiting = true;
        } else {
            // A seek at hook-up only marks the box; a measurement that died is said, and its
            // values go grey and out of the files, with the set's verdict, as a vanished head's.
            const bool measuring = glngMultiColorNextStep[box] == kStepBoxColour || glngMultiColorNextStep[box] == kStepBoxFlicker;
            if (gbooFFT_is_Active[box])
                EndFlickerStreamOfHead(box);   // as Hold ends it, should the head come back
            StopBoxUntilHookedUp(box, "comm, but no response to cmd");
            // Its reply may still come: it must not answer the hook-up's "P4".
            if (glngMultiColorNextStep[box] != kStepBoxFlicker) {
                AbandonExchange(box);
                anyWaiting = true;
            }
            if (measuring) {
                m_linkGaveUp[box] = true;
                silent << box;
                for (int shown : BoxesOfHead(box))
                    ShowBoxAsStale(shown);
            }
        }
    }
    m_inPollTick = false;
    if (anyWaiting || m_pollAfterTick || geMultiColorimeterColorChoice == 1)
        tmrAccumCommMsg->start();
    // While this message is open the poll goes on: other boxes lost meanwhile are told with it.
    if (!failures.isEmpty() || !silent.isEmpty() || !m_badReadingBoxesUntold.isEmpty() || !m_badHookUpBoxesUntold.isEmpty())
        TellLostBoxes(failures, silent);
}

bool frmMultiColorimeters::TakeBoxReplyBytes(int box)
{
    if (glngMultiColorNextStep[box] == kStepBoxColour)
        DropRepliesToOtherRequests(box);
    if (gstrAccumCommMsg[box].size() < gintMultiColorExpectedLenB[box])
        return false;
    gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[box] = false;
    gBoxReplyLedger[box].Answered();
    DispatchMultiColorReply(box);
    return true;
}

void frmMultiColorimeters::DispatchMultiColorReply(int box)
{
    switch (glngMultiColorNextStep[box]) {
    case kStepBoxStartup:
        GotBoxStartupStringNowUseIt(box);
        break;
    case kStepBoxD1Echo:
        GotBoxD1EchoNowAskForMatrix(box);
        break;
    case kStepBoxColour:
        GotxyYMeasForMultiColorimeterNowParseIt(box);
        break;
    case kStepBoxFlicker:
        ParseFFTMultiResponse(box);
        break;
    case kStepBoxMatrix:
        GotBoxMatrixNowUseIt(box);
        break;
    default:
        break;  // idle (2) or unknown: the reply is dropped
    }
}

void frmMultiColorimeters::StopMeasuringThisOneBoxsPort(int box)
{
    CheckBox(box);
    SerialPort* port = MSCommMultipleColorimeters[box];
    // A streaming head is stopped whatever the mode: left running, its frames would be
    // taken for colour replies. It sends nothing more after "X".
    if (gbooFFT_is_Active[box] && port->portOpen()) {
        port->output("X\r");
        gbooFFT_is_Active[box] = false;
        port->input();
        gBoxReplyLedger[box].Answered();
    }
    gstrAccumFlickerMsg[box].clear();
    gbooMeasBtnHasBeenPressed[box] = false;
    // A reply on its way is owed and dropped as it comes; a send held back behind one is not sent.
    const bool ownExchange = gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[box] && !m_sendAfterAbandoned[box];
    m_sendAfterAbandoned[box].reset();
    if (ownExchange && glngMultiColorNextStep[box] != kStepBoxFlicker && gbooMultiColorPortOpen[box] && port->portOpen())
        AbandonExchange(box);
    gstrAccumCommMsg[box].clear();
    gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[box] = false;
    if (gBoxReplyLedger[box].Owes())
        tmrAccumCommMsg->start();
    else if (!CheckIfAnyOtherBoxIsRunning(box) && !IsAnyExchangeAbandoned())
        tmrAccumCommMsg->stop();
}

bool frmMultiColorimeters::IsAnyExchangeAbandoned() const
{
    for (int k = 1; k <= kStationBoxes; ++k)
        if ((gBoxReplyLedger[k].Owes() || m_sendAfterAbandoned[k]) && gbooMultiColorPortOpen[k])
            return true;
    return false;
}

bool frmMultiColorimeters::CheckIfAnyOtherBoxIsRunning(int box) const
{
    for (int k = 1; k <= kStationBoxes; ++k)
        if (k != box && (gbooFFT_is_Active[k] || gbooMeasBtnHasBeenPressed[k]))
            return true;
    return false;
}

void frmMultiColorimeters::StopMeasuringBoxesFrom(int firstBox)
{
    for (int k = qMax(firstBox, 1); k <= kStationBoxes; ++k)
        StopMeasuringThisOneBoxsPort(k);
}

void frmMultiColorimeters::CloseCommPortOfBox(int box)
{
    CheckBox(box);
    if (box > 0) {
        cmboCommList[box]->setEditText("port closed");
        labelProbeCommMsg[box]->setText("Comm Port Closed");
    }
    glngMultiColorPortNo[box] = 0;
    // Closed on the user's word: the exchange ends quietly, what it still owes is kept for the
    // device's next opening.
    TakeWhatCameBeforeClosing(box, true);
    m_sendAfterAbandoned[box].reset();
    MSCommMultipleColorimeters[box]->setPortOpen(false);
    gbooMultiColorPortOpen[box] = false;
}

void frmMultiColorimeters::CloseAndHideCommPortOfBox(int box)
{
    CheckBox(box);
    if (box > 0) {
        cmboCommList[box]->setVisible(false);
        labelProbeCommMsg[box]->setVisible(false);
    }
    // What the box owes is kept: opened again on the same device, its next command waits
    // until the replies still coming are in.
    TakeWhatCameBeforeClosing(box, true);
    m_sendAfterAbandoned[box].reset();
    gbooMultiColorPortOpen[box] = false;
    gbooBoxInitialized[box] = false;
    gbooBoxCalFileLoaded[box] = false;
    MSCommMultipleColorimeters[box]->setPortOpen(false);
}

bool frmMultiColorimeters::IsThisCommPortAvailable(int box, int portNo)
{
    if (portNo <= 0)
        return false;
    SerialPort* port = MSCommMultipleColorimeters[box];
    if (!port->setCommPort(portNo) || !port->setPortOpen(true))
        return false;
    port->setPortOpen(false);
    return true;
}

void frmMultiColorimeters::cmboCommList_DropDown(int box)
{
    CheckBox(box);
    SerialPort* port = MSCommMultipleColorimeters[box];
    int remembered = 0;
    if (port->portOpen()) {
        remembered = port->commPort();
        TakeWhatCameBeforeClosing(box, false);   // the exchange on its way goes on after
        port->setPortOpen(false);
    }
    DropDownComboBox* c = cmboCommList[box];
    const QString edit = c->currentText();
    while (c->count() < kStationPortList + 1)
        c->addItem(QString());
    for (int n = 1; n <= kStationPortList; ++n)
        c->setItemText(n, IsThisCommPortAvailable(box, n) ? "comm" + BlankSigned(n) : QStringLiteral("----"));
    c->setEditText(edit);
    if (remembered > 0) {
        port->setCommPort(remembered);
        port->setPortOpen(true);
    }
}

void frmMultiColorimeters::cmboCommList_Click(int box, int entry)
{
    CheckBox(box);
    if (box < 1)
        return;
    const int portNo = entry;
    if (portNo == 0 || portNo > 16)
        CloseCommPortOfBox(box);
    if (portNo != 0)
        SeekHeadOnPort(box, portNo);
}

void frmMultiColorimeters::Adjust_ComboBoxes_OpenCommPorts_BasedOn_geMultiColorimeterTestQty()
{
    StopMeasuringBoxesFrom(1);
    for (int i = 0; i <= kStationBoxes; ++i)
        CloseAndHideCommPortOfBox(i);
    BasedOn_geMultiColorimeterTestQty_MakeAppropriateCommComboBoxesVisible();
    HookUpAllCommPorts();
}

void frmMultiColorimeters::AdjustFrames_BasedOn_geMultiColorimeterTestQty()
{
    mnuMultiColorimeterSetup->setText("Setup: " + LayoutName(geMultiColorimeterTestQty));
    StopFlashingCommIndicator();
    ClearAllData();
    ShowBoxFramesForLayout();
    LabelAppendFileBtnAppropriately();
}
