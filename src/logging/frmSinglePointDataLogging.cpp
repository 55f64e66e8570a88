#include "logging/frmSinglePointDataLogging.h"

void frmSinglePointDataLogging::CheckIfPrintToSinglePointDataLoggingFormFromMain() {}
