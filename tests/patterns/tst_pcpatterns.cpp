// The PC test patterns, pixel by pixel: fields, frames, lines, hatch, circle, both SMPTE
// patterns, grey ramps, zone plates, six borders, the blinking rings and the centred box,
// in both level modes and with guns off; odd sizes; the entry the control window calls.
#include "patterns/ModPatGenFastDraw.h"
#include "platform/MessageSink.h"

#include <QtTest>
#include <cmath>
#include <functional>

namespace {
// Builds the levels for one mode. Each gun's black is 0 in 0-255 mode and 16 in 16-235 mode. A gun
// that is on gets 255 or 235; a gun that is off gets its own black. Example: Levels(false, true,
// false, false) gives Lr 235 and Lg = Lb = 16, so "white, only red on" expects (235, 16, 16).
PatGenLevels Levels(bool levels255, bool red = true, bool green = true, bool blue = true)
{
    const long on = levels255 ? 255 : 235, off = levels255 ? 0 : 16;
    PatGenLevels lv;
    lv.br = lv.bg = lv.bb = off;
    lv.Lr = red ? on : off;
    lv.Lg = green ? on : off;
    lv.Lb = blue ? on : off;
    lv.levels255 = levels255;
    return lv;
}

// Filling the image first lets the tests tell pixels the pattern drew from pixels it left
// untouched.
QImage Blank(int w, int h, QRgb c = qRgb(0, 0, 0))
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// The input is taken by non-const reference, so a test can read back what the drawing writes into
// it, such as slider1Value, startFlopTimer and a clamped smBoxSize.
QImage Draw(long pattern, int w, int h, PatGenDrawInput& in, QRgb start = qRgb(0, 0, 0))
{
    QImage img = Blank(w, h, start);
    DrawPatGenPattern(img, pattern, in);
    return img;
}

// Sets only the levels, so every other input keeps its default: no box size, no flop phase, and no
// measured big picture. The start colour is black.
QImage Draw(long pattern, int w, int h, const PatGenLevels& lv)
{
    PatGenDrawInput in;
    in.lv = lv;
    return Draw(pattern, w, h, in);
}

// Writes a colour as "(r,g,b)" for failure messages; alpha is left out.
QString Rgb(QRgb c) { return QStringLiteral("(%1,%2,%3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)); }

// The first pixel where the image differs from the expected colour function, or "".
QString FirstDifference(const QImage& img, const std::function<QRgb(int, int)>& expected)
{
    // Scans row by row, left to right, so the pixel reported is the first mismatch in that reading
    // order.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // The expected value is forced opaque, because pixel() on a Format_RGB32 image always
            // returns full alpha; a colour from the function without alpha bits still compares
            // equal.
            const QRgb want = expected(x, y) | 0xFF000000, got = img.pixel(x, y);
            if (want != got)
                return QStringLiteral("at (%1,%2): %3, expected %4").arg(x).arg(y).arg(Rgb(got), Rgb(want));
        }
    // An empty string means every pixel matched, which includes an image with no pixels.
    return {};
}

// The do/while(0) wrapper makes the macro a single statement, so it is safe after an if. QVERIFY2
// returns from the calling test function on the first difference.
#define COMPARE_IMAGE(img, fn)                                                                                         \
    do {                                                                                                               \
        const QString diff = FirstDifference(img, fn);                                                                 \
        QVERIFY2(diff.isEmpty(), qPrintable(diff));                                                                    \
    } while (0)

// The zone plate written out plainly, one pixel at a time, in 64-bit and double arithmetic.
QRgb ZoneReference(int x, int y, int w, int h, int k, const PatGenLevels& lv)
{
    // The centre is the half size rounded with std::nearbyint, which by default rounds halves to
    // even. w = 640 gives 320; w = 1 gives nearbyint(0.5) = 0; w = 3 gives nearbyint(1.5) = 2.
    const qint64 cx = qint64(std::nearbyint(w / 2.0)), cy = qint64(std::nearbyint(h / 2.0));
    // The squared radius is kept in 64 bits. On a 16384-wide image the corner pixel has x - cx =
    // -8192, so r2 is about 6.7e7, and times k = 100 about 6.7e9, which is beyond 32 bits. The "r2
    // k above 32 bits" row checks exactly this.
    const qint64 r2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    // The phase is r2·k/256 rounded, then taken modulo 256 as a sine-table index. Example: 16
    // pixels right and 4 down from the centre, r2 = 272; with k = 60 that gives 272·60/256 =
    // 63.75, which rounds to 64, the entry zonePlateCentre expects to give red 0.
    const qint64 v = qint64(std::nearbyint(double(r2) * k / 256.0)) % 256;
    const double f = double(lngSineTab256()[size_t(v)]) / 255.0;
    // Each gun is mixed from its black towards its lit level by f. A gun that is off has L equal
    // to b, so it stays at its black whatever f is. At the centre v = 0 and the table gives 127,
    // so 16-235 mode gives 16 + 219·127/255 ≈ 125.07, which rounds to 125, and 0-255 mode gives
    // 127.
    auto mix = [f](long b, long L) { return int(std::nearbyint(double(b) + double(L - b) * f)); };
    return qRgb(mix(lv.br, lv.Lr), mix(lv.bg, lv.Lg), mix(lv.bb, lv.Lb));
}
using LitTest = std::function<bool(int, int, int, int)>;
} // namespace
// Registering the predicate type lets it be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(LitTest)

class TstPcPatterns : public QObject {
    Q_OBJECT

private slots:
    // Checks individual entries of the shared sine table. A failure message names the index and
    // the value the table actually held.
    void sineTable()
    {
        const QList<QPair<int, long>> telling = {{0, 127},   {1, 124},   {32, 37},   {63, 0},   {64, 0},
                                                 {96, 38},   {127, 126}, {128, 129}, {160, 219}, {191, 255},
                                                 {192, 255}, {224, 216}, {254, 131}, {255, 128}};
        for (const auto& [i, v] : telling)
            QVERIFY2(lngSineTab256()[size_t(i)] == v, qPrintable(QString("entry %1: %2").arg(i).arg(lngSineTab256()[size_t(i)])));
    }

