// What the station measures and how: Run, Hold and Clear by layout, each head's colour
// reading through its own box's matrix, each head's flicker stream reduced to a value and
// a frequency, and the hand-over to the box display.
#include "multihead/frmMultiColorimeters.h"

#include "flicker/modFFT_run.h"
#include "flicker/modFFT_run_graph.h"
#include "flicker/modFFT_transform.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modHeadReadings.h"
#include "link/modParse_xyy.h"
#include "link/modQfloat.h"
#include "platform/CaughtReason.h"
#include "platform/DropDownComboBox.h"
#include "platform/SerialPort.h"
#include "platform/DesktopMark.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTimer>
#include <cmath>
#include <stdexcept>

namespace {
constexpr int kColourReplyLen = kBoxColourReplyLen;
constexpr int kFrameLen = kFlickerFrameLen;
constexpr double kSmallSignal = 1000000;   // constant part x 256 / N at or below: no value

// A reading's raw X, Y, Z (bytes 3-11, the measurement form of the 3-byte number).
std::array<double, 3> RawXYZ(const QByteArray& reply)
{
    if (reply.size() < kColourReplyLen)
        throw std::out_of_range("reply too short");
    return {UnpackQ_floatMeasurement(reply.mid(2, 3)), UnpackQ_floatMeasurement(reply.mid(5, 3)),
            UnpackQ_floatMeasurement(reply.mid(8, 3))};
}
} // namespace

double FlickerMaxPercentToDb(double percent)
{
    // No flicker allowed at all is the strictest limit: the bottom of the scale, never 0 dB.
    if (!(percent > 0))
        return kFlickerDbFloor;
    return std::max(std::round(2000 * std::log10(percent / 200)) / 100, kFlickerDbFloor);
}

double FlickerMaxDbToPercent(double dB) { return std::round(20000 * std::pow(10.0, dB / 20)) / 100; }

double FirstStartFlickerMax(bool dB)
{
    return dB ? FlickerMaxPercentToDb(kFirstStartFlickerMaxPercent) : kFirstStartFlickerMaxPercent;
}

void SetTextColour(QLineEdit* box, const QColor& colour)
{
    // Each reading sets its colour again; a new palette costs a resolve and repaint.
    if (box->palette().color(QPalette::Text) == colour)
        return;
    QPalette p = box->palette();
    p.setColor(QPalette::Text, colour);
    box->setPalette(p);
}

bool frmMultiColorimeters::IsRovingHead(int head) const
{
    const long L = geMultiColorimeterTestQty;
    return ((L == 1 || L == 4 || L == 5) && head == 5) || (L == 2 && head == 2);
}

QList<int> frmMultiColorimeters::BoxesOfHead(int head) const
{
    if (!IsRovingHead(head))
        return {head};
    // The moved head serves every box of its layout but the centre head's box of layout 2.
    QList<int> boxes;
    const int n = HowManyBoxesAreThere();
    for (int k = 1; k <= kStationBoxes; ++k)
        if (IsThisBoxInThisLayout(k, n) && !(geMultiColorimeterTestQty == 2 && k == 5))
            boxes << k;
    return boxes;
}

void frmMultiColorimeters::ShowBoxAsStale(int box)
{
    CheckShownBox(box);
    m_staleBox[box] = true;
    for (QLineEdit* t : {textMultiClmtr_x[box], textMultiClmtr_y[box], textMultiClmtr_L[box], TextFFTval[box], textFreq[box]})
        SetTextColour(t, kBoxStaleColour);
    BoxTestState[box] = 0;
    booFreshUniformityResult = false;
    // The set's verdict rested on this box's values, which are kept out of the files now.
    ClearSetVerdict();
}

int frmMultiColorimeters::DisplayBoxOfHead(int head) const
{
    return IsRovingHead(head) ? gintRovingProbeBox : head;
}

void frmMultiColorimeters::InitializeGlobals()
{
    StopMeasuringBoxesFrom(1);
    for (int k = 1; k <= kStationBoxes; ++k) {
        gstrAccumCommMsg[k].clear();   // what an exchange given up still owes is counted by its link
        gstrAccumFlickerMsg[k].clear();
        gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[k] = false;
    }
    ClearAllData();
}

