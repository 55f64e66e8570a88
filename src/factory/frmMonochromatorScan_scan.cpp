// The scan: the reference diode's calibration, the wavelength sequence with its half-step
// rule, six readings a point of the power meter or of the head under test, darks, and the
// arrays and grid cells each point fills.
#include "factory/frmMonochromatorScan.h"

#include "colour/modLoadCIE_XYZ_forMonochromator.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modQfloat.h"
#include "link/TypedBox.h"
#include "platform/CaughtReason.h"
#include "platform/DesktopMark.h"
#include "mainwindow/afrmMain.h"
#include "platform/TextGrid.h"
#include "platform/TimeSeam.h"

#include <QColor>
#include <QLocale>
#include <QPalette>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace {

// The reference diode's calibration, 300 to 1100 nm by 10 nm.
constexpr std::array<double, 81> kRefDiodeCalTable = {
    0.06029, 0.07634, 0.06897, 0.06617, 0.06816, 0.06798, 0.06645, 0.06585, 0.07079,  // 300
    0.0767,  0.08069, 0.08469, 0.08869, 0.0916,  0.09397, 0.09708, 0.1,     0.1028,   // 390
    0.1055,  0.1079,  0.1112,  0.1131,  0.1157,  0.1181,  0.1205,  0.1226,  0.1251,   // 480
    0.1276,  0.1301,  0.1323,  0.1343,  0.1369,  0.1393,  0.1416,  0.1437,  0.1465,   // 570
    0.1487,  0.1514,  0.1535,  0.1564,  0.1593,  0.1615,  0.1643,  0.1671,  0.1693,   // 660
    0.1722,  0.1749,  0.1775,  0.1802,  0.1832,  0.1856,  0.1884,  0.1913,  0.1942,   // 750
    0.197,   0.1999,  0.2028,  0.2061,  0.2094,  0.2131,  0.2168,  0.2216,  0.2254,   // 840
    0.2298,  0.2347,  0.2399,  0.2447,  0.2478,  0.2518,  0.2527,  0.2519,  0.2471,   // 930
    0.2351,  0.2193,  0.1974,  0.1715,  0.1424,  0.1186,  0.1001,  0.0839,  0.06874,  // 1020
};

constexpr std::array<double, 6> kSpectralLines = {404.66, 435.84, 546.07, 576.96, 579.07, 615.0};
// Computed at compile time as the largest entry, 615.0. SpectralLineAhead stops a mode-0 scan once
// it is more than ten steps past this line.
constexpr double kLastSpectralLine = *std::max_element(kSpectralLines.begin(), kSpectralLines.end());
// These are whole-nm points 4 nm off the 8-nm grid from 350 (434 is 350 + 10.5 × 8).
// AdvanceToNextScanPoint measures on and just after these points instead of skipping the midpoint.
constexpr std::array<int, 9> kHalfSteps = {434, 442, 450, 546, 554, 562, 586, 594, 602};
constexpr int kHeaderRowsOnView = 16;  // the grid scrolls once a scan passes this point

// An index into a by-nm or by-point array; anything else ends the handler with its message.
size_t Checked(long i, size_t size)
{
    if (i < 0 || size_t(i) >= size)
        throw std::out_of_range("scan index");
    return size_t(i);
}

// Any wavelength a grating reaches; beyond that (or not a number) no array holds it, and
// the handler ends with its message.
constexpr double kFarthestNm = 1e6;

// A NaN fails the comparison, so it counts as unreachable.
bool IsReachableNm(double nm) { return std::fabs(nm) < kFarthestNm; }

long WholeNm(double nm)
{
    if (!IsReachableNm(nm))
        throw std::out_of_range("scan wavelength");
    // Halves round up: 433.5 gives 434 and 433.49 gives 433.
    return long(std::floor(nm + 0.5));
}

// Only the Text role of a copy of the box's palette changes; the other colours stay as they were.
void SetDoneColour(QLineEdit* box, const QColor& colour)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Text, colour);
    box->setPalette(p);
}

// A settings box as a number; false when it holds none.
bool BoxNumber(const QLineEdit* box, double* value)
{
    const std::optional<double> v = WholeTypedNumber(box->text());
    if (!v)
        return false;
    *value = *v;
    return true;
}

} // namespace

