// The main window's flicker controls as the restored settings set them. The controls
// come with the flicker view; until then these have nothing to show or hide.
#include "flicker/modFFT_run.h"

void LockOrUnlockFreqRolloffOnMainForm() {}
void TurnFFT_Discount_Off() {}
void TurnFFT_Discount_On() {}
void ShowOrHideFFT_rateButtons() {}
void ShowOrHideFFT_FFT_cosineBtnsOnMainForm() {}
void ShowOrHideFFT_FFT_smoothingBtnsOnMainForm() {}
