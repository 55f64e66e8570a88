// The 22 PC test patterns.
#include "link/FormMyMessageBox.h"
#include "patterns/FormPatGenControl.h"
#include "patterns/FormPatGenPicture.h"
#include "patterns/ModPatGenFastDraw.h"
#include "platform/CaughtReason.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace {
using DrawRoutine = void (*)(PatGenDraw&);
// Indexed by pattern number; DrawPatGenPattern checks the range 0..21 before indexing.
constexpr DrawRoutine kRoutines[22] = {
    DrawPic0,  DrawPic1,  DrawPic2,  DrawPic3,  DrawPic4,  DrawPic5,  DrawPic6,  DrawPic7,
    DrawPic8,  DrawPic9,  DrawPic10, DrawPic11, DrawPic12, DrawPic13, DrawPic14, DrawPic15,
    DrawPic16, DrawPic17, DrawPic18, DrawPic19, DrawPic20, DrawPic21};

// The colour bars of both SMPTE patterns, left to right: each channel's fraction
// (0 is the channel's black level).
struct Bar {
    double r, g, b;
};
constexpr Bar kBars[9] = {{0.4, 0.4, 0.4},   {0.75, 0.75, 0.75}, {0.75, 0.75, 0}, {0, 0.75, 0.75}, {0, 0.75, 0},
                          {0.75, 0, 0.75},   {0.75, 0, 0},       {0, 0, 0.75},    {0.4, 0.4, 0.4}};

QRgb BarColour(const PatGenLevels& lv, const Bar& bar)
{
    return PatGenRGB(ChannelAt(lv.br, lv.Lr, bar.r), ChannelAt(lv.bg, lv.Lg, bar.g), ChannelAt(lv.bb, lv.Lb, bar.b));
}

void SetGunPen(PatGenDraw& d)
{
    // Lines and circles use pen().fore, so the routines that draw lines set it first. Boxes take
    // their colour as an argument instead.
    d.pic.pen().fore = GunColour(d.in.lv);
    d.pic.pen().drawWidth = 1;
}

void Field(PatGenDraw& d, QRgb colour) { d.pic.FilledBox(0, 0, d.pic.W() - 1, d.pic.H() - 1, colour); }
} // namespace

void DrawPatGenPattern(QImage& image, PatGenPen& pen, long pattern, PatGenDrawInput& in)
{
    // On return the canvas destructor flushes any boxes the routine has collected.
    if (pattern < 0 || pattern > 21 || image.isNull())
        return;
    PatGenCanvas canvas(image, pen);
    PatGenDraw d{canvas, in};
    kRoutines[pattern](d);
}

void DrawPatGenPattern(QImage& image, long pattern, PatGenDrawInput& in)
{
    // A fresh pen for each call: red, at (0,0), with the default font size.
    PatGenPen pen;
    DrawPatGenPattern(image, pen, pattern, in);
}

void DrawThePicture(long pattern, PatGenPictureBox& picture, int index)
{
    try {
        // Runs before the range check, so any pattern other than 21, even one out of range, hides
        // the panel.
        if (index == 0)
            FormPatGenPicture::ShowFrame_SmBoxDataAndControls(pattern == 21);
        if (index < 0 || index > 1 || pattern < 0 || pattern > 21)
            return;
        // The sizes are limited so the int conversion cannot overflow. A width or height of 0
        // gives a null image, and nothing is drawn.
        picture.SetPictureSize(QSize(int(std::clamp(glngPatGenPicWidth[index], 0L, 32767L)),
                                     int(std::clamp(glngPatGenPicHeight[index], 0L, 32767L))));
        // in carries the globals into the routine and the routine's wishes back out. Those wishes
        // are applied after drawing, below.
        PatGenDrawInput in;
        in.lv = CurrentPatGenLevels();
        in.smBoxSize = gdouSmBoxSize;
        in.flop = varFlop;
        in.bigInitialized = gbooFormPatGenPictureInitialized;
        in.bigSize = QSize(int(glngPatGenPicWidth[0]), int(glngPatGenPicHeight[0]));
        DrawPatGenPattern(picture.Image(), picture.Pen(), pattern, in);
        // Pattern 21 may have limited the size, for example 1.3 to 1.0; storing it back keeps the
        // global in range.
        gdouSmBoxSize = in.smBoxSize;
        picture.update();
        if (in.slider1Value >= 0)
            FormPatGenControl::SetSlider1Value(in.slider1Value);
        if (in.startFlopTimer)
            FormPatGenControl::EnableTimerPatternGenFlop();
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("error in subroutine DrawThePicture"), vbOKOnly);
    }
}

