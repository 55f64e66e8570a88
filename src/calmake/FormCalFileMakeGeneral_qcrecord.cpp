// The QC record of a calibration: the unit's model and serial ("P0") and thermistors ("M5"),
// the file chosen, and one tab-delimited record appended to it.
#include "calmake/FormCalFileMakeGeneral.h"
#include "calmake/FormCalFileMakeGeneral_qc.h"

#include "calfiles/frmCalFileMakeFactory.h"
#include "calfiles/frmCalFileSaveAs.h"
#include "calmake/modCommRefClmtr.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modUserCalRecord.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/CaughtReason.h"
#include "platform/Clock.h"
#include "platform/DataRoot.h"
#include "platform/FileDialog.h"
#include "platform/FileWrites.h"

#include <QFileInfo>
#include <cmath>
#include <stdexcept>

namespace {

const QString kTab = QStringLiteral("\t");
// Separates lines within one write call, while every write ends with kWriteEnd, so a record mixes
// bare LF and CRLF line ends.
const QString kLF = QStringLiteral("\n");
const QString kWriteEnd = QStringLiteral("\r\n");
const QString kRecordFilter = QStringLiteral("Tab Delimited Excel Text Files (*.xls*);;Text Files (*.txt*);;All Files (*.*)");
const QString kWriteFailed =
    QStringLiteral("error in StoringTabDelimitedData. If the data is correct, perhaps the excel file is already open.");
// The same routine's words when the system said why: its guess would only mislead.
const QString kWriteRefused = QStringLiteral("error in StoringTabDelimitedData.");

// Fixed decimals with "." and no grouping.
QString F(double v, int decimals) { return QString::number(v, 'f', decimals); }

// A limit that a difference written with few decimals meets exactly still passes.
QString Verdict(double difference, double limit)
{
    // The small relative margin lets a difference that equals the limit up to rounding pass, for
    // example 0.002 against 0.002. A NaN difference fails the comparison and gives "NoPass".
    return std::fabs(difference) <= limit * (1 + 1e-9) ? QStringLiteral("Pass") : QStringLiteral("NoPass");
}

// Elements 3r-2..3r of each matrix: the first in columns 1-3, the second in columns 6-8.
QString MatrixRowsWrite(const CalMatrix& left, const CalMatrix& right, int row)
{
    // Matrices are indexed from 1, so row 2 writes elements 4, 5 and 6. Each value ends with a
    // tab, and the two extra tabs leave columns 4 and 5 empty.
    QString line;
    for (int k = 3 * row - 2; k <= 3 * row; ++k)
        line += F(left[k], 6) + kTab;
    line += kTab + kTab;
    for (int k = 3 * row - 2; k <= 3 * row; ++k)
        line += F(right[k], 6) + kTab;
    return line;
}

// Slot 7, and any slot not listed, is named "Blue".
QString ColourName(int firstSlot)
{
    switch (firstSlot) {
    case 10: return QStringLiteral("White");
    case 1: return QStringLiteral("Red");
    case 4: return QStringLiteral("Green");
    default: return QStringLiteral("Blue");
    }
}

} // namespace

void FormCalFileMakeGeneral::GotSN_NowGetThermThenStoreXYZ_Cal_data()
{
    // The model is later taken from characters 2 to 8 of this reply and the serial from characters
    // 9 to 17. The thermistor request then goes out at cascade step 20.
    strUnitModelSNReply = ConvertBinaryStringToUnicode(gstrAccumCommMsg[0]);
    txtModelSN->setText(strUnitModelSNReply);
    SendCmdToColorimeterAndSetResponseCascade("M5", 20, 1);
}

void FormCalFileMakeGeneral::GotThermParseThenStoreXYZ_Cal_data() { ChooseQCRecordFileAndStore(); }

void FormCalFileMakeGeneral::ChooseQCRecordFileAndStore()
{
    // The serial comes from the head: it may name a file, never a folder.
    const QString name = SafeFileNamePart(strUnitModelSNReply.mid(9, 9)) + ".xls";
    QString reason;
    if (!QFileInfo(QCRecordFolder()).isDir() && !MakeFolder(QCRecordFolder(), &reason)) {
        // Said with its path and reason; the readings stay for another try.
        ShowText(kWriteRefused + "\r" + FolderFailureText(QCRecordFolder(), reason), vbOKOnly);
        return;
    }
    // A cancelled dialog stores nothing and leaves the readings for another try.
    const QString path = AskSaveFileName(QCRecordFolder() + "/" + name, kRecordFilter);
    if (!path.isEmpty())
        StoringTabDelimitedData(path);
}

