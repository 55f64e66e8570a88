// The reading display of the main window.
#include "mainwindow/afrmMain.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"

void afrmMain::MatrixMultiplyAndPrintxyYToScreen()
{
    double cor[3];
    for (int r = 1; r <= 3; ++r) {
        cor[r - 1] = gA[MatIdx(r, 1)] * gdouRawX + gA[MatIdx(r, 2)] * gdouRawY + gA[MatIdx(r, 3)] * gdouRawZ;
        // Tiny negatives of a dark reading show as 0.
        if (!gbooShowBlackYnegative && cor[r - 1] > -0.01 && cor[r - 1] < 0)
            cor[r - 1] = 0;
    }
    gdou_cor_X = cor[0];
    gdou_cor_Y = cor[1];
    gdou_cor_Z = cor[2];
    gsin_cor_L = gdou_cor_Y;
}

void afrmMain::AverageReadingIntoTemporaryWhiteSpec() {}
void afrmMain::HideFFTDisplay() {}
void afrmMain::ShowColorMeasurementDisplay() {}
void afrmMain::HideColorMeasurementDisplay() {}
void afrmMain::ShowFFTDisplay() {}
