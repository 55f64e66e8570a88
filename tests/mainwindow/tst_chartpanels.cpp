// The main window's chart panels: which pictures each chart kind shows and where, and the
// live dot of a simulated head's reading on the big chart.
#include "colour/modDrawCIE.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "platform/MessageSink.h"
#include "platform/PictureBox.h"
#include "platform/Twips.h"
#include "sim/SimHead.h"
#include "support/TestSupport.h"

#include <QRadioButton>
#include <QtTest>

namespace {
// All tests reach the main window through this accessor. init() resets the head and the two mode
// globals but clicks no buttons, so the checked chart layout can carry over from one test to the
// next.
afrmMain& f() { return MainForm(); }

// Passes the picture's backing image to ImageHasColour. The mode test uses this to tell a drawn
// picture from a blank one by one expected colour.
bool ChartHasColour(PictureImage& pic, const QColor& c) { return ImageHasColour(pic.Image(), c); }
} // namespace

class TestChartPanels : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;

private slots:
    void initTestCase()
    {
        // The simulated head is made once for the whole case. With a size factor of 1,
        // SetCIEPictureGeometry lays out the pictures that threeChartsAreEqualSquares measures.
        head = new HeadOnComm1;
        gsinSizeFactor = 1;
        f().SetCIEPictureGeometry();
        // Both flags are set before any click, so the handlers run as they would on a form that
        // has finished loading.
        gbooMainFormLoaded = true;
        gbooShowOKwindow = true;
    }
    void cleanupTestCase() { delete head; }
    void init()
    {
        // Each test starts from a reset head, ready for colour readings. The graph unit is 0,
        // which is x, y as the click test's rows name it, and the view mode is 0.
        head->reset();
        ReadyForColourReadings();
        geCurrentCIExy_uv_ab_graph_mode = 0;
        geViewMode = 0;
    }

    void modes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("shown");   // picCIE, magnified, bars, small bar, test buttons, verdict
        // One character per widget, in the order of w in modes(): '1' visible, '0' hidden. For
        // example, mode 0 shows only the colour bars, the test buttons and the verdict.
        QTest::newRow("0 bars") << 0 << "001011";
        QTest::newRow("1 big chart") << 1 << "100111";
        QTest::newRow("2 magnified") << 2 << "010111";
        QTest::newRow("3 three charts") << 3 << "111000";
    }
    void modes()
    {
        QFETCH(int, mode);
        QFETCH(QString, shown);
        QRadioButton* buttons[4] = {f().btn_CIE_BarChart, f().btn_CIE_BigChart, f().btn_CIE_MagnifiedChart,
                                    f().btnCIE_ThreeChart};
        // Clicking another mode's button first makes the second click a real change. For mode 3
        // this clicks buttons[0] and then buttons[3], so the test covers leaving a mode and not
        // only a fresh start.
        buttons[(mode + 1) % 4]->click();   // from another mode
        buttons[mode]->click();
        // The button array is in mode order, so the mode number equals the index of the button
        // clicked.
        QCOMPARE(geGraphMode, long(mode));
        const QWidget* w[6] = {f().picCIE, f().pic_CIE_Magnified, f().picColorBar, f().PicSmallYColorBar,
                               f().frameColorTestButtons, f().txtPassNoPass};
        QString seen;
        // Builds the visibility string in the same widget order as the shown column.
        for (const QWidget* x : w)
            seen += x->isHidden() ? '0' : '1';
        QCOMPARE(seen, shown);
        // What is shown has its background.
        if (mode == 1 || mode == 3)
            QVERIFY(ChartHasColour(f().picCIE->Pic(), QColor(255, 255, 255)) && !f().picCIE->Pic().Image().isNull());
        // Modes 2 and 3 show the magnified chart, whose drawing must contain green (0, 128, 0)
        // pixels.
        if (mode == 2 || mode == 3)
            QVERIFY(ChartHasColour(f().pic_CIE_Magnified->Pic(), QColor(0, 128, 0)));   // the green border bars
    }

    void threeChartsAreEqualSquares()
    {
        // In the three-chart layout, the big chart, the bar chart and the magnified chart are
        // squares of one size. The bars sit below the big chart at its left edge, and the
        // magnified chart sits on the bars' top line, to their right.
        f().btnCIE_ThreeChart->click();
        const QRect big = f().picCIE->geometry(), bars = f().picColorBar->geometry(),
                    mag = f().pic_CIE_Magnified->geometry();
        for (const QRect& r : {big, bars, mag}) {
            QCOMPARE(r.width(), r.height());
            QCOMPARE(r.width(), big.width());
        }
        QCOMPARE(bars.left(), big.left());
        QVERIFY(bars.top() >= big.bottom());   // the bars below the big chart
        QCOMPARE(mag.top(), bars.top());
        QVERIFY(mag.left() > bars.right());    // the magnified chart beside them
        // Going back to the big chart must show again the verdict and the small Y bar, which the
        // three-chart layout hides.
        f().btn_CIE_BigChart->click();
        QVERIFY(!f().txtPassNoPass->isHidden());
        QVERIFY(!f().PicSmallYColorBar->isHidden());
    }

    void labChartForcesTheBigChart()
    {
        f().btnCIE_ThreeChart->click();
        // Choosing L*a*b* forces mode 1 and hides the other three layout buttons. Going back to
        // xyY shows the three-chart button again.
        f().opt_Lab->click();
        QCOMPARE(geGraphMode, 1L);
        QVERIFY(f().btn_CIE_BigChart->isChecked());
        for (QWidget* b : {(QWidget*)f().btn_CIE_MagnifiedChart, (QWidget*)f().btn_CIE_BarChart,
                           (QWidget*)f().btnCIE_ThreeChart})
            QVERIFY(b->isHidden());
        f().opt_xyY->click();
        QVERIFY(!f().btnCIE_ThreeChart->isHidden());
    }

    void clickOnTheChart_data()
    {
        QTest::addColumn<long>("chart");
        QTest::addColumn<bool>("opens");
        QTest::newRow("x, y: nothing") << 0L << false;
        // With graph unit 2 a click on the big chart turns on continuous measuring and opens the
        // gamut window modally. With unit 0 it does neither.
        QTest::newRow("a*, b*: measures and opens the gamut window") << 2L << true;
    }
    void clickOnTheChart()
    {
        QFETCH(long, chart);
        QFETCH(bool, opens);
        geCurrentCIExy_uv_ab_graph_mode = chart;
        bool opened = false;
        // The modal hook is set only when a window is expected. It closes the window so that the
        // click's handler can return.
        if (opens)
            OnNextModal([&](QWidget* w) {
                opened = w->objectName() == "FormLabGamut";
                w->close();
            });
        QTest::mouseClick(f().picCIE, Qt::LeftButton);
        QCOMPARE(opened, opens);
        QCOMPARE(gbooContinuousMeasure, opens);
        // Stops any continuous measuring the a*, b* row started, so it does not run into later
        // tests.
        f().TurnOffMeasurementProcess();
    }

    void liveDotOnTheBigChart()
    {
        ScriptedMessageSink sink;
        f().btn_CIE_BigChart->click();
        // Dimming all three values by the same factor keeps the chromaticity, so x stays 0.3127 as
        // checked below. The lower Y fails the verdict.
        head->sim().setXYZ(95.05 * 0.9, 100 * 0.9, 108.91 * 0.9);   // the spec's colour, 10 % dim: no pass
        f().btnMeasure->click();
        PictureImage& pic = f().picCIE->Pic();
        // On each call, dotAt recomputes the offsets from the picture's current scale width. It
        // then converts the corrected x, y to picture coordinates and divides by 15 to get the
        // pixel to sample.
        const auto dotAt = [&] {
            SetGlobal_gdouXoffset_and_gdouYoffset_from_gdouMyScale(std::lround(pic.ScaleWidth()), true);
            const QImage& img = pic.Image();
            const int x = int(Convert_x_to_PicX(gsin_cor_x) / 15), y = int(Convert_y_to_PicY(gsin_cor_y) / 15);
            return QColor(img.pixel(x, y));
        };
        // Polls until the reading from the simulated head has arrived and the dot is drawn in
        // green.
        QTRY_COMPARE(dotAt(), QColor(0, 128, 0));
        QVERIFY(!gbooMarkedPass);
        QVERIFY(std::fabs(gsin_cor_x - 0.3127) < 0.001);
        // Hold stops the measuring that Measure started.
        f().btnHold->click();
    }
};

QTEST_MAIN(TestChartPanels)
#include "tst_chartpanels.moc"
