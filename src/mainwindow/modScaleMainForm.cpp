#include "mainwindow/modScaleMainForm.h"

#include "flicker/modFFT_run.h"
#include "link/FormMyMessageBox.h"
#include "platform/CaughtReason.h"
#include "platform/DesktopMark.h"
#include "link/modSliderCalc.h"
#include "mainwindow/afrmMain.h"
#include "platform/SysInfo.h"
#include "platform/Twips.h"

#include <QMenuBar>
#include <QPushButton>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <stdexcept>
#include <vector>

namespace {

enum Prop { T, H, L, W, F, None };

// One block of the table: a control (an element of a control array by its index) and
// the entries of its properties. `order` is the order in which the rescale pass sets
// them; `stage` is the pass's step number where a new stage begins with this control.
struct Block {
    const char* name;
    int first;
    std::vector<Prop> entries;   // property of entry first + i; None = not recorded
    std::vector<Prop> order;
    double stage = -1;           // -1: same stage as the block before
    enum Kind { Normal, NotInPass, WhiteSpecFrame, LearnFrame } kind = Normal;
};

const std::vector<Prop> kA{T, H, L, W, F}, kB{T, F, H, L, W}, kC{T, H, L, W}, kD{T, None, H, L, W};
const std::vector<Prop> kSetOrder{T, F, H, L, W}, kShapeOrder{T, H, L, W};

Block A(const char* n, int i, double st = -1) { return {n, i, kA, kSetOrder, st}; }
Block B(const char* n, int i, double st = -1) { return {n, i, kB, kSetOrder, st}; }
Block C(const char* n, int i, double st = -1) { return {n, i, kC, kShapeOrder, st}; }
Block D(const char* n, int i, double st = -1) { return {n, i, kD, kShapeOrder, st}; }

// Every block at its fixed first entry, in index order (which is also the pass's order).
const std::vector<Block>& Blocks()
{
    static const std::vector<Block> blocks = [] {
        std::vector<Block> b{
            A("btn_dB", 6, 2.05), B("frmQ10LightsErr", 11, 2.1), B("opt_nm", 16, 2.2),
            C("ShapeAimingLights", 21, 3), A("btnExit2", 26), A("btnFlicker", 31), A("btnHold", 36),
            A("btnEIAJ_Discount", 41, 4), A("btnMeasure", 46), A("btnPercent", 51),
            {"btnContrastRatio", 56, {F, H, L, W, T}, kSetOrder},
            A("btnSetStandard", 61, 5), A("btnSignal", 66),
            {"CbxPercent", 71, {T, L, W, F}, {T, F, L, W}},
            A("Frame1", 75),
            A("frameColorTestButtons", 80, 6), A("frmDispMode", 85), A("frmCIE_opts", 90),
            {"frameFFT_menu", 95, {T, L, H, W, F}, {T, F, L, H, W}, 7},
            A("Label1", 100), A("LabelBigColorMenu", 105),
            {"lbl_fL_cd", 110, {F, T, H, L, W}, kSetOrder},
            A("lblCurrentCalFile", 115, 8), A("lblMeasure", 120), A("lblSliderVal1", 125), A("lblSliderVal2", 130),
            A("lblSliderVal3", 135), A("lblVal1", 140), A("lblVal2", 145),
            A("lblVal3", 150, 9), A("opt_KduvY", 155), A("opt_RGB", 160), A("opt_xyY", 165),
            A("btn_CIE_BigChart", 170), A("btn_CIE_MagnifiedChart", 175), A("btn_CIE_BarChart", 180),
            A("picColorBar", 185), A("picFFT", 190, 10), A("picCIE", 195),
            A("picPeakList", 200, 11), {"opt_Lab", 205, {F, T, H, L, W}, {F, T, H, L, W}},
            B("labelAimingLightMsg1", 210), {"txbVal1", 215, {T, L, W, F, H}, {T, F, L, W, H}},
            {"txbVal2", 220, {T, L, W, F, H}, {T, F, L, W, H}, 12}, {"txbVal3", 225, {T, L, W, F, H}, {T, F, L, W, H}},
            B("txtCurrentMainFormCalFileName", 230),
            B("txtCurrentMainFormCalFileNo", 235, 13), A("txtAverageCnt", 240), C("shpCommFlash2", 245), C("Shape1", 249),
            C("Shape2", 253, 14), C("Shape3", 257), C("Shape6", 261),
            C("Shape7", 265, 15), C("shapeInnerScope", 269), C("Shape10", 273), C("shpOuterBezel", 277),
            C("shpMidBezel", 281), C("shpInnerBezel", 285),
            B("txtPassNoPass", 293, 16), A("btnMeasGamma", 298), B("opt_uvY", 303),
            B("labelQuickSpec", 308, 17), B("btnPelkQuick1", 313), B("btnPelkQuick2", 318), B("btnPelkQuick3", 323),
            B("frmQuickSpec", 328),
            B("FrameFFT_speed", 334, 18), B("btnMainFFT_speed_5", 339), B("btnMainFFT_speed_6", 344),
            B("btnMainFFT_speed_7", 349),
            B("btnMainFFT_speed_8", 354, 19), B("btnMainFFT_speed_9", 359), B("FrameSmoothing", 364),
            B("btnMainFFT_SmoothingOff", 369), B("btnMainFFT_SmoothingOn", 374),
            B("FrameMainFormFFT_cosine", 379, 20), B("btnMainFFT_CosineOff", 384), B("btnMainFFT_CosineOn", 389),
            B("FrameRangeSelect", 394, 21), B("btnRangeSelect_0", 399), B("btnRangeSelect_1", 404),
            B("btnRangeSelect_2", 409), B("btnRangeSelect_3", 414),
            B("btnRangeSelect_4", 419, 22), B("btnRangeSelect_5", 424), B("btnRangeSelect_6", 429),
            B("LabelWhiteBalance", 434, 23), B("btnColorGamut", 439), B("btnTemporaryWhite", 444), B("LabelTduv2", 449),
            B("TextDegK_or_x", 454), B("Text_duv_or_y", 459),
            B("FrameWindowSize", 464, 24), B("LabelLarger", 469), B("LabelSmaller", 474),
            {"FrameWhiteSpec", 479, {None, F, H, None, W}, {T, F, H, L, W}, 25, Block::WhiteSpecFrame},
            B("LabelMainFormWhiteSpecFilename", 484), B("TextWhiteSpecFileName", 490),
            B("LabelMainFormWhiteSpec1", 495, 26), B("TextWhiteSpec1", 500), B("LabelMainFormWhiteSpec2", 505),
            B("TextWhiteSpec2", 510), B("LabelMainFormWhiteSpec3", 515), B("TextWhiteSpec3", 520),
            B("LabelMainFormWhiteTolerance1", 525, 27), B("TextWhiteSpecTolerance1", 530),
            B("LabelMainFormWhiteTolerance2", 535),
            B("TextWhiteSpecTolerance2", 540, 28), B("BtnLearnWhiteSpec", 545), B("btnUseWhiteSpecFromHead", 550),
            D("ShapeTempWhPtOuterFrame", 555, 29), D("ShapeTempWhPtInnerFrame", 560), B("LabelLargeWhiteSpec", 565),
            B("labelAimingLightMsg1", 570),
            {"FrameLearnWhitePoint", 575, kB, {H, T, F, W, L}, 30, Block::LearnFrame},
            D("ShapeLearnWhiteFrameBlack", 580), D("ShapeFrameLearnWhitePointBeige", 585),
            B("LabelWhitePointLearn", 590), B("LabelExplainTempWhitePoint", 595), B("btnLearnWhite", 600),
            B("btnUnlockWhiteForEdit", 605, 31), B("btnGetTempWhiteFromFile", 610), B("btnSaveTempWhiteToFile", 615),
            B("btnWhitePointLearnDone", 620),
            B("btnSetCalFileZeroWhiteSpec", 625, 32), B("Btn_LHc", 630), B("lblSlider2Val3", 635),
            B("btnCIE_ThreeChart", 640), B("PicSmallYColorBar", 645), B("pic_CIE_Magnified", 650),
        };
        // The chart pictures are placed by the chart layout, not by the pass.
        for (Block& x : b)
            if (QByteArray(x.name) == "picColorBar" || QByteArray(x.name) == "picCIE"
                || QByteArray(x.name) == "pic_CIE_Magnified")
                x.kind = Block::NotInPass;
        return b;
    }();
    return blocks;
}

QWidget* Control(const char* name)
{
    auto* w = MainForm().findChild<QWidget*>(name);
    if (!w)
        throw std::runtime_error(std::string("no control ") + name);
    return w;
}

// Single-precision value to a whole number, a half to the even neighbour.
long RoundHalfEven(double v) { return long(std::nearbyint(v)); }

float Get(QWidget* w, Prop p)
{
    switch (p) {
    case T: return TopOf(w);
    case H: return HeightOf(w);
    case L: return LeftOf(w);
    case W: return WidthOf(w);
    default: return 0;
    }
}

void SetGeometry(QWidget* w, Prop p, double twips)
{
    static const TwipsProp kMap[] = {TwipsProp::Top, TwipsProp::Height, TwipsProp::Left, TwipsProp::Width};
    SetTwips(w, kMap[p], twips);
}

// Value rules of the pass: a position or size becomes the nearest single-precision value
// of entry x factor; a font size the whole part of it.
double Scaled(long entry) { return double(float(double(entry) * gsinSizeFactor)); }
int ScaledFont(long entry) { return int(std::floor(double(entry) * gsinSizeFactor)); }

void SetFromEntry(QWidget* w, Prop p, long entry)
{
    if (p == F)
        SetFontSize(w, ScaledFont(entry));
    else
        SetGeometry(w, p, Scaled(entry));
}

} // namespace