    // Each row expects the whole image in one colour. The rows for pattern 0, 22 and -1 expect the
    // (1, 2, 3) pre-fill, so a number outside the drawn range must leave the image untouched.
    void uniformPatterns_data()
    {
        QTest::addColumn<int>("pattern");
        QTest::addColumn<bool>("levels255");
        QTest::addColumn<QString>("guns");   // the guns on
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("erase 16-235") << 1 << false << "rgb" << 64 << 48 << qRgb(16, 16, 16);
        QTest::newRow("erase 0-255") << 1 << true << "rgb" << 64 << 48 << qRgb(0, 0, 0);
        QTest::newRow("white 16-235") << 11 << false << "rgb" << 64 << 48 << qRgb(235, 235, 235);
        // A single pixel must still be painted.
        QTest::newRow("white 0-255") << 11 << true << "rgb" << 1 << 1 << qRgb(255, 255, 255);
        QTest::newRow("white, only red on") << 11 << false << "r" << 64 << 48 << qRgb(235, 16, 16);
        QTest::newRow("red 16-235") << 12 << false << "rgb" << 7 << 300 << qRgb(235, 16, 16);
        QTest::newRow("green 16-235") << 13 << false << "rgb" << 300 << 7 << qRgb(16, 235, 16);
        QTest::newRow("blue 0-255") << 14 << true << "rgb" << 64 << 48 << qRgb(0, 0, 255);
        QTest::newRow("blue, blue off") << 14 << true << "rg" << 64 << 48 << qRgb(0, 0, 0);
        QTest::newRow("null draws nothing") << 0 << false << "rgb" << 64 << 48 << qRgb(1, 2, 3);
        QTest::newRow("22 draws nothing") << 22 << false << "rgb" << 64 << 48 << qRgb(1, 2, 3);
        QTest::newRow("-1 draws nothing") << -1 << true << "rgb" << 64 << 48 << qRgb(1, 2, 3);
    }
    void uniformPatterns()
    {
        QFETCH(int, pattern);
        QFETCH(bool, levels255);
        QFETCH(QString, guns);
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(QRgb, colour);
        PatGenDrawInput in;
        // The letters r, g and b in the guns string pick the guns that are on; "rg" therefore
        // leaves blue at its black.
        in.lv = Levels(levels255, guns.contains('r'), guns.contains('g'), guns.contains('b'));
        // The unusual start colour (1, 2, 3) shows any pixel the pattern failed to paint.
        const QImage img = Draw(pattern, w, h, in, qRgb(1, 2, 3));
        COMPARE_IMAGE(img, [&](int, int) { return colour; });
    }

