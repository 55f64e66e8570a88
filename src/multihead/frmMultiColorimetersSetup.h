#pragma once
// The station's setup window: measurement type, layout, display options and every box's
// limits. Only what the station window uses exists so far.

namespace frmMultiColorimetersSetup {
// Shows the window modally; returns when it is closed.
void ShowModal();
}