// Pattern 0 writes nothing and leaves the picture as it was.
void DrawPic0(PatGenDraw&) {}

void DrawPic1(PatGenDraw& d) { Field(d, BlackColour(d.in.lv)); }

void DrawPic2(PatGenDraw& d) { DrawWhiteFrame(d); }

void DrawPic3(PatGenDraw& d) { DrawWhite_X(d, 0, 0, d.pic.W() - 1, d.pic.H() - 1); }

void DrawPic4(PatGenDraw& d) { DrawHatch(d, 5); }

void DrawPic5(PatGenDraw& d) { DrawHatch(d, 11); }

void DrawPic6(PatGenDraw& d) { DrawH_Lines(d, 1); }

void DrawPic7(PatGenDraw& d) { DrawV_Lines(d, 1); }

void DrawPic8(PatGenDraw& d) { DrawBigCircle(d); }

void DrawPic9(PatGenDraw& d) { DrawOld_SMPTE(d); }

void DrawPic10(PatGenDraw& d) { DrawHD_SMPTE(d); }

void DrawPic11(PatGenDraw& d) { Field(d, GunColour(d.in.lv)); }

void DrawPic12(PatGenDraw& d) { Field(d, PatGenRGB(d.in.lv.Lr, d.in.lv.bg, d.in.lv.bb)); }

void DrawPic13(PatGenDraw& d) { Field(d, PatGenRGB(d.in.lv.br, d.in.lv.Lg, d.in.lv.bb)); }

void DrawPic14(PatGenDraw& d) { Field(d, PatGenRGB(d.in.lv.br, d.in.lv.bg, d.in.lv.Lb)); }

// Black at the top to the gun colour at the bottom, one level per row. A picture one
// pixel high has no steps: its row is black.
void DrawPic15(PatGenDraw& d)
{
    // For 256 rows with levels 0 to 255, row y gets level y exactly, since f is y / 255.
    const int W = d.pic.W(), H = d.pic.H();
    d.pic.Flush();
    // The grey is worked out once per row and filled across it.
    PatGenParallelRows(H, qsizetype(W) * H, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            std::fill_n(d.pic.Row(y), W, GreyAt(d.in.lv, H > 1 ? double(y) / (H - 1) : 0.0));
    });
}

// Black at the left to the gun colour at the right: the first row is made, the others copy it.
void DrawPic16(PatGenDraw& d)
{
    const int W = d.pic.W(), H = d.pic.H();
    // An empty picture returns before Row(0) is touched.
    if (W <= 0 || H <= 0)
        return;
    d.pic.Flush();
    QRgb* first = d.pic.Row(0);
    for (int x = 0; x < W; ++x)
        first[x] = GreyAt(d.in.lv, W > 1 ? double(x) / (W - 1) : 0.0);
    PatGenParallelRows(H - 1, qsizetype(W) * (H - 1), [&](int y0, int y1) {
        // The bands count the H - 1 rows below the first, so each band index is shifted down by
        // one.
        for (int y = y0 + 1; y < y1 + 1; ++y)
            std::copy_n(first, W, d.pic.Row(y));
    });
}

void DrawPic19(PatGenDraw& d) { DrawSixBoxes(d); }

void DrawPic20(PatGenDraw& d)
{
    DrawTheFlopBoxes(d);
    // The routine cannot start the control window's timer itself, so it leaves the wish for
    // DrawThePicture.
    d.in.startFlopTimer = true;
}

