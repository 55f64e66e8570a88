/*
 * Reads a user calibration record from the head into the global matrices and specs, and packs the
 * new-file globals into the same layout. Bytes 1-20 hold the name, byte 22 the type ('/' for
 * three-byte floats, 'C' for eight-byte coefficients) and byte 23 the flags. Three-byte floats
 * follow: 12 measured values from byte 24, 5 white-spec values from 60, gB from 75 and gA from
 * 102. A complete reply has '<' at byte 129. A blank, unknown or null record falls to the factory
 * default as file 0.
 */
#include "link/modUserCalRecord.h"

#include "calfiles/frmCalFileEditMakeWhiteSpec.h"
#include "calfiles/frmCalFileRecall.h"
#include "calmake/FormCalFileMakeGeneral.h"
#include "colour/frmKelvinCalculator.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "link/modCalibCalculations.h"
#include "link/modCommCode.h"
#include "link/modPublicVariables.h"
#include "link/modQfloat.h"
#include "link/modSN_Recognize.h"
#include "link/modWhiteSpec.h"
#include "platform/CaughtReason.h"

#include <cmath>

namespace {

// Bytes are counted from 1; a position outside the record gives -1, so a short reply never matches
// 0, 255, '<', 'C' or '/'.
int ByteAt(const QByteArray& b, int pos1)
{
    return pos1 >= 1 && pos1 <= b.size() ? static_cast<unsigned char>(b.at(pos1 - 1)) : -1;
}

// HeadFloat3 starting at record byte pos1.
double Float3At(const QByteArray& b, int pos1) { return UnpackQ_float(b.mid(pos1 - 1, 3)); }

// gA[1..9] holds a 3×3 matrix, so 1, 5 and 9 are its diagonal.
bool NullDiagonal() { return gA[1] == 0 && gA[5] == 0 && gA[9] == 0; }

// A record's tolerance bit decides the chart: xy goes with the box, u'v' with the circle.
void TakeToleranceBit(bool uvCircle)
{
    // Only the xy and u'v' chart modes follow the bit; any other chart mode, such as 2, is left as
    // it is.
    geCalFileToleranceMode = geToleranceMode = uvCircle ? 1 : 0;
    if (uvCircle && geCurrentCIExy_uv_ab_graph_mode == 0)
        geCurrentCIExy_uv_ab_graph_mode = 1;
    else if (!uvCircle && geCurrentCIExy_uv_ab_graph_mode == 1)
        geCurrentCIExy_uv_ab_graph_mode = 0;
}

void SelectFactoryDefaultInRecallList()
{
    if (gbooFrmCalFileRecallIsOpen)
        frmCalFileRecallInstance().SelectFactoryDefaultEntry();
}

} // namespace

bool IsFactoryModeForOneDisplayType()
{
    return gbooFactoryMenusVisible && geOlvanAutoSelectCalDisplayType != 12;
}

QByteArray PackUserMatrix(const QString& name, const QString& multiSpecName)
{
    // Name padded or cut to 16 characters, multispec name to 4, then "//": 22 characters filling
    // bytes 1-22, so the unpacker finds '/' at byte 22.
    const QString text = (name + QString(16, ' ')).left(16) + (multiSpecName + QString(4, ' ')).left(4) + "//";
    QByteArray record;
    for (QChar c : text) {
        // Any character outside 1-127, such as NUL or an accented letter, refuses the whole record
        // with an empty result.
        if (c.unicode() < 1 || c.unicode() > 127) {
            ShowText("Bad matrix name conversion. Exiting PackUserMatrix", vbOKOnly);
            return {};
        }
        record.append(char(c.unicode()));
    }
    // The bit holds the xy box (0) or the u'v' circle (1); a kind without a tolerance shape
    // (the a*b* chart) has no bit and is refused with the byte.
    const bool knownShape = geNewCalFileToleranceMode == 0 || geNewCalFileToleranceMode == 1;
    // Example: a multispec count of 2 with the u'v' circle gives 2*2+1 = 5; a count of 4 or more,
    // or a negative one, falls outside 0-7 and is refused.
    const int flags = 2 * gintMultiSpecQtyNewCalFile + int(geNewCalFileToleranceMode);
    if (!knownShape || flags < 0 || flags > 7) {
        ShowText("Multi Spec value is not correct", vbOKOnly);
        return {};
    }
    record.append(char(flags));
    auto append = [&record](double v) {
        bool ok = true;
        const QByteArray b = PackQ_float(v, &ok);
        record += b;
        return ok;
    };
    // Written in the order the unpacker reads gMeasuredFromHead, gC, gB and gA; one value
    // PackQ_float cannot pack empties the whole record.
    for (int i = 1; i <= 12; ++i)
        if (!append(gMeasured[i]))
            return {};
    for (int i = 1; i <= 5; ++i)
        if (!append(gC_NewCalFile[i]))
            return {};
    for (int i = 1; i <= 9; ++i)
        if (!append(gBB[i]))
            return {};
    for (int i = 1; i <= 9; ++i)
        if (!append(gAA[i]))
            return {};
    return record;
}