void frmMultiColorimeters::SetFormToDisplayColorMeas()
{
    geMultiColorimeterColorChoice = 0;
    for (int k = 1; k <= kStationBoxes; ++k) {
        frameMulti_xyY[k]->setVisible(true);
        frameMultiRipple[k]->setVisible(false);
    }
    ShowBox2Panels();
    InitializeGlobals();
}

void frmMultiColorimeters::SetFormToDisplayFlicker()
{
    for (int k = 1; k <= kStationBoxes; ++k) {
        QGroupBox* f = frameMultiRipple[k];
        f->setGeometry(k == 1 ? f->x() : frameMultiRipple[1]->x(), frameMulti_xyY[k]->y(),
                       k == 1 ? f->width() : frameMultiRipple[1]->width(), frameMulti_xyY[k]->height());
        if (k > 1) {
            TextFFTval[k]->move(TextFFTval[1]->pos());
            textFreq[k]->move(textFreq[1]->pos());
            labelFFTval[k]->move(labelFFTval[1]->pos());
            labelFreq[k]->move(labelFreq[1]->pos());
        }
        frameMulti_xyY[k]->setVisible(false);
        f->setVisible(true);
    }
    ShowBox2Panels();
}

void frmMultiColorimeters::ClearAllData()
{
    ClearAllBoxReadings();
    booFreshUniformityResult = false;
}

void frmMultiColorimeters::ClearAllBoxReadings()
{
    for (int k = 1; k <= kStationBoxes; ++k) {
        ClearBoxColorTexts(k);
        ClearBoxFlickerTexts(k);
    }
    ResetPassNoPassLabelAndBoxResults();
}

void frmMultiColorimeters::ClearBoxColorTexts(int box)
{
    CheckShownBox(box);
    m_staleBox[box] = false;
    m_shown[box].x = m_shown[box].y = m_shown[box].Y = std::nullopt;
    for (QLineEdit* t : {textMultiClmtr_x[box], textMultiClmtr_y[box], textMultiClmtr_L[box]}) {
        t->clear();
        UnmarkSaved(t);
    }
}

void frmMultiColorimeters::ClearBoxFlickerTexts(int box)
{
    CheckShownBox(box);
    m_staleBox[box] = false;
    m_shown[box].flicker.clear();
    m_shown[box].freq.clear();
    for (QLineEdit* t : {TextFFTval[box], textFreq[box]}) {
        t->clear();
        UnmarkSaved(t);
    }
}

void frmMultiColorimeters::btnClearData_Click() { ClearDataListAndReprintHeader(); }

void frmMultiColorimeters::RunMeasurementForBox(int box)
{
    CheckBox(box);
    QList<int> heads;
    int rovingTo = 0;   // the box the moved head is sent to
    switch (geMultiColorimeterTestQty) {
    case 0:
        heads = {5};
        break;
    case 1:
    case 4:
    case 5:
        rovingTo = box;
        heads = {5};
        break;
    case 2:
        // Box 5 runs the centre head there; a corner measures the corner head (box 2's port) in place.
        if (box == 5) {
            heads = {5};
        } else {
            rovingTo = box;
            heads = {2};
        }
        break;
    case 3:
        heads = {1, 3, 5, 7, 9};
        break;
    case 6:
        heads = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        break;
    default:
        break;
    }
    // A refused press changes nothing: the reading in flight stays with the box it was asked for.
    QList<int> busy;
    for (int head : heads)
        if (IsHeadBusy(head))
            busy << head;
    if (!busy.isEmpty()) {
        ShowText("We are already running a command for Box" + BlankSigned(busy.first()) + "'s comm port.", vbOKOnly);
        if (rovingTo || busy.size() == heads.size())
            return;
    }
    m_setVerdict.clear();
    if (rovingTo)
        gintRovingProbeBox = rovingTo;
    if (heads.size() > 1)
        ClearAllBoxReadings();
    // Heads the link gave up on, and heads not ready, are said once for the press, not once a box.
    QList<int> givenUp;
    for (int head : heads)
        if (m_linkGaveUp[head] && !busy.contains(head))
            givenUp << head;
    QList<int> notReady;
    for (int head : heads)
        if (!busy.contains(head) && !StartMeasurementOnPort(head))
            notReady << head;
    if (!givenUp.isEmpty())
        ShowText(GivenUpBoxesText(givenUp), vbOKOnly);
    TellHeadsNotReady(notReady);
}

