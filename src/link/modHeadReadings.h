#pragma once
// Readings of the head as the runs that take them through the main window see them: a reading
// is one parsed from the head's reply, not a redisplay of values already shown (another display
// mode, a re-hook-up's zeroed values); values held from before the head was lost or re-hooked
// are no reading of the head now linked; and such a run needs a port for the head.
inline long glngHeadReadingsParsed = 0;        // readings parsed from the head's replies
inline long glngHeadReadingsShown = 0;         // the last of them the main window showed
inline bool gbooShownIsNewHeadReading = false; // the main window's last show was a new reading
inline bool gbooHeldReadingIsLive = false;     // the values held are a reading of the head now linked

inline long glngHeadReadingsFlagged = 0;       // replies the head flagged, taken as no reading
inline bool gbooShownAfterFlaggedReading = false; // the main window's last show followed one

// A reading's error byte that says the reading is bad: anything but "0" (none) and "L" (the aiming
// lights on, which the head still measures through). Such a reading is not taken: its values are
// not kept, shown, logged, saved or averaged; the link gives up after a few in a row.
bool IsFlaggedErrorByte(int errorByte);
void NoteHeadReadingParsed();
void NoteHeadReadingFlagged();
// The main window shows the values held: a new reading, or a redisplay.
void NoteMainWindowShow();
// The head was lost or is hooked up anew: the values held are not its reading.
void ForgetHeldHeadReading();
// True when a port is chosen for the head; else the one message Measure gives.
bool IsHeadPortChosenOrSay();

// The exchange the newest reading parsed answers (see modCommCode.h).
inline long glngHeadReadingExchange = 0;
// A run's step begins: the mark is the newest exchange asked for, so only readings of later
// requests count for the step.
long HeadStepMark();
// The reading in hand answers a request asked for after the mark, on the link now alive.
bool IsReadingOfRequestAfter(long stepMark);
// The reply in hand answers a request asked for after the mark.
bool IsReplyToRequestAfter(long stepMark);
// True when a run can take readings of the head: a port chosen and open, the head's start-up
// string and matrix in; else the one message the run gives, naming what to do.
bool IsHeadReadyForARunOrSay();
