// The head's start-up string and the stored calibration file: who the head is, which
// file it should use, and the main window's texts that name them.
#include "calmake/FormCalFileMakeGeneral.h"
#include "colour/frmKelvinCalculator.h"
#include "flicker/modFFT_run.h"
#include "flicker/modFFTcal.h"
#include "link/FormMyMessageBox.h"
#include "link/HeadLinkFaults.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_reading.h"
#include "mainwindow/afrmMain_settings.h"
#include "link/modCommCode.h"
#include "link/modPublicVariables.h"
#include "link/modSN_Recognize.h"
#include "link/modUserCalRecord.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/frmSetStartupDefaults.h"
#include "mainwindow/modScaleMainForm.h"
#include "platform/CaughtReason.h"
#include "platform/SettingsStore.h"
#include "qc/modMultiPoint.h"

#include <QLineEdit>
#include <QLocale>
#include <QTimer>
#include <cmath>

namespace {

int ByteAt(const QByteArray& b, int pos1)
{
    return pos1 >= 1 && pos1 <= b.size() ? static_cast<unsigned char>(b.at(pos1 - 1)) : -1;
}

// The file the pending request asks for: the multi-spec download has its own number.
int RequestedFileNo() { return glngMatrixRequestPurpose == 1 ? gintMultiSpecDownloadFileNo : gintCalFileNo; }

// The port was chosen again while this hook-up was on its way: the newer one asks anew, so
// this one's replies load nothing and start no measuring (which the newer one would wait behind).
bool NewerHookUpWaiting() { return MainForm().TimerPauseBeforeSending_P4cmdBecauseUSBneedsIt->isActive(); }

// A stored file's reply: its 128-byte record and the head's closing ("<0>", or its error code).
bool IsFileRecordReply(const QByteArray& reply)
{
    return reply.size() >= 131 && ByteAt(reply, 129) == '<' && ByteAt(reply, 131) == '>';
}

} // namespace

void afrmMain::GotStartupStringNowUseIt()
{
    if (NewerHookUpWaiting())
        return;
    QByteArray reply = gstrAccumCommMsg[0];
    ParseStartupStringFromColorimeter(reply);
    // A garbled reply still goes on when an earlier identification text is held; with none,
    // the hook-up ends here and says so.
    if (gstrStartupString.isEmpty()) {
        ReportGarbledStartupReply();
        return;
    }
    LoadDistributorOfThisSNto_geDistributor(gstrStartupString.mid(7, 9));
    long purpose = 0;
    GetColorMatrixFromHead(purpose);
}

void ParseStartupStringFromColorimeter(QByteArray& reply)
{
    if (ByteAt(reply, 1) != 'P' || ByteAt(reply, 2) != '4' || ByteAt(reply, 611) != '<' || ByteAt(reply, 613) != '>') {
        AddNoteToMainFormCaption("Need Startup String");
        return;
    }
    gstrStartupString = QString::fromLatin1(reply.mid(2, 24));
    MainForm().CheckForQVandDisableFlicker();
    MakeFlickerButtonActive(gbooHeadHasFlicker);
    SetXYZ_AveragingType();
    if (!gstrProductName.isEmpty())
        gstrStartupString[0] = gstrProductName.at(0);
    gstrTenUserColorMatrixNames = QString::fromLatin1(reply.mid(410, 200));
    ClearFFTCalRangeArrays();
    QByteArray block = reply.mid(26, 384);
    int flag = 0;
    LoadThisStartupBStringToFFTCalRange(block, flag);
    gbooFFT_CalArraysLoaded = true;
    if (gbooFactoryMenusVisible) {
        int which = 0;
        VerifyFFTCalArrays(which);
    }
    gbooStartupStringReceived = true;
    AddNoteToMainFormCaption(QString());
}

bool afrmMain::CheckForQVandDisableFlicker()
{
    const bool qv = gstrStartupString.size() >= 2
        && (gstrStartupString.at(1) == QLatin1Char('v') || gstrStartupString.at(1) == QLatin1Char('V'));
    gbooHeadHasFlicker = !qv;
    return qv;
}

void GetColorMatrixFromHead(long& purpose)
{
    glngMatrixRequestPurpose = purpose;
    if (RequestedFileNo() != 0) {
        SendCmdToColorimeterAndSetResponseCascade("D1", 2, 11);
        return;
    }
    LoadFactoryDefaultCalState();
    CheckDownloadedCalMatrix();
}

