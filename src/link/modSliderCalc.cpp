#include "link/modSliderCalc.h"

// The slider shapes come with the chart panels; until then there is nothing to place.
void LayoutSpecSliders() { ++glngLayoutSpecSlidersCalls; }
