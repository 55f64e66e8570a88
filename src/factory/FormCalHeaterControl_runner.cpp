// The stepped thermal program runner: the checks and totals at "Run", the step engine with
// the light source's status asked between lines and the two end lines, what each line
// does, the waits, "End", and the manual controls kept off while a program runs.
#include "factory/FormCalHeaterControl.h"

#include "factory/FormCalHeaterControl_text.h"
#include "link/modHeadReadings.h"
#include "link/modQfloat.h"
#include "link/modWhiteSpec.h"
#include "platform/CaughtReason.h"
#include "platform/DesktopMark.h"
#include "platform/SerialPort.h"
#include "platform/TimeSeam.h"

#include <QListWidget>
#include <QRadioButton>
#include <cmath>

using heater_window::LeadingNumber;
using heater_window::Trap;

namespace {
// The status query line, also kept in strThermalTestCurrentLine as a marker. While the current
// line is anything else, RunNextThermalTestStep first checks that line and asks for status. Only
// once the marker is current does it move to the next row.
const QString kStatusLine = QStringLiteral("OL462 Status?");
}

// Creates the one-second wait timer and wires it and the Run and End buttons. Each handler is
// wrapped with a report name, so a failure shows that name. The timer handler stops the timer and
// restarts it, so only one tick is pending at a time.
void FormCalHeaterControl::ConnectRunner()
{
    TimerThermalTestSecondClick = new SeamTimer(1000, this);
    TimerThermalTestSecondClick->setObjectName(QStringLiteral("TimerThermalTestSecondClick"));
    connect(TimerThermalTestSecondClick, &SeamTimer::timeout, this,
            TrapFailures("error in sub TimerThermalTestSecondClick_Timer", [this] { TimerThermalTestSecondClick_Timer(); }));
    connect(btnRunSteppedThermalTest, &QPushButton::clicked, this,
            TrapFailures("error in btnRunSteppedThermalTest_Click", [this] { btnRunSteppedThermalTest_Click(); }));
    connect(btnEndSteppedThermalTest, &QPushButton::clicked, this,
            Trapped("btnEndSteppedThermalTest_Click", [this] { btnEndSteppedThermalTest_Click(); }));
}

// Nothing starts on an empty list. All lines are first scanned to total their wait seconds and to
// note whether any OL462 or "Set deg F" line needs a port. The first unreachable "Set deg F"
// target ends the click, after its message, before anything is shown or sent.
void FormCalHeaterControl::btnRunSteppedThermalTest_Click()
{
    booMarkLogRoutineOnGraph = false;
    booSkipNextProgramStep = false;
    booContinueN5AfterOL462Status = false;
    booContinueM6AfterOL462Status = false;
    QListWidget* list = ListThermalTestControl;
    if (list->count() == 0)
        return;
    long total = 0;
    bool needLightSource = false, needHeater = false;
    // These start outside any real target, so the first "Set deg F" line replaces both. For
    // example, targets 30.0 and 45.5 leave max 45.5 and min 30.0.
    double th2Max = -1000, th2Min = 1000;
    for (int i = 0; i < list->count(); ++i) {
        const QString line = list->item(i)->text();
        total += TellMeSecondsInThisWaitString(line);
        if (line.contains(QLatin1String("OL462")))
            needLightSource = true;
        if (line.contains(QLatin1String("Set deg F"))) {
            needHeater = true;
            const double th2 = SetDegFLineTh2(line);
            if (!SetDegFTargetReachable(line))
                return;
            th2Max = qMax(th2Max, th2);
            th2Min = qMin(th2Min, th2);
        }
    }
    // For example, a total of 5400 seconds gives 1.5 hours, shown here to four places and below to
    // two.
    const double hours = total / 3600.0;
    // Without heater lines the sentinels would still be -1000 and 1000, so zeros are shown
    // instead.
    if (needHeater) {
        Text_th2_max->setText(RegionalUngrouped(th2Max, 1));
        Text_th2_min->setText(RegionalUngrouped(th2Min, 1));
        TextThermalTestHours->setText(RegionalUngrouped(hours, 4) + " hrs");
    } else {
        Text_th2_max->setText(QStringLiteral("0"));
        Text_th2_min->setText(QStringLiteral("0"));
        TextThermalTestHours->setText(QStringLiteral("0"));
    }
    TextTotalTestSec->setText(QString::number(total) + "   (" + RegionalUngrouped(hours, 2) + " hrs)");
    const bool lightSourceMissing = needLightSource && !MSComm_OL462->portOpen();
    const bool heaterMissing = needHeater && !MSCommColormtrHeaterControl->portOpen();
    // The case where both ports are missing is tested first, so one message names both ports
    // rather than only the first one found.
    if (lightSourceMissing && heaterMissing) {
        ShowText("Need to open comm ports for both Heater and OL462", vbOKOnly);
        return;
    }
    if (lightSourceMissing) {
        ShowText("Need to open comm port for OL462", vbOKOnly);
        return;
    }
    if (heaterMissing) {
        ShowText("Need to open comm port for Heater.", vbOKOnly);
        return;
    }
    // Log Routine A reads the head: not started on a head the link gave up on (nor heated and lit for nothing).
    if (HasLogRoutineALine() && !IsHeadReadyForARunOrSay())
        return;
    // A source that timed out holds its link until "Comm": a run starts it afresh, and a lamp
    // left unknown by an unanswered toggle is asked first.
    if (MSComm_OL462->portOpen() && (!booOL462ReplyReceived || booOL462LampUnknown)) {
        AbandonOL462Exchange();
        if (booOL462LampUnknown)
            AskOL462LampAndShutter();
    }
    // The run state is set before the first step. With the index at -1 and the current line empty,
    // the first RunNextThermalTestStep confirms the empty line, since it holds no lamp or shutter
    // text. It then asks status before row 0 is reached.
    booSteppedThermalTestRunning = true;
    ++lngThermalTestRun;
    strThermalTestCurrentLine.clear();
    strLastOL462Cmd.clear();
    lngThermalTestLineIndex = -1;
    // 0 means the program rows are still running; 1 to 3 walk through the end lines (lamp off,
    // status, done).
    intThermalTestClosingLine = 0;
    booOL462LampOffAfterStop = false;
    // The manual controls stay off until the end line reports "Test is Done" or End is clicked.
    EnableOrDisableManualControls(false);
    RunNextThermalTestStep();
}

