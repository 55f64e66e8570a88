// What the station measures and how each box shows it.
#include "multihead/frmMultiColorimeters.h"

#include <QLineEdit>

void frmMultiColorimeters::GotxyYMeasForMultiColorimeterNowParseIt(int) {}

void frmMultiColorimeters::ParseFFTMultiResponse(int) {}

void frmMultiColorimeters::ClearAllData()
{
    for (int k = 1; k <= kStationBoxes; ++k) {
        textMultiClmtr_x[k]->clear();
        textMultiClmtr_y[k]->clear();
        textMultiClmtr_L[k]->clear();
        TextFFTval[k]->clear();
        textFreq[k]->clear();
    }
}