// A box in the gun colour, centred, each side the stored fraction of the picture's.
void DrawPic21(PatGenDraw& d)
{
    double s = d.in.smBoxSize;
    // NaN falls back to 0.5 and anything else is limited to 0..1. The stored value is corrected
    // through d.in.
    if (std::isnan(s))
        s = 0.5;
    s = std::clamp(s, 0.0, 1.0);
    d.in.smBoxSize = s;
    const double w1 = d.pic.W() - 1, h1 = d.pic.H() - 1;
    // For W 1920 and s 0.5: w1 is 1919, the left edge rounds 479.75 to 480 and the right edge
    // rounds 1439.25 to 1439, giving 960 columns.
    d.pic.FilledBox(PatGenNearest((1 - s) * w1 / 2), PatGenNearest((1 - s) * h1 / 2), PatGenNearest((1 + s) * w1 / 2),
                    PatGenNearest((1 + s) * h1 / 2), GunColour(d.in.lv));
}

void DrawWhiteFrame(PatGenDraw& d)
{
    SetGunPen(d);
    DrawBox(d, 0, 0, d.pic.W() - 1, d.pic.H() - 1);
}

void DrawBox(PatGenDraw& d, double a, double b, double c, double e)
{
    // Line sets the current point, and each LineTo continues round the box from there.
    d.pic.Line(a, b, c, b);
    d.pic.LineTo(c, e);
    d.pic.LineTo(a, e);
    d.pic.LineTo(a, b);
}

void DrawWhite_X(PatGenDraw& d, double x1, double y1, double x2, double y2)
{
    SetGunPen(d);
    d.pic.Line(x1, y1, x2, y2);
    d.pic.Line(x2, y1, x1, y2);
}

// Square cells: n + 1 of them in the picture's height; the pitch is at least one pixel.
void DrawHatch(PatGenDraw& d, int n)
{
    SetGunPen(d);
    const int W = d.pic.W(), H = d.pic.H();
    // For H 1080 and n 5 the pitch is 180, giving lines at 0, 180, … 900, with the frame adding
    // row 1079. A pitch of at least 1 keeps tiny pictures from looping without end.
    const int p = std::max(1, int(std::floor(double(H) / (n + 1))));
    for (int y = 0; y < H; y += p)
        d.pic.Line(0, y, W - 1, y);
    for (int x = 0; x < W; x += p)
        d.pic.Line(x, 0, x, H - 1);
    DrawWhiteFrame(d);
}

void DrawH_Lines(PatGenDraw& d, int gap)
{
    SetGunPen(d);
    // gap 1 gives step 2: every second row.
    const int step = std::max(1, gap + 1);
    for (int y = 0; y < d.pic.H(); y += step)
        d.pic.Line(0, y, d.pic.W() - 1, y);
}

// The same pixels as one line per column, written row by row.
void DrawV_Lines(PatGenDraw& d, int gap)
{
    SetGunPen(d);
    const int step = std::max(1, gap + 1), W = d.pic.W(), H = d.pic.H();
    const QRgb c = d.pic.pen().fore;
    d.pic.Flush();
    // Pixel count over step estimates the pixels written, which decides whether the work is
    // threaded.
    PatGenParallelRows(H, qsizetype(W) * H / step, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            QRgb* row = d.pic.Row(y);
            for (int x = 0; x < W; x += step)
                row[x] = c;
        }
    });
    // Leaves the current point where the last column's line would have ended. For W 1920 and step
    // 2 that is x 1918.
    d.pic.pen().currentX = W - 1 - (W - 1) % step;
    d.pic.pen().currentY = H - 1;
}

void DrawBigCircle(PatGenDraw& d)
{
    SetGunPen(d);
    const double W = d.pic.W(), H = d.pic.H();
    // For 1920x1080 the centre is (960,540) and the radius 539, so the circle reaches rows 1 and
    // 1079.
    d.pic.Circle(W / 2, H / 2, std::min(W, H) / 2 - 1);
}

