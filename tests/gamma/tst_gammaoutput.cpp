// The gamma window's outputs: the data log of a run against the simulated head and
// generator printed and saved as text, the recall's count, the refusals of the intensity
// test, and the report table of a run cell by cell.
#include "colour/modGammaCode.h"
#include "colour/modKelvin_calcs.h"
#include "gamma/frmMeasGamma.h"
#include "gamma/frmSaveDataToExcel.h"
#include "gamma/modGammaMath.h"
#include "gamma/modGammaRecall.h"
#include "gamma/modGammaReportTable.h"
#include "gamma/modGammaSettings.h"
#include "gamma/modGammaStepData.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modPublicVariables.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/Clock.h"
#include "platform/FileDialog.h"
#include "platform/MessageSink.h"
#include "platform/Printer.h"
#include "sim/SimHead.h"
#include "sim/SimQuantumData.h"
#include "support/PatGenSupport.h"
#include "support/TestSupport.h"
#include "WorkbookReadBack.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cmath>
#include <memory>

namespace {
// Every test reaches the main form through this one helper rather than holding its own reference.
afrmMain& f() { return MainForm(); }
constexpr double kLevels[9] = {255, 223, 191, 159, 127, 95, 63, 31, 0};

// Returns an empty array when the file cannot be opened, so a missing file and an empty file read
// back alike.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A run's data set directly: N + 1 steps from 255 down to 0, white and red measured as a
// D65 white and a red of gamma 2.2 over a black, green and blue not measured.
void SetRunData(long N, double black = 0.0)
{
    glngGammaStepsInData = N;
    ResetGammaYData();
    for (long s = 0; s <= N; ++s) {
        // N == 0 gives the single level 255 and avoids a division by zero. Otherwise levels are
        // rounded: N = 8 yields 255, 223, 191, 159, 128, 96, 64, 32, 0, because 127.5 rounds up to
        // 128.
        const double video = N == 0 ? 255 : std::round(255.0 * (N - s) / N);
        gGammaVidCnt[s] = video;
        // Y follows a 2.2 power law on a 0 to 100 scale, lifted by black at every step. With black
        // 1 the top reads 101 and the bottom 1. Red gets a fifth of white's Y; green's and blue's
        // Y are left as ResetGammaYData left them.
        const double Y = 100 * std::pow(video / 255, 2.2) + black;
        gYGammaVal[0][s] = Y;
        gYGammaVal[1][s] = 0.2 * Y;
        // Index 0 is white at the D65 point; 1, 2 and 3 take the red, green and blue
        // chromaticities the report checks treat as Rec 709's primaries.
        g_x_or_u_GammaVal[0][s] = 0.3127;
        g_y_or_v_GammaVal[0][s] = 0.3290;
        g_x_or_u_GammaVal[1][s] = 0.64;
        g_y_or_v_GammaVal[1][s] = 0.33;
        g_x_or_u_GammaVal[2][s] = 0.30;
        g_y_or_v_GammaVal[2][s] = 0.60;
        g_x_or_u_GammaVal[3][s] = 0.15;
        g_y_or_v_GammaVal[3][s] = 0.06;
    }
}
} // namespace

