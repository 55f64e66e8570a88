#pragma once
// The report table of a gamma or gamut run: header facts, a block of every step per colour,
// normalised luminance, coverage of four standards and the contrast, cell by cell as the
// report sheet takes it; and the command that builds it and hands it to the workbook writer.
#include "gamma/modGammaExcel.h"

// The build sets the coverage percentages the workbook writer declares (gdou..._GamutPercent).

// The table of the last run for the custom test number and the run's test type (which
// series the gamma fit takes); throws on a fault (a step count out of range, say).
GammaDataArray BuildGammaReportTable(long customTestNumber, long testType);
// Builds the table and hands it to StoreToExcel; a fault is reported and nothing is written.
void LoadDataArrayWithGammaA_DataAndSaveToExcel(long& customTestNumber);
// 0 the report above; 1 the second custom test, which does nothing yet; others nothing.
void DoGammaCustomTest(long& customTestNumber);
void GammaCustomTestB(long& customTestNumber);
