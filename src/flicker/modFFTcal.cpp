#include "flicker/modFFTcal.h"

#include "link/FormMyMessageBox.h"

void ClearFFTCalRangeArrays() {}

void LoadThisStartupBStringToFFTCalRange(QByteArray& block, int& /*flag*/)
{
    if (block.size() != 384)
        ShowText("string length is not 384", vbOKOnly);
}

void VerifyFFTCalArrays(int& /*which*/) {}
