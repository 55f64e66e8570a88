#include "qc/modMultiPoint.h"

void SetUpMultiSpecButtons() {}
