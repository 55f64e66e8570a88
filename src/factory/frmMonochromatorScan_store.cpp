// The filter curves and the best matrix on their way into the head's flash: the three
// filter records and the "Unscaled Illum A" user record packed, checked by decoding them
// again, then stored one location after the other with "D9" and a store frame.
#include "factory/frmMonochromatorScan.h"

#include "calfiles/modFlashWriteFrame.h"
#include "link/FormMyMessageBox.h"
#include "link/modDeviceStore.h"
#include "link/modCommCode.h"
#include "link/modPublicVariables.h"
#include "link/modUserCalRecord.h"
#include "mainwindow/afrmMain.h"
#include "platform/CaughtReason.h"
#include "platform/DataRoot.h"
#include "platform/FileWrites.h"

#include <cmath>

namespace {

// Each record sent must be exactly this long, the name field included; any other length stops the
// store before anything is sent.
constexpr int kRecordLength = 128;

// The record's curve: the grid values, with the three half-step samples in the places of
// 350, 358 and 366 nm.
NmCurve RecordCurve(const NmCurve& q, const int* halfSteps)
{
    NmCurve copy{};
    for (int nm = 350; nm <= 750; nm += 8)
        copy[size_t(nm)] = q[size_t(nm)];
    for (int i = 0; i < 3; ++i)
        copy[size_t(350 + 8 * i)] = q[size_t(halfSteps[i])];
    return copy;
}

// Returns a copy, so later changes to the buffer don't touch the reply being checked.
QByteArray ReplyText() { return gstrAccumCommMsg[0]; }

// Each cascade step is bound to a member at compile time, so the dispatcher can call a plain
// function.
template <void (frmMonochromatorScan::*handler)()>
void StoreStep()
{
    // The dispatcher has told that the window is gone: the chain ends here.
    if (frmMonochromatorScan* w = frmMonochromatorScan::Instance())
        (w->*handler)();
}

} // namespace

// Steps come in pairs for each record: the even step checks the "D9" echo and sends the frame, the
// odd one checks the store reply and begins the next record. The order is X at 94, Y at 95, Z at
// 96, then Illum A at 93.
void MonochromatorStoreStep32() { StoreStep<&frmMonochromatorScan::NowSendXfilterMatrixForStorageToColorimeter>(); }
void MonochromatorStoreStep33() { StoreStep<&frmMonochromatorScan::StoredX_nowStoreYfilterMatrixToHead>(); }
void MonochromatorStoreStep34() { StoreStep<&frmMonochromatorScan::NowSendYfilterMatrixForStorageToColorimeter>(); }
void MonochromatorStoreStep35() { StoreStep<&frmMonochromatorScan::StoredY_nowStoreZfilterMatrixToHead>(); }
void MonochromatorStoreStep36() { StoreStep<&frmMonochromatorScan::NowSendZfilterMatrixForStorageToColorimeter>(); }
void MonochromatorStoreStep37() { StoreStep<&frmMonochromatorScan::StoredZfilterMatrixToHeadNowStoreIllumAMatrix>(); }
void MonochromatorStoreStep38() { StoreStep<&frmMonochromatorScan::NowSendIllumA_MatrixForStorageToColorimeter>(); }
void MonochromatorStoreStep39() { StoreStep<&frmMonochromatorScan::StoredIllumA_matrixToHeadNowTellSuccess>(); }

// The other globals set here stay set after return. Only gAA is put back, and only after a
// successful pack.
QByteArray frmMonochromatorScan::PackGlobalBestFilterMatrix()
{
    try {
        gMeasured = gMeasuredFromHead;
        gC_NewCalFile = gC;
        gBB = gB;
        gintMultiSpecQtyNewCalFile = 0;
        geNewCalFileToleranceMode = 0;
        const CalMatrix kept = gAA;
        // Indices 1..9 of gAA take the best matrix while the user record is packed.
        for (int k = 1; k <= 9; ++k)
            gAA[size_t(k)] = douBestMatrix[size_t(k)];
        const QByteArray record = PackUserMatrix("Unscaled Illum A    ", "");
        gAA = kept;
        return record;
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("error in function PackGlobalBestFilterMatrix"));
        // The empty record fails the caller's 128-byte check, so nothing is stored.
        return QByteArray();
    }
}

