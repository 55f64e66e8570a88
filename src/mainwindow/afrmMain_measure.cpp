// The measure cycle of the main window: Measure and Hold, the "N5" loop, range choice.
#include "calmake/FormCalFileMakeGeneral.h"
#include "flicker/modFFT_run.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "link/modCommCode.h"
#include "link/modHeadReadings.h"
#include "link/modParse_xyy.h"
#include "logging/frmSinglePointDataLogging.h"
#include "patterns/frmMeasPanel.h"
#include "calfiles/formQ_ColorimeterBlackCalibration.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

void afrmMain::BuildMeasureControls()
{
    connect(btnMeasure, &QPushButton::clicked, this, [this] { btnMeasure_Click(); });
    connect(btnHold, &QPushButton::clicked, this, [this] { btnHold_Click(); });
    for (int i = 0; i < 7; ++i)
        connect(btnRangeSelect[i], &QRadioButton::clicked, this, [this, i] { btnRangeSelect_Click(i); });
    tmrWaitThenRunRangeChangeCmd = makeTimer("tmrWaitThenRunRangeChangeCmd", 200, &afrmMain::tmrWaitThenRunRangeChangeCmd_Timer);
    connect(btnFrameListDevelopmentClose, &QPushButton::clicked, this, [this] { btnFrameListDevelopmentClose_Click(); });
    connect(mmuDevelopmentListToggle, &QAction::triggered, this, [this] { mmuDevelopmentListToggle_Click(); });
    // Opaque, so the chart and the frames under it do not show through; it widens as the
    // listing's lines come in.
    FrameListDevelopment->setAutoFillBackground(true);
    connect(ListDevelopment->model(), &QAbstractItemModel::rowsInserted, this, [this] {
        if (!FrameListDevelopment->isHidden())
            LayOutDevelopmentList();
    });
}

void afrmMain::btnMeasure_Click()
{
    if (IsHeadPortChosenOrSay())
        RunMeasure();
}

void afrmMain::RunMeasure()
{
    if (!picFFT->isHidden()) {  // the flicker view is up
        HideFFTDisplay();
        ShowColorMeasurementDisplay();
        SizeAndPositionMainFormPicBoxesForMfgOr3GraphCal();
    }
    SetRangeOption(0);
    gvarTimeMeasBtn = QDateTime::currentDateTime();
    if (!gbooStartupStringReceived || !gbooMatrixLoaded) {
        RestartProgram();
        return;
    }
    MeasureButtonActivated();
}

void afrmMain::MeasureButtonActivated()
{
    tmrWaitThenRunFFTsubroutine->stop();   // a flicker run scheduled would take the link back
    gbooFlickerRunning = false;
    gbooFFT_WindowShowing = false;
    HideFFTDisplay();
    ShowColorMeasurementDisplay();
    ReRunMeasure();
}

void afrmMain::ReRunMeasure()
{
    if (!gbooClmtrHookedUp && gintMScommColormtr1PortNo != 255) {
        OpenColorimeterCommPort();
        return;
    }
    if (!gbooMatrixLoaded) {
        // Nothing is measured before the hook-up loads a matrix (which measures again): the live
        // reading is not left marked as running, or a run would wait on it for ever.
        gbooContinuousMeasure = false;
        return;
    }
    // The calibration-making window drives the head itself.
    if (gbooFormCalFileMakeGeneralIsOpen && !gbooFrmMeasPanelIsOpen && !gbooFormQ_ColorimeterBlackCalibrationIsOpen)
        return;
    gintBadMeasReplyCount = 0;
    gbooContinuousMeasure = true;
    SendCmdToColorimeterAndSetResponseCascade("N5", kMeasurementReplyLen, 41);
    // Live measuring is on only for a request that went out or waits its turn.
    if (!gbooWaitingForClmtrReply && !IsClmtrSendHeld())
        gbooContinuousMeasure = false;
}

void afrmMain::ReRunMeasureForWhiteLearn()
{
    SendCmdToColorimeterAndSetResponseCascade("N5", kMeasurementReplyLen, 43);
}

void afrmMain::btnHold_Click()
{
    geFlickerTestSignal = 0;
    TurnOffMeasurementProcess();
}

void afrmMain::TurnOffMeasurementProcess()
{
    // A flicker run waiting to start is measuring too.
    tmrWaitThenRunFFTsubroutine->stop();
    gbooFlickerRunning = false;
    StopAutoMeasure();
    // A bad reply's pause would otherwise send the request again after the stop, and a
    // request held back behind the exchange would go out after it.
    StopBadReplyPauseTimers();
    DropHeldClmtrSends();
    if (txtCurrentMainFormCalFileName->text().contains("seeking"))
        txtCurrentMainFormCalFileName->clear();
    if (Is_USB_gSN_Valid_or_Comm_Port_Open()) {
        // A reply still on its way is dropped as it comes, never taken for a later request's.
        if (gbooClmtrReplyOutstanding)
            AbandonReplyInProgress();
        SendStopCmdToColorimeter();
        gbooWaitingForClmtrReply = false;
    }
}

