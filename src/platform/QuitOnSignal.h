#pragma once
// A logout, a shutdown or Ctrl+C (SIGTERM, SIGHUP, SIGINT) ends the program the way its
// close box does, so every window's unload runs: the heater switched off, the generator
// signed off, the settings saved.
#include <QWidget>
#include <functional>

// The handler only wakes the event loop (through a pipe); the loop then closes the open
// modal windows, topmost first, and the main window, and calls quit (by default the
// application's quit). Installed once.
void QuitOnSignals(QWidget* mainWindow, std::function<void()> quit = {});
