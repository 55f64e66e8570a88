// Log Routine A's head replies: "P1", "Q0", "B8", "S0" through the dispatcher's steps 60
// to 63, "N5" and "M6" readings averaged through the light source's continuations, for any
// reply and any point of the series, then the log line built from what was read.
#include "support/FuzzHead.h"
#include "support/FuzzHeaterWindow.h"

#include "factory/FormCalHeaterControl.h"
#include "link/modCommCode.h"

namespace {
const long kSteps[] = {60, 61, 62, 63, 64, 65};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    fuzz::StartCase(in.choice(8) != 0);  // mostly open: a send on a closed port tries every comm number
    FormCalHeaterControl* w = &fuzz::HeaterWindow();
    gbooFormCalHeaterControlIsOpen = true;
    w->booSteppedThermalTestRunning = false;
    w->douReadingCount = in.choice(12) - 1;   // -1 .. 10
    w->douN5FirstStatusByte = in.byte();
    w->lngM6FirstStatusByte = in.byte();
    w->booOL462ApertureSteady = in.flag();
    w->booOL462Ramping = in.flag();
    w->douOL462fL = in.byte();
    const int what = in.choice(8);
    gstrAccumCommMsg[0] = in.rest();
    if (what < 6) {
        // The routine of the program that runs: its replies are taken.
        w->booSteppedThermalTestRunning = true;
        w->lngThermalTestRun = w->lngLogRoutineARun = 1;
        geResponseCascadeStep = kSteps[what];
        RunAfterGotResponseCascade();
        w->booSteppedThermalTestRunning = false;
    } else if (what == 6) {
        w->AverageN5_ReadingInto_LogOlvanRoutineA_MaybeTakeAnotherReading();
    } else {
        w->Parse_M5_Cnts__Average_To_LogRoutineA_ThermalTestGlobals__MaybeGetAnother_M5_Reading();
    }
    w->LogRoutineADataLine();
    w->LogRoutineAHeaderLines();
    w->booContinueN5AfterOL462Status = false;
    w->booContinueM6AfterOL462Status = false;
    fuzz::EndCase();
    return 0;
}