// The whole row text must match exactly; a row that only contains these words does not count.
bool FormCalHeaterControl::HasLogRoutineALine() const
{
    for (int i = 0; i < ListThermalTestControl->count(); ++i)
        if (ListThermalTestControl->item(i)->text() == QLatin1String("Log Olvan Routine A"))
            return true;
    return false;
}

// Each line's handler calls back here when its work is done. A call first confirms the line just
// run against the known lamp and shutter state and asks for status. A call that finds the status
// marker current advances to the next row or end line. The status query therefore runs between
// every two lines. Any exception ends the run through EndRunOnFault.
void FormCalHeaterControl::RunNextThermalTestStep()
{
    try {
        if (!booSteppedThermalTestRunning)
            return;
        if (strThermalTestCurrentLine != kStatusLine) {
            // A failed confirmation, such as a lamp still on after "OL462 Lamp Off", stops the
            // whole program and names the line.
            if (!OL462LineConfirmed(strThermalTestCurrentLine)) {
                StopThermalTestProgram(QStringLiteral("The light source did not confirm \"%1\".")
                                                  .arg(strThermalTestCurrentLine));
                return;
            }
            strThermalTestCurrentLine = kStatusLine;
            AskOL462Status();
            return;
        }
        // The index only moves after a status query, so each row is reached once.
        ++lngThermalTestLineIndex;
        // The end lines follow once the index has passed the list, however the list was
        // shortened meanwhile; lines added after that are not run.
        if (intThermalTestClosingLine == 0 && lngThermalTestLineIndex >= ListThermalTestControl->count())
            intThermalTestClosingLine = 1;
        if (intThermalTestClosingLine == 1) {
            intThermalTestClosingLine = 2;
            strThermalTestCurrentLine = QStringLiteral("OL462 Lamp Off");
            RunOL462Command();
        } else if (intThermalTestClosingLine == 2) {
            intThermalTestClosingLine = 3;
            strThermalTestCurrentLine = kStatusLine;
            RunOL462Command();
        } else if (intThermalTestClosingLine == 3) {
            // Clearing the flag makes any later callback return at once.
            booSteppedThermalTestRunning = false;
            ListStatus->addItem(QStringLiteral("Test is Done"));
            // The heater is stopped only through an open port; a closed port leaves the relays
            // untouched here.
            if (MSCommColormtrHeaterControl->portOpen())
                StopTh2ControlAndHeaterRelays();
            EnableOrDisableManualControls(true);
        } else {
            // Highlights the running row, so the list shows where the program stands.
            ListThermalTestControl->setCurrentRow(int(lngThermalTestLineIndex));
            const QString line = ListThermalTestControl->item(int(lngThermalTestLineIndex))->text();
            strThermalTestCurrentLine = line;
            // Kinds are found by substring, in this order. A line that mentions "OL462" is sent as
            // a light-source command even if it also contains "Wait" or "Set deg F".
            if (line.contains(QLatin1String("OL462")))
                RunOL462Command();
            else if (line.contains(QLatin1String("Wait")))
                StartThermalTestWait();
            else if (line.contains(QLatin1String("Log Olvan Routine")))
                RunLogOlvanRoutineLine();
            else if (line.contains(QLatin1String("Set deg F")))
                Update_degF_targetAndVerifyThermalControlIsRunning();
            else
                RunNextThermalTestStep();  // a line of no kind: only the status query
        }
    } catch (...) {
        EndRunOnFault(WithCaughtReason(QStringLiteral("error in subroutine RunNextThermalTestStep")));
    }
}