void SaveOriginalScaleSize_afrmMain()
{
    afrmMain& f = MainForm();
    ScaleSize[1] = RoundHalfEven(TopOf(f.shpOuterScope));
    ScaleSize[2] = RoundHalfEven(HeightOf(f.shpOuterScope));
    ScaleSize[3] = RoundHalfEven(LeftOf(f.shpOuterScope));
    ScaleSize[4] = RoundHalfEven(WidthOf(f.shpOuterScope));
    // Font sizes are taken to four decimals first, as the font object reports them.
    ScaleSize[5] = RoundHalfEven(std::round(FontSizeOf(&f) * 1e4) / 1e4);
    for (const Block& b : Blocks()) {
        QWidget* w = Control(b.name);
        for (size_t i = 0; i < b.entries.size(); ++i) {
            const Prop p = b.entries[i];
            if (p == None)
                continue;
            ScaleSize[b.first + i] = p == F ? RoundHalfEven(std::round(FontSizeOf(w) * 1e4) / 1e4) : RoundHalfEven(Get(w, p));
        }
    }
    // The colour-test frame's place and the flicker menu's place as the load set them aside.
    ScaleSize[80] = gintColorTestButtonsFrameTop;
    ScaleSize[82] = gintColorTestButtonsFrameLeft;
    ScaleSize[95] = gintFFT_MenuFrameTop;
    ScaleSize[96] = gintFFT_MenuFrameLeft;
}

