#pragma once
// A logout, a shutdown or Ctrl+C (SIGTERM, SIGHUP, SIGINT) ends the program the way its
// close box does, so every window's unload runs: the heater switched off, the generator
// signed off, the settings saved.
#include <QWidget>
#include <functional>

// The dispositions the program sets first thing, for the whole process: a file-size limit
// (ulimit -f) must not end the program at its first write past it, with the file half
// written; ignored, the write fails with EFBIG and the writer says "File too large" and
// keeps the earlier file whole. The program's tools and the test programs start with it too.
void SetProgramSignalDispositions();

// Installed once, before any window shows. The handler only wakes the event loop (through
// a pipe); the loop then closes the open modal windows, topmost first, and the main
// window, and calls quit (by default the application's quit). From then on messages are
// written to the error output and answered by their default at once, and a second signal
// ends the program without waiting.
void QuitOnSignals(QWidget* mainWindow, std::function<void()> quit = {});
// Called once the main window has been shown: a signal that came while it loaded closes it
// now (and quits); true then, and the caller leaves without an event loop.
bool StartUpOverQuitOnSignal();