void UnpackCalStringToGlobalMatrices(const QByteArray& reply)
{
    afrmMain& f = MainForm();
    try {
        // File 100 is the built-in gamut file and is never read from the record; numbers above 100
        // leave the current state untouched.
        if (gintCalFileNo == 100) {
            Load_102Gamut_CalFile();
            return;
        }
        if (gintCalFileNo > 100)
            return;
        const int first = ByteAt(reply, 1);
        // A first byte of 0 or 255 marks a blank record, which falls to file 0 and the factory
        // default; in the factory mode for one display type, no message is shown.
        if (first == 0 || first == 255) {
            gintCalFileNo = 0;
            if (!IsFactoryModeForOneDisplayType())
                ShowText("Blank File Encountered, loading factory default " + gstrFactoryCalFileName + " Cal File",
                         vbOKOnly);
        }
        if (gintCalFileNo == 0) {
            LoadFactoryDefaultCalState();
            return;
        }
        gstrCalFileName = f.ConvertFileNameBasedOnOEM(QString::fromLatin1(reply.left(20)));
        const int kind = ByteAt(reply, 22);
        if (kind == 'C') {
            UnpackCalManFile_Load_gA_AndSpecs(reply);
            return;
        }
        if (kind != '/') {
            // Nothing of an unknown layout can be trusted: it counts as a blank record,
            // never as a matrix of zeros that measuring would start with.
            ShowText("Unknown CalFileType encountered.", vbOKOnly);
            geCalFileType = 0;
            gintCalFileNo = 0;
            LoadFactoryDefaultCalState();
            return;
        }
        geCalFileType = 0;
        for (int i = 1; i <= 12; ++i)
            gMeasuredFromHead[i] = Float3At(reply, 24 + 3 * (i - 1));
        // Bit 0 is the tolerance shape and the next two bits are the multispec count, so 5 gives
        // the u'v' circle and a count of 2.
        const int flags = ByteAt(reply, 23);
        TakeToleranceBit(flags % 2 == 1);
        gintMultiSpecQty = (flags / 2) % 4;
        f.PrintFileNamesToMainFormTextFields();
        // The set occupies this file and the next count - 1 files, ending at file 96.
        if (gintMultiSpecQty > 97 - gintCalFileNo)
            gintMultiSpecQty = 97 - gintCalFileNo;
        // Past file 97 the clamp goes negative: file 98 gives -1, which is caught here, reported
        // and set to 0.
        if (gintMultiSpecQty < 0 || gintMultiSpecQty > 3) {
            ShowText("Recalled MultiSpec Value is bad", vbOKOnly);
            gintMultiSpecQty = 0;
        }
        for (int i = 1; i <= 5; ++i)
            gC[i] = Float3At(reply, 60 + 3 * (i - 1));
        ApplyWhiteSpecToMainForm();
        for (int i = 1; i <= 9; ++i)
            gB[i] = Float3At(reply, 75 + 3 * (i - 1));
        gstrCalMatrixBytes = reply.mid(101, 30);
        for (int i = 1; i <= 9; ++i)
            gA[i] = Float3At(reply, 102 + 3 * (i - 1));
        ApplySpecMatrixToWhiteSpec();
        f.CalcAndRePrint_gD_xy_uv_Specs_FromCurrentAfterAnySpecChangeIncludingMultiSpecChange();
        CheckDownloadedCalMatrix();
        // A null diagonal, which CheckDownloadedCalMatrix has just reported, is replaced by the
        // factory default as file 0.
        if (NullDiagonal()) {
            gintCalFileNo = 0;
            LoadFactoryDefaultCalState();
        }
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine UnpackCalStringToGlobalMatrices"), vbOKOnly);
    }
}

