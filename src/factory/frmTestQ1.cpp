/*
 * Opening Q1 only reports that the window is not available.
 */
#include "factory/frmTestQ1.h"
#include "link/FormMyMessageBox.h"

void frmTestQ1::ShowModal() { ShowWindowNotAvailable("Test Q1"); }