    // With green and blue off, pattern 11 must match pattern 12 pixel for pixel, in both modes.
    void whiteWithGreenAndBlueOffIsRed()
    {
        for (bool m : {false, true})
            QCOMPARE(Draw(11, 50, 30, Levels(m, true, false, false)), Draw(12, 50, 30, Levels(m)));
    }

    // Each row pairs a pattern with a predicate that says which pixels are lit for a given width
    // and height. All other pixels must keep the starting black.
    void frameAndLines_data()
    {
        QTest::addColumn<int>("pattern");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        using Lit = LitTest;
        QTest::addColumn<Lit>("lit");
        const Lit frame = [](int x, int y, int w, int h) { return x == 0 || y == 0 || x == w - 1 || y == h - 1; };
        // The grid pitch is h/(n+1), but at least 1. For 480 high, n = 5 gives 80 and n = 11 gives
        // 40. For 333 high they give 55 and 27. For 9 high, n = 11 gives 0, so the pitch becomes 1
        // and every pixel is lit.
        auto hatch = [frame](int n) {
            return Lit([frame, n](int x, int y, int w, int h) {
                const int p = std::max(1, h / (n + 1));
                return frame(x, y, w, h) || x % p == 0 || y % p == 0;
            });
        };
        QTest::newRow("box") << 2 << 101 << 77 << frame;
        // On a 1×1 image the single pixel is the whole frame.
        QTest::newRow("box 1x1") << 2 << 1 << 1 << frame;
        QTest::newRow("hatch 640x480, pitch 80") << 4 << 640 << 480 << hatch(5);
        QTest::newRow("hatch 500x333, pitch 55") << 4 << 500 << 333 << hatch(5);
        QTest::newRow("small hatch 640x480, pitch 40") << 5 << 640 << 480 << hatch(11);
        QTest::newRow("small hatch 500x333, pitch 27") << 5 << 500 << 333 << hatch(11);
        QTest::newRow("hatch lower than a cell: pitch 1") << 5 << 30 << 9 << hatch(11);
        // Even rows are lit; for "v lines" even columns are lit.
        QTest::newRow("h lines") << 6 << 101 << 77 << Lit([](int, int y, int, int) { return y % 2 == 0; });
        QTest::newRow("v lines") << 7 << 101 << 77 << Lit([](int x, int, int, int) { return x % 2 == 0; });
        QTest::newRow("v lines 1 wide") << 7 << 1 << 9 << Lit([](int x, int, int, int) { return x % 2 == 0; });
    }
    void frameAndLines()
    {
        QFETCH(int, pattern);
        QFETCH(int, w);
        QFETCH(int, h);
        using Lit = LitTest;
        QFETCH(Lit, lit);
        // Red and blue are on and green is off in 16-235 mode, so lit pixels are (235, 16, 235).
        // Unlit pixels must stay at the starting (0, 0, 0), not become the mode's black of 16, so
        // these patterns paint only their lines.
        const PatGenLevels lv = Levels(false, true, false, true);
        const QImage img = Draw(pattern, w, h, lv);
        COMPARE_IMAGE(img, [&](int x, int y) { return lit(x, y, w, h) ? qRgb(235, 16, 235) : qRgb(0, 0, 0); });
    }

    // The four corners must be lit. Every lit pixel must lie within one pixel of one of the two
    // diagonals, and every row must have a lit pixel on each diagonal.
    void diagonalCross()
    {
        const int w = 640, h = 480;
        const QImage img = Draw(3, w, h, Levels(true));
        const QRgb on = qRgb(255, 255, 255);
        for (const QPoint& p : {QPoint(0, 0), QPoint(w - 1, h - 1), QPoint(w - 1, 0), QPoint(0, h - 1)})
            QCOMPARE(img.pixel(p), on);
        for (int y = 0; y < h; ++y) {
            int onDown = 0, onUp = 0;
            for (int x = 0; x < w; ++x) {
                if (img.pixel(x, y) != on)
                    continue;
                // The falling diagonal is x = y·(w-1)/(h-1), so y = 479 gives x = 639. The rising
                // diagonal is its mirror image.
                const double down = double(y) * (w - 1) / (h - 1), up = (w - 1) - down;
                QVERIFY2(std::abs(x - down) <= 1 || std::abs(x - up) <= 1, qPrintable(QString("stray (%1,%2)").arg(x).arg(y)));
                onDown += std::abs(x - down) <= 1;
                onUp += std::abs(x - up) <= 1;
            }
            QVERIFY(onDown > 0 && onUp > 0);
        }
    }