// A lamp or shutter line toggles only when the known state differs. Otherwise the step goes
// straight on, and the following confirmation passes on the unchanged state. Any other OL462 text
// ends the run as a fault.
void FormCalHeaterControl::RunOL462Command()
{
    Trap("error in subroutine RunOL462Command", [this] {
        const QString& line = strThermalTestCurrentLine;
        // A substring test on the current line, so extra text after the command still matches.
        auto has = [&line](const char* text) { return line.contains(QLatin1String(text)); };
        if (has("OL462 Set fL:")) {
            OL462ThermalTest_Set_fL();
        } else if (has("OL462 Status?")) {
            AskOL462Status();
        } else if (has("OL462 Shutter Open")) {
            if (booOL462ShutterOpen)
                RunNextThermalTestStep();
            else
                ToggleOL462Shutter();
        } else if (has("OL462 Shutter Close")) {
            if (booOL462ShutterOpen)
                ToggleOL462Shutter();
            else
                RunNextThermalTestStep();
        } else if (has("OL462 Lamp On")) {
            if (booOL462LampOn)
                RunNextThermalTestStep();
            else
                ToggleOL462Lamp();
        } else if (has("OL462 Lamp Off")) {
            if (booOL462LampOn)
                ToggleOL462Lamp();
            else
                RunNextThermalTestStep();
        } else if (has("OL462 Freeze Aperture")) {
            OL462ThermalTest_FreezeAperture();
        } else {
            EndRunOnFault(QStringLiteral("unrecognized OL462 command"));
        }
    });
}

// The target is the leading number in up to 20 characters after the first colon. For example,
// "OL462 Set fL: 12.5" gives 12.5, and text with no number gives 0.
void FormCalHeaterControl::OL462ThermalTest_Set_fL()
{
    Trap("error in OL462ThermalTest_Set_fL", [this] {
        const qsizetype colon = strThermalTestCurrentLine.indexOf(QLatin1Char(':'));
        douOL462fLTarget = LeadingNumber(strThermalTestCurrentLine.mid(colon + 1, 20));
        // Records "L" as the last light-source command sent, so what follows can tell which
        // command the reply belongs to.
        strLastOL462Cmd = "L";
        SendOL462Command(Set_fL_Command(douOL462fLTarget));
    });
}

void FormCalHeaterControl::OL462ThermalTest_FreezeAperture()
{
    // Records "A" as the last light-source command before sending it, as the fL line does with
    // "L".
    strLastOL462Cmd = "A";
    SendOL462Command("A");
}

// The seconds come from the same reader that made the total at Run. The first tick follows a
// second later.
void FormCalHeaterControl::StartThermalTestWait()
{
    lngWaitSecondsLeft = TellMeSecondsInThisWaitString(strThermalTestCurrentLine);
    TimerThermalTestSecondClick->start();
}

// Each tick takes one second off the count and shows what is left. For example, a wait of 3 shows
// 2, 1 and 0, and the step runs on at 0. A wait of 0 or less still waits one tick, then goes on at
// -1.
void FormCalHeaterControl::TimerThermalTestSecondClick_Timer()
{
    TimerThermalTestSecondClick->stop();
    --lngWaitSecondsLeft;
    TextNowTestSec->setText(QString::number(lngWaitSecondsLeft) + "   ("
                            + RegionalUngrouped(lngWaitSecondsLeft / 3600.0, 4) + " hrs)");
    if (lngWaitSecondsLeft >= 1)
        TimerThermalTestSecondClick->start();
    else
        RunNextThermalTestStep();
}

void FormCalHeaterControl::RunLogOlvanRoutineLine()
{
    // Only the exact texts "Log Olvan Routine A" and "Log Olvan Routine B" are run.
    if (strThermalTestCurrentLine == QLatin1String("Log Olvan Routine A"))
        LogOlvanRoutineA();
    else if (strThermalTestCurrentLine == QLatin1String("Log Olvan Routine B"))
        LogOlvanRoutineB();
}

