// The CIE charts: geometry and mapping, the big chart's background, the reading's dot and
// the magnified chart, probed on the pictures' images.
#include "colour/modDrawCIE.h"
#include "colour/modKelvin_calcs.h"
#include "link/modPublicVariables.h"
#include "link/modUserCalRecord.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "platform/MessageSink.h"
#include "platform/PictureBox.h"
#include "platform/Printer.h"
#include "support/PictureProbe.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QtTest>
#include <cmath>

namespace {
constexpr int kSidePx = 420;
const QColor kGreen(0, 128, 0), kRed(255, 0, 0), kWhite(255, 255, 255), kBlack(0, 0, 0), kGrid(128, 128, 128);

PictureImage& Big() { return MainForm().picCIE->Pic(); }
PictureImage& Magnified() { return MainForm().pic_CIE_Magnified->Pic(); }

QColor PixelAt(PictureImage& pic, double x, double y)
{
    return QColor(pic.Image().pixel(int(x / PictureImage::kUnitsPerPixel), int(y / PictureImage::kUnitsPerPixel)));
}


int CountInColumn(PictureImage& pic, double xFraction, const QColor& c)
{
    const QImage& img = pic.Image();
    const int x = int(xFraction * img.width());
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        n += QColor(img.pixel(x, y)) == c;
    return n;
}

// A D65-like spec: x, y = 0.3127, 0.3290 at Y = 100, tolerance t, 10 % in Y.
void SetSpec(double t)
{
    const double x = 0.3127, y = 0.3290, Y = 100;
    gdouCurrentlyUsedWhiteSpec = {0, x / y * Y, Y, (1 - x - y) / y * Y, t, 10};
    gC = gdouCurrentlyUsedWhiteSpec;
    gsin_x_spec = x, gsin_y_spec = y;
    gsin_u_spec = Convert_xy_to_u(x, y), gsin_v_spec = Convert_xy_to_v(x, y);
}

void SetReading(double x, double y, double L)
{
    gsin_cor_x = x, gsin_cor_y = y, gsin_cor_L = L;
    gsin_cor_u = Convert_xy_to_u(x, y), gsin_cor_v = Convert_xy_to_v(x, y);
    gbooChromaticityShown = true;
}
} // namespace

