// The gamma window's graph page, gamut chart, printouts and files.
#include "gamma/frmMeasGamma.h"

void frmMeasGamma::OpenGammaGraphPanel() {}
void frmMeasGamma::ShowTheGammaGraphs() {}
void frmMeasGamma::ShowCIE2Graph() {}
void frmMeasGamma::PrintGammaDataLog() {}
void frmMeasGamma::PrintGammaGraph(long) {}
void frmMeasGamma::btnSaveToText_Click() {}
void frmMeasGamma::btnRecallGammaFile_Click() {}
void frmMeasGamma::btnSaveToExcel_Click() {}