// One simulated head, message sink and generator are built once in initTestCase and shared by
// every test. The gamma window is rebuilt by Open and destroyed in cleanup. The single real run
// made at start is kept as its log and step arrays, so later tests can restore it without
// measuring again.
class TestGammaOutput : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    // Records each message the code shows and answers with queued button values. Tests clear it
    // before their checks, so only their own messages are compared.
    ScriptedMessageSink* sink = nullptr;
    std::unique_ptr<SimQuantumData> generator;
    std::unique_ptr<frmMeasGamma> win;
    QStringList runLog;   // the data log of the one run
    // The step data of the one run.
    GammaStepRow runLevels{};
    // Copies of the run's Y, x-or-u and y-or-v arrays, taken straight after the run so a test can
    // put the measured values back.
    GammaColourTable runY{}, runX{}, runYc{};
    QTemporaryDir root;   // the data root
    frmMeasGamma& w() { return *win; }
    SimHead& sim() { return head->sim(); }

    // The mode global and the run-type setting are written before the window is constructed and
    // Form_Load runs, so the load sees them. Assigning the new window destroys any previous one.
    void Open(long mode, long type = 0)
    {
        geGammaTestMode = mode;
        head->settings().values["Settings/geGammaRunAndGraph4ColorsOrWhiteAndRGBpct"] = QString::number(type);
        win = std::make_unique<frmMeasGamma>();
        w().Form_Load();
        w().show();
    }
    // The window is closed only if it is showing, then destroyed, so a test that never opened one
    // or already closed it passes through harmlessly.
    void CloseWindow()
    {
        if (win && win->isVisible())
            win->close();
        win.reset();
    }
    // The window with the run's log and data back.
    void OpenWithRun()
    {
        // The log is the real run's, but the arrays come from SetRunData(8), not from the saved
        // run. The sink is cleared afterwards so messages raised while loading are not part of the
        // checks.
        Open(0, 0);
        SetRunData(8);
        w().lstGammaData->addItems(runLog);
        sink->clear();
    }
    QStringList FileLines(const QString& path)
    {
        // Saved files end every line with CRLF, so splitting leaves one empty entry after the last
        // line; it is dropped so counts match the logical lines.
        QStringList lines = QString::fromLocal8Bit(ReadAll(path)).split("\r\n");
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

private slots:
    void initTestCase()
    {
        // The US English locale fixes how dates, decimals and group separators are formatted in
        // every expected string below.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // A fixed clock makes the printed date line and the report's date cell predictable.
        SetFixedClock(QDateTime(QDate(2026, 12, 13), QTime(9, 30)));
        InitColorimetryTables();
        head = new HeadOnComm1;
        sink = new ScriptedMessageSink;
        generator = std::make_unique<SimQuantumData>();
        QVERIFY(generator->start());

        // One 8-step White + RGB% run: the head reads a D65 display of gamma 2.2 whose
        // level follows the generator.
        head->reset();
        ReadyForColourReadings();
        gD = kIdentityMatrix;
        gintCalFileNo = 1;
        geXYZ_AveragingType = 0;
        geCurrentCIExy_uv_ab_graph_mode = 0;
        glngNumberOfGammaSteps = glngGammaStepsInData = 8;
        geNTSC_EBU_GamutCompare = 1;
        giMaxVideoLevel = 256;
        // Printouts and reports take the colorimeter model and serial number from this startup
        // string; later tests change it to check how they are written.
        gstrStartupString = "Q-10   A12345678    x";
        // The pattern-generator port setting points at the simulated generator's device, so
        // OpenOnGenerator talks to it.
        head->settings().values[QStringLiteral("Ports/Comm%1").arg(patgen::kPort)] = generator->devicePath();
        geVideoSource = 4;
        QVERIFY(patgen::OpenOnGenerator());
        // Reading commands N5 and N6 make the head report a D65 display at the generator's current
        // level. Level 255 gives Y = 100, X = 0.3127 / 0.3290 × 100 ≈ 95.05 and Z = 0.3583 /
        // 0.3290 × 100 ≈ 108.9.
        sim().setCommandHandler([this](const QByteArray& cmd) {
            if (cmd == "N5" || cmd == "N6") {
                // A negative level shown by the generator is clamped to 0 before the power law.
                const double Y = 100 * std::pow(std::max(0, generator->shown()[0]) / 255.0, 2.2);
                sim().setXYZ(0.3127 / 0.3290 * Y, Y, (1 - 0.3127 - 0.3290) / 0.3290 * Y);
            }
            return false;
        });
        Open(0, 0);
        // The run proceeds through the event loop. It is polled in 5 ms slices for up to 60 s,
        // then required to have finished.
        w().btnRunGammaRGBW->click();
        QElapsedTimer t;
        t.start();
        while (w().booGammaTestRunning && t.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QVERIFY(!w().booGammaTestRunning);
        for (int i = 0; i < w().lstGammaData->count(); ++i)
            runLog << w().lstGammaData->item(i)->text();
        // A white-field gamma of 2.20 confirms the run measured the simulated power law end to
        // end.
        QVERIFY(runLog.contains("Y Gamma of White Field: 2.20"));
        // The step arrays are snapshotted before any later test overwrites the shared globals.
        runLevels = gGammaVidCnt;
        runY = gYGammaVal;
        runX = g_x_or_u_GammaVal;
        runYc = g_y_or_v_GammaVal;
        // Clearing the handler stops later readings from tracking the generator. The measurement,
        // window and generator port are then shut down so each test starts idle.
        sim().setCommandHandler({});
        f().TurnOffMeasurementProcess();
        CloseWindow();
        DisconnectPatternGeneratorCommPort();
        geVideoSource = 0;
    }
    void cleanupTestCase()
    {
        // The window goes first, while the head and sink it may use still exist.
        CloseWindow();
        generator.reset();
        delete sink;
        delete head;
    }
    void init()
    {
        // Settings and the globals the outputs read are reset before each test. The data root
        // points at the temporary folder, so every proposed path lies under it.
        head->settings().values.clear();
        sink->clear();
        ReadyForColourReadings();
        geVideoSource = 0;
        glngNumberOfGammaSteps = glngGammaStepsInData = 8;
        glngGammaThresholdVidCnt = 1;
        geGammaDataxy_uv_mode = 0;
        geNTSC_EBU_GamutCompare = 1;
        gstrStartupString = "Q-10   A12345678    x";
        gstrGammaCalFileName = "Panel7";
        gstrBaseFilePath = root.path();
    }
    void cleanup() { CloseWindow(); }

    // --- the chart after the run ---

    void chartSnapsToTheNearestMeasuredStep_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("snapped");
        // 100 is 5 from the run's 95 and 27 from its 127, so it snaps to 95. 111 is 16 from both,
        // and 127 sits at step 4 while 95 sits at step 5.
        QTest::newRow("100") << 100 << 95;
        QTest::newRow("tie 111") << 111 << 127;   // the lower step index wins
        QTest::newRow("top") << 255 << 255;
    }
    void chartSnapsToTheNearestMeasuredStep()
    {
        QFETCH(int, value);
        QFETCH(int, snapped);
        Open(0, 0);
        // The real run's arrays are restored instead of SetRunData's, whose rounding would give
        // 128 and 96 where the run measured 127 and 95.
        gGammaVidCnt = runLevels;
        gYGammaVal = runY;
        g_x_or_u_GammaVal = runX;
        g_y_or_v_GammaVal = runYc;
        glngGammaStepsInData = 8;
        // The chart's scale and offsets are saved to prove that snapping the scroll bar does not
        // redraw at a new scale.
        const double scale = gdouMyScale, xo = gdouXoffset, yo = gdouYoffset;
        w().ShowGamutChartView();
        QVERIFY(w().scrollWhite->isEnabled());
        // Qt sliders signal only a change of value. Going to 0 first makes the later move to 255 a
        // change, even if the bar began at the top.
        w().scrollWhite->setValue(value == 255 ? 0 : value);
        if (value == 255)
            w().scrollWhite->setValue(255);
        QCOMPARE(w().scrollWhite->value(), snapped);
        // The snapped step index is checked against the step data, and the Y box shows that step's
        // white Y in locale form.
        const long step = w().lngStepNearestVideoScroll;
        QCOMPARE(long(gGammaVidCnt[step]), long(snapped));
        QCOMPARE(w().textGammaY->text(), QLocale().toString(gYGammaVal[0][step]));
        bool found = false;
        // The drawn label says White at the top level and Grey elsewhere, each followed by the
        // snapped video level.
        for (const GammaDrawnText& t : w().drawnTexts)
            found = found
                    || t.text.startsWith(QString("Y intensity of %1 @ video %2:  ")
                                             .arg(snapped == 255 ? "White" : "Grey")
                                             .arg(snapped));
        QVERIFY(found);
        QCOMPARE(gdouMyScale, scale);
        QCOMPARE(gdouXoffset, xo);
        QCOMPARE(gdouYoffset, yo);
    }

    // --- printing ---

    void printDataLog()
    {
        OpenWithRun();
        w().textUserGraphNotes->setText("line 4");
        // The fallback PDF is removed first, so the size check further down proves this print
        // wrote it.
        const QString pdf = PicturePrinter::PdfFallbackPath();
        QFile::remove(pdf);
        w().btnPrintData->click();
        // No printer being set up, the user is told which file the page went to.
        QCOMPARE(sink->texts(), QStringList{"No printer is set up: the page was saved as the file\r" + pdf});
        const QVector<GammaDrawnText>& t = w().drawnTexts;
        const int n = runLog.size();
        // Expected texts: four empty texts, the log's title, one empty line, three header lines
        // (date with notes, model and serial, spec file), then the log's remaining n − 1 lines.
        QCOMPARE(t.size(), 4 + 1 + 1 + 3 + (n - 1));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(t[i].text, QString());
        // Every text except the blank at index 5 starts at a left margin of a tenth of the page
        // width, rounded.
        const double M = std::nearbyint(PicturePrinter().PageWidth() / 10);
        QCOMPARE(t[4].text, runLog[0]);
        QCOMPARE(t[4].font, QString("Arial"));
        QCOMPARE(t[4].size, 12.0);
        QCOMPARE(t[5].text, QString());
        // The printed page has the desktop's date and time (the fixed clock's, en_US).
        QCOMPARE(t[6].text, QString("Date:December 13, 2026 9:30:00 AM  Notes: line 4"));
        QCOMPARE(t[7].text, QString("Q Colorimeter Colorimeter Model: Q-10        SN#: A12345678"));
        QCOMPARE(t[8].text, QString("Spec file and Matrix correction file: Panel7"));
        // The title is 12-point Arial; everything from the date line on is 10-point Courier New.
        for (int i = 6; i < t.size(); ++i) {
            QCOMPARE(t[i].font, QString("Courier New"));
            QCOMPARE(t[i].size, 10.0);
        }
        for (int i = 4; i < t.size(); ++i)
            if (i != 5)
                QCOMPARE(t[i].x, M);
        for (int i = 1; i < n; ++i)
            QCOMPARE(t[8 + i].text, runLog[i]);
        QVERIFY(QFileInfo(pdf).size() > 0);
        QVERIFY(w().framePrintingData->isVisible());
        QCOMPARE(w().labelPrintingData->text(), "Printing..." + pdf);
        QCOMPARE(w().timerPrintingData->interval(), 4000);
        QVERIFY(w().timerPrintingData->isActive());
        // The timer slot is called directly rather than waiting its 4000 ms. It must hide the
        // printing frame and stop the timer.
        w().timerPrintingData_Timer();
        QVERIFY(!w().framePrintingData->isVisible());
        QVERIFY(!w().timerPrintingData->isActive());
    }

    void printedLogGoesOnToNewPages()
    {
        // A log longer than a page goes on to as many pages as it needs, nothing dropped.
        OpenWithRun();
        QStringList lines{"Gamma Test"};
        for (int i = 1; i < 200; ++i)
            lines << QString("Log line %1 of the long run").arg(i, 3, 10, QChar('0'));
        w().lstGammaData->clear();
        w().lstGammaData->addItems(lines);
        const QString pdf = PicturePrinter::PdfFallbackPath();
        QFile::remove(pdf);
        w().btnPrintData->click();
        // No printer being set up, the user is told which file the page went to.
        QCOMPARE(sink->texts(), QStringList{"No printer is set up: the page was saved as the file\r" + pdf});
        QProcess reader;
        // An external PDF text extractor, run with layout kept, writes the pages to standard
        // output separated by form feeds. The test fails with its error text if it does not finish
        // cleanly within 30 s.
        reader.start("pdftotext", {"-layout", pdf, "-"});
        QVERIFY2(reader.waitForFinished(30000) && reader.exitCode() == 0, reader.readAllStandardError().constData());
        const QString text = QString::fromUtf8(reader.readAllStandardOutput());
        const QStringList pages = text.split('\f', Qt::SkipEmptyParts);
        QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
        // Each line is searched for after the end of the previous match, so the lines must appear
        // complete and in their original order.
        qsizetype at = 0;
        for (const QString& line : lines) {
            const qsizetype found = text.indexOf(line, at);
            QVERIFY2(found >= 0, qPrintable(line));
            at = found + line.size();
        }
        // Every page must hold a log line, so no page is left blank.
        for (const QString& page : pages)
            QVERIFY(page.contains("Log line"));
    }

    void printGraphOfAViewWithoutGraphs_data()
    {
        QTest::addColumn<long>("view");
        QTest::newRow("0") << 0L;
        QTest::newRow("1") << 1L;
        QTest::newRow("2") << 2L;
    }
    void printGraphOfAViewWithoutGraphs()
    {
        QFETCH(long, view);
        OpenWithRun();
        const QString pdf = PicturePrinter::PdfFallbackPath();
        QFile::remove(pdf);
        sink->clear();
        // Views 0 to 2 have no graph page. Printing one must only show the message, draw nothing
        // and leave no PDF.
        w().PrintGammaGraph(view);
        // No graph page open: said, and no blank page printed or saved.
        QVERIFY(w().drawnTexts.isEmpty());
        QVERIFY(!QFileInfo::exists(pdf));
        QCOMPARE(sink->texts(), QStringList{"No graph page is open: there is no graph to print."});
    }

    // --- the text file ---

    void saveAsText()
    {
        OpenWithRun();
        QTemporaryDir dir;
        ScriptedFileDialog dialog;
        // The name is given without an extension, so the saved file is expected as Run1.txt.
        dialog.queuePath(dir.filePath("Run1"));
        w().btnSaveToText->click();
        QCOMPARE(dialog.asked().size(), 1);
        // The dialog proposes GammaData.txt in the GammaData folder under the data root, under a
        // "Save Gamma Data" title.
        QCOMPARE(dialog.asked()[0].proposedPath, QDir(gstrBaseFilePath).filePath("GammaData/GammaData.txt"));
        QCOMPARE(dialog.asked()[0].title, QString("Save Gamma Data"));
        const QString path = dir.filePath("Run1.txt");
        const QByteArray bytes = ReadAll(path);
        // The file has no tabs, ends with CRLF, and holds as many CRLF pairs as newlines, so no
        // line ends with a bare newline.
        QVERIFY(!bytes.contains('\t'));
        QVERIFY(bytes.endsWith("\r\n"));
        QCOMPARE(bytes.count("\r\n"), bytes.count('\n'));
        const QStringList lines = FileLines(path);
        // Expected lines: the log's title, a new date line, two header lines indented by 14
        // spaces, then the log's lines after its title. That is n + 3 for an n-line log.
        QCOMPARE(lines.size(), runLog.size() + 3);
        QCOMPARE(lines[0], runLog[0]);
        QVERIFY(lines[1].startsWith("Date: "));
        QCOMPARE(lines[2], QString(14, ' ') + "Q Colorimeter Colorimeter Model: Q-10        SN#: A12345678");
        QCOMPARE(lines[3], QString(14, ' ') + "Spec file and Matrix correction file: Panel7");
        QCOMPARE(lines.mid(4), runLog.mid(1));
        QCOMPARE(w().labelExternalVidSelected->text(), QString("Saved to .txt file"));
        // A successful save shows no message and only sets the status label.
        QCOMPARE(sink->texts().join('|'), QString());

        // A name with its own extension keeps it.
        dialog.queuePath(dir.filePath("Run1.dat"));
        w().btnSaveToText->click();
        QVERIFY(QFile::exists(dir.filePath("Run1.dat")));
        QVERIFY(!QFile::exists(dir.filePath("Run1.dat.txt")));
    }

    void overwriteAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("yes") << int(vbYes) << true;
        QTest::newRow("no") << int(vbNo) << false;
        QTest::newRow("cancel") << int(vbCancel) << false;
    }
    void overwriteAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(bool, replaced);
        OpenWithRun();
        QTemporaryDir dir;
        const QString path = dir.filePath("old.txt");
        const QByteArray old("old contents\r\nkept\r\n");
        // A file of known bytes is planted at the chosen path, so an answer that must not replace
        // it can be checked byte for byte.
        QVERIFY(WriteFileBytes(path, old));
        ScriptedFileDialog dialog;
        dialog.queuePath(path);
        sink->queue(answer);
        w().btnSaveToText->click();
        QCOMPARE(sink->texts().join('|'), QString("That file already exists. Overwrite it?"));
        // The overwrite question offers Yes, No and Cancel. Only Yes replaces the file; No and
        // Cancel leave the old bytes untouched.
        QCOMPARE(sink->shown()[0].buttons, int(vbYesNoCancel));
        if (replaced)
            QCOMPARE(FileLines(path).size(), runLog.size() + 3);
        else
            QCOMPARE(ReadAll(path), old);
    }

    void unwritableTarget()
    {
        OpenWithRun();
        ScriptedFileDialog dialog;
        // The folder does not exist, so opening the file fails with ENOENT. The message carries
        // the path and the system's text for that error.
        dialog.queuePath("/nonexistent-folder/sub/GammaData.txt");
        w().btnSaveToText->click();
        QCOMPARE(sink->texts(), QStringList{"The file is not available.\rThe file could not be written to "
                                            "/nonexistent-folder/sub/GammaData.txt: " + qt_error_string(ENOENT)});
        // After a failed write the status label is not set to the saved text.
        QVERIFY(w().labelExternalVidSelected->text() != "Saved to .txt file");
    }

    void gamutDataProposesItsOwnFile()
    {
        // Mode 2 with run type 1 puts the window into the gamut test, which proposes its own
        // folder and file name.
        Open(2, 1);
        // One step at level 255 with Y 10 in all four colours is enough data for the save to go
        // ahead.
        gGammaVidCnt[0] = 255;
        for (int c = 0; c < 4; ++c)
            gYGammaVal[c][0] = 10;
        w().lstGammaData->addItems({"Gamut Test", "Date: ...", "EBU Overlap Gamut Value:  99.0%"});
        QTemporaryDir dir;
        ScriptedFileDialog dialog;
        dialog.queuePath(dir.filePath("g"));
        w().btnSaveToText->click();
        QCOMPARE(dialog.asked()[0].proposedPath, QDir(gstrBaseFilePath).filePath("GamutData/GamutData.txt"));
        QCOMPARE(dialog.asked()[0].title, QString("Save Gamut Data"));
        // The three log lines plus the three header lines inserted after the title make 6 file
        // lines.
        QCOMPARE(FileLines(dir.filePath("g.txt")).size(), 6);
    }

    // --- recall ---

    void recallCountsTheItems_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("messages");
        const QString no = "recall is not yet implemented";
        // Each reported count is one less than the items read, with a final empty item at end of
        // file not counted. Empty gives −1; "a", "b", "c" give 2; a quoted comma does not split,
        // so a, b, "c,d" and e give 3.
        QTest::newRow("empty") << QByteArray() << QStringList{"-1 lines in the file", no};
        QTest::newRow("three lines") << QByteArray("a\r\nb\r\nc\r\n") << QStringList{"2 lines in the file", no};
        QTest::newRow("commas") << QByteArray("a,b,\"c,d\"\ne") << QStringList{"3 lines in the file", no};
        QByteArray many;
        // Every third item ends a line and the rest end with a comma. With 600 items the reader
        // stops at 500, reports that no end of file was met, then reports 500.
        for (int i = 0; i < 600; ++i)
            many += QByteArray::number(i) + (i % 3 ? "," : "\r\n");
        QTest::newRow("600 items") << many
                                   << QStringList{"No EOF encountered, more than 500 lines", "500 lines in the file", no};
    }
    void recallCountsTheItems()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, messages);
        Open(0, 0);
        QTemporaryDir dir;
        // The content is written to an .xls name to match the recall dialog's proposal; the
        // counter reads whatever bytes are there.
        const QString path = dir.filePath("r.xls");
        QVERIFY(WriteFileBytes(path, content));
        ScriptedFileDialog dialog;
        dialog.queuePath(path);
        w().btnRecallGammaFile->click();
        QCOMPARE(sink->texts(), messages);
        // The recall dialog is an open dialog, proposing GammaData.xls in the GammaData folder.
        // The recall itself then only reports that it is not implemented.
        QCOMPARE(dialog.asked()[0].proposedPath, QDir(gstrBaseFilePath).filePath("GammaData/GammaData.xls"));
        QCOMPARE(dialog.asked()[0].title, QString("Recall Gamma Data File"));
        QVERIFY(dialog.asked()[0].open);
    }

    void recallInTheGamutTest()
    {
        Open(2, 1);
        ScriptedFileDialog dialog;
        // A cancel is queued, yet in the gamut test the message is expected and the dialog is
        // offered an empty proposed path.
        dialog.queueCancel();
        w().btnRecallGammaFile->click();
        QCOMPARE(sink->texts(), QStringList{"how did this happen? in RecallGammaTabDelimitedFile"});
        QCOMPARE(dialog.asked()[0].proposedPath, QString());
    }

    // --- refusals ---

    void intensityTestHasNoOutputs()
    {
        // Mode 1 is the mode this test treats as having no outputs, though a log and data are
        // present.
        Open(1, 0);
        SetRunData(8);
        w().lstGammaData->addItems(runLog);
        ScriptedFileDialog dialog;
        sink->clear();
        // Printing the data, printing a graph, saving text and saving a workbook each refuse with
        // the same message. No dialog is opened and nothing is drawn.
        w().btnPrintData->click();
        w().PrintGammaGraph(3);
        w().btnSaveToText->click();
        w().btnSaveToExcel->click();
        QCOMPARE(sink->texts(), QStringList(4, "First, acquire the data."));
        QVERIFY(dialog.asked().isEmpty());
        QVERIFY(w().drawnTexts.isEmpty());
    }

    void aOneLineLogDoesNothing()
    {
        Open(0, 0);
        SetRunData(8);
        // A log holding only its title line is treated as having nothing to output: nothing is
        // printed or saved, and no message or printing frame appears.
        w().lstGammaData->addItem("Gamma Test");
        ScriptedFileDialog dialog;
        QTemporaryDir dir;
        dialog.queuePath(dir.filePath("one"));
        w().btnPrintData->click();
        w().btnSaveToText->click();
        QCOMPARE(sink->texts().join('|'), QString());
        QVERIFY(w().drawnTexts.isEmpty());
        QVERIFY(!QFile::exists(dir.filePath("one.txt")));
        QVERIFY(!w().framePrintingData->isVisible());
    }

    // --- the report table ---

    void reportTableOfAGammaRun()
    {
        geGammaTestMode = 0;
        SetRunData(8);
        // The table has steps + 73 rows: 8 + 73 = 81. The gamma marker 72 sits at row 1, column 4,
        // and the step count 9, which is N + 1, sits at row 2.
        const GammaDataArray t = BuildGammaReportTable(0, 0);
        QCOMPARE(t.rows(), 81);
        QCOMPARE(t.columns(), 55);
        QCOMPARE(t.at(1, 4), QVariant::fromValue<short>(72));
        QCOMPARE(t.at(2, 4), QVariant::fromValue<long>(9));
        QCOMPARE(t.at(3, 4).toString(), QString("GammaA"));
        QCOMPARE(t.at(51, 4).toString(), QString("GammaA"));
        // The date comes from the fixed clock. The model keeps the startup string's first seven
        // characters, trailing spaces included.
        QCOMPARE(t.at(51, 6).toString(), MediumDate(CurrentDateTime()));
        QCOMPARE(t.at(52, 4).toString(), QString("Q-10   "));
        QCOMPARE(t.at(52, 6).toString(), QString("A12345678"));
        QCOMPARE(t.at(53, 6).toString(), QString("Panel7"));
        // Step settings are written as strings with a leading space.
        QCOMPARE(t.at(54, 6).toString(), QString(" 8"));
        QCOMPARE(t.at(55, 6).toString(), QString(" 1"));
        QVERIFY(!t.at(4, 4).isValid());
        // White block: step 8 on row 72 up to step 0 on row 80; row 65 repeats step 0.
        QCOMPARE(t.at(72, 1), QVariant(0.0));
        QCOMPARE(t.at(80, 1), QVariant(255.0));
        QCOMPARE(t.at(80, 2).toString(), QString("0.3127"));
        QCOMPARE(t.at(80, 3).toString(), QString("0.3290"));
        QCOMPARE(t.at(80, 4).toString(), QString("100.000"));
        // D65's 6504 K to the nearest 10 K, without a group separator.
        QCOMPARE(t.at(80, 7).toString(), QString("6500"));
        QCOMPARE(t.at(80, 8).toString(), QString("0.003"));
        // Row 65 repeats the top step's eight white-block cells.
        for (int j = 1; j <= 8; ++j)
            QCOMPARE(t.at(65, j), t.at(80, j));
        QCOMPARE(t.at(69, 1).toString(), QString("White Field Gamma: "));
        QCOMPARE(t.at(70, 5).toString(), QString("white field"));
        QCOMPARE(t.at(71, 5).toString(), QString("u'"));
        QCOMPARE(t.at(62, 1).toString(), QString("White Field Intensity and Color Balance"));
        QCOMPARE(t.at(62, 37).toString(), QString("Black Field Intensity"));
        QCOMPARE(t.at(63, 37).toString(), QString("black field"));
        // The black-field block reads the bottom step: video 0 and Y 0.000.
        QCOMPARE(t.at(65, 37), QVariant(0.0));
        QCOMPARE(t.at(65, 40).toString(), QString("0.000"));
        // Normalised luminance: the gamma, from 0 at the bottom to 1 at the top, 0 unmeasured.
        QCOMPARE(t.at(71, 37).toString(), QString("Video"));
        QCOMPARE(t.at(71, 38).toString(), QString("Gamma 2.20"));
        // With zero black the bottom normalises to exactly 0 and the top to exactly 1. A middle
        // step such as row 76 lies strictly between.
        QCOMPARE(t.at(72, 38), QVariant(0.0));
        QCOMPARE(t.at(80, 38), QVariant(1.0));
        QVERIFY(t.at(76, 38).toDouble() > 0 && t.at(76, 38).toDouble() < 1);
        // Green's Y is never filled by SetRunData, so its column holds a short 0 on every
        // white-block row.
        for (int r = 72; r <= 80; ++r)
            QCOMPARE(t.at(r, 40), QVariant::fromValue<short>(0));   // green never measured
        // Column 1 has nothing past row 80, the last step row.
        QVERIFY(!t.at(81, 1).isValid());
        // Contrast: no black at all.
        QCOMPARE(t.at(65, 52).toString(), QString("10,000.00"));
        // Row 60, column 6 repeats the contrast figure shown at row 65, column 52.
        QCOMPARE(t.at(60, 6).toString(), QString("10,000.00"));
        QCOMPARE(t.at(63, 51).toString(), QString("Black"));
        // Coverage of the top level's primaries, which are Rec 709's own: all of it, and no more.
        QCOMPARE(t.at(65, 49).toString(), QString("100.0%"));
        QCOMPARE(t.at(65, 54).toString(), QString("100.0%"));
        QCOMPARE(t.at(63, 47).toString(), QString("EUB u'v'"));
        QCOMPARE(t.at(64, 54).toString(), QString("Tot Gamut"));
        // Building the table sets the global Rec 709 overlap. Since the primaries are exactly Rec
        // 709's, it must be 100 to within 1e-9.
        QVERIFY2(std::fabs(gdouRec709_OverlapGamutPercent - 100) < 1e-9,
                 qPrintable(QString::number(gdouRec709_OverlapGamutPercent, 'g', 17)));
    }

    void coincidentPrimariesGiveNoCoverage()
    {
        // Red measured where green is: a triangle without area covers nothing, whatever an
        // earlier computation left behind.
        geGammaTestMode = 0;
        geNTSC_EBU_GamutCompare = 1;
        SetRunData(8);
        // Green's chromaticity at step 0 is copied from red, so the primaries' triangle has no
        // area.
        g_x_or_u_GammaVal[2][0] = g_x_or_u_GammaVal[1][0];
        g_y_or_v_GammaVal[2][0] = g_y_or_v_GammaVal[1][0];
        // The ratio is preset to 1.5 so the final check proves the build overwrote it with 0
        // rather than keeping an earlier value.
        gdouTotalGamutRatio = 1.5;
        const GammaDataArray t = BuildGammaReportTable(0, 0);
        QCOMPARE(t.at(58, 6).toString(), QString("0.0%"));
        QCOMPARE(t.at(59, 6).toString(), QString("0.0%"));
        QCOMPARE(t.at(65, 54).toString(), QString("0.0%"));
        QCOMPARE(gdouTotalGamutRatio, 0.0);
    }

    void reportOfARunKeepsIdentifiersAsTyped()
    {
        // Serial numbers, the model and the file name are written as typed, leading zeros and
        // all; the numbers the charts read stay numbers.
        OpenWithRun();
        // The serial, calibration file name and product serial all begin with zeros, which must
        // survive as text cells.
        gstrStartupString = "Q-10   012345678    x";
        gstrGammaCalFileName = "0007";
        QDir(root.path()).mkpath("GammaData/Template");
        const QString path = root.path() + "/GammaData/Zeros.xlsx";
        QFile::remove(path);
        ScriptedFileDialog files;
        files.queuePath(path);
        // The handler fills the product serial and chooses the simple data file. Any other modal
        // dialog that appears is closed so the save cannot hang.
        OnNextModal([](QWidget* dialog) {
            auto* d = qobject_cast<frmSaveDataToExcel*>(dialog);
            if (!d) {
                dialog->close();
                return;
            }
            d->txtUserProductSerialNumber->setText("0042");
            d->btnSimpleDataFile->click();
        });
        w().btnSaveToExcel->click();
        QCOMPARE(sink->texts().join('|'), QString());
        // The saved workbook is read back as JSON. It must hold one sheet, named after the report
        // format and the typed product serial.
        const QJsonObject book = ReadBack(path);
        const QString sheet = "GammaReportA_0042";
        QCOMPARE(SheetsOf(book), QStringList{sheet});
        // Cell references follow the table's coordinates: D1 is row 1, column 4, and AL80 is row
        // 80, column 38. Type "s" means a text cell and "n" a numeric one.
        const struct {
            const char* ref;
            const char* type;
            QVariant value;
        } cells[] = {{"D4", "s", "0042"},    {"F56", "s", "0042"},      {"F52", "s", "012345678"},
                     {"D52", "s", "Q-10"},   {"F53", "s", "0007"},      {"D1", "n", 72},
                     {"A80", "n", 255},      {"AL80", "n", 1},          {"AK72", "n", 0}};
        for (const auto& c : cells) {
            const QJsonArray cell = CellOf(book, sheet, c.ref);
            QVERIFY2(!cell.isEmpty(), c.ref);
            QCOMPARE(cell[0].toString(), QString(c.type));
            // Numbers are compared as doubles. Text is compared trimmed, so the padded model reads
            // as Q-10.
            if (QString(c.type) == "n")
                QCOMPARE(cell[1].toDouble(), c.value.toDouble());
            else
                QCOMPARE(cell[1].toString().trimmed(), c.value.toString());
        }
    }

    void reportTableCells_data()
    {
        QTest::addColumn<long>("mode");
        QTest::addColumn<long>("steps");
        QTest::addColumn<long>("standard");
        QTest::addColumn<long>("custom");
        QTest::addColumn<double>("black");
        QTest::addColumn<QList<int>>("cell");
        QTest::addColumn<QVariant>("value");
        using C = QList<int>;
        const QVariant empty;
        // With N = 0 there is one step and 73 rows, so row 73 does not exist and row 72 holds
        // level 255.
        QTest::newRow("N 0 rows") << 0L << 0L << 1L << 0L << 0.0 << C{73, 1} << empty;
        QTest::newRow("N 0 normalised") << 0L << 0L << 1L << 0L << 0.0 << C{72, 38} << QVariant::fromValue<short>(0);
        QTest::newRow("N 0 data row") << 0L << 0L << 1L << 0L << 0.0 << C{72, 1} << QVariant(255.0);
        // Red is moved to a point with no colour temperature, so its temperature and duv cells
        // show dashes.
        QTest::newRow("no CCT T") << 0L << 8L << 1L << 0L << 0.0 << C{80, 16} << QVariant(" -----");
        QTest::newRow("no CCT duv") << 0L << 8L << 1L << 0L << 0.0 << C{80, 17} << QVariant(" -----");
        // With black 1 the top Y is 101 and the bottom Y is 1, so the contrast is 101 / 1 =
        // 101.00.
        QTest::newRow("contrast") << 0L << 8L << 1L << 0L << 1.0 << C{65, 52} << QVariant("101.00");
        // The gamut mode writes marker 65 and fills only a single row, with no gamma, black,
        // contrast or step-row blocks.
        QTest::newRow("gamut marker") << 2L << 1L << 1L << 0L << 0.0 << C{1, 4} << QVariant::fromValue<short>(65);
        QTest::newRow("gamut format") << 2L << 1L << 1L << 0L << 0.0 << C{3, 4} << QVariant("GamutA");
        QTest::newRow("gamut no steps") << 2L << 1L << 1L << 0L << 0.0 << C{2, 4} << empty;
        QTest::newRow("gamut no row 69") << 2L << 1L << 1L << 0L << 0.0 << C{69, 1} << empty;
        QTest::newRow("gamut no data rows") << 2L << 1L << 1L << 0L << 0.0 << C{72, 1} << empty;
        QTest::newRow("gamut no Black") << 2L << 1L << 1L << 0L << 0.0 << C{63, 37} << empty;
        QTest::newRow("gamut single row") << 2L << 1L << 1L << 0L << 0.0 << C{65, 4} << QVariant("100.000");
        QTest::newRow("gamut no contrast") << 2L << 1L << 1L << 0L << 0.0 << C{63, 50} << empty;
        QTest::newRow("gamut row 62") << 2L << 1L << 1L << 0L << 0.0 << C{62, 10} << empty;
        // Standards 0 to 4 pick the NTSC, EBU, xvYCC and Rec 709 labels. xvYCC has no total-gamut
        // row, and standard 7 writes no label.
        QTest::newRow("NTSC 58") << 0L << 8L << 0L << 0L << 0.0 << C{58, 1} << QVariant("NTSC Overlap Gamut:");
        QTest::newRow("NTSC 59") << 0L << 8L << 0L << 0L << 0.0 << C{59, 1} << QVariant("NTSC Total Gamut:");
        QTest::newRow("EBU 58") << 0L << 8L << 1L << 0L << 0.0 << C{58, 1} << QVariant("EUB Overlap Gamut:");
        QTest::newRow("xvYCC 58") << 0L << 8L << 2L << 0L << 0.0 << C{58, 1} << QVariant("xvYCC Gamut:");
        QTest::newRow("xvYCC 59") << 0L << 8L << 2L << 0L << 0.0 << C{59, 1} << empty;
        QTest::newRow("xvYCC 59 value") << 0L << 8L << 2L << 0L << 0.0 << C{59, 6} << empty;
        QTest::newRow("Rec 709 3") << 0L << 8L << 3L << 0L << 0.0 << C{58, 1} << QVariant("Rec 709 Overlap Gamut:");
        QTest::newRow("Rec 709 4") << 0L << 8L << 4L << 0L << 0.0 << C{59, 1} << QVariant("Rec 709 Total Gamut:");
        QTest::newRow("other standard") << 0L << 8L << 7L << 0L << 0.0 << C{58, 1} << empty;
        // Custom value 1 leaves the format cells empty but keeps the "Sheet Data Format" label.
        QTest::newRow("custom 1 (3,4)") << 0L << 8L << 1L << 1L << 0.0 << C{3, 4} << empty;
        QTest::newRow("custom 1 (51,4)") << 0L << 8L << 1L << 1L << 0.0 << C{51, 4} << empty;
        QTest::newRow("custom 1 label") << 0L << 8L << 1L << 1L << 0.0 << C{3, 1} << QVariant("Sheet Data Format");
    }
    void reportTableCells()
    {
        QFETCH(long, mode);
        QFETCH(long, steps);
        QFETCH(long, standard);
        QFETCH(long, custom);
        QFETCH(double, black);
        QFETCH(QList<int>, cell);
        QFETCH(QVariant, value);
        geGammaTestMode = mode;
        geNTSC_EBU_GamutCompare = standard;
        SetRunData(steps, black);
        // A red no colour temperature fits.
        QPointF noCCT;
        // Each candidate is converted until one leaves the temperature at 0. The first such point
        // is kept, and the test fails if none is found.
        for (QPointF p : {QPointF(0.05, 0.8), QPointF(0.7, 0.25), QPointF(0.17, 0.005), QPointF(0.6, 0.1),
                          QPointF(0.1, 0.1), QPointF(0.73, 0.26)}) {
            Convert_xy_to_CCT_duv(p.x(), p.y());
            if (gvarCCT_DegK == 0) {
                noCCT = p;
                break;
            }
        }
        QVERIFY(!noCCT.isNull());
        // Red is set to that point at every step, so every step's red lacks a colour temperature.
        for (long s = 0; s <= steps; ++s) {
            g_x_or_u_GammaVal[1][s] = noCCT.x();
            g_y_or_v_GammaVal[1][s] = noCCT.y();
        }
        const GammaDataArray t = BuildGammaReportTable(custom, 1);
        QCOMPARE(t.rows(), int(steps) + 73);
        // An expected empty cell passes when the cell is outside the table or holds no value.
        if (!value.isValid())
            QVERIFY2(!t.contains(cell[0], cell[1]) || !t.at(cell[0], cell[1]).isValid(),
                     qPrintable(t.at(cell[0], cell[1]).toString()));
        else
            QCOMPARE(t.at(cell[0], cell[1]), value);
        geGammaTestMode = 0;
    }

    void reportBuildFault()
    {
        Open(0, 0);
        SetRunData(8);
        // A step count beyond the stored step data makes the custom test's build fail with an
        // out-of-range message.
        glngGammaStepsInData = 400;   // beyond the step data
        long custom = 0;
        DoGammaCustomTest(custom);
        QCOMPARE(sink->texts(), QStringList{"error in subroutine LoadDataArrayWithGammaA_DataAndSaveToExcel\rstep count out of range"});
        sink->clear();
        custom = 5;
        // Custom value 5 produces no message and no output.
        DoGammaCustomTest(custom);   // nothing
        QCOMPARE(sink->texts().join('|'), QString());
    }

    void recallCounterTakesAnyBytes()
    {
        bool full = false;
        // An unclosed quote takes in the rest of the bytes and counts 0. ",,," counts 2, and
        // neither count reaches the cap that sets the full flag.
        QCOMPARE(CountGammaRecallItems(QByteArray("\"never closed,,,"), full), 0);
        QCOMPARE(CountGammaRecallItems(QByteArray(",,,"), full), 2);
        QVERIFY(!full);
    }
};

QTEST_MAIN(TestGammaOutput)
#include "tst_gammaoutput.moc"
