// The test window's archives of the QC database and its tab-delimited exports.
#include "qc/frmMultiPointMeasure.h"

void frmMultiPointMeasure::GetFileNameThenArchiveAndClearDatabase(bool) {}

void frmMultiPointMeasure::ArchiveClearSaveExcelY_DB() {}

void frmMultiPointMeasure::ExportDataChosenToTabDelimitedFile(int, bool& ok) { ok = false; }
