#include "link/modUserCalRecord.h"

#include "calmake/FormCalFileMakeGeneral.h"
#include "colour/frmKelvinCalculator.h"

bool IsFactoryModeForOneDisplayType()
{
    return gbooFactoryMenusVisible && geOlvanAutoSelectCalDisplayType != 12;
}