void frmMonochromatorScan::StoreFactoryXYZfiltersInHead()
{
    try {
        // Only factory calibration (file number 0) with a best matrix from the last scan can be
        // stored.
        if (gintCalFileNo != 0) {
            ShowText("Need to be using factory cal values to make best correction matrix.");
            return;
        }
        if (booBestMatrixMissing) {
            ShowText("No best matrix was found for the last scan: nothing is stored.");
            return;
        }
        // The record grid is written into the scan globals before packing. The decode check below
        // compares what it reads back against these three values.
        gdouScanStep_nm = 8;
        gdouMinScan_nm = 350;
        gdouMaxScan_nm = 750;
        const QByteArray name(kFilterRecordNameField);
        strXfilterRecord = name + Pack_gdouQ_XYZ_ToStringForFlashWrite(RecordCurve(gdouQ_X, kFilterHalfStepsX), 94, 51, 8);
        if (strXfilterRecord.size() != kRecordLength) {
            ShowText("The CIE X Filter did not pack to 128 bytes.");
            return;
        }
        strYfilterRecord = name + Pack_gdouQ_XYZ_ToStringForFlashWrite(RecordCurve(gdouQ_Y, kFilterHalfStepsY), 97, 97, 0);
        if (strYfilterRecord.size() != kRecordLength) {
            ShowText("The CIE Y Filter did not pack to 128 bytes.");
            return;
        }
        strZfilterRecord = name + Pack_gdouQ_XYZ_ToStringForFlashWrite(RecordCurve(gdouQ_Z, kFilterHalfStepsZ), 0, 0, 0);
        if (strZfilterRecord.size() != kRecordLength) {
            ShowText("The CIE Z Filter did not pack to 128 bytes.");
            return;
        }
        strIllumA_Record = PackGlobalBestFilterMatrix();
        if (strIllumA_Record.size() != kRecordLength) {
            ShowText("The Unscaled IllumA Cal Matrix did not pack to 128 bytes.");
            return;
        }

        // Decode what is about to be stored and compare it with what was measured. Every
        // value is kept, the 4-nm midpoints too, so a failed check leaves the scan as it was.
        const NmCurve keptX = gdouQ_X, keptY = gdouQ_Y, keptZ = gdouQ_Z;
        // They are rounded so that the comparison after decoding is made against whole values.
        const long keptStep = std::lround(gdouScanStep_nm), keptMin = std::lround(gdouMinScan_nm),
                   keptMax = std::lround(gdouMaxScan_nm);
        for (NmCurve* q : {&gdouQ_X, &gdouQ_Y, &gdouQ_Z})
            for (int nm = 350; nm <= 750; nm += 8)
                (*q)[size_t(nm)] = 0;
        gdouScanStep_nm = gdouMinScan_nm = gdouMaxScan_nm = 0;
        UnpackCIEflashTextStringsTo_gqXYZ_ReportedVal(strXfilterRecord, strYfilterRecord, strZfilterRecord);
        MakeFolders(DataPath("Monochromator Scans"));   // for the scan files to come: nothing is written here
        bool same = true;
        // The comparison starts at 382 nm, leaving out the places that hold half-step samples.
        // Each of X, Y and Z must come back within 0.4 of the measured value at every place.
        for (int nm = 382; nm <= 750; nm += 8) {
            const size_t n = size_t(nm);
            same = same && std::fabs(gdouQ_X[n] - keptX[n]) <= 0.4 && std::fabs(gdouQ_Y[n] - keptY[n]) <= 0.4
                && std::fabs(gdouQ_Z[n] - keptZ[n]) <= 0.4;
        }
        same = same && gdouScanStep_nm == keptStep && gdouMinScan_nm == keptMin && gdouMaxScan_nm == keptMax;
        if (!same) {
            gdouQ_X = keptX;
            gdouQ_Y = keptY;
            gdouQ_Z = keptZ;
            ShowText("error in subroutine StoreFactoryXYZfiltersInHead");
            return;
        }
        // Storing begins only after all four records have packed to full length and decoded back
        // within tolerance.
        StoreXYZFilterMatricesToHead();
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("error in subroutine StoreFactoryXYZfiltersInHead"));
    }
}

