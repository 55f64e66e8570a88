#pragma once
// Multi-point QC services. Only what the calibration-file loading calls exists so far.

// Shows the multi-spec slot buttons for the loaded file's number of specs.
void SetUpMultiSpecButtons();
// Customer quick-spec buttons: codes 1..3 choose a white-spec slot, 4 shows the frame.
void PelkQuickSelectMultiSpec(short code);