void SendMatrixNumberAfterD1Reply()
{
    const int n = RequestedFileNo();
    // Garbage is no answer to "D1": the file's number goes to no head that asked for it.
    if (!gstrAccumCommMsg[0].startsWith("D1")) {
        ReportGarbledHookUpReply(HeadFileRequestText(n));
        return;
    }
    if (n < 1 || n > 127) {
        ShowText("Matrix number is out of range. Exiting subroutine.", vbOKOnly);
        return;
    }
    SendBinaryCmdToColorimeterAndSetResponseCascade(QByteArray(1, char(n)), 131, 10);
}

void GotMatrixFromHeadNowRouteIt()
{
    if (NewerHookUpWaiting())
        return;
    switch (glngMatrixRequestPurpose) {
    case 0: MainForm().GotMatrixForMainStartupNowUseIt(); break;
    case 1: GotMultiSpecNowParse(); break;
    default: break;
    }
}

void afrmMain::GotMatrixForMainStartupNowUseIt()
{
    const QString stored = GetSetting("Settings", "CalFileName", "Default Name, No Match");
    const QByteArray reply = gstrAccumCommMsg[0];
    // A record without its closing is garbage, not another head's file: the user's file
    // number stays for the next hook-up.
    if (gintCalFileNo < 100 && !IsFileRecordReply(reply)) {
        ReportGarbledHookUpReply(HeadFileRequestText(gintCalFileNo));
        return;
    }
    QString name20 = QString::fromLatin1(reply.left(20));
    QString name16 = name20.left(16);
    if (gstrMakerName != "Olvan") {
        name20 = ConvertFileNameBasedOnOEM(name20);
        name16 = ConvertFileNameBasedOnOEM(name16);
    }
    if (gintCalFileNo < 100 && stored != name16 && stored != name20) {
        if (!IsFactoryModeForOneDisplayType())
            ShowText("Different Colorimeter detected.\rDownloading Default factory File\rPlease Click in the "
                     "'Calibration File' Box to use a Custom File",
                     vbOKOnly);
        gintCalFileNo = 0;
    }
    UnpackCalStringToGlobalMatrices(reply);
    UseLoadedMatrix();
}

// The matrix is in use: fetch the further specs, show the file, and measure unless a
// multi-spec download still runs.
void afrmMain::UseLoadedMatrix()
{
    StartMultiSpecDownload();
    PrintFileNamesToMainFormTextFields();
    gbooMatrixLoaded = true;
    gbooStartupStringReceived = true;
    if (gintMultiSpecQty == 0)
        MeasureButtonActivated();
}

void afrmMain::GotFactoryValueMatrixForMainStartupNowUseIt()
{
    UseLoadedMatrix();
    ReadDefaultWhiteSpecSettingOnce();
    if (gbooFirstStartupMatrixPending) {
        gbooFirstStartupMatrixPending = false;
        if (GetSettingBool("Settings", "booShowFirstRunInitialize", true)) {
            frmSetStartupDefaults::ShowModal();
            // File 0 is the one in use: what was just chosen is its spec from now on.
            LoadFactoryWhiteSpec();
        }
    }
    ApplyWhiteSpecToMainForm();
}

QString afrmMain::ConvertFileNameBasedOnOEM(const QString& name)
{
    try {
        const qsizetype p = name.indexOf("Olvan");
        if (gstrMakerName == "Olvan" || p < 0)
            return name;
        return (gstrMakerName.left(1) + name.mid(p + 5, 20) + QString(15, ' ')).left(name.size());
    } catch (...) {
        ShowText(WithCaughtReason("error in function ConvertFileNameBasedOnOEM"), vbOKOnly);
        return name;
    }
}

void afrmMain::PrintFileNamesToMainFormTextFields()
{
    // A name shorter than 20 characters has no multi-spec name: the missing ones count as blanks.
    const QString name = gstrCalFileName.leftJustified(20, ' ');
    QString shown = name.mid(16, 4) == QLatin1String("    ") ? name.left(16) : name.left(16) + "-" + name.mid(16, 4);
    WriteThisStringInto_txtCurrentMainFormCalFileName(shown);
    SetUpMultiSpecButtons();
    txtCurrentMainFormCalFileNo->setText(QString::number(gintCalFileNo));
    if (gbooFormCalFileMakeGeneralIsOpen)
        FormCalFileMakeGeneralInstance().FillInMeasQ_Clmtr_SN_etc_Texts();
}

QString afrmMain::AdjustStringBasedOnMagnitude(double& value)
{
    return QLocale().toString(value, 'f', MagnitudeDecimals(value)) + "  ";
}
