#pragma once
// What the colour and calibration windows need before any is made: a throw-away
// environment, settings kept in memory, the colorimetry tables and the main window.
#include "colour/modKelvin_calcs.h"
#include "mainwindow/afrmMain.h"
#include "support/TestSupport.h"

#include <memory>

// The settings live as long as the returned store.
[[nodiscard]] inline std::unique_ptr<MemorySettings> UseWindowsEnvironment()
{
    UseTemporaryEnvironment();
    auto settings = std::make_unique<MemorySettings>();
    InitColorimetryTables();
    MainForm();
    return settings;
}
