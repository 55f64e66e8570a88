/*
 * Reads the head's stored filter curves and matrix over the link, and packs a curve back into the
 * same record layout. A chain of steps alternates D1 with requests for locations 93 to 96, keeping
 * each reply in gstrBinaryMatrixString 0 to 3. The last reply is unpacked and, on success, the
 * graphs window opens. Records 1 to 3 carry the X, Y and Z curves as 51 two-byte fractions at 8
 * nm, with a shared exponent byte and three trailer bytes; record 0 carries the nine matrix
 * values. Decoding writes gdouQ_X, gdouQ_Y, gdouQ_Z and the scan-range globals, which the graphs
 * window reads.
 */
#include "factory/modMonochromatorScan.h"

#include "factory/frmMonochromatorXYZ_CIE_graphs.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modQfloat.h"
#include "mainwindow/afrmMain.h"
#include "platform/CaughtReason.h"

#include <cmath>
#include <stdexcept>

namespace {

constexpr int kRecordLength = 128;
constexpr int kLocationReplyLength = 131;
constexpr int kValues = 51;

// Positions are 1-based, like the record layout below. A position outside the array throws, and
// each caller catches it.
int Byte(const QByteArray& b, int pos1)
{
    if (pos1 < 1 || pos1 > b.size())
        throw std::out_of_range("record byte");
    return static_cast<unsigned char>(b.at(pos1 - 1));
}

// Steps 2 to 7 of decoding, from three records whose bytes 21-23 and 24-128 are in place.
void DecodeFilterRecords(const QByteArray& recX, const QByteArray& recY, const QByteArray& recZ)
{
    // The trailer gives the start as 256 + byte 126, the step as byte 128 and the point count as
    // byte 127. Example: bytes 94, 51 and 8 give a start of 350 and a maximum of (51 − 1) × 8 +
    // 350 = 750.
    gdouMinScan_nm = Byte(recX, 126) + 256;
    gdouScanStep_nm = Byte(recX, 128);
    gdouMaxScan_nm = (Byte(recX, 127) - 1) * gdouScanStep_nm + gdouMinScan_nm;
    const std::array<std::pair<const QByteArray*, NmCurve*>, 3> curves = {
        std::pair{&recX, &gdouQ_X}, std::pair{&recY, &gdouQ_Y}, std::pair{&recZ, &gdouQ_Z}};
    for (const auto& [rec, curve] : curves) {
        // Byte 23 is the exponent offset by 128. Value k is bytes 2k + 22 and 2k + 23 read as a
        // fraction of 256. Example: exponent byte 129 with bytes 128 and 0 gives 2 / 256 × 128 =
        // 1.0.
        const double scale = std::ldexp(1.0, Byte(*rec, 23) - 128) / 256;
        for (int k = 1; k <= kValues; ++k)
            (*curve)[size_t(350 + 8 * (k - 1))] = scale * (Byte(*rec, 2 * k + 22) + Byte(*rec, 2 * k + 23) / 256.0);
        // Each 4 nm point from 378 on, lying between two stored 8 nm values, is the average of its
        // two neighbours.
        for (int nm = 378; nm <= 746; nm += 8)
            (*curve)[size_t(nm)] = ((*curve)[size_t(nm - 4)] + (*curve)[size_t(nm + 4)]) / 2;
    }
    const std::array<std::pair<NmCurve*, const int*>, 3> halfSteps = {
        std::pair{&gdouQ_X, kFilterHalfStepsX}, std::pair{&gdouQ_Y, kFilterHalfStepsY},
        std::pair{&gdouQ_Z, kFilterHalfStepsZ}};
    // Copies the first three 8 nm values to each filter's listed wavelengths. The next loop then
    // zeroes 350 to 370 nm, so the order of these two loops matters.
    for (const auto& [curve, at] : halfSteps)
        for (int i = 0; i < 3; ++i)
            (*curve)[size_t(at[i])] = (*curve)[size_t(350 + 8 * i)];
    for (NmCurve* curve : {&gdouQ_X, &gdouQ_Y, &gdouQ_Z})
        for (int nm = 350; nm <= 370; nm += 4)
            (*curve)[size_t(nm)] = 0;
}

void AskLocation(int location, long nextStep)
{
    SendCmdToColorimeterAndSetResponseCascade(QByteArray(1, char(location)), kLocationReplyLength, nextStep);
}

void KeepReplyAndSendD1(int element, long nextStep)
{
    gstrBinaryMatrixString[size_t(element)] = gstrAccumCommMsg[0];
    SendCmdToColorimeterAndSetResponseCascade("D1", 2, nextStep);
}

} // namespace

QByteArray ConvertToQfloatString(double value)
{
    // The three-byte result marks failure; Pack_gdouQ_XYZ_ToStringForFlashWrite checks for that
    // length.
    const auto failed = [] {
        ShowText("error in function ConvertToQfloatString");
        return QByteArray("abc");
    };
    // Accepts only 0 ≤ value < 1; NaN fails both tests.
    if (!(value < 1.0) || !(value >= 0))
        return failed();
    // Produces two base-256 digits of the fraction; for example, 0.75 gives 192 and 0.
    int high = int(std::floor(value * 256));
    int low = int(std::floor((value * 256 - high) * 256));
    if (high > 256 || low > 256)
        return failed();
    if (high == 256)
        high = 255, low = 255;
    if (low == 256)
        low = 255;
    return QByteArray(1, char(high)) + char(low);
}

