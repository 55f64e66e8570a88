/*
 * Writes -99, the no-data mark, into steps 0..255 of each colour.
 */
#include "gamma/modGammaStepData.h"

void ResetGammaYData()
{
    for (GammaStepRow& row : gYGammaVal)
        std::fill(row.begin(), row.begin() + 256, -99.0);
}