// Interpolates linearly between the 10-nm table entries. For 305 nm, i = 0 and k = 5, giving
// 0.06029 + (0.07634 − 0.06029) × 5/10 ≈ 0.06832. Outside 300..1100 it gives 0, which the reading
// handler rejects as "no diode calibration". At 1100 nm k is 0, so the entry after the last is
// never read.
double RefDiodeCalAt(int nm)
{
    if (nm < 300 || nm > 1100)
        return 0;
    const int i = (nm - 300) / 10;
    const int k = (nm - 300) % 10;
    if (k == 0)
        return kRefDiodeCalTable[size_t(i)];
    const double a = kRefDiodeCalTable[size_t(i)];
    const double b = kRefDiodeCalTable[size_t(i + 1)];
    return a + (b - a) * k / 10;
}

// Fills every whole nm from 0 to 1100, so douRefDiodeCal needs at least 1101 entries. Entries
// below 300 hold 0.
void frmMonochromatorScan::LoadRefDiodeCalTable()
{
    for (int nm = 0; nm <= 1100; ++nm)
        douRefDiodeCal[size_t(nm)] = RefDiodeCalAt(nm);
}

// Step 42 of the response cascade, the step AskUUT_ScanReading asks for. It does nothing once the
// window is gone.
void MonochromatorScanStep42()
{
    if (frmMonochromatorScan* w = frmMonochromatorScan::Instance())
        w->Got_QClmtr_xyY_forMonochrometerScanSoProcessIt();
}

// Mode 1 is set before BeginScan because BeginScan reads it to choose the headers, the arrays it
// clears and the grid size.
void frmMonochromatorScan::btnRefDiodeScan_Click()
{
    TextBeginScan_nm->setText("350");
    TextEndScan_nm->setText("750");
    TextStepsize->setText("4");
    Monochromator.log.clear();
    MonochromatorScanMode = 1;
    BeginScan();
}

void frmMonochromatorScan::btnRefDiodeSpectralLines_Click()
{
    MonochromatorScanMode = 0;
    TextBeginScan_nm->setText("400");
    TextEndScan_nm->setText("650");
    TextStepsize->setText(EditableText(0.2));
    BeginScan();
}

void frmMonochromatorScan::btnHaltOPM_Data_Click()
{
    // The main form's accumulation timer stops first, so a reply already in progress is not
    // handled after the scan is marked "Abandoned".
    MainForm().tmrAccumCommMsg->stop();
    EndScan();
    MainForm().TurnOffMeasurementProcess();
}

void frmMonochromatorScan::EndScan()
{
    TimerOPM_MsgAccum->stop();
    TimerMonochromatorMsgAccum->stop();
    booScanAfterHookup = false;
    booReturningToStart = booBeginScanAfterReturn = false;
    // Mode 4 is the ended state. WaveCmdReplyIsDone starts no reading in it, and EndScanAndTell
    // uses it to tell a running scan from none.
    MonochromatorScanMode = 4;
    TextDone->setText("Abandoned");
}

void frmMonochromatorScan::EndScanAndTell(const QString& message)
{
    // A move or reading outside a scan (the test frame, the return to the start) only says so.
    if (MonochromatorScanMode != 4)
        EndScan();
    ShowText(message);
}

void frmMonochromatorScan::EndScanAndTell(RunDevice device, const QString& message)
{
    // This overload does not call EndScan itself; ending the run is left to EndRunsOnDevice. The
    // return-to-start flags are cleared first so no deferred scan starts.
    booReturningToStart = booBeginScanAfterReturn = false;
    EndRunsOnDevice(device, message);
    ShowText(message);
}

// Returns true only when a scan was running and this call ended it. The message is not used.
bool frmMonochromatorScan::ScanEndedByItsInstrument(const QString&)
{
    frmMonochromatorScan* w = Instance();
    if (!w || w->MonochromatorScanMode == 4)
        return false;
    w->EndScan();
    return true;
}

void frmMonochromatorScan::RunEndedByTheLink()
{
    // The link's own message is the one shown; the failed head is not asked again.
    frmMonochromatorScan* w = Instance();
    if (!w)
        return;
    w->booScanAfterHookup = false;   // a hook-up cut short starts no scan later
    // Only a head-under-test scan (mode 2) is ended here; a diode scan keeps its state.
    if (w->MonochromatorScanMode == 2)
        w->EndScan();
}

