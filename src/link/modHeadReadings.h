#pragma once
// Readings of the head as the runs that take them through the main window see them: a reading
// is one parsed from the head's reply, not a redisplay of values already shown (another display
// mode, a re-hook-up's zeroed values); values held from before the head was lost or re-hooked
// are no reading of the head now linked; and such a run needs a port for the head.
inline long glngHeadReadingsParsed = 0;        // readings parsed from the head's replies
inline long glngHeadReadingsShown = 0;         // the last of them the main window showed
inline bool gbooShownIsNewHeadReading = false; // the main window's last show was a new reading
inline bool gbooHeldReadingIsLive = false;     // the values held are a reading of the head now linked

void NoteHeadReadingParsed();
// The main window shows the values held: a new reading, or a redisplay.
void NoteMainWindowShow();
// The head was lost or is hooked up anew: the values held are not its reading.
void ForgetHeldHeadReading();
// True when a port is chosen for the head; else the one message Measure gives.
bool IsHeadPortChosenOrSay();
