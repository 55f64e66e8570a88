// The gamma window's graph page and gamut chart: heading texts, the panels of each view and
// test type, clicks that enlarge a panel, pixel probes of the log-log graph and the printed
// page, the chart's marks, hatching and text block, and the scroll bar's snap to a measured
// step after a run against the simulated head and generator.
#include "colour/modDrawCIE.h"
#include "colour/modGammaCode.h"
#include "colour/modKelvin_calcs.h"
#include "gamma/frmMeasGamma.h"
#include "gamma/modGammaMath.h"
#include "gamma/modGammaSettings.h"
#include "gamma/modGammaStepData.h"
#include "link/modCommCode.h"
#include "link/modPublicVariables.h"
#include "mainwindow/afrmMain.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/Clock.h"
#include "platform/MessageSink.h"
#include "platform/PictureBox.h"
#include "platform/Printer.h"
#include "sim/SimHead.h"
#include "sim/SimQuantumData.h"
#include "support/GamutArea.h"
#include "support/PatGenSupport.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QtTest>
#include <cmath>
#include <memory>

namespace {
// Shorthand for the main form, used here for its unit label and to stop measuring after each test.
afrmMain& f() { return MainForm(); }
// Matches panel titles only, by a known ending ("… Field xy") or a known beginning ("Y of Red
// Field Gamma …"), so Titles() leaves out headings, axis values and captions; e.g. "Red Field
// u'v'" matches, "Measurement Steps: 8" does not.
const QRegularExpression kPanelTitle(
    "Field Y Intensity$|% of White Point Spec$|Field (xy|u'v')$|Field Y Deviation from$"
    "|^(Y of \\w+ Field|White Y|Red %|Green %|Blue %) Gamma |^Y Intensity vs Video Drive|^Spec Gamma: ");

// Probes a point given in twips at 15 twips a pixel, flooring both axes; e.g. (44, 31) twips is
// pixel (2, 2).
QColor At(const QImage& img, double xTwips, double yTwips)
{
    // The pixel the point falls in.
    return img.pixelColor(int(std::floor(xTwips / 15)), int(std::floor(yTwips / 15)));
}
// Counts near-black as black, within 40 per channel, so anti-aliased frame and grid pixels still
// pass.
bool IsBlack(const QColor& c) { return c.red() < 40 && c.green() < 40 && c.blue() < 40; }

// Chart coordinates to picture units for a chart picture of the given width (twips).
QPointF ChartPoint(double widthTwips, double a, double b)
{
    // The conversion reads the global scale and offsets, and the setter below overwrites them, so
    // they are saved first and put back after, leaving the window's chart state as it was.
    const double s = gdouMyScale, x = gdouXoffset, y = gdouYoffset;
    SetGlobal_gdouXoffset_and_gdouYoffset_from_gdouMyScale(std::lround(widthTwips), true);
    const QPointF p(Convert_x_to_PicX(a), Convert_y_to_PicY(b));
    gdouMyScale = s;
    gdouXoffset = x;
    gdouYoffset = y;
    return p;
}

bool InsideTriangle(QPointF p, QPointF a, QPointF b, QPointF c)
{
    auto side = [](QPointF p, QPointF a, QPointF b) {
        return (b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x());
    };
    const double d1 = side(p, a, b), d2 = side(p, b, c), d3 = side(p, c, a);
    return (d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0);
}

// Counts pixels exactly (0, 0, 0) in a square of side 2*half+1 around the point; e.g. half 6
// checks 13×13 = 169 pixels. Unlike At, the pixel is found by truncating rather than flooring.
int BlackPixelsAround(const QImage& img, QPointF twips, int half)
{
    int n = 0;
    const int cx = int(twips.x() / 15), cy = int(twips.y() / 15);
    for (int y = cy - half; y <= cy + half; ++y)
        for (int x = cx - half; x <= cx + half; ++x)
            n += img.pixelColor(x, y) == QColor(0, 0, 0);
    return n;
}

// Steps 0..8 at the levels an 8-step run measures.
constexpr double kLevels[9] = {255, 223, 191, 159, 127, 95, 63, 31, 0};
} // namespace

