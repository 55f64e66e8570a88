/*
 * Builds the main window and runs the collection of the colorimeter's replies. The constructor
 * lays out the designed form, groups the range and speed buttons into arrays, creates the three
 * serial ports with their line settings and creates the timers stopped. It then builds the control
 * groups and finally records the design layout that RestoreDesignLayout puts back. Each tick of
 * tmrAccumCommMsg appends new bytes to gstrAccumCommMsg[0] and then does one of five things: hands
 * a complete reply to the response cascade, reports a closed port, waits for another tick, resends
 * gstrClmtrLastMsg or reports that the colorimeter does not respond. Every other handler but the
 * pattern generator's stops its own timer first, so each of them fires once per start.
 */
#include "mainwindow/afrmMain.h"
#include "platform/DesktopMark.h"
#include "platform/ScreenText.h"

#include "calfiles/frmCalFileRecall.h"
#include "calfiles/frmCalFileSaveAs.h"
#include "calmake/FormCalFileMakeGeneral.h"
#include "calmake/modCommRefClmtr.h"
#include "colour/frmKelvinCalculator.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modUserCalRecord.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/Controls.h"
#include "platform/SerialPort.h"
#include "platform/Shape.h"

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <stdexcept>

afrmMain::afrmMain(QWidget* parent) : QMainWindow(parent)
{
    UseScreenLineBreaks();
    setupUi(this);
    CaptionsInDesktopMark(this);
    btnRangeSelect = {btnRangeSelect_0, btnRangeSelect_1, btnRangeSelect_2, btnRangeSelect_3,
                      btnRangeSelect_4, btnRangeSelect_5, btnRangeSelect_6};
    // Indexes 0 to 4 hold null, so a button's index equals its name suffix, 5 to 9.
    btnMainFFT_speed = {nullptr, nullptr, nullptr, nullptr, nullptr, btnMainFFT_speed_5, btnMainFFT_speed_6,
                        btnMainFFT_speed_7, btnMainFFT_speed_8, btnMainFFT_speed_9};
    // A top menu's action carries its name too, so the menu bar's entries can be found.
    for (QMenu* m : menuBar()->findChildren<QMenu*>())
        m->menuAction()->setObjectName(m->objectName());

    // Settings read as baud, parity, data bits, stop bits. The colorimeter port gets a 30000-byte
    // input buffer, and only the pattern generator port uses RTS handshaking, at 19200 baud.
    MSCommColormtr1 = new SerialPort("MSCommColormtr1", this);
    MSCommColormtr1->setSettings("9600,n,8,1");
    MSCommColormtr1->setInBufferSize(30000);
    MSCommPatGen = new SerialPort("MSCommPatGen", this);
    MSCommPatGen->setSettings("19200,n,8,1");
    MSCommPatGen->setRtsHandshaking(true);
    MSCommPatGen->setInBufferSize(1024);
    MSCommRefClmtr = new SerialPort("MSCommRefClmtr", this);
    MSCommRefClmtr->setSettings("9600,n,8,1");
    MSCommRefClmtr->setInBufferSize(1024);

    tmrAccumCommMsg = makeTimer("tmrAccumCommMsg", 50, &afrmMain::tmrAccumCommMsg_Timer);
    tmrCommFlash = makeTimer("tmrCommFlash", 50, &afrmMain::tmrCommFlash_Timer);
    timPauseAndReRunQCmd = makeTimer("timPauseAndReRunQCmd", 500, &afrmMain::timPauseAndReRunQCmd_Timer);
    tmrWaitForMsgToClear = makeTimer("tmrWaitForMsgToClear", 300, &afrmMain::tmrWaitForMsgToClear_Timer);
    tmrCommRefClmtrMsgAccum = makeTimer("tmrCommRefClmtrMsgAccum", 50, &afrmMain::tmrCommRefClmtrMsgAccum_Timer);
    tmrPatGenCommMsgAccum = makeTimer("tmrPatGenCommMsgAccum", 50, &afrmMain::tmrPatGenCommMsgAccum_Timer);
    TimerRefClmtrStartupDelay = makeTimer("TimerRefClmtrStartupDelay", 100, &afrmMain::TimerRefClmtrStartupDelay_Timer);

    FactoryCommReply->setVisible(gbooFactoryMenusVisible);
    TextErrByte->setVisible(gbooFactoryMenusVisible);
    BuildMeasureControls();
    BuildStartupControls();
    BuildSizeControls();
    BuildReadingControls();
    BuildMenuCommands();
    BuildChartControls();
    BuildFlickerControls();
    BuildTempWhiteControls();
    // Runs last, so widgets that the Build calls add under the central widget are recorded too.
    RememberDesignLayout();
}

