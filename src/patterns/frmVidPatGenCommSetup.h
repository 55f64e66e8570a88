#pragma once
// The pattern generator setup window. Only its open flag is used so far.

inline bool gbooFrmVidPatGenCommSetupIsOpen = false;