void frmMonochromatorScan::AbandonAwaitedReplies()
{
    TimerMonochromatorMsgAccum->stop();
    TimerOPM_MsgAccum->stop();
    // The colorimeter's timer and buffer are touched only while a reply is awaited. Clearing
    // buffer 0 keeps a half-received old reply from being joined to the next one.
    if (gbooWaitingForClmtrReply) {
        MainForm().tmrAccumCommMsg->stop();
        gbooWaitingForClmtrReply = false;
        gstrAccumCommMsg[0].clear();
    }
}

void frmMonochromatorScan::RaiseGridTopRow()
{
    // The counter keeps growing past the last row, but the grid scrolls only while a row of that
    // number exists.
    ++intGridTopRow;
    if (intGridTopRow < MSFlexGrid->Rows())
        MSFlexGrid->SetTopRow(intGridTopRow);
}

void frmMonochromatorScan::BeginScan()
{
    try {
        // A return-to-start move is still under way, so the new scan is left for
        // WaveCmdReplyIsDone to begin once the move's reply arrives.
        if (booReturningToStart && TimerMonochromatorMsgAccum->isActive()) {
            booBeginScanAfterReturn = true;   // begun once the monochromator is back
            return;
        }
        booReturningToStart = booBeginScanAfterReturn = false;
        // An old scan's late reply must not land in this one.
        AbandonAwaitedReplies();
        lngGridColGroup = 0;
        intGridTopRow = 1;
        if (MSFlexGrid->Rows() > 1)
            MSFlexGrid->SetTopRow(1);
        // Modes other than 0, 1 and 2 write no headers but still go through the checks below.
        const long mode = MonochromatorScanMode;
        if (mode == 0 || mode == 1) {
            LabelOPM_Reply->setText("OPM Reply");
            MSFlexGrid->Clear();
            PutTextIntoGridCell(0, 1, QString());
            PutTextIntoGridCell(0, 2, "D sn108");
        } else if (mode == 2) {
            LabelOPM_Reply->setText("Olvan Reply");
            const QString sn = "sn" + gstrUUT_SN;
            const std::pair<int, QString> headers[] = {
                {3, QString()}, {4, sn}, {5, "X filter"}, {6, "X2 filter"}, {7, "Y filter"}, {8, "Z filter"},
                {9, "CIE X"}, {10, "CIE X2"}, {11, "CIE Y"}, {12, "CIE Z"}, {14, QString()}, {15, sn},
                {16, "X factory"}, {17, "Y factory"}, {18, "Z factory"}, {19, "CIE X+X2"}, {20, "CIE Y"},
                {21, "CIE Z"}, {23, QString()}, {24, sn}, {25, "X best"}, {26, "Y best"}, {27, "Z best"},
                {28, "CIE X"}, {29, "CIE Y"}, {30, "CIE Z"}};
            PutTextIntoGridCell(0, 0, "Q Model:");
            PutTextIntoGridCell(1, 0, strUUT_Model);
            PutTextIntoGridCell(3, 0, "Q SN:");
            PutTextIntoGridCell(4, 0, gstrUUT_SN);
            for (const auto& [col, text] : headers)
                PutTextIntoGridCell(0, col, text);
        }
        lngScanPoint = 0;
        if (mode == 2) {
            // Index 0 of each curve is left as it is; only indices from 1 on are cleared. The
            // clearing happens before the boxes are checked, so a rejected setting still leaves
            // these arrays zeroed.
            for (NmCurve* a : {&gdouQ_X, &gdouQ_Y, &gdouQ_Z, &douFilterX, &douFilterY, &douFilterZ, &douFilterX2})
                std::fill(a->begin() + 1, a->end(), 0.0);
        } else {
            std::fill(douRefDiodeResponse.begin() + 1, douRefDiodeResponse.end(), 0.0);
        }
        intReadingsAtThisPoint = 0;

        double v = 0;
        if (!BoxNumber(TextStepsize, &v)) {
            ShowText("Invalid Character in StepSize Box.");
            return;
        }
        gdouScanStep_nm = v;
        // Written as a negation so that a NaN is rejected too. The global is already set at this
        // point, even if the check fails.
        if (!(v >= 0.01 && v <= 200)) {
            ShowText(WithDesktopMark("Stepsize must be >= 0.01 and <= 200)"));
            return;
        }
        if (!BoxNumber(TextBeginScan_nm, &v)) {
            ShowText("bad number in nm Scan Start Text box");
            return;
        }
        gdouMinScan_nm = v;
        if (!(v >= 300 && v <= 600)) {
            ShowText("Diode Cal extends from 300 to 1000nm. Scan Beginning must be >= 300 and <= 600)");
            return;
        }
        if (!BoxNumber(TextEndScan_nm, &v)) {
            ShowText("bad number in nm Scan End Text box");
            return;
        }
        gdouMaxScan_nm = v;
        if (!(v >= 300 && v <= 1100)) {
            ShowText("Diode Cal extends from 300 to 1000nm. Scan End nm is not correct");
            return;
        }
        // Equal begin and end values are rejected as well.
        if (!(gdouMinScan_nm < gdouMaxScan_nm)) {
            ShowText("The ending scan value must be greater than the beginning scan value.");
            return;
        }
        // A scan cannot begin on an instrument that is gone.
        if (!ScanInstrumentsThere(mode))
            return;
        // Halves go to the even neighbour, as the rounding of the original did.
        long rows = long(std::nearbyint((gdouMaxScan_nm - gdouMinScan_nm) / gdouScanStep_nm + 5));
        // For 350..750 by 4 the sum is 400/4 + 5 = 105, so the grid gets 106 rows counting the
        // header row. With nearbyint under the default rounding mode, 104.5 gives 104.
        if (mode == 0)
            rows = 500;
        MSFlexGrid->SetRows(int(rows + 1));
        if (mode == 1) {
            booDiodeScanDone = true;
            douDiodeScanBegin_nm = gdouMinScan_nm;
            douDiodeScanStep_nm = gdouScanStep_nm;
        }
        // The scan starts two steps below the begin value; point 0 taken there is the dark. With
        // 350 and a step of 4 that is 342 nm. The next advance skips 346 and lands on 350 as point
        // 2.
        douScanNow_nm = gdouMinScan_nm - 2 * gdouScanStep_nm;
        douScanEnd_nm = gdouMaxScan_nm;
        QFont f = TextDone->font();
        f.setBold(true);
        f.setItalic(true);
        TextDone->setFont(f);
        SetDoneColour(TextDone, QColor(255, 0, 0));
        TextDone->setText("Working");
        // Readings start from WaveCmdReplyIsDone once the monochromator answers the move.
        GoToCurrentScanWavelength();
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("error in subroutine BeginScan."));
    }
}

