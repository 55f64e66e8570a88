/*
 * Records the last full-field colour asked of an external pattern generator and counts the calls,
 * sending nothing.
 */
#include "calmake/modCalMakePatGen.h"

void SetExternalPatGenColor(int red, int green, int blue)
{
    giLastExternalPatGenRed = red;
    giLastExternalPatGenGreen = green;
    giLastExternalPatGenBlue = blue;
    ++giExternalPatGenColorCalls;
}
