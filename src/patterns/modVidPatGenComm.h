#pragma once
// The pattern generator's link. Only the entry point of the main window's timer exists so far.

inline bool gbooVPGCommPortOpen = false;
inline int giVPGCommPortNo = 0;

// One tick of the pattern generator's reply collection.
void VPGCommAccumTimerSub();
