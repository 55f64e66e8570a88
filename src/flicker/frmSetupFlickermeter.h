#pragma once
// The flicker meter setup window. Only its open flag is used so far.

inline bool gbooFrmSetupFlickermeterIsOpen = false;
