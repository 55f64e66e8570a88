#pragma once
// Only what the head link uses of this window exists so far.
#include <QString>

inline bool gbooFrmCalFileRecallIsOpen = false;

namespace frmCalFileRecall {
// Sets the window's progress bar from the bytes received so far of the name list.
void UpdateMtrxLoadProgressBar();
// A recalled file: its number and name in the window, and the settings "CalFileNo", "CalFileName".
void PrintOneCalFileNameToScreen(const QString& name);
// The window's white-spec frame from gC and the multi-spec count.
void InitializeFrameExamineWhiteSpec();
void SetWhitePoint_or_ColorSpec_Captions();
// Selects entry 0, the factory default file, in the window's list lstMatrixCal.
void SelectFactoryDefaultEntry();
}