void SaveDesignScaleSize_afrmMain() { SaveOriginalScaleSize_afrmMain(); }

namespace {
// Nothing before the window manager has framed the window.
QMargins FrameMargins(const QWidget& w)
{
    const QWindow* handle = w.windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}
} // namespace

double MainFormExtraWidth()
{
    const QMargins frame = FrameMargins(MainForm());
    return std::max(kMainFormExtraWidth, double(frame.left() + frame.right()) * kTwipsPerPixel);
}

double MainFormExtraHeight()
{
    afrmMain& f = MainForm();
    const QMargins frame = FrameMargins(f);
    const int bar = f.menuBar()->isHidden() ? 0 : f.menuBar()->sizeHint().height();
    return std::max(kMainFormExtraHeight, double(frame.top() + frame.bottom() + bar) * kTwipsPerPixel);
}

double WorkAreaRatio()
{
    if (ScaleSize[4] == 0 || ScaleSize[2] == 0)
        throw std::domain_error("division by zero");
    const double byWidth = (double(SysInfo::WorkAreaWidth()) - MainFormExtraWidth()) / double(ScaleSize[4]);
    const double byHeight = (double(SysInfo::WorkAreaHeight()) - MainFormExtraHeight()) / double(ScaleSize[2]);
    return std::min(byWidth, byHeight);
}

void KeepMainFormOnWorkArea()
{
    afrmMain& f = MainForm();
    const QRect area = SysInfo::WorkArea();
    if (area.isEmpty())
        return;
    const QRect r = f.frameGeometry();
    // The left and top edges win where the window is larger than the work area.
    const int x = std::max(area.left(), std::min(r.left(), area.left() + area.width() - r.width()));
    const int y = std::max(area.top(), std::min(r.top(), area.top() + area.height() - r.height()));
    if (QPoint(x, y) != r.topLeft())
        f.move(x, y);
}

