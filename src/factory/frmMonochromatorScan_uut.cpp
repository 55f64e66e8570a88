// The head under test: its model, serial number and factory matrix through the main
// head's link; the grid and its file.
#include "factory/frmMonochromatorScan.h"

#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modPublicVariables.h"
#include "link/TypedBox.h"
#include "link/modQfloat.h"
#include "mainwindow/afrmMain.h"
#include "platform/CaughtReason.h"
#include "platform/Clock.h"
#include "platform/DataRoot.h"
#include "platform/DesktopMark.h"
#include "platform/FileWrites.h"
#include "platform/FileDialog.h"
#include "platform/TextGrid.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cmath>

// Runs the serial-number handler on the open scan window; when Instance returns null the reply is
// dropped.
void MonochromatorScanStep80()
{
    if (frmMonochromatorScan* w = frmMonochromatorScan::Instance())
        w->GotMonochromatorUUT_Clmtr_SN_ProcessIt_GetMatrix_LoadToGlobals();
}

// Same forwarding for the reply that carries the factory matrix.
void MonochromatorScanStep81()
{
    if (frmMonochromatorScan* w = frmMonochromatorScan::Instance())
        w->GotMonochromatorUUTColorMatrix_LoadToGlobals();
}

// Walks the points begin, begin + step and so on, and returns true at the first one on the 350 +
// 4k grid. It returns false once a point passes the lower of end and 750. Example: begin 352 with
// step 2 gives 352 (off 2), then 354 (off 0), so true. Begin 351 with step 2 only reaches odd
// values and ends false past 750.
bool frmMonochromatorScan::ScanMeetsBestFitGrid(double begin, double step, double end)
{
    constexpr double kFirst = 350, kLast = 750, kGrid = 4, kSlack = 1e-6;
    // A step of zero or less would never move past the end, so it is refused before the loop.
    if (!(step > 0) || !std::isfinite(begin) || !std::isfinite(end))
        return false;
    const double last = std::min(end, kLast);
    for (long i = 0;; ++i) {
        const double nm = begin + double(i) * step;
        if (nm > last + kSlack)
            return false;
        // fmod keeps the sign and can leave a value just under 4 for a point a hair below a grid
        // line, so both ends count as on the grid. Points under 350 fail the first test.
        const double off = std::fmod(nm - kFirst, kGrid);
        if (nm >= kFirst - kSlack && (std::abs(off) < kSlack || std::abs(off - kGrid) < kSlack))
            return true;
    }
}

void frmMonochromatorScan::btnHookupQColorimeter_Click()
{
    // A hook-up alone reads the model, serial and matrix; clearing the flag keeps the matrix
    // handler from starting a scan.
    booScanAfterHookup = false;
    AskUUT_ForModelAndSN();
}

void frmMonochromatorScan::btnQColorimeterScan_Click()
{
    // The head's readings are divided by the diode's response at the same point index:
    // only a diode scan with the same begin and step lines the two up.
    const std::optional<double> begin = WholeTypedNumber(TextBeginScan_nm->text());
    const std::optional<double> step = WholeTypedNumber(TextStepsize->text());
    // A field that fails to parse leaves an empty optional and counts as no match; the comparison
    // is exact.
    const bool matches = booDiodeScanDone && begin && step && *begin == douDiodeScanBegin_nm && *step == douDiodeScanStep_nm;
    if (!matches && ShowText("No reference diode scan with this begin and step. Scan anyway?", vbYesNo) != vbYes)
        return;
    const std::optional<double> end = WholeTypedNumber(TextEndScan_nm->text());
    // The two questions are independent: a yes to each lets the scan go ahead despite both.
    if (!(begin && step && end && ScanMeetsBestFitGrid(*begin, *step, *end))
        && ShowText("No best matrix can be found with this begin and step (350 nm + 4 nm steps). Scan anyway?",
                    vbYesNo) != vbYes)
        return;
    // Set before the read chain starts, so the matrix handler begins the scan once the matrix has
    // arrived.
    booScanAfterHookup = true;
    ClearUUTAndHookup();
}

