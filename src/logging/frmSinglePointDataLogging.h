#pragma once
// The single-point data logging window. Only what the main window's reading hand-off uses exists so far.

inline bool gbooFrmSinglePointDataLoggingIsOpen = false;

namespace frmSinglePointDataLogging {
void CheckIfPrintToSinglePointDataLoggingFormFromMain();
}
