#include "calfiles/frmCalFileEditMakeWhiteSpec.h"

void frmCalFileEditMakeWhiteSpec::GotQ_WhiteNoFillIntoWhiteSpecTexts() {}
void frmCalFileEditMakeWhiteSpec::SetWhitePoint_or_ColorSpec_Captions() {}