void frmMonochromatorScan::GoToCurrentScanWavelength()
{
    double nm = douScanNow_nm;
    SetMonochromatorTo_nm(nm);
}

// A reply to the return-to-start move is handled only here. In any other case the mode picks which
// instrument is read at the new wavelength, and mode 4 does nothing.
void frmMonochromatorScan::WaveCmdReplyIsDone()
{
    if (booReturningToStart) {
        booReturningToStart = false;
        if (booBeginScanAfterReturn)
            BeginScan();
        return;
    }
    switch (MonochromatorScanMode) {
    case 0:
    case 1:
        AskOPM_ScanReading();
        break;
    case 2:
        AskUUT_ScanReading();
        break;
    case 3:
        ShowText("wavelength is ready, so get measurement");
        break;
    default:
        break;
    }
}

bool frmMonochromatorScan::IsScanWaveHalfStep(double nm)
{
    // When q is a whole number, nm lies on the 8-nm grid from 350: 438 gives −11, so the result is
    // false. For 434, q is −10.5 and 434 is in the list, so the result is true. 436 is off the
    // grid but not listed, so it is false. Unreachable values return false before WholeNm could
    // throw.
    const double q = (350 - nm) / 8;
    if (q == std::floor(q) || !IsReachableNm(nm))
        return false;
    const long whole = WholeNm(nm);
    return std::find(kHalfSteps.begin(), kHalfSteps.end(), whole) != kHalfSteps.end();
}