bool frmMultiColorimeters::IsHeadBusy(int head) const
{
    return gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[head] && !gbooFFT_is_Active[head];
}

bool frmMultiColorimeters::StartMeasurementOnPort(int head)
{
    CheckShownBox(head);
    const int shownIn = DisplayBoxOfHead(head);
    if (geMultiColorimeterColorChoice == 0)
        ClearBoxColorTexts(shownIn);
    else
        ClearBoxFlickerTexts(shownIn);
    if (!gbooMultiColorPortOpen[head] || m_linkGaveUp[head])
        return true;   // said by the press, or not to be measured
    gbooMeasBtnHasBeenPressed[head] = true;
    if (geMultiColorimeterColorChoice == 0) {
        if (!gbooBoxInitialized[head])
            return false;
        SendMultiColorMsg(head, "N7\r", kColourReplyLen, kBoxTimeoutSec, kStepBoxColour);
        return true;
    }
    // Flicker needs the head's own correction ranges from its start-up string.
    if (!gbooBoxInitialized[head] || !gbooBoxFlickerCalLoaded[head])
        return false;
    StartFlickerOnPort(head);
    return true;
}

void frmMultiColorimeters::TellHeadsNotReady(const QList<int>& heads)
{
    if (heads.isEmpty())
        return;
    const bool one = heads.size() == 1;
    const QString boxes = one ? BlankSigned(heads.first()) : " " + BoxNumberList(heads);
    if (geMultiColorimeterColorChoice == 0)
        ShowText((one ? "The Colorimeter for Box Number" : "The Colorimeters for Box Numbers") + boxes +
                     (one ? " is" : " are") +
                     " not yet initialized.\rPlease open the setup menu, and press the 'Connect Comm' button.",
                 vbOKOnly);
    else if (one)
        ShowText("We do not have the FFT scale matrix for the\rcolorimeter on the comm port of Box" + boxes +
                     "\rand we need it to properly calculate flicker.\rPlease try reconnecting to the colorimeter in the "
                     "setup menu.",
                 vbOKOnly);
    else
        ShowText("We do not have the FFT scale matrices for the\rcolorimeters on the comm ports of Boxes" + boxes +
                     "\rand we need them to properly calculate flicker.\rPlease try reconnecting to the colorimeters in "
                     "the setup menu.",
                 vbOKOnly);
}

void frmMultiColorimeters::StartFlickerOnPort(int head)
{
    if (!gbooFFT_is_Active[head]) {
        StartFlickerStreamOnPort(head);
        return;
    }
    // A streaming head starts its sample window again, so the value shown for this press
    // holds no light from before it: the frames it sent before the press, the one it was
    // sending included, are dropped, and the first frame taken is one wholly sent after it.
    RestartFlickerWindow(head);
    DropFramesBegunBeforePress(head);
    gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[head] = true;
}

void frmMultiColorimeters::DropFramesBegunBeforePress(int head)
{
    SerialPort* port = MSCommMultipleColorimeters[head];
    QByteArray held = gstrAccumFlickerMsg[head] + gstrAccumCommMsg[head];
    if (port->portOpen())
        held += port->input();
    gstrAccumFlickerMsg[head].clear();
    gstrAccumCommMsg[head].clear();
    gintMultiColorTicks[head] = 0;
    ReplyLedger& owed = gBoxReplyLedger[head];
    owed.DropOwed(held);
    if (m_flickerTailAllowance[head] > 0) {
        // No frame taken yet: the next frame's start is sought past a frame's tail at most.
        m_flickerTailAllowance[head] = kFrameLen;
        return;
    }
    // In step with the frames: what is held ends in the frame being sent, whose rest is owed.
    const int partial = int(held.size() % kFrameLen);
    if (partial > 0)
        owed.OweRest(ReplyLedger::Shape::Length(kFrameLen), 1000LL * kBoxTimeoutSec, held.right(partial));
}

