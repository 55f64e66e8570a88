#pragma once
// The multi-point QC test window. Only its settings and flags are used so far.
#include <QString>

inline bool gbooFrmMultiPointMeasureOpen = false;

namespace frmMultiPointMeasure {
// Takes the main window's judged reading into the running multi-point test.
void MaybeStoreMultiSpecAndMarkMultiSpecPass_NoPass();
}
inline int gintMultiPtCurrentPoint = 5;          // point (1..9) the next reading belongs to

// QC settings the main window restores at start-up.
inline int gintMultiPoints = 1;
inline double gdouY_UniformitySpec = 20;
inline double gdou_xyuv_UniformitySpec = 20;
inline double gdouTestWarningThreshold = 1000;
inline QString gvarOperator = "Op1";
inline QString gstrShift = "Sh1";
// Database files of the statistics buttons.
inline QString gvarDataBaseSetupPath1, gvarDataBaseSetupPath2, gvarDataBaseSetupPath3,
    gvarDataBaseSetupPath4, gvarDataBaseSetupPath5;

namespace frmMultiPointMeasure {
// Opens the window modally; returns when it has closed.
void ShowModal();
}