// The third argument is the next step of the read chain; steps 80 and 81 are the forwarders at the
// top of the file.
void frmMonochromatorScan::AskUUT_ForModelAndSN() { SendCmdToColorimeterAndSetResponseCascade("P1", 133, 80); }

void frmMonochromatorScan::ClearUUTAndHookup()
{
    ClearUUTValuesAndGrid();
    AskUUT_ForModelAndSN();
}

void frmMonochromatorScan::ClearUUTValuesAndGrid()
{
    textUUT_Model->clear();
    textUUT_SN->clear();
    // Only elements 1 to 9 are cleared; element 0 of each array keeps its value.
    for (int i = 1; i <= 9; ++i) {
        gsinUUTColorMatrix[i] = 0;
        douUUTFactoryMatrixInverse[i] = 0;
        TextAMatrixFromHead[i]->clear();
        TextInvertedFactoryMatrix[i]->clear();
    }
    // The reference diode's columns stay.
    for (int r = 0; r < MSFlexGrid->Rows(); ++r)
        for (int c = 0; c < MSFlexGrid->Cols(); ++c)
            if (c != 1 && c != 2)
                MSFlexGrid->SetTextMatrix(r, c, QString());
}

QString frmMonochromatorScan::ConvertBinaryStringToUNICODE(const QByteArray& reply)
{
    // Skips the reply's first two bytes. Latin-1 maps each byte to one character, so the character
    // offsets used by callers are reply byte offsets minus two.
    return QString::fromLatin1(reply.mid(2));
}

void frmMonochromatorScan::GotMonochromatorUUT_Clmtr_SN_ProcessIt_GetMatrix_LoadToGlobals()
{
    const QString text = ConvertBinaryStringToUNICODE(gstrAccumCommMsg[0]);
    // The model is the first 7 characters and the serial the next 9; a shorter reply just gives
    // shorter strings.
    strUUT_Model = text.mid(0, 7);
    textUUT_Model->setText(strUUT_Model);
    gstrUUT_SN = text.mid(7, 9);
    textUUT_SN->setText(gstrUUT_SN);
    // The matrix is requested only after the model and serial are stored, so both are in place
    // before the matrix handler can start a scan.
    SendCmdToColorimeterAndSetResponseCascade("Q0", 133, 81);
}

void frmMonochromatorScan::GotMonochromatorUUTColorMatrix_LoadToGlobals()
{
    const QByteArray record = gstrAccumCommMsg[0].mid(2);
    // A short diode scan leaves fewer rows than the matrix needs.
    if (MSFlexGrid->Rows() < kGridRows)
        MSFlexGrid->SetRows(kGridRows);
    // Row 7 holds the label and rows 8 to 16 the nine values, all in column 0.
    PutTextIntoGridCell(7, 0, "Factory Matrix:");
    for (int i = 1; i <= 9; ++i) {
        // Value i takes the four bytes from 4i − 4, counted after the two dropped bytes; for
        // example, value 3 is bytes 8 to 11.
        douUUTFactoryMatrix[i] = Convert_qfloat_String2Real(record.mid(4 * i - 4, 4));
        const QString shown = RegionalUngrouped(douUUTFactoryMatrix[i], 6);
        TextAMatrixFromHead[i]->setText(shown);
        PutTextIntoGridCell(i + 7, 0, shown);
    }
    // Runs after all nine values are stored. The inverse boxes are then filled from its result,
    // which is all zeros when inversion fails.
    InvertUUTFactoryMatrix();
    for (int i = 1; i <= 9; ++i)
        TextInvertedFactoryMatrix[i]->setText(RegionalUngrouped(douUUTFactoryMatrixInverse[i], 6));
    if (booScanAfterHookup) {
        MonochromatorScanMode = 2;
        BeginScan();
    }
}