void DrawOld_SMPTE(PatGenDraw& d)
{
    // The value is passed to the control window by DrawThePicture after drawing.
    d.in.slider1Value = 191;
    const double W = d.pic.W(), H = d.pic.H();
    // Bar edges at k * W / 9 are fractional and rounded in FilledBox, so neighbouring bars share
    // an edge column and the later bar wins. H lies past the last row and is clipped.
    for (int k = 0; k < 9; ++k)
        d.pic.FilledBox(k * W / 9, 0, (k + 1) * W / 9, H, BarColour(d.in.lv, kBars[k]));
}

void DrawHD_SMPTE(PatGenDraw& d)
{
    const PatGenLevels& lv = d.in.lv;
    const double W = d.pic.W(), H = d.pic.H();
    const QRgb gun = GunColour(lv), black = BlackColour(lv);
    // 1: the bars.
    const double row1End = PatGenNearest(7 * H / 12);
    for (int k = 0; k < 9; ++k)
        d.pic.FilledBox(k * W / 9, 0, (k + 1) * W / 9, row1End, BarColour(lv, kBars[k]));
    // 2: cyan, white, 75 % white, blue.
    const double y2a = 7 * H / 12, y2b = 8 * H / 12;
    d.pic.FilledBox(0, y2a, W / 9, y2b, PatGenRGB(lv.br, lv.Lg, lv.Lb));
    d.pic.FilledBox(W / 9, y2a, 2 * W / 9, y2b, gun);
    d.pic.FilledBox(2 * W / 9, y2a, 8 * W / 9, y2b, GreyAt(lv, 0.75));
    d.pic.FilledBox(8 * W / 9, y2a, W, y2b, PatGenRGB(lv.br, lv.bg, lv.Lb));
    // 3: yellow, white, the ramp from black to the gun colour, red.
    const double y3a = 8 * H / 12, y3b = 9 * H / 12;
    d.pic.FilledBox(0, y3a, W / 9, y3b, PatGenRGB(lv.Lr, lv.Lg, lv.bb));
    d.pic.FilledBox(W / 9, y3a, 2 * W / 9, y3b, gun);
    {
        const long xs = long(PatGenNearest(2 * W / 9)), xe = long(PatGenNearest(8 * W / 9));
        const long top = std::max(0L, long(PatGenNearest(y3a)));
        const long bottom = std::min(long(H) - 1, long(PatGenNearest(y3b)));
        const long a = std::max(xs, 0L), b = std::min(xe, long(W) - 1);
        if (a <= b && top <= bottom) {
            // Flushing first puts the queued boxes down before the direct row writes. Boxes queued
            // later then land on top.
            d.pic.Flush();
            // One row of the ramp, copied down its height.
            QRgb* first = d.pic.Row(int(top));
            for (long x = a; x <= b; ++x)
                first[x] = GreyAt(lv, 1 - 3.0 * double(xe - x) / (2 * W));
            for (long y = top + 1; y <= bottom; ++y)
                std::copy(first + a, first + b + 1, d.pic.Row(int(y)) + a);
        }
    }
    // Queued after the ramp, so it covers the ramp's last column at the rounded 8W/9.
    d.pic.FilledBox(8 * W / 9, y3a, W, y3b, PatGenRGB(lv.Lr, lv.bg, lv.bb));
    // 4: the PLUGE row.
    const double y4 = PatGenNearest(9 * H / 12), s = 5 * W / 144, m = W / 2;
    // In 0-255 mode black is 0 and has no room below it. In 16-235 mode, with black 16 and gun
    // 235, -2 % is 16 - 4.38, which rounds to 12.
    const QRgb minus2 = lv.levels255 ? qRgb(0, 0, 0) : GreyAt(lv, -0.02);
    const struct {
        double x1, x2;
        QRgb c;
    } row4[] = {{0, W / 9, GreyAt(lv, 0.15)},
                {W / 9, 5 * W / 18, black},
                {5 * W / 18, m, gun},
                {m, m + 3 * s, black},
                {m + 3 * s, m + 4 * s, minus2},
                {m + 4 * s, m + 5 * s, black},
                {m + 5 * s, m + 6 * s, GreyAt(lv, 0.02)},
                {m + 6 * s, m + 7 * s, black},
                {m + 7 * s, 7 * W / 9, GreyAt(lv, 0.04)},
                {7 * W / 9, 8 * W / 9, black},
                {8 * W / 9, W, GreyAt(lv, 0.15)}};
    // Every box reaches H and is clipped to the last row.
    for (const auto& box : row4)
        d.pic.FilledBox(box.x1, y4, box.x2, H, box.c);
}

