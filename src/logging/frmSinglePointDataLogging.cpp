#include "logging/frmSinglePointDataLogging.h"
#include "link/FormMyMessageBox.h"

void frmSinglePointDataLogging::CheckIfPrintToSinglePointDataLoggingFormFromMain() {}

void frmSinglePointDataLogging::Show() { ShowWindowNotAvailable("Single Point Data Logging", WindowStyle::Modeless); }