// Treats elements 1 to 9 as a 3×3 matrix, row by row, and divides its adjugate by the determinant.
// Example: 2 on the diagonal and 0 elsewhere gives d = 8 and inv[1] = 4 / 8 = 0.5.
void frmMonochromatorScan::InvertUUTFactoryMatrix()
{
    const auto& m = douUUTFactoryMatrix;
    const double d = m[1] * (m[5] * m[9] - m[6] * m[8]) - m[2] * (m[4] * m[9] - m[6] * m[7])
        + m[3] * (m[4] * m[8] - m[5] * m[7]);
    auto& inv = douUUTFactoryMatrixInverse;
    // Only an exact zero is refused; a nearly singular matrix yields very large entries.
    if (d == 0) {
        ShowText("cannot invert this  " + gstrProductName + "  Factory Matrix");
        inv.fill(0);
        return;
    }
    inv[1] = (m[5] * m[9] - m[6] * m[8]) / d;
    inv[2] = -(m[2] * m[9] - m[3] * m[8]) / d;
    inv[3] = (m[2] * m[6] - m[3] * m[5]) / d;
    inv[4] = -(m[4] * m[9] - m[6] * m[7]) / d;
    inv[5] = (m[1] * m[9] - m[3] * m[7]) / d;
    inv[6] = -(m[1] * m[6] - m[3] * m[4]) / d;
    inv[7] = (m[4] * m[8] - m[5] * m[7]) / d;
    inv[8] = -(m[1] * m[8] - m[2] * m[7]) / d;
    inv[9] = (m[1] * m[5] - m[2] * m[4]) / d;
}

void frmMonochromatorScan::PutTextIntoGridCell(int row, int col, const QString& text)
{
    MSFlexGrid->SetTextMatrix(row, col, text);
}

// Builds year_month_day___hour_minute_serial from CurrentDateTime, with every part except the year
// padded to two digits.
QString frmMonochromatorScan::DatedUUTFileStem()
{
    const QDateTime now = CurrentDateTime();
    const auto two = [](int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    QString year = QString::number(now.date().year());
    if (year.size() < 4)
        year.prepend(QLatin1Char('0'));
    // The serial comes from the head: nothing of it may reach outside the folder.
    return year + "_" + two(now.date().month()) + "_" + two(now.date().day()) + "___" + two(now.time().hour()) + "_"
        + two(now.time().minute()) + "_" + SafeFileNamePart(gstrUUT_SN);
}

QString frmMonochromatorScan::ProposedGridFileName() const
{
    // Each mismatch is multiplied by 100, rounded, and placed after " 0"; for example, 0.123
    // becomes 12 and is written " 012".
    const auto pair = [](double v) { return QStringLiteral(" 0") + QString::number(long(std::nearbyint(v * 100))); };
    return DatedUUTFileStem() + pair(douBestMismatchX) + pair(douBestMismatchY) + pair(douBestMismatchZ);
}

void frmMonochromatorScan::SaveGridToExcel()
{
    // The system's reason first; the guess only where there is none.
    const auto failure = [](const QString& reason) {
        return ReasonFirst(reason, QStringLiteral("error in subroutine SaveGridToExcel."),
                           QStringLiteral(" Probably attempting to write to a file open for viewing."));
    };
    const QString folder = DataPath("Monochromator Scans");
    QString reason;
    if (!MakeFolders(folder, &reason)) {
        ShowText(failure(FolderFailureText(folder, reason)));
        return;
    }
    QString path = AskSaveFileName(QDir(folder).filePath(ProposedGridFileName()),
                                   QStringLiteral("Tab Delimited Text Files (*.xls*)"));
    if (path.isEmpty())
        return;
    // Only the file name is checked, so a dot in a folder name still gets .xls added.
    if (!QFileInfo(path).fileName().contains(QLatin1Char('.')))
        path += ".xls";
    // No and Cancel both leave the existing file untouched.
    if (QFileInfo::exists(path) && ShowText("That file already exists. Overwrite it?", vbYesNoCancel) != vbYes)
        return;
    QString text;
    for (int r = 0; r < MSFlexGrid->Rows(); ++r) {
        // Every cell, the last one included, is followed by a tab, and every row ends with CR LF.
        for (int c = 0; c < MSFlexGrid->Cols(); ++c)
            text += MSFlexGrid->TextMatrix(r, c) + '\t';
        text += "\r\n";
    }
    if (!WriteWholeText(path, text, &reason))
        ShowText(failure(WriteFailureText(QStringLiteral("The grid"), path, reason)));
}