void frmMultiColorimeters::RestartFlickerWindow(int head)
{
    gintFlickerRangeLastUsed[head] = 0;
    for (int i = 1; i <= kFlickerMaxSamples; ++i) {
        gdouFlickerSamples[head][i] = 0;
        gdouFlickerFFTWork[head][i] = 0;
    }
    for (int i = 0; i <= FlickerWindowSize() / 2; ++i)
        gdouFlickerMagnitude[head][i] = 0;
}

void frmMultiColorimeters::StartFlickerStreamOnPort(int head)
{
    RestartFlickerWindow(head);
    gbooUseFlickerCal = true;
    gstrAccumFlickerMsg[head].clear();
    gstrAccumCommMsg[head].clear();
    if (!gbooFFT_is_Active[head]) {
        SendMultiColorMsg(head, "T2\r", kFrameLen, kBoxTimeoutSec, kStepBoxFlicker);
        gbooFFT_is_Active[head] = true;
        // A reading or frame in flight: at most a frame's tail, a reading and a stray byte.
        m_flickerTailAllowance[head] = 2 * kFrameLen;
    }
}

void frmMultiColorimeters::DropAnswerTailBeforeFirstFrame(int head)
{
    QByteArray& bytes = gstrAccumFlickerMsg[head];
    const int tail = std::min(FlickerFrameStart(bytes.left(m_flickerTailAllowance[head] + kFrameLen)),
                              m_flickerTailAllowance[head]);
    bytes.remove(0, tail);
    m_flickerTailAllowance[head] -= tail;
}

void frmMultiColorimeters::HoldThisBox(int box)
{
    CheckBox(box);
    StopMeasuringThisOneBoxsPort(box);
    // Layout 2: box 5's Hold stops the centre head, box 2's the corner head.
    if (geMultiColorimeterTestQty == 3 || geMultiColorimeterTestQty == 6)
        StopMeasuringBoxesFrom(1);
}

QString frmMultiColorimeters::BadReading(const QByteArray& reply)
{
    // Its echo ("N5", "N7", or a frame's "T2"), "<", the error byte and ">" at the end.
    const bool whole = reply.size() >= kColourReplyLen && (reply.startsWith('N') || reply.startsWith('T'))
                       && reply.at(12) == '<' && reply.at(14) == '>';
    if (!whole)
        return QStringLiteral("garbage");
    if (IsFlaggedErrorByte(static_cast<unsigned char>(reply.at(13))))
        return "error code '" + QString(QChar::fromLatin1(reply.at(13))) + "'";
    return QString();
}

void frmMultiColorimeters::GotxyYMeasForMultiColorimeterNowParseIt(int head)
{
    try {
        // A bad reading is not shown: the head is asked again, and after a few in a row its box
        // ends as a lost head's.
        const QString bad = BadReading(gstrAccumCommMsg[head]);
        if (!bad.isEmpty()) {
            if (!IsRovingHead(head) && !gbooMeasBtnHasBeenPressed[head])
                return;   // held: nothing more is asked
            if (++m_badReadingsInARow[head] < kBoxBadReadingsBeforeGivingUp)
                SendMultiColorMsg(head, m_lastBoxCommand[head], kColourReplyLen, kBoxTimeoutSec, kStepBoxColour);
            else
                EndBoxAfterBadReadings(head, bad);
            return;
        }
        m_badReadingsInARow[head] = 0;
        const std::array<double, 3> raw = RawXYZ(gstrAccumCommMsg[head]);
        const CalMatrix& m = gdouBoxColorMatrix[head];
        const double X = m[1] * raw[0] + m[2] * raw[1] + m[3] * raw[2];
        double Y = m[4] * raw[0] + m[5] * raw[1] + m[6] * raw[2];
        const double Z = m[7] * raw[0] + m[8] * raw[1] + m[9] * raw[2];
        double s = X + Y + Z;
        if (s < 0.01)
            s = 0.01;
        double x = X / s, y = Y / s;
        if (!(x >= 0 && x <= 0.99 && y >= 0 && y <= 0.99 && Y >= -1 && Y <= 100000))
            x = y = Y = 0;
        if (IsRovingHead(head)) {
            PrintStringsToIndexed_xyY_Box(x, y, Y, gintRovingProbeBox);   // one reading per press
            return;
        }
        if (!gbooMeasBtnHasBeenPressed[head])
            return;   // held: the reply in flight is not shown
        PrintStringsToIndexed_xyY_Box(x, y, Y, head);
        SendMultiColorMsg(head, "N5\r", kColourReplyLen, kBoxTimeoutSec, kStepBoxColour);
    } catch (...) {
        ShowText(WithCaughtReason("error in GotxyYMeasForMultiColorimeterNowParseIt"), vbOKOnly);
    }
}