QByteArray frmMonochromatorScan::BuildFilterRecordStoreFrame(int location, const QByteArray& record)
{
    return FrameUserMatrixForFlash(location, record);
}

// One record's "D9" and frame; a link that gives up on them names the record.
void frmMonochromatorScan::BeginFilterRecordStore(const char* which, int location, long step)
{
    BeginDeviceStore(QStringLiteral("The %1 filter record (location %2) was not stored; the records after it were not sent.")
                         .arg(QLatin1String(which))
                         .arg(location),
                     {step, step + 1});
    SendCmdToColorimeterAndSetResponseCascade("D9", 2, step);
}

void frmMonochromatorScan::StoreXYZFilterMatricesToHead()
{
    try {
        // The chain always starts with X at location 94, step 32; each later record is begun only
        // by the previous record's success reply.
        BeginFilterRecordStore("X", 94, 32);
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("error in subroutine StoreXYZFilterMatricesToHead"));
    }
}

void frmMonochromatorScan::SendRecordAfterD9Echo(int location, const QByteArray& record, long nextStep)
{
    const QByteArray reply = ReplyText();
    // Without the exact "D9" echo the store for this record ends, and no later record is sent.
    if (reply != "D9") {
        EndDeviceStore();
        ShowText("Sent D9... did not get D9 reply, got '" + QString::fromLatin1(reply) + "' back");
        return;
    }
    SendBinaryCmdToColorimeterAndSetResponseCascade(BuildFilterRecordStoreFrame(location, record), 3, nextStep);
}

bool frmMonochromatorScan::RecordStoredElseTell(const char* which)
{
    // The record's store ends before the reply is judged. Only "<0>" counts as stored, and any
    // other reply stops the chain.
    EndDeviceStore();
    const QByteArray reply = ReplyText();
    if (reply == "<0>")
        return true;
    ShowText(QStringLiteral("sorry, the %1 string was sent and ").arg(QLatin1String(which)) + QString::fromLatin1(reply)
             + " was returned.");
    return false;
}

void frmMonochromatorScan::NowSendXfilterMatrixForStorageToColorimeter()
{
    SendRecordAfterD9Echo(94, strXfilterRecord, 33);
}

void frmMonochromatorScan::StoredX_nowStoreYfilterMatrixToHead()
{
    if (RecordStoredElseTell("X"))
        BeginFilterRecordStore("Y", 95, 34);
}

void frmMonochromatorScan::NowSendYfilterMatrixForStorageToColorimeter()
{
    SendRecordAfterD9Echo(95, strYfilterRecord, 35);
}

void frmMonochromatorScan::StoredY_nowStoreZfilterMatrixToHead()
{
    if (RecordStoredElseTell("Y"))
        BeginFilterRecordStore("Z", 96, 36);
}

void frmMonochromatorScan::NowSendZfilterMatrixForStorageToColorimeter()
{
    SendRecordAfterD9Echo(96, strZfilterRecord, 37);
}

void frmMonochromatorScan::StoredZfilterMatrixToHeadNowStoreIllumAMatrix()
{
    if (RecordStoredElseTell("Z"))
        BeginFilterRecordStore("Illum A", 93, 38);
}

void frmMonochromatorScan::NowSendIllumA_MatrixForStorageToColorimeter()
{
    SendRecordAfterD9Echo(93, strIllumA_Record, 39);
}

void frmMonochromatorScan::StoredIllumA_matrixToHeadNowTellSuccess()
{
    // This is the last record, so any reply ends the chain; "<0>" reports all four locations
    // stored.
    EndDeviceStore();
    const QByteArray reply = ReplyText();
    if (reply == "<0>")
        ShowText("Unscaled IllumA and Three Filter CIE Measurements have been stored in locations 93 94 95 96");
    else
        ShowText("Sorry, the Illum A string was sent to the  " + gstrProductName + " , and "
                 + QString::fromLatin1(reply) + " was returned.");
}
