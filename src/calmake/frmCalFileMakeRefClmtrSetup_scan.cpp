// The PR-650's spectral scans in the setup window.
#include "calmake/frmCalFileMakeRefClmtrSetup.h"

// The scans are not part of this version: the buttons are laid out and do nothing.
void frmCalFileMakeRefClmtrSetup::BtnPR650_1color_SpectralScan_Click() {}
void frmCalFileMakeRefClmtrSetup::BtnPR650_4color_SpectralScan_Click() {}
void frmCalFileMakeRefClmtrSetup::SendPR650_ScanCmd() {}
void frmCalFileMakeRefClmtrSetup::PauseOK_NowSendPR650_ScanCmd() {}
void frmCalFileMakeRefClmtrSetup::GraphSpectralScan() {}