void frmMultiColorimeters::EndBoxAfterBadReadings(int head, const QString& answer)
{
    m_badReadingAnswer[head] = answer;
    m_linkGaveUp[head] = true;
    StopBoxUntilHookedUp(head, "comm, but bad replies to cmd");
    for (int shown : BoxesOfHead(head))
        ShowBoxAsStale(shown);
    m_badReadingBoxesUntold << head;   // told after the tick, with any other box lost in it
}

void frmMultiColorimeters::EndFlickerStreamOfHead(int head)
{
    SerialPort* port = MSCommMultipleColorimeters[head];
    if (port->portOpen()) {
        port->output("X\r");
        port->input();
    }
    gBoxReplyLedger[head].Answered();   // after "X" nothing more comes of the stream
    gbooFFT_is_Active[head] = false;
    gstrAccumFlickerMsg[head].clear();
}

void frmMultiColorimeters::ParseFFTMultiResponse(int head)
{
    int progress = 0;
    try {
        CheckBox(head);
        gstrAccumFlickerMsg[head] += gstrAccumCommMsg[head];
        gstrAccumCommMsg[head].resize(0);   // keeps its room for the next tick's bytes
        DropAnswerTailBeforeFirstFrame(head);
        bool framed = false;
        // Every whole frame held is worked off in this tick.
        while (gstrAccumFlickerMsg[head].size() >= kFrameLen) {
            FlashCommIndicator();
            progress = 0;
            const QByteArray frame = gstrAccumFlickerMsg[head].left(kFrameLen);
            // A frame whose reading the head flags is no reading: its samples are not taken, and
            // after a few in a row the head's box ends as after bad colour readings.
            const QString bad = VerifygBstrFFTString(frame) ? BadReading(Parse_NcmdReplyFromFFTstr(frame, head)) : QString();
            if (!bad.isEmpty()) {
                gstrAccumFlickerMsg[head].remove(0, kFrameLen);
                m_flickerTailAllowance[head] = 0;
                framed = true;
                if (++m_badReadingsInARow[head] < kBoxBadReadingsBeforeGivingUp) {
                    gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[head] = true;   // the next frame
                    continue;
                }
                EndFlickerStreamOfHead(head);
                EndBoxAfterBadReadings(head, bad);
                return;
            }
            ParseFFTString(frame, head);
            if (!gbooFFTStringParsedOK) {
                // A garbled frame ends the head's stream, so that Run starts it again; said once
                // by the parser, it awaits no frame (a good one before it in the tick set the wait).
                EndFlickerStreamOfHead(head);
                gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[head] = false;
                return;
            }
            m_badReadingsInARow[head] = 0;
            gstrAccumFlickerMsg[head].remove(0, kFrameLen);
            m_flickerTailAllowance[head] = 0;
            framed = true;
            progress = 1;
            const int n = FlickerWindowSize();
            std::array<double, kFlickerMaxSamples / 2 + 1>& mag = gdouFlickerMagnitude[head];
            const bool bigSignal = mag[1] * 256.0 / n > kSmallSignal;
            QString flickerText, freqText;
            double ratio = 0;
            if (gintFlickerRangeChangeCountdown[head] > 0) {
                freqText = mag[1] * 256.0 / n >= kSmallSignal ? "range" + BlankSigned(gintClmtrRange[head])
                                                              : QStringLiteral("v. sm sig.");
            } else {
                progress = 2;
                double peak = -100000;
                int peakBin = 0;
                for (int k = gbooFFTcosineOn ? 3 : 2; k <= n / 2; ++k) {
                    if (mag[k] > peak) {
                        peak = mag[k];
                        peakBin = k;
                    }
                }
                progress = 3;
                const float frequency = float((peakBin - 1) * 256.0 / n);
                progress = 4;
                if (mag[1] < 0.01)
                    mag[1] = 0.01;
                ratio = 2 * peak / mag[1];
                progress = 6;
                if (geFFT_DisplayMode == 0) {
                    flickerText = RegionalUngrouped(ratio * 200, 2) + "%";
                } else {
                    if (ratio < 0.01)
                        ratio = 0.01;
                    flickerText = RegionalUngrouped(20 * std::log10(ratio), 2) + " dB";
                }
                progress = 7;
                if (bigSignal) {
                    freqText = BlankSigned(frequency) + " Hz";
                } else {
                    flickerText.clear();
                    freqText = QStringLiteral("v. sm sig.");
                }
            }
            // Where the result goes, and whether the head is read again.
            const int shownIn = DisplayBoxOfHead(head);
            const bool shown = gbooMeasBtnHasBeenPressed[head];
            if (shown)
                ShowFlickerInBox(ratio, flickerText, freqText, shownIn);
            if (IsRovingHead(head)) {
                gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[head] = true;
                if (gintFlickerRangeChangeCountdown[head] == 0)
                    gbooMeasBtnHasBeenPressed[head] = false;   // one reading per press
            } else if (shown) {
                gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[head] = true;
            }
            progress = 8;
        }
        if (!framed)
            gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[head] = true;   // the first frame is still to come
        gintMultiColorTicks[head] = 0;
        progress = 12;
        tmrAccumCommMsg->start();
        progress = 13;
    } catch (...) {
        ShowText(WithCaughtReason("error in sub ParseFFTMultiResponse, parsing data for comm of Box" + BlankSigned(head) +
                     " in the part#" + BlankSigned(progress)),
                 vbOKOnly);
    }
}

