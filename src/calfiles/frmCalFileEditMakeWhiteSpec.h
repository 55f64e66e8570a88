#pragma once
// The white-spec editor. Only what the reply dispatcher and the recall window use exists so far.

inline bool gbooFrmCalFileEditMakeWhiteSpecIsOpen = false;
// The editor filled the spec of the next stored file; otherwise a store copies the loaded file's.
inline bool gbooNewCalFileSpecFromEditor = false;

namespace frmCalFileEditMakeWhiteSpec {
// Fills the editor's white-spec boxes from the reading just taken.
void GotQ_WhiteNoFillIntoWhiteSpecTexts();
// "White" or "Color" captions by geColorOrMonoDisplayTypeForCal.
void SetWhitePoint_or_ColorSpec_Captions();
// Opens the window modally; returns when it has closed.
void ShowModal();
}
