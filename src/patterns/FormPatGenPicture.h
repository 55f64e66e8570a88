#pragma once
// The window that shows the PC test patterns full screen. Only what the drawing calls exists so far.

namespace FormPatGenPicture {
// The box colour and size panel of pattern 21.
void ShowFrame_SmBoxDataAndControls(bool visible);
}