void frmMultiColorimeters::ShowFlickerInBox(double ratio, const QString& flickerText, const QString& freqText, int box)
{
    CheckShownBox(box);
    m_staleBox[box] = false;
    QLineEdit* value = TextFFTval[box];
    // No verdict while no value is shown (range countdown, very small signal).
    if (gbooShow_xyY_MultiPassNoPass && !flickerText.isEmpty()) {
        const double limit = geFFT_DisplayMode != 1 ? gdouFlickerPassMax[box] / 200
                                                    : std::exp(std::log(10.0) * gdouFlickerPassMax[box] / 20);
        const bool pass = ratio <= limit;
        SetTextColour(value, pass ? kBoxPassColour : kBoxFailColour);
        BoxTestState[box] = pass ? 2 : 1;
        TestAllValidBoxesForPassFail_MultiColorimeterData();
    } else {
        SetTextColour(value, Qt::black);
    }
    if (cmboCommList[box]->isVisibleTo(this))
        cmboCommList[box]->setVisible(false);
    value->setText(flickerText);
    textFreq[box]->setText(freqText);
    m_shown[box].flicker = flickerText;
    m_shown[box].freq = freqText;
    UnmarkSaved(value);
    UnmarkSaved(textFreq[box]);
}

void frmMultiColorimeters::StopAllFlickerStreams()
{
    tmrAccumCommMsg->stop();
    for (int k = 1; k <= kStationBoxes; ++k) {
        SerialPort* port = MSCommMultipleColorimeters[k];
        if (gbooFFT_is_Active[k] && gbooMultiColorPortOpen[k] && port->portOpen())
            port->output("X\r");
        gbooFFT_is_Active[k] = false;
    }
}