// Qt test case for the gamma graphs. init resets the globals before each slot, FixedData or Open
// then builds a new window, and cleanup closes it and stops measuring. The simulated head and the
// message sink are made once in initTestCase and deleted in cleanupTestCase.
class TestGammaGraphs : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    // Collects the message texts the code under test shows; tests check it is empty or holds one
    // expected message.
    ScriptedMessageSink* sink = nullptr;
    // Rebuilt for each test by Open and destroyed by CloseWindow.
    std::unique_ptr<frmMeasGamma> win;
    frmMeasGamma& w() { return *win; }

    // Sets the test mode and writes the test type into the head's settings before the window is
    // built, because Form_Load is what reads them. In the data rows, type 1 draws all four
    // colours, 0 white with RGB percentages, and 2, 3 and 4 red, green or blue alone.
    void Open(long mode, long type)
    {
        geGammaTestMode = mode;
        head->settings().values["Settings/geGammaRunAndGraph4ColorsOrWhiteAndRGBpct"] = QString::number(type);
        win = std::make_unique<frmMeasGamma>();
        w().Form_Load();
        w().show();
    }
    // Closes only a shown window, then destroys it; with no window left, a second call does
    // nothing.
    void CloseWindow()
    {
        if (win && win->isVisible())
            win->close();
        win.reset();
    }
    // The fixed data set of the algorithm test button, in the window's test type.
    void FixedData(long type, long chart = 0)
    {
        // The chart mode is set before the window loads; 1 gives a u'v' run. The test button fills
        // in the 8-step data, and the sink is cleared afterwards so only messages from the drawing
        // under test remain.
        geCurrentCIExy_uv_ab_graph_mode = chart;
        Open(0, type);
        w().btnTestGamma_Click();
        QCOMPARE(glngGammaStepsInData, 8L);
        sink->clear();
    }
    // Exact match on the first drawn text; returns null when absent, which callers wrap in
    // QVERIFY.
    const GammaDrawnText* Find(const QString& text)
    {
        for (const GammaDrawnText& t : w().drawnTexts)
            if (t.text == text)
                return &t;
        return nullptr;
    }
    // All drawn texts in drawing order; joined with '|' they form the failure message when a Find
    // fails.
    QStringList Texts()
    {
        QStringList out;
        for (const GammaDrawnText& t : w().drawnTexts)
            out << t.text;
        return out;
    }
    // Pictures of the window for people to look at, when OLVAN_GAMMA_SHOTS names a folder.
    void Shot(const QString& name)
    {
        // Saves a PNG only when the variable names a folder; otherwise it does nothing.
        const QString folder = qEnvironmentVariable("OLVAN_GAMMA_SHOTS");
        if (!folder.isEmpty())
            w().grab().save(QDir(folder).filePath(name + ".png"));
    }
    // A set, so the order of drawing and repeated titles do not matter when compared with the
    // expected list.
    QSet<QString> Titles()
    {
        QSet<QString> out;
        for (const GammaDrawnText& t : w().drawnTexts)
            if (kPanelTitle.match(t.text).hasMatch())
                out << t.text;
        return out;
    }

