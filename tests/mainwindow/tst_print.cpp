// Printing the main window and the CIE chart picture files, headless against the
// simulated head: the page of the print, the head's measuring going on around it, the
// flicker view's restart, and the charts put back after a print or a picture file, also
// when writing failed.
#include "colour/frmKelvinCalculator.h"
#include "colour/modDrawCIE.h"
#include "flicker/modFFT_run.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "mainwindow/afrmMain.h"
#include "platform/MessageSink.h"
#include "platform/PictureBox.h"
#include "platform/Printer.h"
#include "sim/SimHead.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>

namespace {
afrmMain& f() { return MainForm(); }

const QColor kDotGreen(0, 128, 0);    // a reading inside the tolerance but not passing
const QColor kGridGrey(128, 128, 128);

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Page objects of a PDF file (not the page tree, "/Type /Pages").
int PdfPages(const QByteArray& pdf)
{
    return int(QString::fromLatin1(pdf).count(QRegularExpression("/Type /Page[^s]")));
}

bool Uniform(const QImage& img)
{
    const QRgb first = img.pixel(0, 0);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != first)
                return false;
    return true;
}

// The picture-file layout's picture x of a chromaticity abscissa, in pixels.
int FileColumn(int widthPx, double a)
{
    const double S = 1.154 * widthPx * 15;
    return int(a * 3350 * S / 3500 / 15);
}

// True when column x (give or take a pixel) is grid grey over a good part of the chart.
bool GridColumn(const QImage& img, int x)
{
    int grey = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int dx = -1; dx <= 1; ++dx)
            if (x + dx >= 0 && x + dx < img.width() && QColor(img.pixel(x + dx, y)) == kGridGrey) {
                ++grey;
                break;
            }
    return grey > img.height() / 3;
}
} // namespace

class TestPrint : public QObject {
    Q_OBJECT
    QTemporaryDir root;   // this test's own data root: it breaks folders on purpose
    HeadOnComm1* head = nullptr;
    SimHead& sim() { return head->sim(); }

    void StartMeasuring()
    {
        f().btnMeasure->click();
        QTRY_VERIFY(CountOf(sim().commands(), "N5") >= 2);
    }
    // The first print's file, the folder being emptied before each case.
    QString Pdf() const { return root.filePath("Printouts/printout.pdf"); }
    QString Saved(const QString& pdf) const { return "No printer is set up: the page was saved as the file\r" + pdf; }
    void BigChartWithDot()
    {
        f().btn_CIE_BigChart->click();
        sim().setXYZ(95.05 * 0.9, 100 * 0.9, 108.91 * 0.9);   // the spec's colour, dim: a green dot
        f().btnMeasure->click();
        QTRY_VERIFY(ImageHasColour(f().picCIE->Pic().Image(), kDotGreen));
        f().btnHold->click();
        RunFor(100);
    }

private slots:
    void initTestCase()
    {
        qputenv("OLVAN_DATA_ROOT", root.path().toUtf8());
        head = new HeadOnComm1;
        gsinSizeFactor = 1;
        f().SetCIEPictureGeometry();
        gbooMainFormLoaded = true;
    }
    void cleanupTestCase() { delete head; }
    void init()
    {
        head->reset();
        ReadyForColourReadings();
        gbooFFT_WindowShowing = false;
        geCurrentCIExy_uv_ab_graph_mode = 0;
        geViewMode = 0;
        gstrBaseFilePath = root.path();
        QFile::remove(root.filePath("Printouts"));
        QDir(root.filePath("Printouts")).removeRecursively();
        if (!QPrinterInfo::availablePrinters().isEmpty())
            QSKIP("a printer is set up on this machine; the prints would go to it");
    }
    void cleanup()
    {
        f().TurnOffMeasurementProcess();
        gbooFlickerRunning = false;
        ResetLinkState();
        RunFor(50);
    }

    // From the colour view: one page holding the window's image, measuring goes on (also
    // while the note about the file is up) and the chart comes back without the dot.
    void printFromTheColourView()
    {
        ScriptedMessageSink sink;
        f().btn_CIE_BigChart->click();
        StartMeasuring();
        geFFT_GraphOverlay = 2;
        sink.queue({0, 600, [&] { sim().clearMessages(); }});
        sink.queue({0, 0, {}});
        QAction* print = f().mnuPrint;
        print->trigger();
        const int duringNote = CountOf(sim().commands(), "N5");   // sent while the note was up
        QVERIFY2(duringNote >= 3, qPrintable(QString::number(duringNote)));
        QVERIFY(gbooContinuousMeasure);
        QCOMPARE(sink.count(), 1);
        QCOMPARE(sink.texts().first(), "No printer is set up: the page was saved as the file\r" + Pdf());
        QCOMPARE(geFFT_GraphOverlay, 2L);   // the flicker view's state is left alone

        const QByteArray pdf = ReadAll(Pdf());
        QVERIFY(pdf.startsWith("%PDF"));
        QCOMPARE(PdfPages(pdf), 1);
        const QSize client = f().centralWidget()->size();
        const QRegularExpression image(QStringLiteral("/Width %1\\s*/Height %2").arg(client.width()).arg(client.height()));
        QVERIFY2(image.match(QString::fromLatin1(pdf)).hasMatch(), "the page holds the client area's image");
        f().btnHold->click();
    }

