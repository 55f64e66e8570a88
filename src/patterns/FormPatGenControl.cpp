#include "patterns/FormPatGenControl.h"
#include "link/FormMyMessageBox.h"

void FormPatGenControl::Show() { ShowWindowNotAvailable("PC Video2 Pattern Generator", WindowStyle::Modeless); }
void FormPatGenControl::SetSlider1Value(long) {}
void FormPatGenControl::EnableTimerPatternGenFlop() {}
