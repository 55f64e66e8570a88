#pragma once
// The reference instrument setup window. Only its open flag is used so far.

inline bool gbooFrmCalFileMakeRefClmtrSetupIsOpen = false;
