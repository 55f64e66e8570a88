// The chart panels beside the reading: which pictures the chart kind shows and where,
// from the picture layout recorded at load, times the size factor. The drawing of the
// charts is added with the chart Parts.
#include "link/FormMyMessageBox.h"
#include "link/modSliderCalc.h"
#include "mainwindow/afrmMain.h"
#include "platform/Twips.h"

#include <cmath>

namespace {

// Top, font size, Height, Left, Width from five layout entries (a font entry of 0 is
// not set); positions times the factor, the font its whole part.
void Place(QWidget* w, int top, int font, int height, int left, int width)
{
    const auto& g = glngCIEPictureLayout;
    const double k = gsinSizeFactor;
    SetTwips(w, TwipsProp::Top, g[top] * k);
    if (font)
        SetFontSize(w, std::max(1, int(std::floor(g[font] * k))));
    SetTwips(w, TwipsProp::Height, g[height] * k);
    SetTwips(w, TwipsProp::Left, g[left] * k);
    SetTwips(w, TwipsProp::Width, g[width] * k);
}

} // namespace

void afrmMain::SizeAndPositionMainFormPicBoxesForMfgOr3GraphCal()
{
    try {
        for (QWidget* w : {picCIE, PicSmallYColorBar, picColorBar, pic_CIE_Magnified})
            w->hide();
        if (geGraphMode == 3) {
            Place(picCIE, 12, 13, 14, 15, 16);
            Place(pic_CIE_Magnified, 22, 23, 24, 25, 26);
            picColorBar->setProperty("BorderStyle", 1);
            Place(picColorBar, 17, 18, 14, 20, 16);
        } else {
            Place(picCIE, 1, 2, 3, 4, 5);
            Place(pic_CIE_Magnified, 1, 11, 3, 4, 5);
            Place(picColorBar, 6, 7, 8, 9, 10);
        }
        const bool single = geGraphMode == 1 || geGraphMode == 2;
        PicSmallYColorBar->setVisible(single);
        picColorBar->setVisible(!single);
        switch (geGraphMode) {
        case 0: picColorBar->show(); frameColorTestButtons->show(); break;
        case 1: picCIE->show(); PicSmallYColorBar->show(); frameColorTestButtons->show(); break;
        case 2: pic_CIE_Magnified->show(); PicSmallYColorBar->show(); frameColorTestButtons->show(); break;
        case 3: picCIE->show(); pic_CIE_Magnified->show(); picColorBar->show(); frameColorTestButtons->hide(); break;
        default: break;
        }
        LayoutSpecSliders();
        picCIE->setProperty("AutoRedraw", true);
    } catch (...) {
        ShowText("error in subroutine SizeAndPositionMainFormPicBoxesForMfgOr3GraphCal", vbOKOnly);
    }
}
