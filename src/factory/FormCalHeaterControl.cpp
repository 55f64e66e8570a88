#include "factory/FormCalHeaterControl.h"
#include "link/FormMyMessageBox.h"

void FormCalHeaterControl::ShowModal() { ShowWindowNotAvailable("Form Cal Heater and OL462 Control"); }
