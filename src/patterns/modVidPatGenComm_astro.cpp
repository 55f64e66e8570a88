// The Astro VG hook-up chain and colour frames.
#include "patterns/modVidPatGenComm.h"

void ConnectAstroVG() {}
void SetAstroVG_Color(int, int, int) {}
void AstroPingReceiveNowSetProgram() {}
void AstroProgramResponseNowGetHDisplaySize() {}
void AstroVG870_HSizeReceivedNowGetVDisplaySize() {}
void AstroVSizeReceivedNowEraseWindow() {}
void AstroWindowErasedNowDrawWindow() {}
void AstroWindowSetNowSndColorCmd() {}
void AstroWindowColorCmdSntNowSendColorData() {}
void AstroColorDataSntNowMakeBoolOK() {}