void afrmMain::RememberDesignLayout()
{
    // The window itself is recorded first; on restore it gets back only its size, while every
    // other widget gets back its full geometry, and all of them get back their fonts.
    m_designLayout = {{this, geometry(), font()}};
    for (QWidget* w : centralWidget()->findChildren<QWidget*>())
        m_designLayout.append({w, w->geometry(), w->font()});
}

void afrmMain::RestoreDesignLayout()
{
    for (auto& [w, rect, design] : m_designLayout) {
        w->setFont(design);
        if (w == this)
            resize(rect.size());
        else
            w->setGeometry(rect);
    }
}

afrmMain::~afrmMain() = default;

// The timer is owned by the window, so it is deleted with it, and it stays stopped until a start
// call.
QTimer* afrmMain::makeTimer(const char* name, int intervalMs, void (afrmMain::*handler)())
{
    auto* t = new QTimer(this);
    t->setObjectName(name);
    t->setInterval(intervalMs);
    connect(t, &QTimer::timeout, this, handler);
    return t;
}

afrmMain& MainForm()
{
    // Created on the first call only; the window then lives until the program ends.
    static afrmMain* form = new afrmMain;
    return *form;
}

int afrmMain::ShowText(const QString& text, int buttons, const QString& title)
{
    return ::ShowText(text, buttons, title);
}

bool afrmMain::Is_USB_gSN_Valid_or_Comm_Port_Open() { return MSCommColormtr1->portOpen(); }

void afrmMain::PurgeMScommColormtr1Input_buffer()
{
    gstrAccumCommMsg[0].clear();
    if (MSCommColormtr1->portOpen()) {
        QByteArray dropped = MSCommColormtr1->input();
        DropAbandonedReplyBytes(dropped);   // counts off what the head still owes
    }
}

void afrmMain::If_MSCommColormtr1_IsOpenThenCloseIt()
{
    if (MSCommColormtr1->portOpen())
        MSCommColormtr1->setPortOpen(false);
}

// The timer is stopped again because the tick may have restarted it before throwing. In factory
// mode a failure is reported only by the cal-make form's re-hookup, and only when that form is
// open. The waiting flag is cleared in every case.
void afrmMain::tmrAccumCommMsg_Timer()
{
    try {
        AccumTick();
    } catch (...) {
        tmrAccumCommMsg->stop();
        if (!IsFactoryModeForOneDisplayType()) {
            ReportCommPortNotOpenAtSend(4);
        } else if (gbooFormCalFileMakeGeneralIsOpen) {
            MainCommMenuScrollDown();
            FormCalFileMakeGeneralInstance().btnFreshQClmtrHookup_Click();
        }
        gbooWaitingForClmtrReply = false;
    }
}