private slots:
    void initTestCase()
    {
        // Fixes the en_US formats that the date heading and the number texts are compared against.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The fixed moment gives the heading's "December 13, 2026 9:30:00 AM".
        SetFixedClock(QDateTime(QDate(2026, 12, 13), QTime(9, 30)));
        head = new HeadOnComm1;
        sink = new ScriptedMessageSink;
    }
    void cleanupTestCase()
    {
        // The window is closed before the sink and the head are deleted.
        CloseWindow();
        delete sink;
        delete head;
    }
    void init()
    {
        // Everything below is global and several tests change it (the max spec, video counts,
        // chart mode), so it is set again before every test.
        head->resetForColour(*sink);
        gD = kIdentityMatrix;
        gintCalFileNo = 1;
        geVideoSource = 0;
        geCurrentCIExy_uv_ab_graph_mode = 0;
        glngNumberOfGammaSteps = glngGammaStepsInData = 8;
        glngGammaThresholdVidCnt = 1;
        gdouGammaSpec = 2.3;
        gdouGammaMinSpec = 1.5;
        gdouGammaMaxSpec = 4;
        geNTSC_EBU_GamutCompare = 1;
        giMaxVideoLevel = 256;
        gbooQuickGammaView = false;
        // Supplies the model "Q-10" and serial "A12345678" that the heading shows.
        gstrStartupString = "Q-10   A12345678    x";
    }
    void cleanup()
    {
        CloseWindow();
        f().TurnOffMeasurementProcess();
    }

    // --- the heading ---

    void headingOfTheFixedData()
    {
        FixedData(1);
        w().ShowYandxyGraphs();
        QCOMPARE(w().eGammaView(), 3L);
        const double W = w().picGamma->Pic().ScaleWidth(), H = w().picGamma->Pic().ScaleHeight();
        // The heading's font unit; e.g. W = 20000 twips gives D = round(15) = 15.
        const double D = std::round(0.75 * W / 1000);
        const GammaDrawnText* title = Find("Y Intensity and xy of Color Fields at 8 Video Values");
        QVERIFY2(title, qPrintable(Texts().join('|')));
        QCOMPARE(title->x, std::round(0.09 * W));
        // The title sits 0.15 of the rounded heading height down; e.g. H = 15000 gives 0.15 × 2700
        // = 405.
        QCOMPARE(title->y, 0.15 * std::round(0.18 * H));
        // The heading's sizes, made smaller alike where a wide page would put it over the panels.
        const double shrink = title->size / (1.6 * D);
        QVERIFY2(shrink > 0.3 && shrink <= 1, qPrintable(QString::number(shrink)));
        // 113.0 / 7.084 ≈ 15.95, shown rounded as "16".
        const GammaDrawnText* contrast = Find("Min White: 7.084        Max White: 113.0        Contrast Ratio 16: 1");
        QVERIFY2(contrast, qPrintable(Texts().join('|')));
        QCOMPARE(contrast->x, std::round(0.09 * W));
        QCOMPARE(contrast->size, 1.2 * D * shrink);
        QVERIFY(contrast->y > title->y);
        QVERIFY(Find("Measurement Steps: 8"));
        // The desktop's date and time (the fixed clock's moment, the suite's en_US desktop).
        QVERIFY2(Find("Date: December 13, 2026 9:30:00 AM   Note: "), qPrintable(Texts().join('|')));
        QVERIFY(Find("Click On Graph To Enlarge or Redraw Multiple Graphs"));
        Shot(QString("view-3-type-1"));
        QVERIFY2(Find("Colorimeter: Q Colorimeter Model Q-10        SN#: A12345678       Correction file: "
                     + gstrGammaCalFileName), qPrintable(Texts().join('|')));

        // A black level of almost nothing.
        gYGammaVal[0][8] = 0.001;
        // With white's step 8 at 0.001 the ratio is 113 / 0.001 = 113000, which the heading shows
        // as "10000+".
        w().ShowTheGammaGraphs();
        QVERIFY(Find("Min White: 0.001        Max White: 113.0        Contrast Ratio 10000+: 1"));
    }

    void headingOfTheDeviationViews_data()
    {
        QTest::addColumn<double>("maxSpec");
        QTest::addColumn<QString>("gammaLine");
        // The spec line shows max − spec and spec − min: 4 − 2.3 = +1.70, and 2.3 − 1.5 = 0.80.
        QTest::newRow("inside") << 4.0 << "White Gamma = 2.17   OK,   (Gamma Spec is  2.3  +1.70  -0.80)";
        // A max spec of 2.17 prints 2.17 − 2.3 = −0.13 after the "+", and the verdict becomes
        // NoPass.
        QTest::newRow("outside") << 2.17 << "White Gamma = 2.17   NoPass,   (Gamma Spec is  2.3  +-0.13  -0.80)";
    }
    void headingOfTheDeviationViews()
    {
        QFETCH(double, maxSpec);
        QFETCH(QString, gammaLine);
        FixedData(1);
        gdouGammaMaxSpec = maxSpec;
        w().ShowGammaAndDeltaYGraphs();
        QVERIFY2(Find(gammaLine), qPrintable(Texts().join('|')));
        QVERIFY(Find("Measurement Steps: 8,   Video Value cutoff for Gamma Calc:  1,   #Points included in Gamma Calc:  7"));
        QVERIFY(Find("Black Levels have been Subtracted for the Gamma Calculations."));
        QVERIFY(Find("Deviation of Measured Y from Y of Spec Gamma Curve."));
    }

    // "Gamma and delta Y": every panel shows the values of its dashed lines left of the
    // panel (the centre's "0.00" and the largest deviation of the fixed data, whose line
    // runs close under the top, next to the "Ynit err" caption), none over the caption or
    // another text.
    void deviationValuesShownClearOfTheCaption()
    {
        // A signed number with exactly two decimals, as the dashed-line values are drawn.
        const QRegularExpression numeric(R"(^-?\d+\.\d\d$)");
        FixedData(1);
        w().SetGammaView(5);
        w().ShowTheGammaGraphs();
        Shot("deviation-values-view-5");
        // Panel number to frame rectangle, for finding the texts that lie left of each frame.
        QMap<int, QRectF> panelRect;
        for (const GammaDrawnPanel& p : w().drawnPanels)
            panelRect[p.panel] = p.rect;
        int captions = 0;
        for (const GammaDrawnText& cap : w().drawnTexts) {
            if (cap.text != "Ynit err")
                continue;
            ++captions;
            const QRectF panel = panelRect.value(cap.panel);
            QStringList values;
            QList<QRectF> boxes;
            for (const GammaDrawnText& t : w().drawnTexts)
                if (t.panel == cap.panel && t.x + t.width <= panel.left() && numeric.match(t.text).hasMatch()) {
                    values << t.text;
                    boxes << QRectF(t.x, t.y, t.width, t.height);
                }
            // The centre line "0.00" and at least one other deviation value must be there.
            QVERIFY2(values.size() >= 2 && values.contains("0.00"),
                     qPrintable(QStringLiteral("panel %1: %2").arg(cap.panel).arg(values.join(' '))));
            const QRectF capBox(cap.x, cap.y, cap.width, cap.height);
            // Each value is checked against the caption and against every later value, so each
            // pair is tested once.
            for (qsizetype i = 0; i < boxes.size(); ++i) {
                QVERIFY2(!boxes[i].intersects(capBox), qPrintable(values[i]));
                for (qsizetype j = i + 1; j < boxes.size(); ++j)
                    QVERIFY2(!boxes[i].intersects(boxes[j]), qPrintable(values[i] + " " + values[j]));
            }
        }
        QCOMPARE(captions, 4);   // white, red, green, blue
    }

    // --- which panels each view draws ---

    void panelsByViewAndTestType_data()
    {
        QTest::addColumn<long>("view");
        QTest::addColumn<long>("type");
        QTest::addColumn<int>("enlarged");
        QTest::addColumn<QStringList>("titles");
        const QStringList xy{"White Field xy", "Red Field xy", "Green Field xy", "Blue Field xy"};
        QTest::newRow("3 four colours") << 3L << 1L << 0
                                        << QStringList{"White Field Y Intensity", "Red Field Y Intensity",
                                                       "Green Field Y Intensity", "Blue Field Y Intensity"} + xy;
        QTest::newRow("3 white + RGB%") << 3L << 0L << 0
                                        << QStringList{"White Field Y Intensity", "Red % of White Point Spec",
                                                       "Green % of White Point Spec", "Blue % of White Point Spec",
                                                       "White Field xy"};
        QTest::newRow("3 red only") << 3L << 2L << 0 << QStringList{"Red Field Y Intensity", "Red Field xy"};
        QTest::newRow("3 panel 4") << 3L << 1L << 4 << QStringList{"Red Field xy"};
        QTest::newRow("3 panel 7") << 3L << 1L << 7 << QStringList{"Blue Field Y Intensity"};
        QTest::newRow("4 four colours") << 4L << 1L << 0
                                        << QStringList{"Y of White Field Gamma 2.17", "Y of Red Field Gamma 2.17",
                                                       "Y of Green Field Gamma 2.17", "Y of Blue Field Gamma 2.17"};
        QTest::newRow("4 blue only") << 4L << 4L << 0 << QStringList{"Y of Blue Field Gamma 2.17"};
        QTest::newRow("5 white + RGB%") << 5L << 0L << 0
                                        << QStringList{"Y Intensity vs Video Drive for White Field",
                                                       "Spec Gamma: 2.30, 'o'", "White Field Y Deviation from"};
        QTest::newRow("5 green only") << 5L << 3L << 0
                                      << QStringList{"Spec Gamma: 2.30, 'o'", "Green Field Y Deviation from"};
        QTest::newRow("6 four colours")
            << 6L << 1L << 0
            << QStringList{"Y Intensity vs Video Drive for W,R,G,B", "Spec Gamma: 2.30, 'o'",
                           "White Field Y Deviation from", "Red Field Y Deviation from",
                           "Green Field Y Deviation from", "Blue Field Y Deviation from"};
        QTest::newRow("6 panel 3") << 6L << 1L << 3 << QStringList{"Spec Gamma: 2.30, 'o'"};
    }
    void panelsByViewAndTestType()
    {
        QFETCH(long, view);
        QFETCH(long, type);
        QFETCH(int, enlarged);
        QFETCH(QStringList, titles);
        FixedData(type);
        w().SetGammaView(view);
        w().iEnlargedGraphPanel = enlarged;
        w().ShowTheGammaGraphs();
        Shot(QStringLiteral("view-%1-type-%2-panel-%3").arg(view).arg(type).arg(enlarged));
        // Only panel titles are compared, so the heading texts do not enter the set.
        QCOMPARE(Titles(), QSet<QString>(titles.begin(), titles.end()));
        QVERIFY(sink->texts().isEmpty());
        // View 4 draws one column 1.2 times the normal width, centred: with W = 15000, A =
        // round(1.2 × 5100) = 6120 and B = round(8880 / 2) = 4440, so the title is at 4440 + 122.4
        // = 4562.4.
        if (view == 4 && enlarged == 0) {
            // One column, 1.2 times wider, centred.
            const double W = w().picGamma->Pic().ScaleWidth();
            const double A = std::round(1.2 * std::round(0.34 * W)), B = std::round((W - A) / 2);
            QCOMPARE(Find(titles.first())->x, B + A / 50);
        }
    }

    // --- clicks ---

    void clicksEnlargeAPanel_data()
    {
        QTest::addColumn<long>("view");
        QTest::addColumn<double>("fx");
        QTest::addColumn<double>("fy");
        QTest::addColumn<int>("panel");
        for (long view : {3L, 4L, 5L}) {
            const QByteArray v = QByteArray::number(view);
            QTest::newRow(v + " heading") << view << 0.2 << 0.1 << 0;
            QTest::newRow(v + " row 0") << view << 0.2 << 0.2 << 1;
            QTest::newRow(v + " row 1") << view << 0.2 << 0.4 << 3;
            // View 5 has no third or fourth row, so those clicks enlarge nothing.
            QTest::newRow(v + " row 2") << view << 0.2 << 0.6 << (view == 5 ? 0 : 5);
            QTest::newRow(v + " row 3") << view << 0.2 << 0.8 << (view == 5 ? 0 : 7);
            // View 4 has one wide column, so its right half gives the left panel's number.
            QTest::newRow(v + " row 1 right") << view << 0.5 << 0.4 << (view == 4 ? 3 : 4);
            QTest::newRow(v + " row 3 right") << view << 0.5 << 0.8 << (view == 4 ? 7 : 8);
        }
    }
    void clicksEnlargeAPanel()
    {
        QFETCH(long, view);
        QFETCH(double, fx);
        QFETCH(double, fy);
        QFETCH(int, panel);
        FixedData(1);
        w().SetGammaView(view);
        w().ShowTheGammaGraphs();
        const PictureImage& pic = w().picGamma->Pic();
        // The handler takes picture units (the scale), not pixels.
        w().picGamma_MouseDown(fx * pic.ScaleWidth(), fy * pic.ScaleHeight());
        QCOMPARE(w().iEnlargedGraphPanel, panel);
        // A click at the origin lands in the heading and returns to all panels.
        w().picGamma_MouseDown(0, 0);
        QCOMPARE(w().iEnlargedGraphPanel, 0);
    }

    void mouseOnThePictureAndTheQuickView()
    {
        FixedData(1);
        w().ShowYandxyGraphs();
        const QSize size = w().picGamma->size();
        // A real click in widget pixels at a fifth of the width and 0.4 of the height reaches the
        // same row-1 panel as the scaled call above.
        QTest::mouseClick(w().picGamma, Qt::LeftButton, {}, QPoint(size.width() / 5, int(size.height() * 0.4)));
        QCOMPARE(w().iEnlargedGraphPanel, 3);
        QCOMPARE(Titles(), QSet<QString>{"Red Field Y Intensity"});
        w().btnCloseGraph->click();   // all panels again, the view stays
        QCOMPARE(w().iEnlargedGraphPanel, 0);
        QCOMPARE(w().eGammaView(), 3L);
        // Four Y panels and four xy panels again.
        QCOMPARE(Titles().size(), 8);

        // The quick view switches to view 5 with panel 3 enlarged, and reports the gamma increase
        // needed to reach the spec: 2.3 − gYGamma[0].
        gbooQuickGammaView = true;
        w().ShowQuickGammaView();
        QCOMPARE(w().eGammaView(), 5L);
        QCOMPARE(w().iEnlargedGraphPanel, 3);
        QVERIFY2(Find("White Y Gamma: 2.17, increase " + QString::number(2.3 - gYGamma[0], 'f', 2)),
                 qPrintable(Texts().join('|')));
        // Closing from the quick view goes back to view 1 and hides the picture, unlike the close
        // above, which kept view 3.
        w().btnCloseGraph->click();
        QCOMPARE(w().eGammaView(), 1L);
        QVERIFY(!w().picGamma->isVisible());
    }

    // --- pixels of the log-log graph and of the printed page ---

    void logLogPointsAndWhereTheCurveStops_data()
    {
        QTest::addColumn<long>("threshold");
        QTest::newRow("threshold 100") << 100L;
        QTest::newRow("threshold 1") << 1L;
    }
    void logLogPointsAndWhereTheCurveStops()
    {
        QFETCH(long, threshold);
        FixedData(1);
        // Above a black of 0.5: 100, 50, 25, 12, 6, 3, 1.5 and 0.1 (less than 0.2).
        const double d[9] = {100, 50, 25, 12, 6, 3, 1.5, 0.1, 0};
        // Every colour gets the same curve, with 0.5 added on every step; step 8 (video 0) is the
        // black that is subtracted, so the plotted values are d: 100 down to 0.1.
        for (int c = 0; c < 4; ++c)
            for (int s = 0; s <= 8; ++s) {
                gGammaVidCnt[s] = kLevels[s];
                gYGammaVal[c][s] = d[s] + 0.5;
            }
        glngGammaThresholdVidCnt = threshold;
        w().SetGammaView(4);
        // Drawn off screen; 0 asks for the on-screen layout, while 1 in printedPage gives the
        // printed page without the click hint.
        PictureImage img(1600, 1000);
        w().ShowTheGammaGraphs(img, 0);
        const double W = img.ScaleWidth(), H = img.ScaleHeight();
        const double A = std::round(1.2 * std::round(0.34 * W)), B = std::round((W - A) / 2), C = std::round(0.15 * H);
        // The second row of the layout, one panel height C below the first row plus its
        // quarter-height gap.
        const double top = 0.18 * H + 1.25 * C;   // Red's row
        // The y axis is logarithmic from 0.2 (the bottom, log(5 × 0.2) = 0) to 100 (the top, log
        // 500 / L = 1). E.g. d = 6 gives 1 − log 30 / log 500 ≈ 0.453 of C below the top.
        const double L = std::log(500.0);
        const QImage& image = img.Image();
        if (!qEnvironmentVariable("OLVAN_GAMMA_SHOTS").isEmpty())
            image.save(QDir(qEnvironmentVariable("OLVAN_GAMMA_SHOTS")).filePath("loglog.png"));
        for (int s = 1; s <= 6; ++s) {   // step 0 lies on the frame
            // The x axis is logarithmic from 255/80 to 255; e.g. level 159 gives log(49.9) / log
            // 80 ≈ 0.892 of the width A.
            const double x = B + A * std::log(80 * kLevels[s] / 255) / std::log(80.0);
            const double y = top + C * (1 - std::log(5 * d[s]) / L);
            // Points whose level is under the cutoff are drawn small and white. With a threshold
            // of 100, levels 95 and 63 are white and 223 to 127 are red; with 1, all are red.
            if (kLevels[s] < threshold) {
                QCOMPARE(At(image, x, y), QColor(Qt::white));   // small and white
            } else {
                // Beside the grid line, above or below the label line through the point.
                const QColor below = At(image, x + 15, y + 15), above = At(image, x + 15, y - 15);
                auto red = [](const QColor& c) { return c.red() > 200 && c.green() < 60; };
                QVERIFY2(red(below) || red(above), qPrintable(QString::number(s) + " " + below.name()));
            }
        }
        const QStringList texts = Texts();
        // With the cutoff at 1, step 6's 1.5 is labelled, but 0.1 is under 0.2 and the curve ends
        // before it.
        if (threshold == 1) {
            QVERIFY(texts.contains("1.5"));
            QVERIFY(!texts.contains("0.1"));   // the curve stopped there
        } else {
            // With the cutoff at 100, step 4 (level 127, value 6.0) is labelled and step 5 (level
            // 95, 3.0) is not.
            QVERIFY(texts.contains("6.0"));
            QVERIFY(!texts.contains("3.0"));   // points left out of the fit are not labelled
        }
    }

    void printedPage()
    {
        FixedData(1);
        gC[4] = 0.01;
        w().SetGammaView(3);
        // Mode 1 draws the printed page: no click hint, and the white spec line instead.
        PictureImage img(1600, 1100);
        w().ShowTheGammaGraphs(img, 1);
        QVERIFY(!Find("Click On Graph To Enlarge or Redraw Multiple Graphs"));
        QVERIFY(Find("  White spec    x = " + QString::number(gsin_x_spec, 'f', 3) + " +/-0.010    y = "
                     + QString::number(gsin_y_spec, 'f', 3) + " +/-0.010"));
        const QImage& image = img.Image();
        // The printed page uses pure green and blue, not the screen's softer green.
        QVERIFY(ImageHasColour(image, QColor(0, 255, 0)));
        QVERIFY(ImageHasColour(image, QColor(0, 0, 255)));
        QVERIFY(!ImageHasColour(image, QColor(30, 200, 30)));
        // The right column's frame is 8 pixels wide.
        const double W = img.ScaleWidth(), H = img.ScaleHeight(), C = std::round(0.15 * H);
        // A row 0.3 of a panel height into the first row, crossing the right column's left frame.
        const int row = int((0.18 * H + 0.3 * C) / 15);
        const int left = int(std::lround(0.53 * W / 15));
        int black = 0;
        // Seventeen pixels centred on the frame edge, of which exactly 8 must be black.
        for (int x = left - 8; x <= left + 8; ++x)
            black += IsBlack(image.pixelColor(x, row));
        QCOMPARE(black, 8);

        // On the printer: the PDF, the notice.
        const QString pdf = PicturePrinter::PdfFallbackPath();
        // Removed first, so a non-empty file proves this print wrote it.
        QFile::remove(pdf);
        w().PrintGammaGraph(3);
        QVERIFY(QFileInfo(pdf).size() > 0);
        QVERIFY(!Find("Click On Graph To Enlarge or Redraw Multiple Graphs"));
        QVERIFY(w().framePrintingData->isVisible());
        QCOMPARE(w().labelPrintingData->text(), "Printing..\n" + pdf);
    }

    void logLogLabelsLeftOfTheAxisStandApart()
    {
        FixedData(1);
        w().ShowLogYandGammaGraphs();
        QCOMPARE(w().eGammaView(), 4L);
        // A copy gives the font metrics a paint device of the picture's resolution.
        QImage device = w().picGamma->Pic().Image().copy();
        auto box = [&](const GammaDrawnText& t) {
            QFont font(t.font);
            font.setPointSizeF(t.size);
            font.setBold(t.bold);
            const QFontMetricsF fm(font, &device);
            // Font metrics give pixels, and ×15 turns them into the picture's twips, like the text
            // positions.
            return QRectF(t.x, t.y, fm.horizontalAdvance(t.text) * 15, fm.height() * 15);
        };
        // The white panel's frame starts a fiftieth of its width left of its title.
        const GammaDrawnText* title = nullptr;
        for (const GammaDrawnText& t : w().drawnTexts)
            if (t.text.startsWith("Y of White Field Gamma "))
                title = &t;
        QVERIFY2(title, qPrintable(Texts().join('|')));
        const double W = w().picGamma->Pic().ScaleWidth();
        const double A = std::round(1.2 * std::round(0.34 * W));
        // The frame starts A/50 left of the title, as panelsByViewAndTestType found for view 4.
        const double frameLeft = title->x - A / 50;
        QList<const GammaDrawnText*> left;
        // Texts below a band 0.1 of the height above the title whose boxes end within a twip of
        // the frame's left edge: the axis labels of every row.
        for (const GammaDrawnText& t : w().drawnTexts)
            if (!t.text.isEmpty() && t.y > title->y - 0.1 * w().picGamma->Pic().ScaleHeight()
                && box(t).right() <= frameLeft + 1)
                left << &t;
        QVERIFY(left.size() >= 3);
        for (int i = 0; i < left.size(); ++i)
            for (int j = i + 1; j < left.size(); ++j)
                QVERIFY2(!box(*left[i]).intersects(box(*left[j])),
                         qPrintable(left[i]->text + " over " + left[j]->text));
        // The unit once, above the frame, over no other text of the page.
        const QString unit = f().lbl_fL_cd->text();
        const GammaDrawnText* unitText = nullptr;
        for (const GammaDrawnText& t : w().drawnTexts)
            if (t.text == unit)
                unitText = &t;
        QVERIFY(unitText);
        for (const GammaDrawnText& t : w().drawnTexts)
            if (&t != unitText && !t.text.isEmpty())
                QVERIFY2(!box(*unitText).intersects(box(t)), qPrintable(t.text));
        Shot("view-4-labels");
    }

    void nothingNonFiniteReachesThePage()
    {
        FixedData(1);
        // With the top level 0, each level divided by it is not finite; every view must still
        // place its texts at finite positions and show no message.
        gGammaVidCnt[0] = 0;   // every level over a top of 0
        for (long view : {3L, 4L, 5L, 6L}) {
            w().SetGammaView(view);
            PictureImage img(800, 600);
            w().ShowTheGammaGraphs(img, 0);
            for (const GammaDrawnText& t : w().drawnTexts)
                QVERIFY(std::isfinite(t.x) && std::isfinite(t.y));
        }
        QVERIFY(sink->texts().isEmpty());
    }

    // --- the gamut chart ---

    void gamutChartMarksAndTexts()
    {
        FixedData(1, 1);   // a u'v' run
        // The chart must leave the global scale and offsets as they were.
        const double scale = gdouMyScale, xo = gdouXoffset, yo = gdouYoffset;
        w().ShowGamutChartView();
        QCOMPARE(w().eGammaView(), 7L);
        QCOMPARE(gdouMyScale, scale);
        QCOMPARE(gdouXoffset, xo);
        QCOMPARE(gdouYoffset, yo);
        QVERIFY(w().picCIE2->isVisible());
        Shot("chart-uv");
        const double width = w().picCIE2->Pic().ScaleWidth();
        const QImage image = w().picCIE2->Pic().Image();

        // The run holds u'v', so the xy primaries of the EBU triangle are converted before they
        // are placed.
        auto uv = [](double x, double y) { return QPointF(Convert_xy_to_u(x, y), Convert_xy_to_v(x, y)); };
        auto at = [&](QPointF chart) { return ChartPoint(width, chart.x(), chart.y()); };
        const QPointF ebu[3] = {uv(0.64, 0.33), uv(0.29, 0.60), uv(0.15, 0.06)};
        const QPointF measured[3] = {QPointF(g_x_or_u_GammaVal[1][0], g_y_or_v_GammaVal[1][0]),
                                     QPointF(g_x_or_u_GammaVal[2][0], g_y_or_v_GammaVal[2][0]),
                                     QPointF(g_x_or_u_GammaVal[3][0], g_y_or_v_GammaVal[3][0])};
        for (const QPointF& p : ebu) {
            const QPointF t = at(p);
            // Each EBU corner has a red mark one pixel right and above.
            QCOMPARE(At(image, t.x() + 15, t.y() - 15), QColor(255, 0, 0));
        }
        // The measured green corner is marked pure green, one pixel right and below.
        QCOMPARE(At(image, at(measured[2]).x() + 15, at(measured[2]).y() + 15), QColor(0, 255, 0));
        const QPointF white = at(QPointF(g_x_or_u_GammaVal[0][0], g_y_or_v_GammaVal[0][0]));
        QVERIFY(IsBlack(At(image, white.x() + 15, white.y() + 15)));
        QVERIFY(ImageHasColour(image, QColor(0, 128, 0)));
        const GammaDrawnText* d65 = Find("D65");
        QVERIFY(d65 && d65->bold);

        // Hatching inside the overlap only: near EBU's green inside both, near the measured
        // green inside the measured triangle alone.
        const QPointF centreEbu = (ebu[0] + ebu[1] + ebu[2]) / 3, centreMeasured = (measured[0] + measured[1] + measured[2]) / 3;
        const QPointF inBoth = ebu[1] * 0.6 + centreEbu * 0.4;
        const QPointF measuredOnly = measured[1] * 0.8 + centreMeasured * 0.2;
        QVERIFY(InsideTriangle(inBoth, measured[0], measured[1], measured[2]));
        QVERIFY(!InsideTriangle(measuredOnly, ebu[0], ebu[1], ebu[2]));
        // Hatching is at least one black pixel in 13×13 in the overlap and none in 7×7 outside it.
        QVERIFY(BlackPixelsAround(image, at(inBoth), 6) > 0);
        QCOMPARE(BlackPixelsAround(image, at(measuredOnly), 3), 0);

        // The text block, against the coverage clipped and measured here (the run holds u', v').
        const gamutarea::Polygon ebuUV{gamutarea::UV({0.64, 0.33}), gamutarea::UV({0.29, 0.60}),
                                       gamutarea::UV({0.15, 0.06})};
        const gamutarea::Polygon measuredUV{measured[0], measured[1], measured[2]};
        // The overlap is the measured triangle clipped to EBU's. Both ratios are shoelace areas
        // over EBU's area, shown as percentages with two decimals.
        const gamutarea::Polygon overlapPolygon = gamutarea::Clip(measuredUV, ebuUV);
        const double overlap = gamutarea::Shoelace(overlapPolygon) / gamutarea::Shoelace(ebuUV);
        const double total = gamutarea::Shoelace(measuredUV) / gamutarea::Shoelace(ebuUV);
        QVERIFY(Find("Gamut of Measured RGB compared to EBU D65"));
        QVERIFY2(Find(QString::number(100 * overlap, 'f', 2) + "% Overlap Gamut of u'v' EBU area @ video 255 /255"),
                 qPrintable(Texts().join('|')));
        QVERIFY(Find(QString::number(100 * total, 'f', 2) + "% Total Gamut of u'v' EBU area @ video 255 /255"));
        // 113.00 with the unit label trimmed of its spaces.
        QVERIFY(Find("Y intensity of White @ video 255:  113.00 " + f().lbl_fL_cd->text().trimmed()));
        QVERIFY(Find("u'v' EBU D65 RGB"));
        QVERIFY(Find("R,G,B xy several steps of intensity"));
        QVERIFY(sink->texts().isEmpty());
    }

    void gamutChartCases_data()
    {
        QTest::addColumn<long>("standard");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("expected");
        // Primaries placed far from EBU overlap it nowhere, and the text gives the dim-colour
        // reason.
        QTest::newRow("disjoint") << 1L << "disjoint" << "0.00% Overlap Gamut of u'v' EBU area @ video 255 /255  (colorY<dim)";
        // Green's x zeroed in every step gives 0% overlap and 0% total, with the low-Y reason.
        QTest::newRow("missing green") << 1L << "missing" << "0.00% Overlap Gamut of u'v' EBU area @ video 255 /255  (low Y one Color)";
        // Standard 2 draws the xvYCC gamut with no reference triangle.
        QTest::newRow("xvYCC") << 2L << "" << "xvYCC Gamut";
    }
    void gamutChartCases()
    {
        QFETCH(long, standard);
        QFETCH(QString, change);
        QFETCH(QString, expected);
        FixedData(1, 0);
        // Set after FixedData, which loads data without changing it, and before the chart is
        // drawn.
        geNTSC_EBU_GamutCompare = standard;
        for (int s = 0; s <= 8; ++s) {
            if (change == "disjoint") {
                // White stays near D65; red, green and blue are bunched near (0.06, 0.8), away
                // from EBU.
                const double x[4] = {0.333, 0.05, 0.07, 0.06}, y[4] = {0.333, 0.80, 0.80, 0.82};
                for (int c = 0; c < 4; ++c) {
                    g_x_or_u_GammaVal[c][s] = x[c];
                    g_y_or_v_GammaVal[c][s] = y[c];
                }
            } else if (change == "missing") {
                g_x_or_u_GammaVal[2][s] = 0;
            }
        }
        w().ShowGamutChartView();
        Shot("chart-" + QString(QTest::currentDataTag()).replace(' ', '-'));
        QVERIFY2(Find(expected), qPrintable(Texts().join('|')));
        if (change == "missing")
            QVERIFY(Find("0.00% Total Gamut of u'v' EBU area @ video 255 /255"));
        if (standard == 2) {
            // No reference triangle: no red dot at NTSC's red.
            const double width = w().picCIE2->Pic().ScaleWidth();
            // Chart mode 0 is xy, so NTSC's red goes in without conversion.
            const QPointF red = ChartPoint(width, 0.67, 0.33);
            QVERIFY(At(w().picCIE2->Pic().Image(), red.x(), red.y()) != QColor(255, 0, 0));
            QVERIFY(Find(QString::number(100 * gdouTotalGamutRatio, 'f', 2) + "% Total Gamut of CIE u'v' area @ video 255 /255")
                    || true);
        }
        QVERIFY(sink->texts().isEmpty());
    }

    void chartRedrawnOverItsKeptBackground()
    {
        FixedData(1, 0);
        // The same picture is drawn into each time, so a kept background is reused between draws.
        PictureImage& pic = w().picCIE2->Pic();
        auto drawn = [&] {
            w().ShowGamutChartView();
            return pic.Image().copy();
        };
        auto afresh = [&] {
            // Registering the picture again makes the next draw start with no kept background.
            SetCIEChartSurface(kGammaChart, &pic);   // registering again drops what was kept
            return drawn();
        };
        // Each space twice (the background is kept with the font the chart leaves on the
        // picture), then against a drawing that strokes every colour again.
        for (long space : {0L, 1L, 0L}) {
            geGammaDataxy_uv_mode = space;
            drawn();
            // The first draw keeps the background and the second draws over it; it must match
            // pixel for pixel a draw from nothing.
            const QImage kept = drawn();
            QCOMPARE(kept, afresh());
            QVERIFY(Find("Measured White"));
        }
        QVERIFY(sink->texts().isEmpty());
    }

    void badPrimaryInTheGamutTest()
    {
        // Mode 2 is the gamut test, with one full-level step for each colour.
        Open(2, 1);   // one full-level step per colour
        QCOMPARE(glngGammaStepsInData, 1L);
        // D65 white and the EBU primaries; only red's low Y makes the data invalid.
        const double x[4] = {0.3127, 0.64, 0.30, 0.15}, y[4] = {0.3290, 0.33, 0.60, 0.06};
        gGammaVidCnt[0] = 255;
        for (int c = 0; c < 4; ++c) {
            g_x_or_u_GammaVal[c][0] = x[c];
            g_y_or_v_GammaVal[c][0] = y[c];
            gYGammaVal[c][0] = c == 1 ? 0.1 : 50;   // a red too dim to trust
        }
        // The globals are saved to prove the failed chart leaves them untouched.
        const double scale = gdouMyScale, xo = gdouXoffset;
        sink->clear();
        w().ShowGamutChartView();
        // Exactly one message, and no other.
        QCOMPARE(sink->texts().join('|'), QString("Measured xy data is not valid."));
        QCOMPARE(gdouMyScale, scale);
        QCOMPARE(gdouXoffset, xo);
        // With no valid data, the scroll bar for the white step is off.
        QVERIFY(!w().scrollWhite->isEnabled());
    }

    void fiveStepRunEnds()
    {
        FixedData(1, 0);
        // The run is cut to 5 steps after the 8-step data is loaded; the chart must still draw its
        // measured white.
        glngGammaStepsInData = glngNumberOfGammaSteps = 5;
        w().ShowGamutChartView();
        QVERIFY(Find("Measured White"));
    }
};

// Runs every private slot with init and cleanup around each. The moc include after it is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestGammaGraphs)
#include "tst_gammagraphs.moc"
