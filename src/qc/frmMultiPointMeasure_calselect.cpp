// The test window's check of the calibration file in use against the Calibration
// Selection File's entry for the unit's serial number, its warning frame and the change
// of calibration file through the head.
#include "qc/frmMultiPointMeasure.h"

#include "calfiles/frmCalFileRecall.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modSN_Recognize.h"
#include "link/modUserCalRecord.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/CaughtReason.h"
#include "platform/ScrolledContent.h"
#include "qc/modCalSelection.h"
#include "qc/modOprShiftList.h"

namespace {
const QString CR = QStringLiteral("\r");
} // namespace

// The serial-number argument is not used: the check reads the test window's txtSN, and it fails
// when that window is not loaded.
bool Check_SN_AgainstListAndDisplayMsgIfWrongCalFile(const QString&)
{
    frmMultiPointMeasure* w = frmMultiPointMeasure::Instance();
    return w && w->CheckSNAgainstCalibrationSelection();
}

// Returns true only when the unit's entry is found, contains a semicolon, and its file number (or
// the default standing in for an illegal one) equals gintCalFileNo; every other path shows a
// message or warning and returns false.
bool frmMultiPointMeasure::CheckSNAgainstCalibrationSelection()
{
    try {
        QString failure;
        // A failure here ends the check before any search, naming the selection file and adding
        // the reason when one is given.
        if (!WriteNewCalibrationSelectionFile(&failure)) {
            ShowText("The Auto Cal File selection feature, which selects cal files based on SN entered, is 'ON' in the "
                     "Menu 'Setup'."
                         + CR + "There was an error in accessing or creating the file '" + CalibrationSelectionFilePath()
                         + "'." + (failure.isEmpty() ? QString() : CR + failure),
                     vbOKOnly);
            return false;
        }
        // Reset first so that an exception while reading or searching leaves no default from an
        // earlier unit behind.
        lngDefaultCalFileNo = 0;
        // Read whole (within bounds) and closed at once, whatever follows.
        const QByteArray bytes = ReadBoundedFile(CalibrationSelectionFilePath());
        // The search runs on txtSN's text as typed and yields the matched entry, the default
        // number, and the count of default entries without a number.
        const CalSelectionSearch found = SearchCalibrationSelection(CalibrationSelectionFields(bytes), txtSN->text());
        // One message is shown per default entry that has no number, so two such entries give two
        // messages.
        for (int i = 0; i < found.defaultsWithoutNumber; ++i)
            ShowText("error in function ExtractCalibrationSelectionFileNumber", vbOKOnly);
        lngDefaultCalFileNo = found.defaultNumber;
        // With no model match, the change button offers the default number, and
        // lngSN_IndicatedCalFileNo takes that number so the button recalls the default.
        if (!found.matched) {
            btnChangeCalFileToTheSN_IndicatedCalFile->setText("Change Cal File to DEFAULT File #"
                                                              + QString::number(lngDefaultCalFileNo) + "?");
            lngSN_IndicatedCalFileNo = lngDefaultCalFileNo;
            btnChangeCalFileToTheSN_IndicatedCalFile->show();
            btnContinueToUseCurrentCalFile->show();
            ShowCalFileWarning("The Model Letters embeded in the SN# entered do not match any Model in the Calibration "
                               "Selection File. "
                               + CalibrationSelectionFolder() + ")" + CR + CR
                               + "Please check that the SN# was entered correctly" + "    - OR -"
                               + "Please Create a Cal file for this monitor and enter the Model Letters and cal file "
                                 "number into "
                               + "the Calibration Selection File.");
            return false;
        }
        // This path shows only the warning; it does not show the change or continue buttons
        // itself.
        if (!found.entry.contains(';')) {
            ShowCalFileWarning("The Model is listed in the Calibration Selection File, but there is no semicolon after "
                               "it in the coordination file - bad format.");
            return false;
        }
        // This call sets lngSN_IndicatedCalFileNo, which the button text and the warning below
        // then use, so it must run first.
        if (DoesCurrentCalFileMatchThisEntryLine(found.entry))
            return true;
        btnChangeCalFileToTheSN_IndicatedCalFile->setText("Change Cal File to File #"
                                                          + QString::number(lngSN_IndicatedCalFileNo));
        btnChangeCalFileToTheSN_IndicatedCalFile->show();
        btnContinueToUseCurrentCalFile->show();
        ShowCalFileWarning("The Model is listed, but does not match the current cal file. Please change the cal file to "
                           + QString(" number ") + QString::number(lngSN_IndicatedCalFileNo)
                           + " and Repeat the measurement.");
        return false;
    } catch (...) {
        ShowText(WithCaughtReason("error in function Check_SN_AgainstListAndDisplayMsgIfWrongCalFile"), vbOKOnly);
        return false;
    }
}