    // Each print goes to a file of its own, and each message names it: an earlier printout
    // is never replaced, even when one before it was deleted.
    void eachPrintGoesToANewFile()
    {
        ScriptedMessageSink sink;
        f().mnuPrint_Click();
        const QByteArray first = ReadAll(Pdf());
        QVERIFY(first.startsWith("%PDF"));
        f().mnuPrint_Click();
        const QString second = root.filePath("Printouts/printout-2.pdf");
        QCOMPARE(sink.texts(), (QStringList{Saved(Pdf()), Saved(second)}));
        QCOMPARE(ReadAll(Pdf()), first);
        QVERIFY(ReadAll(second).startsWith("%PDF"));
        QVERIFY(QFile::remove(Pdf()));
        f().mnuPrint_Click();
        const QString third = root.filePath("Printouts/printout-3.pdf");
        QCOMPARE(sink.texts().value(2), Saved(third));
        QVERIFY(ReadAll(third).startsWith("%PDF"));
        QVERIFY(!QFile::exists(Pdf()));
    }

    void printRemovesTheDotUntilTheNextReading()
    {
        ScriptedMessageSink sink;
        BigChartWithDot();
        f().mnuPrint_Click();
        const QImage& after = f().picCIE->Pic().Image();
        QVERIFY(!ImageHasColour(after, kDotGreen));
        QVERIFY(ImageHasColour(after, QColor(255, 255, 255)));   // the chart itself is back
        f().picCIE->Pic().Cls();   // nothing of the dot was kept as background
        QVERIFY(!ImageHasColour(f().picCIE->Pic().Image(), kDotGreen));
    }

    // A print that cannot be made is reported, and the chart is put back all the same.
    void aFailedPrintIsReported()
    {
        ScriptedMessageSink sink;
        BigChartWithDot();
        QFile blocker(root.filePath("Printouts"));   // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        f().mnuPrint_Click();
        QCOMPARE(sink.texts(), QStringList{"The main window could not be saved: no printer is set up, and the PDF file "
                                           "could not be written to " + Pdf() + ": " + qt_error_string(ENOTDIR)});
        QVERIFY(!ImageHasColour(f().picCIE->Pic().Image(), kDotGreen));
        QVERIFY(ImageHasColour(f().picCIE->Pic().Image(), QColor(255, 255, 255)));
        QVERIFY(!QFileInfo::exists(Pdf()));
    }

    // From the flicker view: the extra curve goes off and the flicker run starts again;
    // the CIE chart is not touched.
    void printFromTheFlickerView()
    {
        ScriptedMessageSink sink;
        head->resetForFlicker();
        f().btnFlicker->click();
        QTRY_VERIFY(sim().isStreamingFlicker());
        RunFor(300);
        geFFT_GraphOverlay = 2;
        const QImage chart = f().picCIE->Pic().Image().copy();
        PictureImage& graph = f().picFFT->Pic();
        QVERIFY(!Uniform(graph.Image()));
        sim().clearMessages();
        f().mnuPrint->trigger();
        QCOMPARE(geFFT_GraphOverlay, 0L);
        QVERIFY(gbooFFT_WindowShowing);
        for (PictureImage* pic : {&graph, &f().picPeakList->Pic()}) {   // nothing printed stays behind
            pic->Cls();
            QVERIFY(Uniform(pic->Image()));
        }
        QTRY_COMPARE(CountOf(sim().commands(), "T2"), 1);
        QVERIFY(sim().commands().startsWith("X"));   // stopped, then asked again
        QTRY_VERIFY(sim().isStreamingFlicker());
        QVERIFY(gbooFlickerRunning);
        const int frames = sim().flickerFramesSent();
        RunFor(400);
        QVERIFY(sim().flickerFramesSent() > frames);
        QVERIFY(!Uniform(graph.Image()));   // drawn again by the new run
        QCOMPARE(f().picCIE->Pic().Image(), chart);
        QCOMPARE(sink.count(), 1);   // the note of the file
        QVERIFY(ReadAll(Pdf()).startsWith("%PDF"));
        f().btnHold->click();
    }