// Chooses E so that the largest 8 nm value scaled by 2^−E is under 1. It then writes qq, E + 128,
// 51 two-byte values and the three trailer bytes, the layout DecodeFilterRecords reads from byte
// 21. Example: a largest value of 3 gives E = 2, and 0.75 becomes 192 and 0.
QByteArray Pack_gdouQ_XYZ_ToStringForFlashWrite(const NmCurve& curve, long byte126, long byte127, long byte128)
{
    double max = -999;
    for (int nm = 350; nm <= 750; nm += 8)
        if (curve[size_t(nm)] > max)
            max = curve[size_t(nm)];
    const double e = std::floor(std::log(max) / std::log(2.0) + 1);
    if (!(max > 0) || !std::isfinite(e) || e < -128 || e > 127) {
        ShowText("error in function Pack_gdouQ_XYZ_ToStringForFlashWrite");
        return QByteArray();
    }
    const int E = int(e);
    QByteArray data;
    for (int nm = 350; nm <= 750; nm += 8) {
        // Negative values are written as zero.
        const double v = std::max(curve[size_t(nm)], 0.0);
        const QByteArray s = ConvertToQfloatString(std::ldexp(v, -E));
        // On a failed conversion, the bytes built so far are returned without the trailer.
        if (s.size() == 3)
            return "qq" + QByteArray(1, char(E + 128)) + data;
        data += s;
    }
    return "qq" + QByteArray(1, char(E + 128)) + data + char(byte126 & 0xFF) + char(byte127 & 0xFF)
        + char(byte128 & 0xFF);
}

void UnpackCIEflashTextStringsTo_gqXYZ_ReportedVal(const QByteArray& recX, const QByteArray& recY,
                                                   const QByteArray& recZ)
{
    try {
        // Checks the qq marker at bytes 21–22 and the record length before decoding.
        for (const QByteArray* rec : {&recX, &recY, &recZ})
            if (rec->mid(20, 2) != "qq" || rec->size() < kRecordLength)
                throw std::invalid_argument("marker");
        DecodeFilterRecords(recX, recY, recZ);
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("error in subroutine UnpackCIEflashTextStringsTo_gqXYZ_ReportedVal"));
    }
}

bool UnpackGlobalValuesFromBinaryMatrixStrings()
{
    try {
        const auto& r = gstrBinaryMatrixString;
        // Records 1 to 3 come from locations 94 to 96. Each must be at least 131 bytes, with > at
        // byte 131 and qq at bytes 21–22.
        for (int i = 1; i <= 3; ++i) {
            const QByteArray& rec = r[size_t(i)];
            if (rec.size() < kLocationReplyLength || rec.at(kLocationReplyLength - 1) != '>') {
                ShowText("Bad cal file delimiter. Bad transmission. Exiting.");
                return false;
            }
            if (rec.at(20) != 'q' || rec.at(21) != 'q') {
                ShowText(QStringLiteral("Not a serious problem, but the graphs of the CIE filters in this colorimeter "
                                        "are not loaded.")
                         + QChar(12) + "Perhaps filter data was overwritten with a cal file in location 93..96. Exiting.");
                return false;
            }
        }
        // The curves are decoded into the globals before record 0 is checked, so a bad record 0
        // still leaves them changed.
        DecodeFilterRecords(r[1], r[2], r[3]);
        if (r[0].size() < kLocationReplyLength || r[0].at(kLocationReplyLength - 1) != '>') {
            ShowText("Bad cal file delimiter. Bad transmission. Exiting.");
            return false;
        }
        for (int j = 1; j <= 9; ++j)
            gdouUnscaledIllumA_Matrix[size_t(j)] = UnpackQ_float(r[0].mid(101 + 3 * (j - 1), 3));
        return true;
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("error in function UnpackGlobalValuesFromBinaryMatrixStrings"));
        return false;
    }
}

// Each step sends one command and names the next step. The order is D1, location 93, D1, 94, D1,
// 95, D1, 96, with each location reply stored before the following D1.
void AskHeadForCIEFilterData_D1() { SendCmdToColorimeterAndSetResponseCascade("D1", 2, 21); }
void GotD1_NowAskFlashLocation93() { AskLocation(93, 22); }
void StoredLocation93_NowSendD1() { KeepReplyAndSendD1(0, 23); }
void GotD1_NowAskFlashLocation94() { AskLocation(94, 24); }
void StoredLocation94_NowSendD1() { KeepReplyAndSendD1(1, 25); }
void GotD1_NowAskFlashLocation95() { AskLocation(95, 26); }
void StoredLocation95_NowSendD1() { KeepReplyAndSendD1(2, 27); }
void GotD1_NowAskFlashLocation96() { AskLocation(96, 28); }

void HaveZCIE_matrixParseItDrawGraph()
{
    try {
        // The location 96 reply becomes record 3 before the checks read it.
        gstrBinaryMatrixString[3] = gstrAccumCommMsg[0];
        if (UnpackGlobalValuesFromBinaryMatrixStrings()) {
            frmMonochromatorXYZ_CIE_graphs::ShowModal();
            return;
        }
        // Shown after whatever message the unpacking has already shown.
        ShowText("This  " + gstrProductName + "  does not have the XYZ CIE filters stored in it."
                 + "Next Time it is sent in for calibration, request that a full CIE monochromator scan be performed "
                   "on it.");
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("error in subroutine HaveZCIE_matrixParseItDrawGraph"));
    }
}