void afrmMain::StopAutoMeasure()
{
    gbooContinuousMeasure = false;
    tmrAccumCommMsg->stop();
}

bool afrmMain::IsMeasuringStoppedAndHeadFree() const
{
    return !gbooContinuousMeasure && !gbooFlickerRunning && !gbooWaitingForClmtrReply
           && !tmrWaitThenRunRangeChangeCmd->isActive() && !tmrWaitThenRunFFTsubroutine->isActive();
}

void afrmMain::TurnOnAutoRange()
{
    TurnOffMeasurementProcess();
    WaitThenRunMainRoutine(4);
}

void afrmMain::GotFFT_or_ColorMeasurement_MaybePrintToSinglePointDataLoggingForm()
{
    if (gbooFrmSinglePointDataLoggingIsOpen)
        frmSinglePointDataLogging::CheckIfPrintToSinglePointDataLoggingFormFromMain();
}

void afrmMain::SetRangeOption(int index)
{
    if (index < 0 || index > 6 || btnRangeSelect[index]->isChecked())
        return;
    btnRangeSelect[index]->setChecked(true);
    btnRangeSelect_Click(index);
}

void afrmMain::btnRangeSelect_Click(int index)
{
    if (index == 0)
        SendAutoRangeCmd();
    else if (index >= 1 && index <= 6)
        RequestRangeChangeCmd("J" + QByteArray::number(index));
}

void afrmMain::tmrWaitThenRunRangeChangeCmd_Timer()
{
    tmrWaitThenRunRangeChangeCmd->stop();
    SendCmdToColorimeterAndSetResponseCascade(gstrRangeCmdFirst, 5, 53);
}

void afrmMain::SendAutoRangeCmd()
{
    // The head answers "J8" with 5 bytes that nobody awaits; the link drops them should
    // they land in front of the next reply.
    ++gintAutoRangeAnswersPending;
    const bool measuring = gbooContinuousMeasure;
    SendUnawaitedMsgToColorimeter("J8\r");
    // The head dropped the request it was answering: colour measuring goes on in auto range.
    if (measuring)
        ReRunMeasure();
}

// Beside the reading boxes from a tenth of the window's height down, clear of the file
// boxes and buttons below; as wide as its longest line within the window, all at the
// window's size factor.
void afrmMain::LayOutDevelopmentList()
{
    const double k = gsinSizeFactor;
    const int margin = int(std::lround(6 * k));
    const QWidget* area = centralWidget();
    const int left = txbVal1->x() + txbVal1->width() + margin;
    const int top = int(0.1 * area->height());
    const int bottom = std::min(int(0.9 * area->height()), lblCurrentCalFile->y() - margin);
    const int rightmost = shpOuterScope->x() + shpOuterScope->width() - margin;
    int text = 0;
    const QFontMetrics fm(ListDevelopment->font());
    for (int i = 0; i < ListDevelopment->count(); ++i)
        text = std::max(text, fm.horizontalAdvance(ListDevelopment->item(i)->text()));
    const int chrome = 2 * margin + ListDevelopment->verticalScrollBar()->sizeHint().width() + 4 * ListDevelopment->frameWidth()
        + fm.averageCharWidth();
    const int width = std::clamp(text + chrome, int(std::lround(252 * k)), std::max(rightmost - left, 1));
    FrameListDevelopment->setGeometry(left, top, width, std::max(bottom - top, 1));
    const int button = int(std::lround(26 * k));
    const int inner = width - 2 * margin;
    btnFrameListDevelopmentClose->setGeometry(margin, FrameListDevelopment->height() - margin - button, inner, button);
    ListDevelopment->setGeometry(margin, margin, inner, btnFrameListDevelopmentClose->y() - 2 * margin);
}

void afrmMain::mmuDevelopmentListToggle_Click()
{
    if (FrameListDevelopment->isHidden()) {
        LayOutDevelopmentList();
        FrameListDevelopment->show();
        FrameListDevelopment->raise();
        gbooDevelopmentListShown = true;
    } else {
        FrameListDevelopment->hide();
        gbooDevelopmentListShown = false;
    }
}

void afrmMain::btnFrameListDevelopmentClose_Click() { FrameListDevelopment->hide(); }