bool frmMonochromatorScan::MaybeChooseNew_gdouNextScanWavelength_DependingOnHgSpectralLines()
{
    bool near = false;
    // The window is ten steps wide. With a step of 0.2, 402.8 is near 404.66 (a gap of 1.86) but
    // 402.6 is not (a gap of 2.06).
    for (double line : kSpectralLines)
        if (std::fabs(line - douScanNow_nm) < 10 * gdouScanStep_nm)
            near = true;
    // Rounding to hundredths happens whatever the result. It keeps repeated additions of a step
    // such as 0.2 from drifting off the hundredths.
    douScanNow_nm = std::floor(douScanNow_nm * 100 + 0.5) / 100;
    return near;
}

// Whether stepping on can still come near a line: past the last one (or with a step that
// does not move) only the end of the scan is ahead, however far away it is.
bool frmMonochromatorScan::SpectralLineAhead() const
{
    // With a step of 0.2 this becomes false from 617.0 nm, ten steps past 615.
    return gdouScanStep_nm > 0 && douScanNow_nm - 10 * gdouScanStep_nm < kLastSpectralLine;
}

// Each call moves one step and takes a second one unless the new point or the point 4 nm below it
// is a half step. With a step of 4, 426 becomes 434, and then 438, 442, 446, 450 and 454 are all
// measured; 458 is skipped to 462. The point count rises on each step, so a skipped wavelength's
// row and array slot stay empty.
void frmMonochromatorScan::AdvanceToNextScanPoint()
{
    intReadingsAtThisPoint = 0;
    ++lngScanPoint;
    douScanNow_nm += gdouScanStep_nm;
    if (lngScanPoint > kHeaderRowsOnView)
        RaiseGridTopRow();
    if (!IsScanWaveHalfStep(douScanNow_nm) && !IsScanWaveHalfStep(douScanNow_nm - 4)) {
        ++lngScanPoint;
        if (lngScanPoint > kHeaderRowsOnView)
            RaiseGridTopRow();
        douScanNow_nm += gdouScanStep_nm;
    }
}

void frmMonochromatorScan::FinishScanAndReturnToStart(const QString& message)
{
    TextDone->setText(message);
    QFont f = TextDone->font();
    f.setItalic(true);
    TextDone->setFont(f);
    // Mode 4 comes before the move so that no reading follows it. booReturningToStart makes the
    // move's reply count as the return rather than a scan point.
    MonochromatorScanMode = 4;
    double nm = gdouMinScan_nm;
    booReturningToStart = true;
    SetMonochromatorTo_nm(nm);
}

