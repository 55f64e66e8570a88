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
        // abandons that one (its reply is dropped, its chain ends) and goes out after it. A
        // flicker stream needs no wait: it drops what is left of a reading before its first frame.
        const bool replyOnItsWay = gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[box] && !gbooFFT_is_Active[box];
        if ((m_abandonedExchange[box] || replyOnItsWay) && nextStep != kStepBoxFlicker) {
            m_abandonedExchange[box] = true;
            m_sendAfterAbandoned[box] = BoxSend{msg, expectedLen, timeoutSec, nextStep};
            gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[box] = true;
            if (!tmrAccumCommMsg->isActive())
                tmrAccumCommMsg->start();
            return;
        }
        ForgetAbandonedExchange(box);
        port->input();  // stale bytes of an earlier exchange
        gintMultiColorExpectedLenB[box] = expectedLen;
        gintMultiColorTimeoutSec[box] = timeoutSec;
        glngMultiColorNextStep[box] = nextStep;
        gstrAccumCommMsg[box].clear();
        gintMultiColorTicks[box] = 0;
        gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[box] = true;
        m_lastBoxCommand[box] = msg;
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
    m_abandonedExchange[box] = false;
    m_sendAfterAbandoned[box].reset();
}

void frmMultiColorimeters::AbandonExchange(int box)
{
    m_abandonedExchange[box] = true;
    if (!tmrAccumCommMsg->isActive())
        tmrAccumCommMsg->start();
}

void frmMultiColorimeters::EndAbandonedExchange(int box)
{
    const std::optional<BoxSend> next = m_sendAfterAbandoned[box];
    ForgetAbandonedExchange(box);
    gstrAccumCommMsg[box].clear();
    gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[box] = false;
    if (next)
        SendMultiColorMsg(box, next->msg, next->expectedLen, next->timeoutSec, next->nextStep);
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
    ForgetAbandonedExchange(box);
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
    while (!m_lostBoxesUntold.isEmpty() || !m_silentBoxesUntold.isEmpty() || !m_badReadingBoxesUntold.isEmpty()) {
        if (!m_lostBoxesUntold.isEmpty())
            ShowText(LostBoxesText(std::exchange(m_lostBoxesUntold, {})), vbOKOnly);
        else if (!m_silentBoxesUntold.isEmpty())
            ShowText(SilentBoxesText(std::exchange(m_silentBoxesUntold, {})), vbOKOnly);
        else
            ShowText(BadReadingBoxesText(std::exchange(m_badReadingBoxesUntold, {})), vbOKOnly);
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
    return "Error in tmrAccumCommMsg_Timer.\rI stopped checking responses at " + BoxesAt(boxes) + "Probable Cause: " +
           BoxesWithPorts(boxes) + "\rPlease use the menu Setup to reselect the ports";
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
        const bool waiting = (gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[box] || m_abandonedExchange[box])
                             && gbooMultiColorPortOpen[box];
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
        ++gintMultiColorTicks[box];
        // An abandoned reply is awaited well past its time-out: one that comes late is still
        // dropped, not taken for the answer to the next command.
        const int limit = kBoxTicksPerSecond * gintMultiColorTimeoutSec[box] * (m_abandonedExchange[box] ? 2 : 1);
        if (gintMultiColorTicks[box] < limit) {
            port->inputInto(gstrAccumCommMsg[box]);
            if (!port->portOpen()) {
                EndBoxAfterPortFailure(box);
                failures << box;
                continue;
            }
            if (!TakeBoxReplyBytes(box))
                anyWaiting = true;
        } else if (m_abandonedExchange[box]) {
            // The abandoned reply never came: what waits for it goes out, timed on its own.
            EndAbandonedExchange(box);
            anyWaiting = anyWaiting || gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[box];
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
    if (!failures.isEmpty() || !silent.isEmpty() || !m_badReadingBoxesUntold.isEmpty())
        TellLostBoxes(failures, silent);
}

bool frmMultiColorimeters::TakeBoxReplyBytes(int box)
{
    if (gstrAccumCommMsg[box].size() < gintMultiColorExpectedLenB[box])
        return false;
    if (m_abandonedExchange[box]) {
        EndAbandonedExchange(box);
        return !gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[box];
    }
    gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[box] = false;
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
    // taken for colour replies.
    if (gbooFFT_is_Active[box] && port->portOpen()) {
        port->output("X\r");
        gbooFFT_is_Active[box] = false;
        port->input();
    }
    gstrAccumFlickerMsg[box].clear();
    gbooMeasBtnHasBeenPressed[box] = false;
    m_sendAfterAbandoned[box].reset();
    // A reading on its way is still collected, and dropped (see m_abandonedExchange).
    if ((gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[box] || m_abandonedExchange[box])
        && glngMultiColorNextStep[box] == kStepBoxColour && gbooMultiColorPortOpen[box] && port->portOpen())
        m_abandonedExchange[box] = true;
    else
        gstrAccumCommMsg[box].clear();
    gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[box] = false;
    if (m_abandonedExchange[box])
        tmrAccumCommMsg->start();
    else if (!CheckIfAnyOtherBoxIsRunning(box) && !IsAnyExchangeAbandoned())
        tmrAccumCommMsg->stop();
}

bool frmMultiColorimeters::IsAnyExchangeAbandoned() const
{
    for (int k = 1; k <= kStationBoxes; ++k)
        if (m_abandonedExchange[k])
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
    MSCommMultipleColorimeters[box]->setPortOpen(false);
    gbooMultiColorPortOpen[box] = false;
    ForgetAbandonedExchange(box);
}

void frmMultiColorimeters::CloseAndHideCommPortOfBox(int box)
{
    CheckBox(box);
    if (box > 0) {
        cmboCommList[box]->setVisible(false);
        labelProbeCommMsg[box]->setVisible(false);
    }
    gbooMultiColorPortOpen[box] = false;
    gbooBoxInitialized[box] = false;
    gbooBoxCalFileLoaded[box] = false;
    ForgetAbandonedExchange(box);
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