    void circle()
    {
        const QImage img = Draw(8, 640, 480, Levels(false));
        const QRgb on = qRgb(235, 235, 235);
        // The expected circle has radius 239 about (320, 240) on 640×480, so it touches rows 1 and
        // 479.
        const double cx = 320, cy = 240, r = 239;
        // Every lit pixel must lie within one pixel of the radius.
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (img.pixel(x, y) == on)
                    QVERIFY2(std::abs(std::hypot(x - cx, y - cy) - r) <= 1, qPrintable(QString("(%1,%2)").arg(x).arg(y)));
        // For every whole degree, the 3×3 neighbourhood of the ideal point must hold a lit pixel,
        // so the circle has no gaps.
        for (int deg = 0; deg < 360; ++deg) {
            const double a = deg * M_PI / 180;
            const int px = int(std::lround(cx + r * std::cos(a))), py = int(std::lround(cy + r * std::sin(a)));
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx)
                    found = img.pixel(px + dx, py + dy) == on;
            QVERIFY2(found, qPrintable(QString("gap at %1 degrees").arg(deg)));
        }
        // The four extreme points are 320 ± 239 = 559 and 81 across, and 240 ± 239 = 1 and 479
        // down.
        for (const QPoint& p : {QPoint(559, 240), QPoint(81, 240), QPoint(320, 1), QPoint(320, 479)})
            QCOMPARE(img.pixel(p), on);
        // Nothing at all where no circle fits.
        COMPARE_IMAGE(Draw(8, 1, 1, Levels(false)), [](int, int) { return qRgb(0, 0, 0); });
    }

    void oldSmpte()
    {
        PatGenDrawInput in;
        in.lv = Levels(false);
        const QImage img = Draw(9, 1800, 1080, in);
        // The drawing writes this value into slider1Value; the control window's slider reads it
        // from there.
        QCOMPARE(in.slider1Value, 191L);
        const QRgb bars[9] = {qRgb(104, 104, 104), qRgb(180, 180, 180), qRgb(180, 180, 16),
                              qRgb(16, 180, 180),  qRgb(16, 180, 16),   qRgb(180, 16, 180),
                              qRgb(180, 16, 16),   qRgb(16, 16, 180),   qRgb(104, 104, 104)};
        // Nine bars, each 1800/9 = 200 pixels wide, so x/200 picks the bar.
        COMPARE_IMAGE(img, [&](int x, int) { return bars[x / 200]; });
        // Guns off keep their black level in every bar.
        in.lv = Levels(true, false, true, false);
        // At 90 pixels wide the bars are 10 pixels each. Pixel 75 falls in bar 7 and pixel 15 in
        // bar 1.
        const QImage green = Draw(9, 90, 10, in);
        QCOMPARE(green.pixel(75, 5), qRgb(0, 0, 0));      // blue bar, blue off
        QCOMPARE(green.pixel(15, 5), qRgb(0, 191, 0));    // 75 % of 255 is 191.25
    }

