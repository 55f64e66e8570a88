#include "patterns/FormPatGenControl.h"
#include "link/FormMyMessageBox.h"

void FormPatGenControl::Show() { ShowWindowNotAvailable("PC Video2 Pattern Generator", WindowStyle::Modeless); }
