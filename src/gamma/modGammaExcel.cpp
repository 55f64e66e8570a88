#include "modGammaExcel.h"

// Until the workbook writer exists the report is not written.
void StoreToExcel(long&, GammaDataArray&, short&, short&, short&) {}