    void hdSmpte()
    {
        PatGenDrawInput in;
        in.lv = Levels(false);
        const QImage img = Draw(10, 1800, 1080, in);
        const QRgb bars[9] = {qRgb(104, 104, 104), qRgb(180, 180, 180), qRgb(180, 180, 16),
                              qRgb(16, 180, 180),  qRgb(16, 180, 16),   qRgb(180, 16, 180),
                              qRgb(180, 16, 16),   qRgb(16, 16, 180),   qRgb(104, 104, 104)};
        // The fourth row is split into steps. Each step starts at its entry here and has the grey
        // level at the same index in row4Levels.
        const QList<int> row4Starts = {0, 200, 500, 900, 1088, 1150, 1212, 1275, 1338, 1400, 1600};
        const QList<int> row4Levels = {49, 16, 235, 16, 12, 16, 20, 16, 25, 16, 49};
        auto expected = [&](int x, int y) -> QRgb {
            // Four bands by height: bars above 630, a 90-pixel row of patches, a ramp row, and the
            // stepped bottom row from 810 down.
            if (y < 630)
                return bars[x / 200];
            if (y < 720)
                return x < 200 ? qRgb(16, 235, 235) : x < 400 ? qRgb(235, 235, 235) : x < 1600 ? qRgb(180, 180, 180) : qRgb(16, 16, 235);
            if (y < 810) {
                if (x < 200)
                    return qRgb(235, 235, 16);
                if (x < 400)
                    return qRgb(235, 235, 235);
                if (x >= 1600)
                    return qRgb(235, 16, 16);
                // The ramp reaches 235 at x = 1600 and bottoms out at 16 for x = 400 (1 -
                // 3·1200/3600 = 0). At x = 1599 it is 16 + 219·(1 - 3/3600) ≈ 234.8, which rounds
                // to 235, as checked below.
                const int v = int(std::nearbyint(16 + 219 * (1 - 3.0 * (1600 - x) / 3600)));
                return qRgb(v, v, v);
            }
            // Finds the last step start that is not past x. For example, x = 1100 lies in [1088,
            // 1150), so its level is 12.
            int i = 0;
            while (i + 1 < row4Starts.size() && x >= row4Starts[i + 1])
                ++i;
            return qRgb(row4Levels[i], row4Levels[i], row4Levels[i]);
        };
        COMPARE_IMAGE(img, expected);
        QCOMPARE(img.pixel(400, 750), qRgb(16, 16, 16));
        QCOMPARE(img.pixel(1599, 750), qRgb(235, 235, 235));

        // In 0-255 the -2 % box is plain black.
        in.lv = Levels(true);
        // In 0-255 mode the same steps are measured again. x = 1100 is in the step at 0 and x =
        // 1220 is in [1212, 1275).
        const QImage pc = Draw(10, 1800, 1080, in);
        QCOMPARE(pc.pixel(1100, 1000), qRgb(0, 0, 0));
        QCOMPARE(pc.pixel(1220, 1000), qRgb(5, 5, 5));   // 2 % of 255
    }