double DecodeCalManCoefficient(const QByteArray& bytes)
{
    // Bytes 4-8 are read as the upper part of a little-endian IEEE 754 double. The sign comes from
    // the top bit of byte 8 and the 11-bit exponent from byte 8's low 7 bits and byte 7's high
    // nibble. The mantissa comes from byte 7's low nibble and bytes 6 to 4; bytes 1-3 are ignored.
    // A field shorter than 8 bytes gives 0.
    if (bytes.size() < 8 || bytes == QByteArray(8, '\0'))
        return 0.0;
    auto b = [&bytes](int i) { return static_cast<unsigned char>(bytes.at(i - 1)); };
    const double sign = (b(8) & 0x80) ? -1.0 : 1.0;
    const int E = (b(8) & 127) * 16 + b(7) / 16;
    // The added 16 is the implicit leading 1; dividing by 32 puts the mantissa in 0.5-1, hence
    // 1022 below. Example: 1.0 stored as 00 00 00 00 00 00 F0 3F gives E = 63*16+15 = 1023,
    // mantissa 0.5 and ldexp(0.5, 1) = 1.0.
    const double mantissa = ((b(7) % 16) + 16 + b(6) / 256.0 + b(5) / 65536.0 + b(4) / 16777216.0) / 32.0;
    return sign * std::ldexp(mantissa, E - 1022);
}

void UnpackCalManFile_Load_gA_AndSpecs(const QByteArray& record)
{
    afrmMain& f = MainForm();
    try {
        if (ByteAt(record, 22) != 'C')
            return;
        for (int k = 1; k <= 9; ++k)
            gA[k] = DecodeCalManCoefficient(record.mid(24 + 8 * (k - 1), 8));
        if (NullDiagonal()) {
            gintCalFileNo = 0;
            LoadFactoryDefaultCalState();
            return;
        }
        // A coefficient record carries no measured values, specs or flags. So the tolerance is set
        // to the xy box, the chart to xy and the multispec count to 0. The white spec comes from
        // the head's defaults and gB is set to DefaultRGBMatrix.
        geCalFileType = 1;
        gMeasuredFromHead = {};
        geCalFileToleranceMode = geToleranceMode = 0;
        geCurrentCIExy_uv_ab_graph_mode = 0;
        gintMultiSpecQty = 0;
        f.LoadDefault_gC_WhiteSpecFromHead_Values();
        ApplyWhiteSpecToMainForm();
        gB = DefaultRGBMatrix;
        ApplySpecMatrixToWhiteSpec();
        f.CalcAndRePrint_gD_xy_uv_Specs_FromCurrentAfterAnySpecChangeIncludingMultiSpecChange();
        CheckDownloadedCalMatrix();
    } catch (...) {
        ShowText(WithCaughtReason("error in sub UnpackCalManFile_Load_gA_AndSpecs"), vbOKOnly);
    }
}