class TestCIEChart : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        UseTemporaryEnvironment();
        for (QWidget* w : {(QWidget*)MainForm().picCIE, (QWidget*)MainForm().pic_CIE_Magnified}) {
            w->resize(kSidePx, kSidePx);
            w->show();
        }
    }

    void init()
    {
        geViewMode = 0;
        geCurrentCIExy_uv_ab_graph_mode = 0;
        gbooSavingCIEPictureToBmp = false;
        geToleranceMode = 0;
        geCalFileToleranceMode = 0;
        gintCalFileNo = 0;
        geShowGamutOnCIEchart = 0;
        gA = kIdentityMatrix;
        SetSpec(0.01);
        SetReading(0.3127, 0.3290, 100);
    }

    void mapping_data()
    {
        QTest::addColumn<long>("viewMode");
        QTest::addColumn<bool>("bitmap");
        QTest::addColumn<bool>("xyGeometry");
        QTest::addColumn<long>("width");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("picX");
        QTest::addColumn<double>("picY");
        // xy: scale = W, offsets 535 and 3195 of 3500.
        QTest::newRow("xy") << 0L << false << true << 3500L << 0.3 << 0.3 * 3350 + 535 << 3195 - (0.3 * 3350 + 228);
        QTest::newRow("xy half size") << 0L << false << true << 1750L << 0.5 << (0.5 * 3350 + 535) / 2
                                      << (3195 - (0.5 * 3350 + 228)) / 2;
        // u'v': scale = 1.25 W, y offset 2650 of 3500, x offset 535 of 3500 of W.
        QTest::newRow("u'v'") << 1L << false << false << 2800L << 0.4 << 0.4 * 3350 + 428 << 2650 - (0.4 * 3350 + 228);
        // Bitmap export: scale 1.154 W, x offset 0, no 228.
        QTest::newRow("bitmap") << 0L << true << true << 1000L << 0.5 << 0.5 * 3350 * 1.154 / 3.5
                                << 1154 - 115.4 * 1.42 - 0.5 * 3350 * 1.154 / 3.5;
        // a*b* (view modes 5 and 6): shifted by scale / 3.7 and scale / 3.4.
        QTest::newRow("L*a*b*") << 5L << false << true << 3500L << 29.5 << 0.1 * 3350 + 535 + 3500 / 3.7
                                << 3195 - (0.1 * 3350 + 228) - 3500 / 3.4;
        QTest::newRow("L*Hc") << 6L << false << true << 3500L << -0.5 << 535 + 3500 / 3.7 << 3195 - 228 - 3500 / 3.4;
    }
    void mapping()
    {
        QFETCH(long, viewMode);
        QFETCH(bool, bitmap);
        QFETCH(bool, xyGeometry);
        QFETCH(long, width);
        QFETCH(double, value);
        QFETCH(double, picX);
        QFETCH(double, picY);
        geViewMode = viewMode;
        gbooSavingCIEPictureToBmp = bitmap;
        SetGlobal_gdouXoffset_and_gdouYoffset_from_gdouMyScale(width, xyGeometry);
        QVERIFY(std::fabs(Convert_x_to_PicX(value) - picX) < 1e-9);
        QVERIFY(std::fabs(Convert_y_to_PicY(value) - picY) < 1e-9);
    }

    void colourTableEnds()
    {
        gbooCIEchartColorArrayLoaded = false;
        LoadCIEchartColorArray();
        QVERIFY(gbooCIEchartColorArrayLoaded);
        const auto& last = gdouCIEchartColorArray[255];
        QCOMPARE(last[0], 0.7347);
        QCOMPARE(last[1], 0.2653);
        // Every row but the last runs from the locus down to the purple line's side.
        for (int k = 0; k < 255; ++k)
            QVERIFY2(gdouCIEchartColorArray[k][1] > gdouCIEchartColorArray[k][3], qPrintable(QString::number(k)));
    }

    void xyChartHasLociGridDotAndTriangle()
    {
        gintCalFileNo = 1;
        gMeasuredFromHead = {0, 64, 33, 3, 30, 60, 10, 15, 6, 79, 95, 100, 109};  // red, green, blue, white
        Draw_picCIE_Background(kMainChart);
        PictureImage& pic = Big();
        // A Planckian segment's middle is white (the dot comes over it later).
        QCOMPARE(PixelAt(pic, Convert_x_to_PicX((0.2952 + 0.3451) / 2), Convert_y_to_PicY((0.3048 + 0.3516) / 2)),
                 kWhite);
        pic.Cls();
        PlotMeasuredPointOn_picCIE();
        QVERIFY(gbooMarkedPass);
        QCOMPARE(PixelAt(pic, Convert_x_to_PicX(0.3127), Convert_y_to_PicY(0.3290)), kGreen);
        // The outline between two spectral points is black.
        QVERIFY(NearPixel(pic, Convert_x_to_PicX((0.0743 + 0.1142) / 2), Convert_y_to_PicY((0.8338 + 0.8262) / 2), kBlack));
        // The cal file's triangle corners.
        const double primaries[3][3] = {{64, 33, 3}, {30, 60, 10}, {15, 6, 79}};
        for (const auto& p : primaries) {
            const double S = p[0] + p[1] + p[2];
            QVERIFY(NearPixel(pic, Convert_x_to_PicX(p[0] / S), Convert_y_to_PicY(p[1] / S), kBlack));
        }
        QVERIFY(CountInColumn(pic, 0.85, kGrid) > 0);
    }

    // The main chart's coloured area is kept between redraws; what follows the spec, the cal
    // file and the font is drawn again: a redraw over the kept area equals a drawing that
    // strokes every colour again (another size drops what was kept).
    void redrawOverTheKeptColouredArea_data()
    {
        QTest::addColumn<long>("chart");
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<long>("calFile");
        QTest::addColumn<double>("fontSize");
        QTest::newRow("x, y, the spec changed") << 0L << 0.02 << 0L << 0.0;
        QTest::newRow("u', v', the cal file's gamut") << 1L << 0.01 << 1L << 0.0;
        QTest::newRow("x, y, another font left on the picture") << 0L << 0.01 << 0L << 13.0;
    }
    void redrawOverTheKeptColouredArea()
    {
        QFETCH(long, chart);
        QFETCH(double, tolerance);
        QFETCH(long, calFile);
        QFETCH(double, fontSize);
        geCurrentCIExy_uv_ab_graph_mode = chart;
        geToleranceMode = chart;
        gMeasuredFromHead = {0, 64, 33, 3, 30, 60, 10, 15, 6, 79, 95, 100, 109};
        PictureImage& pic = Big();
        const QFont font = pic.Font();
        Draw_picCIE_Background(kMainChart);   // kept here
        SetSpec(tolerance);
        gintCalFileNo = calFile;
        if (fontSize > 0)
            pic.SetFontSize(fontSize);
        const auto drawn = [&] {
            const QFont before = pic.Font();
            Draw_picCIE_Background(kMainChart);
            pic.SetFont(before);
            return pic.Image().copy();
        };
        const QImage kept = drawn();
        MainForm().picCIE->resize(kSidePx + 10, kSidePx);
        drawn();
        MainForm().picCIE->resize(kSidePx, kSidePx);
        const QImage afresh = drawn();
        pic.SetFont(font);
        QCOMPARE(kept.size(), afresh.size());
        QVERIFY(kept == afresh);
        // The spec's shape is on it: the box or circle's edge right of the white point is black.
        const double edge = chart == 0 ? Convert_x_to_PicX(0.3127 + tolerance)
                                       : Convert_x_to_PicX(Convert_xy_to_u(0.3127, 0.3290) + tolerance);
        const double y = chart == 0 ? Convert_y_to_PicY(0.3290) : Convert_y_to_PicY(Convert_xy_to_v(0.3127, 0.3290));
        QVERIFY(NearPixel(pic, edge, y, kBlack));
    }

    void failingReadingIsRed()
    {
        Draw_picCIE_Background(kMainChart);
        SetReading(0.3127 + 0.01, 0.3290, 100);   // exactly on the box's edge fails
        PlotMeasuredPointOn_picCIE();
        QCOMPARE(PixelAt(Big(), Convert_x_to_PicX(0.3227), Convert_y_to_PicY(0.3290)), kRed);
        QVERIFY(!gboo_xy_Pass);
        QVERIFY(!gbooMarkedPass);
    }

    void luminanceOutsideIsGreenButNoPass()
    {
        Draw_picCIE_Background(kMainChart);
        SetReading(0.3127, 0.3290, 111);
        PlotMeasuredPointOn_picCIE();
        QCOMPARE(PixelAt(Big(), Convert_x_to_PicX(0.3127), Convert_y_to_PicY(0.3290)), kGreen);
        QVERIFY(gboo_xy_Pass);
        QVERIFY(!gbooMarkedPass);
    }

    void abChartHasNoLocusOrGrid()
    {
        geCurrentCIExy_uv_ab_graph_mode = 2;
        geViewMode = 5;
        gdou_a_star = 20, gdou_b_star = -10;
        Draw_picCIE_Background(kMainChart);
        PlotMeasuredPointOn_picCIE();
        PictureImage& pic = Big();
        // Right of the disc, where the x, y chart has its grid and captions.
        QCOMPARE(CountInColumn(pic, 0.95, kGrid), 0);
        QCOMPARE(CountInColumn(pic, 0.95, kBlack), 0);
        QCOMPARE(PixelAt(pic, Convert_x_to_PicX(20), Convert_y_to_PicY(-10)), kGreen);
        // The disc's centre is grey 100 (its first strokes overlap the next ones a little).
        const QColor centre = PixelAt(pic, Convert_x_to_PicX(0), Convert_y_to_PicY(0));
        for (int c : {centre.red(), centre.green(), centre.blue()})
            QVERIFY2(std::abs(c - 100) <= 3, qPrintable(centre.name()));
    }

    void magnifiedZoom_data()
    {
        QTest::addColumn<double>("dx");        // reading's x offset from the spec, in tolerances
        QTest::addColumn<double>("zoomTimesT"); // zoom x t, in picture widths
        QTest::addColumn<QColor>("dot");
        QTest::newRow("at the spec") << 0.0 << 1.0 / 9 << kGreen;
        QTest::newRow("ten tolerances out") << 10.0 << 1.0 / 30 << kRed;
    }
    void magnifiedZoom()
    {
        QFETCH(double, dx);
        QFETCH(double, zoomTimesT);
        QFETCH(QColor, dot);
        const double t = 0.01;
        SetReading(0.3127 + dx * t, 0.3290, 100);
        Draw_pic_CIE_Magnified_Background();
        PlotMeasuredPointOn_pic_CIE_Magnified();
        PictureImage& pic = Magnified();
        const double W = pic.ScaleWidth();
        QVERIFY(std::fabs(gdouMagnifiedChartZoom * t / W - zoomTimesT) < 1e-12);
        QCOMPARE(gdouMyScale, W);
        // The dot: at the centre, or a third of the width right of it.
        QCOMPARE(PixelAt(pic, W / 2 + (dx ? W / 3 : 0), W / 2), dot);
        // The box's right edge, t x zoom from the centre.
        QVERIFY(NearPixel(pic, std::nearbyint(W / 2 + t * gdouMagnifiedChartZoom), W / 2 - 5 * 15, kBlack));
    }

    void bigDotKeepsItsPlaceAfterTheMagnifiedPlot()
    {
        // Three charts on the u'v' chart: the magnified plot sets its own scale, and the
        // next big-chart dot must still be placed with the big chart's geometry.
        geCurrentCIExy_uv_ab_graph_mode = 1;
        geViewMode = 1;
        MainForm().pic_CIE_Magnified->resize(kSidePx / 2, kSidePx / 2);
        Draw_picCIE_Background(kMainChart);
        Draw_pic_CIE_Magnified_Background();
        SetReading(0.30, 0.32, 100);
        for (int reading = 0; reading < 2; ++reading) {
            Big().Cls();
            PlotMeasuredPointOn_picCIE();
            PlotMeasuredPointOn_pic_CIE_Magnified();
        }
        Big().Cls();
        PlotMeasuredPointOn_picCIE();
        SetGlobal_gdouXoffset_and_gdouYoffset_from_gdouMyScale(std::lround(Big().ScaleWidth()), false);
        QCOMPARE(PixelAt(Big(), Convert_x_to_PicX(gsin_cor_u), Convert_y_to_PicY(gsin_cor_v)), kRed);
        MainForm().pic_CIE_Magnified->resize(kSidePx, kSidePx);
    }

    void lowSignalMarksNoPass()
    {
        gbooChromaticityShown = false;
        gbooMarkedPass = true;
        Big().Cls();
        PlotMeasuredPointOn_picCIE();
        QVERIFY(!gbooMarkedPass);
    }

    void bitmapLayoutHasNoOutline()
    {
        // The picture-file layout: labels .0 to .9, no outline, no axis names.
        gbooSavingCIEPictureToBmp = true;
        PictureImage image(kSidePx, kSidePx);
        SetCIEChartSurface(kKelvinChart, &image);
        Draw_picCIE_Background(kKelvinChart);
        SetCIEChartSurface(kKelvinChart, nullptr);
        QCOMPARE(gdouMyScale, 1.154 * kSidePx * 15);
        QVERIFY(!NearPixel(image, Convert_x_to_PicX((0.0743 + 0.1142) / 2), Convert_y_to_PicY((0.8338 + 0.8262) / 2),
                           kBlack));
        gbooSavingCIEPictureToBmp = false;
    }

    void printerWritesThePdfWithoutAPrinter()
    {
        ScriptedMessageSink sink;
        const QString pdf = PicturePrinter::PdfFallbackPath();
        Draw_picCIE_Background(kPrinterChart);
        const QString to = Printer().Destination();
        Printer().EndDoc();
        QCOMPARE(to, pdf);
        QVERIFY(QFileInfo(to).size() > 1000);
        QCOMPARE(sink.count(), 0);
    }
};

QTEST_MAIN(TestCIEChart)
#include "tst_ciechart.moc"
