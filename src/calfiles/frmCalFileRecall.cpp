#include "calfiles/frmCalFileRecall.h"

void frmCalFileRecall::UpdateMtrxLoadProgressBar() {}
void frmCalFileRecall::PrintOneCalFileNameToScreen(const QString&) {}
void frmCalFileRecall::InitializeFrameExamineWhiteSpec() {}
void frmCalFileRecall::SetWhitePoint_or_ColorSpec_Captions() {}
void frmCalFileRecall::SelectFactoryDefaultEntry() {}