void FormCalFileMakeGeneral::StoringTabDelimitedData(const QString& path)
{
    // gstrAccumCommMsg[0] now holds the "M5" reply. Its characters 15 and 16 are shown as numeric
    // codes with a leading space, so a byte of value 37 shows as " 37". A shorter reply leaves the
    // box empty.
    const QString therm = ConvertBinaryStringToUnicode(gstrAccumCommMsg[0]);
    txtTherm1->setText(therm.size() >= 15 ? " " + QString::number(therm.at(14).unicode()) : QString());
    txtTherm2->setText(therm.size() >= 16 ? " " + QString::number(therm.at(15).unicode()) : QString());
    const QString unitModel = strUnitModelSNReply.mid(2, 7);
    const QString unitSerial = strUnitModelSNReply.mid(9, 9);

    // An existing file is always appended to; the notice is skipped only at a station calibrating
    // one display type.
    const bool exists = afrmMain::FileOrDirExists(path);
    if (exists && !IsFactoryModeForOneDisplayType())
        ShowText("That file already exists. We will Append to it.", vbOKOnly);

    // The record is made whole before the file is touched: a refused colour leaves no half record.
    QString record;
    try {
        const auto write = [&record](const QString& text) { record += text + kWriteEnd; };
        const QDateTime now = CurrentDateTime();
        // The time is written as hour:minute with only the minute padded, as in 9:05.
        write(LocaleDateText(now) + kTab + QString::number(now.time().hour()) + ":"
              + QStringLiteral("%1").arg(now.time().minute(), 2, 10, QLatin1Char('0')) + kLF
              + kTab + "Temp C:" + kTab + textSetupDegC->text() + kTab + "Humidity:" + kTab
              + textSetupHumidityPercent->text() + "%" + kLF
              + kTab + "Cal Location" + kTab + textSetupCalLocation->text() + kTab + "Calibrator:" + kTab
              + textSetupCalInitials->text() + kLF
              + kTab + "Monitor Type:" + kTab + textSetupRefMonitorType->text() + kTab + "Monitor Mfg:" + kTab
              + textSetupRefMonitorMfgr->text() + kLF
              + kTab + "Monitor Model:" + kTab + textSetupRefMonitorModel->text() + kTab + "Monitor SN:" + kTab
              + textSetupRefMonitorSN->text() + kLF
              + kTab + "Ref Unit:" + kTab + gstrRefClmtrModel + kTab + "SN#" + kTab + gstrRefClmtrSN + kTab
              + "Cal Date:" + kTab + textSetupRefClmtrCalDate->text() + kLF
              + kTab + "Test Unit:" + kTab + unitModel + kTab + "SN#" + kTab + unitSerial + kLF
              + kTab + "File Used for Meas:" + kTab + kTab + QString::number(gintCalFileNo) + kTab + gstrCalFileName
              + kTab + kLF);

        // The pre-cal columns go in only if all twelve stashed reference and measured values are
        // nonzero; a single zero drops them from every colour block.
        bool includePrior = true;
        for (int i = 1; i <= 12; ++i)
            if (douStashMeas_xyY[i] == 0 || douStashRefXYZ[i] == 0)
                includePrior = false;

        write("Factory Matrix in this " + unitModel);
        write("gsinUUTColorMatrix() factory matrix " + kTab.repeated(5) + "gQQ() newer factory matrix ");
        for (int row = 1; row <= 3; ++row)
            write(MatrixRowsWrite(gsinUUTColorMatrix, gQQ, row));
        write(QString());
        write("gA_FormerMatrixFromHead(), the old cal file.. " + kTab.repeated(5) + "gA_fromHead(), the new cal file..");
        for (int row = 1; row <= 3; ++row)
            write(MatrixRowsWrite(gA_FormerMatrixFromHead, gA, row));
        write(QString());
        const QString models = gstrRefClmtrModel + kTab + unitModel;
        if (includePrior)
            write(kTab + kTab + models + kTab + kTab + models + kTab + kTab + "SN# " + unitSerial + kLF + kTab + kTab + "Pre-Cal" + kTab
                  + "Pre-Cal" + kTab + kTab + "Post-Cal" + kTab + "Post-Cal" + kTab + kTab
                  + QString::number(gintCalFileNo) + " " + gstrCalFileName + kLF);
        else
            write(kTab + kTab + models + kLF);
        write(QString());
        // Each slot starts a run of three consecutive values, written in the order white, red,
        // green, blue. A refused colour stops the whole record, so nothing is appended.
        for (int slot : {10, 1, 4, 7}) {
            if (!WriteQCColorBlock(slot, includePrior, record)) {
                ShowText(kWriteFailed, vbOKOnly);
                return;
            }
        }
        write(QString(71, QLatin1Char('*')));
    } catch (...) {
        // This also catches the throw from WriteQCColorBlock when the reference Y is zero.
        ShowText(WithCaughtReason(kWriteFailed), vbOKOnly);
        return;
    }

    // Appended whole or not at all: the next record never continues a cut one.
    QString reason;
    if (!AppendText(path, record, &reason))
        ShowText(kWriteRefused + "\r" + WriteFailureText(QStringLiteral("The QC record"), path, reason), vbOKOnly);
}

