#pragma once
// The white-spec editor. Only what the reply dispatcher uses exists so far.

inline bool gbooFrmCalFileEditMakeWhiteSpecIsOpen = false;

namespace frmCalFileEditMakeWhiteSpec {
// Fills the editor's white-spec boxes from the reading just taken.
void GotQ_WhiteNoFillIntoWhiteSpecTexts();
// "White" or "Color" captions by geColorOrMonoDisplayTypeForCal.
void SetWhitePoint_or_ColorSpec_Captions();
}
