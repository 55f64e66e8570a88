#include "multihead/frmMultiColorimeters.h"

void frmMultiColorimeters::ShowModal() {}