// Routine B does no work of its own and only lets the program go on.
void FormCalHeaterControl::LogOlvanRoutineB() { RunNextThermalTestStep(); }

void FormCalHeaterControl::Update_degF_targetAndVerifyThermalControlIsRunning()
{
    // The target is rounded to one decimal, halves up. For example, 23.46 becomes floor(234.6 +
    // 0.5) / 10 = 23.5. Control is begun only if it is not already running, and the step goes on
    // straight away without waiting to reach the target.
    Trap("error in sub Update_degF_targetAndVerifyThermalControlIsRunning", [this] {
        // The list can be edited during a run: a line added since "Run" is checked here too.
        if (!SetDegFTargetInRange(strThermalTestCurrentLine)) {
            EndRunOnFault(SetDegFOutOfRangeText(strThermalTestCurrentLine));
            return;
        }
        const double th2 = SetDegFLineTh2(strThermalTestCurrentLine);
        douStepTh2Target = std::floor(th2 * 10 + 0.5) / 10;
        if (!booTh2ControlRunning)
            BeginTh2ControlledCycle();
        RunNextThermalTestStep();
    });
}

// Program lines are the program's own file: "." whatever the desktop's locale.
double FormCalHeaterControl::SetDegFLineTh2(const QString& line) { return TellMe_th2_FromDegF(FileCDbl(line)); }

// Both ends are allowed: 1 and 254 pass, while 0.9 and 254.1 do not.
bool FormCalHeaterControl::SetDegFTargetInRange(const QString& line)
{
    const double th2 = SetDegFLineTh2(line);
    // A target the sensor cannot read is never reached: the element would stay on.
    return th2 >= 1 && th2 <= 254;
}

QString FormCalHeaterControl::SetDegFOutOfRangeText(const QString& line) { return "Set deg F out of range: " + line; }

// The check made at Run: it shows a message box and returns false, while a running step instead
// ends the run through EndRunOnFault.
bool FormCalHeaterControl::SetDegFTargetReachable(const QString& line)
{
    if (SetDegFTargetInRange(line))
        return true;
    ShowText(SetDegFOutOfRangeText(line), vbOKOnly);
    return false;
}

// A normal end stops the program, the Log Routine A chain, the wait and the heater message timer,
// then gives back the manual controls. If a lamp toggle is still awaiting its answer on an open
// port, the run ends as a fault instead, and nothing below runs.
void FormCalHeaterControl::btnEndSteppedThermalTest_Click()
{
    // The lamp keeps its state, but a lamp line still being answered is not left to light it.
    if (booSteppedThermalTestRunning && OL462LampToggleOnItsWay() && MSComm_OL462->portOpen()) {
        EndRunOnFault(LampToggleAnsweredAtTheEndText(QStringLiteral("The program was ended")));
        return;
    }
    booSteppedThermalTestRunning = false;
    EndLogRoutineAChain();
    TimerThermalTestSecondClick->stop();
    tmrQ_HeaterAccumCommMsg->stop();
    EnableOrDisableManualControls(true);
    if (MSCommColormtrHeaterControl->portOpen())
        StopTh2ControlAndHeaterRelays();
}

// Lines with no lamp or shutter command, including the status query and the empty text, always
// pass. "Lamp On" is tested before "Lamp Off", and "Shutter Open" before "Shutter Close".
bool FormCalHeaterControl::OL462LineConfirmed(const QString& line) const
{
    if (line.contains(QLatin1String("OL462 Lamp On")))
        return booOL462LampOn;
    if (line.contains(QLatin1String("OL462 Lamp Off")))
        return !booOL462LampOn;
    if (line.contains(QLatin1String("OL462 Shutter Open")))
        return booOL462ShutterOpen;
    if (line.contains(QLatin1String("OL462 Shutter Close")))
        return !booOL462ShutterOpen;
    return true;
}

// The Run and End code both use this one list, so the same buttons are disabled and enabled again.
void FormCalHeaterControl::EnableOrDisableManualControls(bool enable)
{
    for (QWidget* w : std::initializer_list<QWidget*>{btnSetDegK, btn_Set_fL_target, btnToggleShutter, btnToggleLamp,
                                                      btnHeaterCmdA[9], btnHeaterCmdA[1], btnHeaterCmdA[2],
                                                      btnHeaterCmdA[5], btnHeaterCmdA[6], btnTryHeaterComm,
                                                      btnSelectOL462Comm})
        w->setEnabled(enable);
}