bool frmMultiPointMeasure::DoesCurrentCalFileMatchThisEntryLine(const QString& line)
{
    // An illegal listed number is reported and replaced by the default, so the comparison is then
    // made against the default: with default 0 and file 0 in use, the unit passes.
    lngSN_IndicatedCalFileNo = ExtractCalibrationSelectionFileNumber(line);
    if (!IsThisCalFileNumberLegal(lngSN_IndicatedCalFileNo)) {
        ShowText("The listed cal file number in the Calibration Selection File '"
                     + QString::number(lngSN_IndicatedCalFileNo)
                     + "' is not a valid number. Changing it to default number '" + QString::number(lngDefaultCalFileNo)
                     + "'.",
                 vbOKOnly);
        lngSN_IndicatedCalFileNo = lngDefaultCalFileNo;
    }
    return lngSN_IndicatedCalFileNo == gintCalFileNo;
}

void frmMultiPointMeasure::ShowCalFileWarning(const QString& message)
{
    QWidget* fr = FrameWarningCalFileNotProper;
    // A warning already showing is kept, so its first message stays and a later one is dropped,
    // although buttons the caller showed beforehand still appear.
    if (!fr->isHidden())
        return;
    CentreInContent(*this, *fr);
    FrameWarningCalFileNotProper->setTitle("Warning: The Cal File being used may be incorrect.");
    labelWarning->setText("The 'Automatic Verify Cal File' is selected in the Data Logging Setup Menu. " + CR + CR
                          + message + CR + CR + "The Selection File is located in:" + CR
                          + CalibrationSelectionFolder());
    fr->show();
    fr->raise();
}

// Both answer buttons are hidden with the frame, because callers show them again only on the paths
// that offer a change.
void frmMultiPointMeasure::HideCalFileWarningFrame()
{
    btnChangeCalFileToTheSN_IndicatedCalFile->hide();
    btnContinueToUseCurrentCalFile->hide();
    FrameWarningCalFileNotProper->hide();
}

void frmMultiPointMeasure::btnChangeCalFileToTheSN_IndicatedCalFile_Click()
{
    // The readings are cleared and the message shown before the recall, because for file 1 and up
    // the change completes only later, once the head has sent the number.
    HideCalFileWarningFrame();
    ClearDataForNextUnit();
    ShowText("Please retake the measurement. The record cannot be added to the database " + CR
                 + "because new cal file has been changed and new measurements need to be taken with the new cal file.",
             vbOKOnly);
    RecallCalFileNumberFromHead(int(lngSN_IndicatedCalFileNo));
}

void frmMultiPointMeasure::btnContinueToUseCurrentCalFile_Click()
{
    HideCalFileWarningFrame();
    // Keeping the current file records the unit at once, using the readings already taken.
    RecordTestToDataBase();
}

void frmMultiPointMeasure::btnCloseWarning_Click()
{
    // Closing neither changes the file nor records anything: the readings are cleared and must be
    // taken again.
    HideCalFileWarningFrame();
    ClearDataForNextUnit();
    ShowText("Please retake the measurement. The record cannot be added to the database " + CR
                 + "because the cal file used was not the one matching the one made for the SN designated model.",
             vbOKOnly);
}

void frmMultiPointMeasure::btnYesCheckCalFileBasedOnSN_Click()
{
    // The flag is read through CheckCalFileBasedOnSN; these buttons only set it, and nothing here
    // runs the check.
    booCheckProperCalFile_SerialNumberMultiProbeSyncronization = true;
}

void frmMultiPointMeasure::btnNoCheckCalFileBasedOnSN_Click()
{
    booCheckProperCalFile_SerialNumberMultiProbeSyncronization = false;
}

void RecallCalFileNumberFromHead(int n)
{
    // Numbers outside 0 to 96 are refused before anything is sent or changed.
    if (n < 0 || n > 96) {
        ShowText("Please Select a Matrix Number 0 to 96", vbOKOnly);
        return;
    }
    if (n >= 1) {
        // Step 19 sends the number (or refuses 94-96), step 20 makes the file the one in use:
        // until the head has sent it, the number in use stays, so a refused or unanswered
        // change is never taken for done. Measuring stops first, so no reading is
        // outstanding when "D1" goes out.
        MainForm().TurnOffMeasurementProcess();
        gintCalFileNoOnItsWay = n;
        SendCmdToColorimeterAndSetResponseCascade("D1", 2, 19);
        return;
    }
    // File 0, the factory default, needs no exchange with the head: the number in use changes
    // first, then the calls below run in this order.
    gintCalFileNo = 0;
    LoadFactoryDefaultCalState();
    StartMultiSpecDownload();
    CheckDownloadedCalMatrix();
    // The name shown follows the averaging type: type 3 takes its name from eight characters of
    // the start-up string starting at index 8, and any other value keeps the previous name.
    switch (geXYZ_AveragingType) {
    case 0: gstrCalFileName = "Default ??? file      "; break;
    case 1: gstrCalFileName = "Default CRT file      "; break;
    case 2: gstrCalFileName = "Default LCD file      "; break;
    case 3: gstrCalFileName = TellMeQ_8_FactoryFileName(gstrStartupString.mid(8, 8)); break;
    default: break;
    }
    // The main window's name fields are refreshed last so they show the name just set.
    MainForm().PrintFileNamesToMainFormTextFields();
}
