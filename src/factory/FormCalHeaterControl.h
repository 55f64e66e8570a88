#pragma once
// The calibration heater and light-source window. Only its opener exists so far.

namespace FormCalHeaterControl {
// Opens the window modally; returns when it has closed.
void ShowModal();
}
