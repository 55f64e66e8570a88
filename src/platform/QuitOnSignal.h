#pragma once
// A logout, a shutdown or Ctrl+C (SIGTERM, SIGHUP, SIGINT) ends the program the way its
// close box does, so every window's unload runs: the heater switched off, the generator
// signed off, the settings saved.
#include <QWidget>
#include <functional>

// Installed once, before any window shows. The handler only wakes the event loop (through
// a pipe); the loop then closes the open modal windows, topmost first, and the main
// window, and calls quit (by default the application's quit). From then on messages are
// written to the error output and answered by their default at once, and a second signal
// ends the program without waiting.
void QuitOnSignals(QWidget* mainWindow, std::function<void()> quit = {});
// Called once the main window has been shown: a signal that came while it loaded closes it
// now (and quits); true then, and the caller leaves without an event loop.
bool StartUpOverQuitOnSignal();