void frmMonochromatorScan::OPM_ReadingGotSoProcessIt()
{
    try {
        double reading = 0;
        if (const QString fault = MeterReadingFault(OPM.reply, &reading); !fault.isEmpty())
            throw std::invalid_argument(fault.toStdString());
        // The reading is scaled by a million before it is summed and shown.
        const double r = reading * 1000000.0;
        TextOPM_Data->setText(GeneralText(r));
        const size_t point = Checked(lngScanPoint, douRefDiodeResponse.size());
        const int row = int(lngScanPoint);
        // Of the six readings at each point the first is dropped and the other five are summed.
        // The target wavelength is written to the group's first column, except at point 0, the
        // dark.
        if (intReadingsAtThisPoint == 0) {
            if (point != 0)
                PutTextIntoGridCell(row, int(lngGridColGroup + 1), GeneralText(douTargetOpen_nm));
            douOPM_Sum = 0;  // the first reading after a move is not used
        } else {
            douOPM_Sum += r;
            TextOPM_Data->setText(GeneralText(douOPM_Sum));
        }
        ++intReadingsAtThisPoint;
        if (intReadingsAtThisPoint < 6) {
            AskOPM_ScanReading();
            return;
        }
        double difference = 0;
        // Point 0's sum becomes the dark that later points subtract. Its own difference stays 0,
        // so its stored response is 0.
        if (point == 0) {
            douOPM_Black = douOPM_Sum;
            TextBlackOPMInScan->setText(GeneralText(-douOPM_Black));
        } else {
            difference = douOPM_Sum - douOPM_Black;
        }
        // The calibration is looked up at the wavelength the monochromator was set to, rounded to
        // whole nm, not at douScanNow_nm.
        const double cal = douRefDiodeCal[Checked(WholeNm(douMonochromatorSet_nm), douRefDiodeCal.size())];
        if (cal == 0)
            throw std::domain_error("no diode calibration");
        // The value is divided by 5 for the five summed readings, and the sign is inverted. A sum
        // of −5.0 with a dark of −0.5 and a calibration of 0.1 gives −(−4.5/0.1)/5 = 9.
        double response = -(difference / cal) / 5;
        const long marked = WholeNm(std::floor(douTargetOpen_nm * 100 + 0.5) / 100);
        // With the flag set, these four wavelengths (taken to hundredths, then whole nm) store a
        // response of 0. A head scan then leaves its values at 0 there too.
        if (gbooMark400_500nmZero && (marked == 398 || marked == 502 || marked == 606 || marked == 710))
            response = 0;
        douRefDiodeResponse[point] = response;
        if (point != 0)
            PutTextIntoGridCell(row, int(lngGridColGroup + 2), RegionalUngrouped(response, 4));

        AdvanceToNextScanPoint();
        if (douScanNow_nm > douScanEnd_nm) {
            FinishScanAndReturnToStart("Done with Ref Diode");
            return;
        }
        if (MonochromatorScanMode == 0) {
            bool passedOver = false;
            // Mode 0 keeps stepping without measuring until a point lies within ten steps of a
            // line. It ends once it passes the end or no line is ahead.
            while (!MaybeChooseNew_gdouNextScanWavelength_DependingOnHgSpectralLines()) {
                douScanNow_nm += gdouScanStep_nm;
                passedOver = true;
                if (douScanNow_nm > douScanEnd_nm || !SpectralLineAhead()) {
                    FinishScanAndReturnToStart("Done with Ref Diode");
                    return;
                }
            }
            if (passedOver) {
                // Each line gets its own column pair; its first point is its dark.
                lngGridColGroup += 3;
                lngScanPoint = 0;
            }
        }
        GoToCurrentScanWavelength();
    } catch (const std::exception&) {
        // The scan ends as "Halt" ends it before the reason is given.
        // The reason leads; the guess at a cause only where there is none.
        EndScanAndTell(RunDevice::PowerMeter,
                       ReasonFirst(CaughtReason(), QStringLiteral("error in subroutine OPM_ReadingGotSoProcessIt."),
                                   "\rPerhaps Reading was Out of Range, perhaps the OPM Range Select needs to be adjusted."));
    }
}

// The cascade step 42 brings the reply back through MonochromatorScanStep42 into
// Got_QClmtr_xyY_forMonochrometerScanSoProcessIt.
void frmMonochromatorScan::AskUUT_ScanReading() { SendCmdToColorimeterAndSetResponseCascade("N5", 15, 42); }