void DrawSixBoxes(PatGenDraw& d)
{
    const PatGenLevels& lv = d.in.lv;
    const int W = d.pic.W(), H = d.pic.H();
    d.pic.pen().drawWidth = 1;
    const QRgb colours[6] = {GunColour(lv),
                             PatGenRGB(lv.Lr, lv.bg, lv.bb),
                             PatGenRGB(lv.br, lv.Lg, lv.bb),
                             PatGenRGB(lv.br, lv.bg, lv.Lb),
                             PatGenRGB(lv.Lr, lv.bg, lv.Lb),
                             PatGenRGB(lv.br, lv.Lg, lv.Lb)};
    // Six nested outlines, one pixel apart, with the outermost in the gun colour.
    for (int i = 0; i < 6; ++i)
        d.pic.OutlineBox(i, i, W - i - 1, H - i - 1, colours[i]);
    // The caption starts 40 % across and 90 % down, in white whatever the levels.
    d.pic.pen().currentX = 0.4 * W;
    d.pic.pen().currentY = 0.9 * H;
    d.pic.pen().fore = qRgb(255, 255, 255);
    // Integer division: H 1080 gives 11 points. A picture under 800 rows gets 8 points or less and
    // therefore no caption.
    d.pic.SetFontSize(H / 100 + 1);
    if (d.pic.FontSize() > 8.25)
        d.pic.Print("6 Boxes:  White, Red, Green, Blue, Magenta, Cyan");
}

// The 1 % and 2 % rings, laid out on the big picture whatever picture they go to.
void DrawTheFlopBoxes(PatGenDraw& d)
{
    // Before the big picture is measured, nothing is drawn at all, not even the black.
    if (!d.in.bigInitialized)
        return;
    const PatGenLevels& lv = d.in.lv;
    // Rounds half up, unlike PatGenNearest. With black 16 and gun 235: 219 / 100 = 2.19, giving
    // 18, and 219 / 50 = 4.38, giving 20.
    auto percent = [](long L, long b, double divisor) { return long(std::floor(double(L - b) / divisor + 0.5)) + b; };
    const QRgb one = PatGenRGB(percent(lv.Lr, lv.br, 100), percent(lv.Lg, lv.bg, 100), percent(lv.Lb, lv.bb, 100));
    const QRgb two = PatGenRGB(percent(lv.Lr, lv.br, 50), percent(lv.Lg, lv.bg, 50), percent(lv.Lb, lv.bb, 50));
    const QRgb black = BlackColour(lv);
    // Laid out in the big picture's pixels, so in the smaller preview the boxes keep those
    // coordinates and are clipped.
    const double w0 = d.in.bigSize.width() - 1, h0 = d.in.bigSize.height() - 1;
    // Box a covers from a to 1 - a of each side. Drawn in nesting order, each box covers the
    // middle of the one before, leaving rings.
    auto box = [&](double a, QRgb c) {
        d.pic.FilledBox(PatGenNearest(a * w0), PatGenNearest(a * h0), PatGenNearest((1 - a) * w0),
                        PatGenNearest((1 - a) * h0), c);
    };
    box(0, black);
    // In the flop phase only the black field is drawn.
    if (d.in.flop)
        return;
    box(0.15, one);
    box(0.25, black);
    box(0.35, two);
    box(0.40, black);
}