void afrmMain::AccumTick()
{
    tmrAccumCommMsg->stop();
    QByteArray& reply = gstrAccumCommMsg[0];
    if (MSCommColormtr1->portOpen()) {
        QByteArray got = MSCommColormtr1->input();
        if (!got.isEmpty())
            gintClmtrSilentTicks = 0;   // the head is talking, if only the rest of an abandoned reply
        DropAbandonedReplyBytes(got);
        if (!got.isEmpty()) {
            reply.append(got);
            DropStrayAutoRangeAnswer(reply);
            gintClmtrSilentTicks = 0;
            if (gbooFactoryMenusVisible) {
                const qsizetype n = reply.size();
                FactoryCommReply->setText(QStringLiteral("accum reply: %1 bytes: ").arg(n) + QString::fromLatin1(reply));
                // When the reply is exactly the expected length and contains '<', its two bytes
                // before the last one are shown: for 10 bytes, those at indexes 7 and 8.
                if (n == gintClmtrExpectedReplyLen && n >= 3 && reply.contains('<'))
                    TextErrByte->setText(QString::fromLatin1(reply.mid(n - 3, 2)));
            }
        }
    }
    if (reply.size() >= gintClmtrExpectedReplyLen) {
        FlashCommActivityLamp();
        gbooWaitingForClmtrReply = false;
        NoteClmtrReplyComplete();
        // Bytes past the reply in the same read begin the replies its resends still owe.
        QByteArray past = reply.mid(gintClmtrExpectedReplyLen);
        reply.truncate(gintClmtrExpectedReplyLen);
        DropAbandonedReplyBytes(past);
        reply.append(past);
        // Reset before the cascade, so the next exchange starts with its full number of sends.
        gintClmtrResendCount = 0;
        RunAfterGotResponseCascade();
        return;
    }
    // A port that closed itself (the head unplugged) brings nothing more: said now, not after
    // the exchange's time-out (30 s for a black measurement). The report ends the exchange.
    if (!MSCommColormtr1->portOpen()) {
        ReportCommPortClosedUnderExchange();
        return;
    }
    ++gintClmtrSilentTicks;
    // Ticks come every 50 ms while the interval set in the constructor holds, so 30 s would be 600
    // ticks.
    if (gintClmtrSilentTicks < ClmtrTimeoutTicks()) {
        tmrAccumCommMsg->start();
        // The ticks go on while a box is up, so the missing-window box is shown once per
        // exchange; otherwise every tick would stack another one.
        if (geResponseCascadeStep == 13) {
            if (!gbooFrmCalFileRecallIsOpen && !gbooNameListWindowWarned) {
                gbooNameListWindowWarned = true;
                ::ShowText("You are accessing a nonexistant form CalFileRecallForm", vbOKOnly);
            }
            // Only a window on view has a bar to move; loading one here would ask again.
            if (gbooFrmCalFileRecallIsOpen)
                frmCalFileRecallInstance().UpdateMtrxLoadProgressBar();
        } else if (geResponseCascadeStep == 14) {
            if (!gbooFrmCalFileSaveAsIsOpen && !gbooNameListWindowWarned) {
                gbooNameListWindowWarned = true;
                ::ShowText("You are accessing a nonexistant form FrmCalFileSaveAs", vbOKOnly);
            }
            // Unlike step 13, this bar update is a static call made whether or not the window is
            // open.
            frmCalFileSaveAs::UpdateMtrxLoadProgressBar();
        }
        return;
    }
    // Time-out: resend, or report after the last attempt.
    gbooWaitingForClmtrReply = false;
    ++gintClmtrResendCount;
    // With ClmtrMaxSends at 3, the first and second time-outs each resend and the third reports,
    // so the message goes out at most 3 times in all.
    if (gintClmtrResendCount < ClmtrMaxSends()) {
        // Cleared so that the resend's answer is collected from empty.
        reply.clear();
        SendMsgToColorimeterAndStartAccumTimer(gstrClmtrLastMsg);
    } else {
        ReportColorimeterNotResponding();
    }
}

void afrmMain::tmrCommFlash_Timer()
{
    tmrCommFlash->stop();
    // Puts the activity lamp's fill back once the 50 ms flash has run out.
    shpCommFlash2->setFillColor(0x80000004);
}

void afrmMain::timPauseAndReRunQCmd_Timer()
{
    timPauseAndReRunQCmd->stop();
    SendMsgToColorimeterAndStartAccumTimer(gstrClmtrLastMsg);
}

void afrmMain::tmrWaitForMsgToClear_Timer()
{
    tmrWaitForMsgToClear->stop();
    PurgeMScommColormtr1Input_buffer();
    // The interval is set again before each start, so the pause after a purge is always 500 ms
    // before the last message is resent.
    timPauseAndReRunQCmd->setInterval(500);
    timPauseAndReRunQCmd->start();
}

void afrmMain::tmrCommRefClmtrMsgAccum_Timer()
{
    tmrCommRefClmtrMsgAccum->stop();
    RefClmtrCommAccumTimerSub();
}

void afrmMain::tmrPatGenCommMsgAccum_Timer() { VPGCommAccumTimerSub(); }

void afrmMain::TimerRefClmtrStartupDelay_Timer()
{
    TimerRefClmtrStartupDelay->stop();
    PR650StartupSequence();
}