void frmMonochromatorScan::Got_QClmtr_xyY_forMonochrometerScanSoProcessIt()
{
    try {
        // The head's values as sent: the live reading's low-light averaging, with its
        // history of other wavelengths, has no place in a scan point.
        const QByteArray& reply = gstrAccumCommMsg[0];
        // Bytes 2, 5 and 8 each begin a three-byte packed value, byte 11 is the range and byte 13
        // the error byte. That takes at least 14 bytes.
        if (reply.size() < 14)
            throw std::out_of_range("short reading");
        gdouRawX = UnpackQ_floatMeasurement(reply.mid(2, 3));
        gdouRawY = UnpackQ_floatMeasurement(reply.mid(5, 3));
        gdouRawZ = UnpackQ_floatMeasurement(reply.mid(8, 3));
        gintErrByte = static_cast<unsigned char>(reply.at(13));
        gintClmtrRange[0] = static_cast<unsigned char>(reply.at(11));
        if (intReadingsAtThisPoint == 0) {
            TextOPM_Response->clear();
            douUUTSumX = douUUTSumY = douUUTSumZ = 0;  // the first reading after a move is not used
        } else {
            douUUTSumX += gdouRawX;
            douUUTSumY += gdouRawY;
            douUUTSumZ += gdouRawZ;
        }
        TextOPM_Response->setText(TextOPM_Response->text() + RegionalUngrouped(gdouRawX, 2) + ListSeparator() + ' '
                                  + RegionalUngrouped(gdouRawY, 2) + ListSeparator() + ' ' + RegionalUngrouped(gdouRawZ, 2)
                                  + ";    ");
        ++intReadingsAtThisPoint;
        // As with the power meter, six readings are taken at each point, the first is dropped and
        // five are summed.
        if (intReadingsAtThisPoint != 6) {
            AskUUT_ScanReading();
            return;
        }
        const size_t point = Checked(lngScanPoint, douRefDiodeResponse.size());
        double X = 0, Y = 0, Z = 0;
        // The diode response is looked up by point index, not by nm. It therefore matches the
        // head's wavelength only when the head is scanned with the same begin and step as the
        // diode. A response of 0, as at a marked or skipped point, leaves X, Y and Z at 0.
        if (point == 0) {
            douUUTBlackX = douUUTSumX;
            douUUTBlackY = douUUTSumY;
            douUUTBlackZ = douUUTSumZ;
        } else if (const double response = douRefDiodeResponse[point]; response != 0) {
            X = (douUUTSumX - douUUTBlackX) / response / 5;
            Y = (douUUTSumY - douUUTBlackY) / response / 5;
            Z = (douUUTSumZ - douUUTBlackZ) / response / 5;
        }
        // The dark point is stored too, with zeros, at its own wavelength two steps below the
        // begin value.
        const long n = WholeNm(douScanNow_nm);
        StoreUUTFilterValuesAt_nm(n, X, Y, Z);
        if (point == 0) {
            TextBlackQ_X->setText(RegionalUngrouped(douUUTBlackX, 5));
            TextBlackQ_Y->setText(RegionalUngrouped(douUUTBlackY, 5));
            TextBlackQ_Z->setText(RegionalUngrouped(douUUTBlackZ, 5));
        } else {
            PrintGlobalOlvanXYZvaluesToFlexGrid(n);
        }
        AdvanceToNextScanPoint();
        if (douScanNow_nm <= douScanEnd_nm) {
            GoToCurrentScanWavelength();
            return;
        }
        // The readings are over, whatever the analysis then finds.
        MonochromatorScanMode = 4;
        ScaleCIE_to_XYZ_and_PrintToMSFlexGrid();
    } catch (const std::exception&) {
        EndScanAndTell(WithCaughtReason(QStringLiteral("error in subroutine Got_QClmtr_xyY_forMonochrometerScanSoProcessIt")));
    }
}

void frmMonochromatorScan::StoreUUTFilterValuesAt_nm(long nm, double X, double Y, double Z)
{
    const size_t n = Checked(nm, gdouQ_X.size());
    // The inverse matrix is read from indices 1..9 in rows of three, and each filter value is
    // scaled by 100.
    const auto& m = douUUTFactoryMatrixInverse;
    douFilterX[n] = (m[1] * X + m[2] * Y + m[3] * Z) * 100;
    douFilterY[n] = (m[4] * X + m[5] * Y + m[6] * Z) * 100;
    douFilterZ[n] = (m[7] * X + m[8] * Y + m[9] * Z) * 100;
    gdouQ_X[n] = X;
    gdouQ_Y[n] = Y;
    gdouQ_Z[n] = Z;
    // X2 is taken as 15% of Z below 504 nm: at 450 nm a Z of 2.0 gives 0.3. From 504 nm on it is
    // 0.
    douFilterX2[n] = nm < 504 ? 0.15 * Z : 0;
}

void frmMonochromatorScan::PrintGlobalOlvanXYZvaluesToFlexGrid(long nm)
{
    // The row is the current point. Column 4, headed with the serial number, is not written here.
    try {
        const size_t n = Checked(nm, gdouQ_X.size());
        const int row = int(lngScanPoint);
        const auto five = [](double v) { return RegionalUngrouped(v, 5); };
        PutTextIntoGridCell(row, 3, QString::number(nm));
        PutTextIntoGridCell(row, 5, five(douFilterX[n]));
        PutTextIntoGridCell(row, 6, five(douFilterX2[n]));
        PutTextIntoGridCell(row, 7, five(douFilterY[n]));
        PutTextIntoGridCell(row, 8, five(douFilterZ[n]));
        PutTextIntoGridCell(row, 16, five(gdouQ_X[n]));
        PutTextIntoGridCell(row, 17, five(gdouQ_Y[n]));
        PutTextIntoGridCell(row, 18, five(gdouQ_Z[n]));
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("error in subroutine PrintGlobalOlvanXYZvaluesToFlexGrid"));
    }
}
