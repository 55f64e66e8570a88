#pragma once
// What the heater window's tests share: the virtual clock, settings in memory, and the
// simulated heater board and light source on their pseudo-terminals ("Comm6", "Comm5").
#include "factory/FormCalHeaterControl.h"
#include "platform/TimeSeam.h"
#include "sim/SimHeaterBoard.h"
#include "sim/SimLightSource.h"
#include "support/TestSupport.h"

#include <QPushButton>
#include <QtTest>

struct ClockedInstruments {
    MemorySettings settings;
    SimHeaterBoard board;
    SimLightSource source;

    ClockedInstruments()
    {
        UseTemporaryEnvironment();
        TimeSeam::UseVirtualClock(true);
        if (!board.start() || !source.start())
            qFatal("simulated instruments did not start");
    }
    ~ClockedInstruments() { TimeSeam::UseVirtualClock(false); }
    // Fresh instruments, the store emptied and their ports mapped again.
    void reset()
    {
        if (!board.isRunning())
            board.start();
        if (!source.isRunning())
            source.start();
        board.reset();
        source.reset();
        settings.values.clear();
        settings.writes.clear();
        settings.values["Ports/Comm5"] = source.devicePath();
        settings.values["Ports/Comm6"] = board.devicePath();
    }
};

// The ports opened as their "Comm" buttons do.
inline void OpenHeaterPort(FormCalHeaterControl& w, const QString& n = "6")
{
    w.TextCommQHeatControllerNo->setText(n);
    w.btnTryHeaterComm->click();
}
inline void OpenLightSourcePort(FormCalHeaterControl& w, const QString& n = "5")
{
    w.TextSelectOl462Comm->setText(n);
    w.btnSelectOL462Comm->click();
}