void HaveMatrixNowParseAndPrintIt()
{
    try {
        gstrCalMatrixBytes.clear();
        const QByteArray reply = gstrAccumCommMsg[0];
        // Without '<' at byte 129 the reply is incomplete. The factory default is loaded as file 0
        // and chosen in the recall list when that window is open.
        if (ByteAt(reply, 129) != '<') {
            ShowText("Comm Error in Getting Matrix. Loading Factory Default " + gstrFactoryCalFileName + " Cal File.",
                     vbOKOnly);
            LoadFactoryDefaultCalState();
            gintCalFileNo = 0;
            SelectFactoryDefaultInRecallList();
            return;
        }
        const int first = ByteAt(reply, 1), marker = ByteAt(reply, 21);
        // Here the type is read at byte 21 and may be 'C' or '/'; a blank first byte or any other
        // type takes the factory default the same way.
        if (first == 0 || first == 255 || (marker != 'C' && marker != '/')) {
            ShowText("Using Factory Default " + gstrFactoryCalFileName + " for a Blank Matrix", vbOKOnly);
            LoadFactoryDefaultCalState();
            gintCalFileNo = 0;
            SelectFactoryDefaultInRecallList();
            return;
        }
        // The file asked for is the one in use from now on, not before it came.
        if (const int n = TakeCalFileNoOnItsWay(); n >= 1)
            gintCalFileNo = n;
        if (gbooFrmCalFileRecallIsOpen) {
            frmCalFileRecallInstance().PrintOneCalFileNameToScreen(QString::fromLatin1(reply.left(20)));
        } else {
            gstrCalFileName = MainForm().ConvertFileNameBasedOnOEM(QString::fromLatin1(reply.left(20)));
            MainForm().PrintFileNamesToMainFormTextFields();
        }
        UnpackCalStringToGlobalMatrices(reply);
        StartMultiSpecDownload();
        if (gbooFrmCalFileRecallIsOpen)
            frmCalFileRecallInstance().InitializeFrameExamineWhiteSpec();
    } catch (...) {
        ShowText(WithCaughtReason("error in HaveMatrixNowParseAndPrintIt"), vbOKOnly);
    }
}

void CheckDownloadedCalMatrix()
{
    if (NullDiagonal())
        ShowText("The correction matrix is the null matrix.. it should have been detected when downloaded and the "
                 "factory values substituted.",
                 vbOKOnly);
    if (gintCalFileNo == 0) {
        geColorOrMonoDisplayTypeForCal = 1;
    } else {
        const bool offAxisZero = gA[2] == 0 && gA[3] == 0 && gA[4] == 0 && gA[6] == 0 && gA[7] == 0 && gA[8] == 0;
        const bool onAxisScaled = gA[1] != 0 && gA[1] != 1 && gA[5] != 0 && gA[5] != 1 && gA[9] != 0 && gA[9] != 1;
        // Example: diagonal 0.9, 1.1, 0.8 with all six off-axis values zero is taken as
        // monochrome; the identity matrix stays colour because its diagonal is 1.
        if (offAxisZero && onAxisScaled) {
            ShowText("The downloaded cal file has three on-axis values that are not zero and are not one, but all 6 "
                     "off-axis values are zero.. assuming monochrome and setting to monochrome.",
                     vbOKOnly);
            geColorOrMonoDisplayTypeForCal = 2;
        } else {
            geColorOrMonoDisplayTypeForCal = 1;
        }
    }
    MainForm().SetWhitePoint_or_ColorSpec_Captions();
    if (gbooFrmCalFileEditMakeWhiteSpecIsOpen)
        frmCalFileEditMakeWhiteSpec::SetWhitePoint_or_ColorSpec_Captions();
    if (gbooFrmCalFileRecallIsOpen)
        frmCalFileRecallInstance().SetWhitePoint_or_ColorSpec_Captions();
}

void Load_102Gamut_CalFile()
{
    afrmMain& f = MainForm();
    try {
        gA = {0, 1.0084292, 0.0030332, 0.0114222, 0.0059842, 1.0223392, 0.0000316, -0.0162744, 0.041766, 1.0109192};
        gstrCalFileName = "102% Gamut LCD";
        gMeasuredFromHead = {};
        geCalFileToleranceMode = geToleranceMode = 0;
        // Only the u'v' chart is switched back to xy; other chart modes stay.
        if (geCurrentCIExy_uv_ab_graph_mode == 1)
            geCurrentCIExy_uv_ab_graph_mode = 0;
        f.PrintFileNamesToMainFormTextFields();
        gintMultiSpecQty = 0;
        f.LoadDefault_gC_WhiteSpecFromHead_Values();
        ApplyWhiteSpecToMainForm();
        gB = {0, 0.949035645, -0.225112915, -0.158218384, -0.387939453, 0.814849854, 0.002060652,
              0.024963379, -0.064819336, 0.362319946};
        ApplySpecMatrixToWhiteSpec();
        f.CalcAndRePrint_gD_xy_uv_Specs_FromCurrentAfterAnySpecChangeIncludingMultiSpecChange();
        CheckDownloadedCalMatrix();
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine Load_102Gamut_CalFile"), vbOKOnly);
    }
}