    // The 1-pixel rows check the ramp when there is only one step along an axis.
    void greyScales_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<bool>("levels255");
        QTest::newRow("37x23 16-235") << 37 << 23 << false;
        QTest::newRow("256x256 0-255") << 256 << 256 << true;
        QTest::newRow("1x1") << 1 << 1 << false;
        QTest::newRow("1x9") << 1 << 9 << true;
        QTest::newRow("9x1") << 9 << 1 << true;
    }
    void greyScales()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(bool, levels255);
        const PatGenLevels lv = Levels(levels255, true, false, true);
        // Moves from black to the lit level by i/(n-1); n = 1 stays black. Example: h = 23 and y =
        // 11 gives 16 + 219·0.5 = 125.5, which rounds to even as 126.
        auto level = [&](long b, long L, int i, int n) {
            return int(std::nearbyint(double(b) + double(L - b) * (n > 1 ? double(i) / (n - 1) : 0.0)));
        };
        // Pattern 15 ramps down the rows and pattern 16 ramps across the columns. Green is off, so
        // it stays at its black.
        COMPARE_IMAGE(Draw(15, w, h, lv), [&](int, int y) {
            return qRgb(level(lv.br, lv.Lr, y, h), level(lv.bg, lv.Lg, y, h), level(lv.bb, lv.Lb, y, h));
        });
        COMPARE_IMAGE(Draw(16, w, h, lv), [&](int x, int) {
            return qRgb(level(lv.br, lv.Lr, x, w), level(lv.bg, lv.Lg, x, w), level(lv.bb, lv.Lb, x, w));
        });
    }

    void zonePlateCentre()
    {
        // At the exact centre r2 is 0, so both zone plates give the same grey, 125 or 127 as
        // worked out in ZoneReference.
        for (const auto& [levels255, level] : {std::pair{false, 125}, {true, 127}})
            for (int pattern : {17, 18}) {
                const QImage img = Draw(pattern, 1920, 1080, Levels(levels255));
                QCOMPARE(img.pixel(960, 540), qRgb(level, level, level));
            }
        // The first dark ring of Zone 1 lies near r = 16.5.
        const QImage z = Draw(17, 200, 200, Levels(true));
        QCOMPARE(qRed(z.pixel(100 + 16, 100 + 4)), 0);
    }

    // Sizes run from 1×1 up to a width whose squared radius times k overflows 32 bits. Gun subsets
    // check that guns which are off stay black.
    void zonePlateEqualsReference_data()
    {
        QTest::addColumn<int>("pattern");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<bool>("levels255");
        QTest::addColumn<QString>("guns");
        for (int p : {17, 18}) {
            const QByteArray n = QByteArray::number(p);
            QTest::newRow(n + " 1x1") << p << 1 << 1 << true << "rgb";
            QTest::newRow(n + " 2x3") << p << 2 << 3 << false << "rgb";
            QTest::newRow(n + " 64x48") << p << 64 << 48 << false << "rgb";
            QTest::newRow(n + " 333x201 red only") << p << 333 << 201 << false << "r";
            QTest::newRow(n + " 640x480 green and blue") << p << 640 << 480 << true << "gb";
            QTest::newRow(n + " 16384x3, r2 k above 32 bits") << p << 16384 << 3 << true << "rgb";
        }
    }
    void zonePlateEqualsReference()
    {
        QFETCH(int, pattern);
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(bool, levels255);
        QFETCH(QString, guns);
        const PatGenLevels lv = Levels(levels255, guns.contains('r'), guns.contains('g'), guns.contains('b'));
        // k must match the one the drawing uses for each pattern, or every ring shifts.
        const int k = pattern == 17 ? 60 : 100;
        COMPARE_IMAGE(Draw(pattern, w, h, lv), [&](int x, int y) { return ZoneReference(x, y, w, h, k, lv); });
    }

    // With only red on, green and blue must stay at 16 in every pixel. Red must take more than one
    // value, so an all-black image cannot pass.
    void zonePlateRedOnlyKeepsBlack()
    {
        const QImage img = Draw(17, 320, 240, Levels(false, true, false, false));
        bool redVaries = false;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                const QRgb p = img.pixel(x, y);
                QCOMPARE(qGreen(p), 16);
                QCOMPARE(qBlue(p), 16);
                redVaries |= qRed(p) != qRed(img.pixel(0, 0));
            }
        QVERIFY(redVaries);
    }

    // Every pixel of selected rows of a 3840×2160 plate is checked against the reference: the
    // edges, and rows 1079 to 1081 around the centre row cy = 1080.
    void zonePlate4kSampledRows()
    {
        const int w = 3840, h = 2160;
        for (int pattern : {17, 18}) {
            const PatGenLevels lv = Levels(false);
            const QImage img = Draw(pattern, w, h, lv);
            const int k = pattern == 17 ? 60 : 100;
            for (int y : {0, 1, 333, 1079, 1080, 1081, 1700, 2158, 2159})
                for (int x = 0; x < w; ++x)
                    QVERIFY2(img.pixel(x, y) == (ZoneReference(x, y, w, h, k, lv) | 0xFF000000),
                             qPrintable(QString("pattern %1 at (%2,%3)").arg(pattern).arg(x).arg(y)));
        }
    }

    void sixBoxes()
    {
        const int w = 1000, h = 800;
        const PatGenLevels lv = Levels(false);
        const QImage img = Draw(19, w, h, lv);
        const QRgb order[6] = {qRgb(235, 235, 235), qRgb(235, 16, 16), qRgb(16, 235, 16),
                               qRgb(16, 16, 235),   qRgb(235, 16, 235), qRgb(16, 235, 235)};
        // Border i is checked on every edge and on both diagonal corners, with the positions set
        // apart so a single wrong line shows up.
        for (int i = 0; i < 6; ++i)
            for (const QPoint& p : {QPoint(i, h / 2), QPoint(w - 1 - i, h / 3), QPoint(w / 3, i), QPoint(w / 2, h - 1 - i),
                                    QPoint(i, i), QPoint(w - 1 - i, h - 1 - i)})
                QVERIFY2(img.pixel(p) == order[i], qPrintable(QString("border %1 at (%2,%3)").arg(i).arg(p.x()).arg(p.y())));
        // Inside the six borders the pixel keeps the starting black (0, 0, 0), not the mode's
        // black.
        QCOMPARE(img.pixel(6, h / 2), qRgb(0, 0, 0));
        // The text is pure white, from a height of 800 only.
        auto whitePixels = [](const QImage& im) {
            int n = 0;
            for (int y = 6; y < im.height() - 6; ++y)
                for (int x = 6; x < im.width() - 6; ++x)
                    n += im.pixel(x, y) == qRgb(255, 255, 255);
            return n;
        };
        QVERIFY(whitePixels(img) > 50);
        // The text appears from a height of 800 only, so 799 and 150 give none.
        QCOMPARE(whitePixels(Draw(19, w, 799, lv)), 0);
        QCOMPARE(whitePixels(Draw(19, 200, 150, lv)), 0);
        // The text starts at (0.4 W, 0.9 H).
        for (int y = 6; y < h - 6; ++y)
            for (int x = 6; x < w - 6; ++x)
                if (img.pixel(x, y) == qRgb(255, 255, 255))
                    QVERIFY2(x >= 400 && y >= 720, qPrintable(QString("(%1,%2)").arg(x).arg(y)));
    }

    void flopBoxes_data()
    {
        QTest::addColumn<bool>("levels255");
        QTest::addColumn<int>("one");
        QTest::addColumn<int>("two");
        QTest::newRow("16-235") << false << 18 << 20;
        QTest::newRow("0-255") << true << 3 << 5;
    }
    void flopBoxes()
    {
        QFETCH(bool, levels255);
        QFETCH(int, one);
        QFETCH(int, two);
        PatGenDrawInput in;
        in.lv = Levels(levels255);
        in.bigInitialized = true;
        in.bigSize = QSize(1000, 800);
        // This is the black for the mode, which fills everything outside the rings.
        const int b = levels255 ? 0 : 16;
        // Boxes of a = 0.15, 0.25, 0.35, 0.40 on 999 x 799, to the nearest pixel.
        auto ring = [&](int x, int y) -> QRgb {
            // The rectangle test is inclusive. The boxes are applied outer to inner, so inner ones
            // win. For example, (200, 400) lies only in the outer box and gets 'one'; (500, 400)
            // lies in the innermost and gets black.
            auto in_ = [x, y](int x1, int y1, int x2, int y2) { return x >= x1 && x <= x2 && y >= y1 && y <= y2; };
            int v = b;
            // 0.15·999 = 149.85 rounds to 150 and 0.85·999 = 849.15 rounds to 849. Down the image,
            // 0.15·799 = 119.85 rounds to 120 and 0.85·799 = 679.15 rounds to 679.
            if (in_(150, 120, 849, 679))
                v = one;
            if (in_(250, 200, 749, 599))
                v = b;
            if (in_(350, 280, 649, 519))
                v = two;
            if (in_(400, 320, 599, 479))
                v = b;
            return qRgb(v, v, v);
        };
        // The (9, 9, 9) start shows that every pixel of the big picture is painted.
        COMPARE_IMAGE(Draw(20, 1000, 800, in, qRgb(9, 9, 9)), ring);
        // The drawing asks its caller to start the blink timer.
        QVERIFY(in.startFlopTimer);
        // The preview shows the part of the big layout that falls into it.
        COMPARE_IMAGE(Draw(20, 200, 150, in, qRgb(9, 9, 9)), ring);
        // A 140×110 preview stays left of x = 150 and above y = 120, so none of it lies in a box
        // and all of it is black.
        COMPARE_IMAGE(Draw(20, 140, 110, in, qRgb(9, 9, 9)), [&](int, int) { return qRgb(b, b, b); });
        // The other phase is black only.
        in.flop = true;
        // In the flop phase the whole picture is the mode's black.
        COMPARE_IMAGE(Draw(20, 1000, 800, in, qRgb(9, 9, 9)), [&](int, int) { return qRgb(b, b, b); });
        // Nothing before the pattern window is measured.
        in.flop = false;
        in.bigInitialized = false;
        // Without a measured big picture, nothing is drawn and the pre-fill remains.
        COMPARE_IMAGE(Draw(20, 200, 150, in, qRgb(9, 9, 9)), [](int, int) { return qRgb(9, 9, 9); });
    }

    // Each box is given by its inclusive corners. For half size, 0.25·639 = 159.75 rounds to 160
    // and 0.75·639 = 479.25 rounds to 479; down the image, 119.75 rounds to 120 and 359.25 to 359.
    void centredBox_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<QRect>("box");
        QTest::addColumn<double>("stored");
        QTest::newRow("half") << 0.5 << QRect(QPoint(160, 120), QPoint(479, 359)) << 0.5;
        QTest::newRow("quarter") << 0.25 << QRect(QPoint(240, 180), QPoint(399, 299)) << 0.25;
        QTest::newRow("0: one pixel") << 0.0 << QRect(QPoint(320, 240), QPoint(320, 240)) << 0.0;
        QTest::newRow("1: all") << 1.0 << QRect(0, 0, 640, 480) << 1.0;
        // A size above 1 fills the whole image, and 1 is written back to the input.
        QTest::newRow("above 1: all, stored 1") << 3.0 << QRect(0, 0, 640, 480) << 1.0;
        // NaN draws the default half box, and 0.5 is written back.
        QTest::newRow("not a number: the default") << std::nan("") << QRect(QPoint(160, 120), QPoint(479, 359)) << 0.5;
    }
    void centredBox()
    {
        QFETCH(double, size);
        QFETCH(QRect, box);
        QFETCH(double, stored);
        PatGenDrawInput in;
        // Green alone in 16-235 mode: the box is (16, 235, 16) and everything outside keeps the
        // starting black.
        in.lv = Levels(false, false, true, false);
        in.smBoxSize = size;
        COMPARE_IMAGE(Draw(21, 640, 480, in), [&](int x, int y) { return box.contains(x, y) ? qRgb(16, 235, 16) : qRgb(0, 0, 0); });
        // The drawing writes back the size it actually used.
        QCOMPARE(in.smBoxSize, stored);
    }

    // Every pattern number from -2 to 25 is drawn on tiny and odd sizes. The image must keep its
    // size, and no message may reach the sink.
    void oddSizesDrawWithoutFailing()
    {
        ScriptedMessageSink sink;
        PatGenDrawInput in;
        in.lv = Levels(false);
        in.bigInitialized = true;
        for (const QSize& s : {QSize(1, 1), QSize(1, 7), QSize(7, 1), QSize(2, 2), QSize(5, 4), QSize(13, 11)}) {
            in.bigSize = s;
            for (long p = -2; p <= 25; ++p) {
                QImage img = Blank(s.width(), s.height());
                DrawPatGenPattern(img, p, in);
                QCOMPARE(img.size(), s);
            }
        }
        // A null image must stay null and raise no message.
        QImage none;
        DrawPatGenPattern(none, 11, in);
        QVERIFY(none.isNull());
        QCOMPARE(sink.count(), 0);
    }

    // The control window's entry: the picture of the index at its size, the levels held.
    void drawThePictureUsesTheHeldState()
    {
        ScriptedMessageSink sink;
        // Index 0 is the big picture's size and index 1 the preview's. DrawThePicture takes the
        // index and draws at that size.
        glngPatGenPicWidth = {640, 64};
        glngPatGenPicHeight = {480, 48};
        glngPatGenRedLevel = 235;
        glngPatGenGreenLevel = 16;
        glngPatGenBlueLevel = 235;
        glngPatGenRedBlack = glngPatGenGreenBlack = glngPatGenBlueBlack = 16;
        gbooPatGenVidLevels255_NotBroadcast = false;
        // A stored size of 7 must be clamped to 1 in the global. The whole preview then becomes
        // the box, in red and blue at 235 with green at its black of 16.
        gdouSmBoxSize = 7;
        PatGenPictureBox preview;
        DrawThePicture(21, preview, 1);
        QCOMPARE(preview.Image().size(), QSize(64, 48));
        QCOMPARE(gdouSmBoxSize, 1.0);
        COMPARE_IMAGE(preview.Image(), [](int, int) { return qRgb(235, 16, 235); });
        PatGenPictureBox big;
        gdouSmBoxSize = 0.5;
        // Index 0 draws at 640×480, where a half box spans (160, 120) to (479, 359).
        DrawThePicture(21, big, 0);
        COMPARE_IMAGE(big.Image(), [](int x, int y) {
            return QRect(QPoint(160, 120), QPoint(479, 359)).contains(x, y) ? qRgb(235, 16, 235) : qRgb(0, 0, 0);
        });
        QCOMPARE(sink.count(), 0);
        // The message count is checked before this point. These lines then reset the globals to
        // 0-255 with all guns full, so test functions that run later in the same process start
        // from those values.
        gbooPatGenVidLevels255_NotBroadcast = true;
        glngPatGenRedLevel = glngPatGenGreenLevel = glngPatGenBlueLevel = 255;
        glngPatGenRedBlack = glngPatGenGreenBlack = glngPatGenBlueBlack = 0;
    }
};

// QTEST_MAIN creates the application object and runs every private slot above in the order they
// are declared.
QTEST_MAIN(TstPcPatterns)
#include "tst_pcpatterns.moc"