void ScaleSize_afrmMain()
{
    afrmMain& f = MainForm();
    double step = 0;
    try {
        if (gsinSizeFactor > kMaxSizeFactor)
            gsinSizeFactor = kMaxSizeFactor;
        if (gsinSizeFactor < kMinSizeFactor)
            gsinSizeFactor = kMinSizeFactor;
        const bool fillsTheWorkArea = gsinSizeFactor == WorkAreaRatio();
        if (fillsTheWorkArea) {
            SetTwips(&f, TwipsProp::Top, 0);
            SetTwips(&f, TwipsProp::Left, 0);
        }
        step = 1;
        for (Prop p : kShapeOrder)
            SetFromEntry(f.shpOuterScope, p, ScaleSize[1 + p]);   // entries 1-4: Top, Height, Left, Width
        // At the work-area ratio the window is as wide as the work area. Where the screen's
        // height held the factor lower, the outline alone is widened to it, the controls keep
        // the factor's places.
        const double extraWidth = MainFormExtraWidth();
        const double shortOfTheWidth = SysInfo::WorkAreaWidth() - (double(WidthOf(f.shpOuterScope)) + extraWidth);
        if (fillsTheWorkArea && shortOfTheWidth > kTwipsPerPixel / 2.0)
            SetTwips(f.shpOuterScope, TwipsProp::Width, double(SysInfo::WorkAreaWidth()) - extraWidth);
        step = 2;
        if (TopOf(&f) < 0)
            SetTwips(&f, TwipsProp::Top, 0);
        step = 2.01;
        SetFontSize(&f, ScaledFont(ScaleSize[5]));
        step = 2.02;
        SetTwips(&f, TwipsProp::Height, double(HeightOf(f.shpOuterScope)) + MainFormExtraHeight());
        step = 2.03;
        if (LeftOf(&f) < 0)
            SetTwips(&f, TwipsProp::Left, 0);
        step = 2.04;
        SetTwips(&f, TwipsProp::Width, double(WidthOf(f.shpOuterScope)) + extraWidth);

        for (const Block& b : Blocks()) {
            if (b.stage >= 0)
                step = b.stage;
            if (b.kind == Block::NotInPass)
                continue;
            QWidget* w = Control(b.name);
            auto entryOf = [&b](Prop p) {
                for (size_t i = 0; i < b.entries.size(); ++i)
                    if (b.entries[i] == p)
                        return ScaleSize[b.first + i];
                throw std::logic_error("no entry");
            };
            for (Prop p : b.order) {
                if (b.kind == Block::WhiteSpecFrame && (p == T || p == L)) {
                    // Always at the colour-test frame's place, as rescaled above.
                    SetGeometry(w, p, Get(f.frameColorTestButtons, p));
                } else if (b.kind == Block::LearnFrame && p == T) {
                    SetGeometry(w, T, double(float((HeightOf(&f) - HeightOf(w)) / 2)));
                } else if (b.kind == Block::LearnFrame && p == L) {
                    // Its right edge a tenth of its width left of the white-spec panel.
                    SetGeometry(w, L, double(LeftOf(f.FrameWhiteSpec)) - 1.1 * double(WidthOf(w)));
                } else {
                    SetFromEntry(w, p, entryOf(p));
                }
            }
            if (QByteArray(b.name) == "picFFT") {
                InitFlickerGraphGeometry();
                f.SizeAndPositionMainFormPicBoxesForMfgOr3GraphCal();
            }
        }
        step = 33;
        // "Tell current white spec" has no entries of its own; it keeps its design place
        // under the restore button, so that it grows with the panel instead of lying over it.
        QWidget* tell = f.btnPrintCurrentlyUsedWhiteValues;
        QWidget* restore = f.btnUseWhiteSpecFromHead;
        SetFontSize(tell, std::max(1, int(std::floor(FontSizeOf(restore)))));
        SetTwips(tell, TwipsProp::Left, LeftOf(restore));
        SetTwips(tell, TwipsProp::Width, WidthOf(restore));
        SetTwips(tell, TwipsProp::Height, HeightOf(restore));
        SetTwips(tell, TwipsProp::Top, double(TopOf(restore)) + 25 * kTwipsPerPixel * gsinSizeFactor);
        // The adjustment advice has no entries either; it stays under the colour bar.
        QWidget* advice = f.txtPotAdvice;
        QWidget* bar = f.picColorBar;
        SetFontSize(advice, std::max(1, int(std::floor(FontSizeOf(f.txtCurrentMainFormCalFileName)))));
        SetTwips(advice, TwipsProp::Left, LeftOf(bar));
        SetTwips(advice, TwipsProp::Width, WidthOf(bar));
        SetTwips(advice, TwipsProp::Height, 22 * kTwipsPerPixel * gsinSizeFactor);
        SetTwips(advice, TwipsProp::Top, double(TopOf(bar) + HeightOf(bar)) + 48 * kTwipsPerPixel * gsinSizeFactor);
        if (geGraphMode == 1 || geGraphMode == 2)
            LayoutSpecSliders();
        step = 34;
    } catch (...) {
        const int state = f.isMinimized() ? 1 : f.isMaximized() ? 2 : 0;
        ShowText(WithCaughtReason("error in subroutine ScaleSize_afrmMain Error No: " + QString::number(step)), vbOKOnly);
        ShowText("afrmMain.WindowState: " + QString::number(state), vbOKOnly);
        ShowText("ScaleSize(5): " + QString::number(ScaleSize[5]), vbOKOnly);
        ShowText("gsinSizeFactor: " + GeneralText(gsinSizeFactor), vbOKOnly);
    }
}

void MakeFlickerButtonActive(bool enabled)
{
    try {
        MainForm().btnFlicker->setEnabled(enabled);
    } catch (...) {
        ShowText(WithCaughtReason("error in subroutine MakeFlickerButtonActive"), vbOKOnly);
    }
}
