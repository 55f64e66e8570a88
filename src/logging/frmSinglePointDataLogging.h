#pragma once
// The single-point data logging window. Only what the main window's reading hand-off uses exists so far.

inline bool gbooFrmSinglePointDataLoggingIsOpen = false;

namespace frmSinglePointDataLogging {
void CheckIfPrintToSinglePointDataLoggingFormFromMain();
}

namespace frmSinglePointDataLogging {
// Shows the window modeless; when it is open already it only comes to the front.
void Show();
}