bool FormCalFileMakeGeneral::WriteQCColorBlock(int i, bool includePrior, QString& record)
{
    // gRef holds X, Y and Z, turned into chromaticity here by their sum, while douMeas_xyY already
    // holds x, y and Y.
    const double S = gRef[i] + gRef[i + 1] + gRef[i + 2];
    // The negated test also refuses a NaN sum.
    if (!(S >= 0.001)) {
        ShowText("at least one of the intensities you are trying to write to Excel is too small.", vbOKOnly);
        return false;
    }
    const double xRef = gRef[i] / S, yRef = gRef[i + 1] / S, YRef = gRef[i + 1];
    const double xM = douMeas_xyY[i], yM = douMeas_xyY[i + 1], YM = douMeas_xyY[i + 2];
    // Percent difference in Y: a reference Y of 100 against a measured 101.5 gives 1.5, which
    // passes the 2.0 limit. A zero reference Y gives an infinite or NaN result, and that throws.
    const double p = (YM - YRef) / YRef * 100;
    if (!std::isfinite(p))
        throw std::runtime_error("no reference Y to compare with");
    // One row each for x, y and Y: the label, the optional pre-cal pair, then reference, measured,
    // difference and verdict. x and y must agree within 0.002 and Y within 2%, and the block ends
    // with a blank line.
    record += ColourName(i) + kTab + "x" + kTab + MaybeInclude_xyY_PriorReading(i, 1, includePrior) + F(xRef, 4) + kTab
              + F(xM, 4) + kTab + F(xM - xRef, 4) + kTab + Verdict(xM - xRef, 0.002) + kLF
              + kTab + "y" + kTab + MaybeInclude_xyY_PriorReading(i, 2, includePrior) + F(yRef, 4) + kTab + F(yM, 4)
              + kTab + F(yM - yRef, 4) + kTab + Verdict(yM - yRef, 0.002) + kLF
              + kTab + "Y" + kTab + MaybeInclude_xyY_PriorReading(i, 3, includePrior) + F(YRef, 2) + kTab + F(YM, 2)
              + kTab + F(p, 1) + "%" + kTab + Verdict(p, 2.0) + kLF + kWriteEnd;
    return true;
}

QString FormCalFileMakeGeneral::MaybeInclude_xyY_PriorReading(int i, int kind, bool includePrior) const
{
    if (!includePrior)
        return {};
    // The stashed reference holds X, Y and Z, so x and y are derived from its sum; the stashed
    // measurement is already x, y and Y.
    const double S1 = douStashRefXYZ[i] + douStashRefXYZ[i + 1] + douStashRefXYZ[i + 2];
    const double S2 = douStashMeas_xyY[i] + douStashMeas_xyY[i + 1] + douStashMeas_xyY[i + 2];
    QString ref, meas;
    if (S1 > 0.0001)
        ref = kind == 1 ? F(douStashRefXYZ[i] / S1, 4) : kind == 2 ? F(douStashRefXYZ[i + 1] / S1, 4) : F(douStashRefXYZ[i + 1], 2);
    if (S2 > 0.0001)
        meas = kind == 1 ? F(douStashMeas_xyY[i], 4) : kind == 2 ? F(douStashMeas_xyY[i + 1], 4) : F(douStashMeas_xyY[i + 2], 2);
    // A sum no larger than 0.0001 leaves that value empty, but its tabs stay so the columns still
    // line up; the last tab leaves a blank column before the current values.
    return ref + kTab + meas + kTab + kTab;
}