    // The two pictures: written in the picture-file layout, without the dot; the axes,
    // the flag and the screen chart as they were, also when writing fails.
    void pictureFiles_data()
    {
        QTest::addColumn<long>("axes");
        QTest::addColumn<long>("view");
        QTest::addColumn<bool>("fail");
        QTest::newRow("x, y") << 0L << 0L << false;
        QTest::newRow("u', v'") << 1L << 1L << false;
        QTest::newRow("a*, b*") << 2L << 5L << false;
        QTest::newRow("x, y, write fails") << 0L << 0L << true;
        QTest::newRow("u', v', write fails") << 1L << 1L << true;
        QTest::newRow("a*, b*, write fails") << 2L << 5L << true;
    }
    void pictureFiles()
    {
        QFETCH(long, axes);
        QFETCH(long, view);
        QFETCH(bool, fail);
        ScriptedMessageSink sink;
        SetFactoryMenusVisible(true);
        const QString xyFile = root.filePath("MyCIExyPicture.bmp"), uvFile = root.filePath("MyCIEuvPicture.bmp");
        QFile::remove(xyFile);
        QFile::remove(uvFile);
        QDir(xyFile).removeRecursively();
        if (fail)
            QVERIFY(QDir().mkpath(xyFile));   // a folder where the file should go

        BigChartWithDot();
        geViewMode = view;
        geCurrentCIExy_uv_ab_graph_mode = axes;
        Draw_picCIE_Background(kMainChart);
        const QImage expected = f().picCIE->Pic().Image().copy();   // the bare chart of these axes
        PlotMeasuredPointOn_picCIE();
        QVERIFY(ImageHasColour(f().picCIE->Pic().Image(), kDotGreen));

        f().mnuSaveCIEbmp->trigger();
        QCOMPARE(geCurrentCIExy_uv_ab_graph_mode, axes);
        QVERIFY(!gbooSavingCIEPictureToBmp);
        QCOMPARE(f().picCIE->Pic().Image(), expected);

        const QSize size = f().picCIE->Pic().Image().size();
        QImage uv(uvFile);
        QCOMPARE(uv.size(), size);
        QVERIFY(!ImageHasColour(uv, kDotGreen));
        if (fail) {
            QCOMPARE(sink.texts(), QStringList{"The CIE chart picture could not be written to " + xyFile + ": "
                                               + qt_error_string(EISDIR)});
            QDir(xyFile).removeRecursively();
        } else {
            QCOMPARE(sink.count(), 0);
            QImage xy(xyFile);
            QCOMPARE(xy.size(), size);
            QVERIFY(!ImageHasColour(xy, kDotGreen));
            QVERIFY(xy != uv);
            // Both at one scale and origin, with grid lines from .0 to .9.
            for (int i = 0; i <= 9; ++i) {
                QVERIFY2(GridColumn(xy, FileColumn(size.width(), i / 10.0)), qPrintable(QString::number(i)));
                QVERIFY2(GridColumn(uv, FileColumn(size.width(), i / 10.0)), qPrintable(QString::number(i)));
            }
        }
        SetFactoryMenusVisible(false);
    }

    // The pictures do not depend on the display units: in the L*a*b* view they are the
    // same x, y and u', v' charts.
    void pictureFilesInTheLabView()
    {
        ScriptedMessageSink sink;
        const QString xyFile = root.filePath("MyCIExyPicture.bmp"), uvFile = root.filePath("MyCIEuvPicture.bmp");
        geViewMode = 0;
        f().mnuSaveCIEbmp_Click();
        const QImage xy(xyFile), uv(uvFile);
        geViewMode = 6;
        geCurrentCIExy_uv_ab_graph_mode = 2;
        f().mnuSaveCIEbmp_Click();
        QCOMPARE(QImage(xyFile), xy);
        QCOMPARE(QImage(uvFile), uv);
        QCOMPARE(sink.count(), 0);
    }

    // Running the command twice leaves the second pair.
    void secondRunOverwrites()
    {
        ScriptedMessageSink sink;
        const QString xyFile = root.filePath("MyCIExyPicture.bmp");
        QFile junk(xyFile);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("old");
        junk.close();
        f().mnuSaveCIEbmp_Click();
        QVERIFY(!QImage(xyFile).isNull());
        QCOMPARE(sink.count(), 0);
    }
};

QTEST_MAIN(TestPrint)
#include "tst_print.moc"
