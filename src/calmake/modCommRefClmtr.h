#pragma once
// The reference instrument's link. Only the entry points the main window's timers call exist so far.

// One tick of the reference instrument's reply collection.
void RefClmtrCommAccumTimerSub();
// The next start-up step of the PR-650.
void PR650StartupSequence();
