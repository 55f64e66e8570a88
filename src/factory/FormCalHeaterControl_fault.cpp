// How a run of the heater window ends on a fault: the heater switched off and a program
// ended dark first, then the one message, once the board and the source have answered the
// switch-off or failed to.
#include "factory/FormCalHeaterControl.h"

#include "factory/FormCalHeaterControl_text.h"
#include "link/modRunsOnDevices.h"
#include "platform/SerialPort.h"
#include "platform/TimeSeam.h"

using heater_window::kHeatMayBeOn;
using heater_window::kNoHeaterOffConfirmed;

void FormCalHeaterControl::EndRunOnFault(const QString& why)
{
    const bool program = booSteppedThermalTestRunning;
    const QString text = program ? why + QStringLiteral(" The thermal test program was stopped.") : why;
    strFaultMessage = booFaultMessagePending ? strFaultMessage + "\r" + text : text;
    booFaultMessagePending = true;
    if (program) {
        booFaultEndedProgram = true;
        booSteppedThermalTestRunning = false;
        TimerThermalTestSecondClick->stop();
        EndLogRoutineAChain();
        EnableOrDisableManualControls(true);
    }
    if (MSCommColormtrHeaterControl->portOpen() || booTh2ControlRunning || booHeaterMayBeOn) {
        booFaultTouchedHeater = true;
        SwitchHeaterOffForFault();
    }
    if (program)
        SwitchLampOffAfterProgram();
    SayFaultWhenSettled();
}

bool FormCalHeaterControl::OL462LampToggleOnItsWay() const { return !booOL462ReplyReceived && strLastOL462Cmd == "B"; }

QString FormCalHeaterControl::LampToggleAnsweredAtTheEndText(const QString& how) const
{
    return QStringLiteral("%1 while the light source was answering \"%2\": the lamp is switched off after it.")
        .arg(how, strThermalTestCurrentLine);
}

bool FormCalHeaterControl::RunEndedByTheHeaterBoard(const QString& why)
{
    FormCalHeaterControl* w = Instance();
    if (!w || !(w->booSteppedThermalTestRunning || w->booTh2ControlRunning || w->TimerCalHeater->isActive()))
        return false;
    w->EndRunOnFault(why);
    return true;
}

bool FormCalHeaterControl::ProgramEndedByTheLightSource(const QString& why)
{
    FormCalHeaterControl* w = Instance();
    if (!w || !w->booSteppedThermalTestRunning)
        return false;
    w->EndRunOnFault(why);
    return true;
}

void FormCalHeaterControl::SayFaultWhenSettled()
{
    if (!booFaultMessagePending || intHeaterOffTries > 0 || booOL462LampOffAfterStop)
        return;
    QString text = strFaultMessage;
    if (booFaultTouchedHeater)
        text += booHeaterMayBeOn ? QStringLiteral(" %1: %2").arg(kHeatMayBeOn, kNoHeaterOffConfirmed)
                                 : QStringLiteral(" The heater is off.");
    if (booFaultEndedProgram && (booOL462LampOn || booOL462LampUnknown))
        text += QStringLiteral(" The light source did not confirm its lamp off: the lamp may still be on.");
    strFaultMessage.clear();
    booFaultMessagePending = booFaultTouchedHeater = booFaultEndedProgram = false;
    ShowText(text, vbOKOnly);
}

void FormCalHeaterControl::StopThermalTestProgram(const QString& why) { EndRunOnFault(why); }

bool FormCalHeaterControl::SwitchLampOffAfterProgram()
{
    // A toggle still being answered may light the lamp: its answer is awaited, then the lamp goes off.
    if (!(booOL462LampOn || OL462LampToggleOnItsWay()) || booOL462LampUnknown || !MSComm_OL462->portOpen())
        return false;
    booOL462LampOffAfterStop = true;
    if (!booOL462ReplyReceived) {
        booOL462LampOffWanted = true;
        return true;
    }
    SendLampOffAfterProgram();
    return booOL462LampOffAfterStop;
}

void FormCalHeaterControl::SendLampOffAfterProgram()
{
    booOL462LampOffWanted = false;
    booOL462LampOffAfterStop = true;
    // The toggle that was under way left the lamp off (or unknown): nothing to switch.
    if (!booOL462LampOn || booOL462LampUnknown) {
        CheckLampOffAfterStop();
        return;
    }
    ToggleOL462Lamp();
    if (booOL462ReplyReceived)  // not sent: nothing is under way
        CheckLampOffAfterStop();
}

QString FormCalHeaterControl::EndThermalTestProgramDark()
{
    btnEndSteppedThermalTest_Click();
    if (SwitchLampOffAfterProgram())
        return QStringLiteral(" The lamp is being switched off.");
    return booOL462LampOn || booOL462LampUnknown ? QStringLiteral(" The lamp may still be on.") : QString();
}

void FormCalHeaterControl::RunEndedByTheLink()
{
    FormCalHeaterControl* w = Instance();
    if (w && w->booSteppedThermalTestRunning)
        w->EndThermalTestProgramDark();
}

void FormCalHeaterControl::CheckLampOffAfterStop()
{
    if (!booOL462LampOffAfterStop)
        return;
    booOL462LampOffAfterStop = false;
    booOL462LampOffWanted = false;
    if (booFaultMessagePending)
        SayFaultWhenSettled();  // the fault's message says what became of the lamp
    else if (booOL462LampOn || booOL462LampUnknown)
        ShowText("The light source did not confirm that its lamp is off: it may still be on.", vbOKOnly);
}

void FormCalHeaterControl::AbandonOL462Exchange()
{
    TimerAccumulateOL463MsgComm->stop();
    TimerPauseAndAskForDataAgain->stop();
    // A toggle the source may have carried out leaves the lamp unknown.
    if (!booOL462ReplyReceived && strLastOL462Cmd == "B" && !booOL462CommandConfirmed)
        booOL462LampUnknown = true;
    // What is still on its way belongs to the exchange given up: owed, and dropped as it comes.
    if (!booOL462ReplyReceived)
        ol462Ledger.GiveUp(strOL462Reply);
    booOL462ReplyReceived = true;
    intOL462EchoRetries = 0;
    intOL462Naks = 0;
    if (MSComm_OL462->portOpen())
        OL462Input();
}
