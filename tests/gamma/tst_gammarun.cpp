// Gamma and gamut runs end to end: the simulated head and a simulated Quantum Data
// generator on pseudo-terminals, a display whose colours follow the generator, the levels
// stepped, readings dropped and averaged, the log lines and the summaries; and the fit
// and the overlap on their own.
#include "colour/modGammaCode.h"
#include "colour/modKelvin_calcs.h"
#include "gamma/frmMeasGamma.h"
#include "gamma/modGammaMath.h"
#include "gamma/modGammaSettings.h"
#include "gamma/modGammaStepData.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "mainwindow/afrmMain.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/Clock.h"
#include "platform/MessageSink.h"
#include "sim/SimAstro.h"
#include "sim/SimChroma.h"
#include "sim/SimDisplay.h"
#include "sim/SimHead.h"
#include "sim/SimQuantumData.h"
#include "support/GamutArea.h"
#include "support/PatGenSupport.h"
#include "support/TestSupport.h"

#include <QScopeGuard>
#include <QtTest>
#include <cmath>
#include <memory>

namespace {
const QString CR = QStringLiteral("\r");

QString Str(long v) { return v >= 0 ? ' ' + QString::number(v) : QString::number(v); }

QList<int> LevelsSent(const QByteArray& received)
{
    QList<int> levels;
    for (const QByteArray& line : received.split('\r')) {
        if (!line.startsWith("FRGB "))
            continue;
        int top = 0;
        for (const QByteArray& f : line.mid(5).split(' '))
            if (!f.isEmpty())
                top = std::max(top, f.toInt());
        if (levels.isEmpty() || levels.last() != top)
            levels << top;
    }
    return levels;
}
} // namespace

class TestGammaRun : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    ScriptedMessageSink* sink = nullptr;
    std::unique_ptr<SimQuantumData> generator;
    std::unique_ptr<frmMeasGamma> win;
    SimDisplay display;
    QMetaObject::Connection coupling;
    SimHead& sim() { return head->sim(); }
    frmMeasGamma& w() { return *win; }

    void Open(long mode = 0, long type = 0)
    {
        geGammaTestMode = mode;
        head->settings().values["Settings/geGammaRunAndGraph4ColorsOrWhiteAndRGBpct"] = QString::number(type);
        win = std::make_unique<frmMeasGamma>();
        w().Form_Load();
        w().show();
    }
    void CloseWindow()
    {
        if (win && win->isVisible())
            win->close();
        win.reset();
    }
    bool RunDone(int ms = 60000)
    {
        QElapsedTimer t;
        t.start();
        while (w().booGammaTestRunning && t.elapsed() < ms)
            QTest::qWait(5);   // sleeps between events: a long run does not spin a core
        RunFor(50);
        return !w().booGammaTestRunning;
    }
    QStringList Log()
    {
        QStringList out;
        for (int i = 0; i < w().lstGammaData->count(); ++i)
            out << w().lstGammaData->item(i)->text();
        return out;
    }
    // Readings the run asked for; the live reading after the run is not counted.
    int runRequests = 0, runN6 = 0;
    QMetaObject::Connection counting;
    int Requests() const { return runRequests; }
    int N6Requests() const { return runN6; }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        SetFixedClock(QDateTime(QDate(2026, 12, 13), QTime(9, 30)));
        head = new HeadOnComm1;
        sink = new ScriptedMessageSink;
        generator = std::make_unique<SimQuantumData>();
        QVERIFY(generator->start());
    }
    void cleanupTestCase()
    {
        CloseWindow();
        DisconnectPatternGeneratorCommPort();
        generator.reset();
        delete sink;
        delete head;
    }
    void init()
    {
        head->resetForColour(*sink);
        gD = kIdentityMatrix;
        gintCalFileNo = 1;
        geXYZ_AveragingType = 0;
        geCurrentCIExy_uv_ab_graph_mode = 0;
        glngNumberOfGammaSteps = glngGammaStepsInData = 8;
        glngTimeBetweenGammaSteps = 0;
        glngGammaThresholdVidCnt = 1;
        geNTSC_EBU_GamutCompare = 1;
        giMaxVideoLevel = 256;
        gbooQuickGammaView = false;
        display = SimDisplay{};
        display.black = {0, 0, 0};
        head->settings().values[QStringLiteral("Ports/Comm%1").arg(patgen::kPort)] = generator->devicePath();
        if (!gbooVPGCommPortOpen) {
            geVideoSource = 4;
            QVERIFY(patgen::OpenOnGenerator());
        }
        geVideoSource = 4;
        generator->reset();
        generator->clearReceived();
        runRequests = runN6 = 0;
        counting = connect(&sim(), &SimHead::messageReceived, this, [this](const QByteArray& m) {
            if (win && w().booGammaTestRunning && (m == "N5\r" || m == "N6\r")) {
                ++runRequests;
                runN6 += m == "N6\r";
            }
        });
        // The display shows what the generator was told; the head reads the display.
        coupling = display.couple(*generator, sim(), generator->shown());
    }
    void cleanup()
    {
        CloseWindow();
        disconnect(counting);
        disconnect(coupling);
        f().TurnOffMeasurementProcess();
        RunFor(20);
    }

    // --- levels and requests ---

    void levelsAtTheGenerator_data()
    {
        QTest::addColumn<long>("standard");
        QTest::addColumn<QList<int>>("levels");
        QTest::newRow("0-255") << 1L << QList<int>{255, 223, 191, 159, 127, 95, 63, 31, 0};
        QTest::newRow("Rec 709 16-235") << 3L << QList<int>{235, 207, 180, 153, 125, 97, 70, 43, 16};
    }
    void levelsAtTheGenerator()
    {
        QFETCH(long, standard);
        QFETCH(QList<int>, levels);
        geNTSC_EBU_GamutCompare = standard;
        Open(0, 0);
        RunFor(200);
        generator->clearReceived();
        sim().clearMessages();
        w().btnRunGammaRGBW->click();
        QVERIFY(RunDone());
        QCOMPARE(LevelsSent(generator->received()).mid(0, levels.size()), levels);
        // Five requests a level: two dropped, three averaged; "N6" at the last but one.
        QCOMPARE(Requests(), 5 * levels.size());
        QCOMPARE(N6Requests(), 5);
        QVERIFY(Log().contains("Number of Measurement Points: 8"));
        if (standard == 1)   // a pure power law above a black at video 0
            QVERIFY(Log().contains("Y Gamma of White Field: 2.20"));
        QCOMPARE(w().labelExternalVidSelected->text(), QString("Test Completed."));
        QVERIFY(gbooContinuousMeasure);
        QVERIFY(w().btnShowGammaAnd_xyGraph->isEnabled());
    }

    void twoHundredFiftySixSteps()
    {
        glngNumberOfGammaSteps = 256;
        Open(0, 0);
        RunFor(200);
        generator->clearReceived();
        w().btnRunGammaRGBW->click();
        QVERIFY(RunDone(280000));
        QList<int> levels;
        for (int v = 255; v >= 0; --v)
            levels << v;
        QCOMPARE(LevelsSent(generator->received()).mid(0, 256), levels);
        // Every level from the top down, then one more step held at 0.
        QCOMPARE(gGammaVidCnt[255], 0.0);
        QCOMPARE(gGammaVidCnt[256], 0.0);
        QCOMPARE(Requests(), 5 * 257);
        QVERIFY(Log().contains("Number of Measurement Points: 256"));
    }

    // Drops and averages with an Astro or a Chroma, whose colours feed the display too.
    void astroAndChromaDropTwoMore_data()
    {
        QTest::addColumn<long>("source");
        QTest::addColumn<int>("pause");
        QTest::addColumn<int>("perLevel");
        QTest::newRow("Chroma") << 14L << 0 << 7;
        QTest::newRow("Chroma, 16 pause counts") << 14L << 16 << 23;
        QTest::newRow("Astro VG870") << 13L << 0 << 7;
        QTest::newRow("Astro VG870, 16 pause counts") << 13L << 16 << 23;
    }
    void astroAndChromaDropTwoMore()
    {
        QFETCH(long, source);
        QFETCH(int, pause);
        QFETCH(int, perLevel);
        std::unique_ptr<SimPatGen> other;
        if (source == 14) {
            other = std::make_unique<SimChroma>();
        } else {
            auto astro = std::make_unique<SimAstro>();
            astro->setVG870(true);
            other = std::move(astro);
        }
        QVERIFY(other->start());
        DisconnectPatternGeneratorCommPort();
        gbooVPGCommPortOpen = false;
        head->settings().values[QStringLiteral("Ports/Comm%1").arg(patgen::kPort)] = other->devicePath();
        geVideoSource = source;
        geChromaPattern = 0;
        QVERIFY(patgen::OpenOnGenerator());
        gbooPatGenHookupInitialized = true;
        disconnect(coupling);
        coupling = display.couple(*other, sim(), {-1, -1, -1});
        glngNumberOfGammaSteps = 5;
        head->settings().values["Settings/AddedGammaTestStabilityPause"] = QString::number(pause);
        Open(0, 0);
        w().btnRunGammaRGBW->click();
        QVERIFY(RunDone());
        // A request asked before the Chroma acknowledged its level is no reading of it: one more
        // is asked for, at most one or two a level.
        if (source == 14)
            QVERIFY2(Requests() >= 6 * perLevel && Requests() <= 6 * (perLevel + 2), qPrintable(QString::number(Requests())));
        else
            QCOMPARE(Requests(), 6 * perLevel);
        QCOMPARE(other->unexpected(), QList<QByteArray>());
        // Each step read at its level on that generator's display.
        for (int s = 0; s <= 5; ++s) {
            const int L = int(gGammaVidCnt[s]);
            QVERIFY2(qAbs(gYGammaVal[0][s] - display.XYZ(L, L, L)[1]) < 1e-3 * std::max(1.0, gYGammaVal[0][s]),
                     qPrintable(QString::number(L)));
        }
        CloseWindow();
        DisconnectPatternGeneratorCommPort();
        gbooVPGCommPortOpen = false;
        gbooPatGenHookupInitialized = false;
    }

    void westarMeasuresOneStepFewer_data()
    {
        QTest::addColumn<int>("westarLevels");
        QTest::addColumn<int>("measured");
        QTest::newRow("as many steps as levels") << 8 << 8;
        QTest::newRow("more levels than steps") << 10 << 9;
    }
    void westarMeasuresOneStepFewer()
    {
        QFETCH(int, westarLevels);
        QFETCH(int, measured);
        giMaxNumberOfWestarVideoLevels = westarLevels;
        geVideoSource = 17;
        glngNumberOfGammaSteps = 8;
        sink->queue(vbOK);
        Open(0, 0);
        QCOMPARE(giMaxVideoLevel, westarLevels);
        w().btnRunGammaRGBW->click();
        QVERIFY(RunDone());
        giMaxNumberOfWestarVideoLevels = 64;
        QCOMPARE(Requests(), 5 * measured);
        QCOMPARE(Log().filter(QRegularExpression("^ +[0-9]+  ")).size(), measured);
        QVERIFY(Log().contains("Number of Measurement Points:" + Str(measured - 1)));
    }

    // The PC's own target and a manually controlled generator (each prompt answered OK)
    // as the source: the display shows what the target is painted or what the user set.
    void pcTargetAndManualGeneratorFeedTheDisplay_data()
    {
        QTest::addColumn<long>("source");
        QTest::newRow("PC target") << 0L;
        QTest::newRow("manual generator") << 1L;
    }
    void pcTargetAndManualGeneratorFeedTheDisplay()
    {
        QFETCH(long, source);
        disconnect(coupling);   // not the Quantum Data
        geVideoSource = source;
        glngNumberOfGammaSteps = 5;
        display.gamma = {2.4, 2.0, 1.8};
        std::unique_ptr<MessageSink> user = display.coupleManualPrompts(sim());
        for (int i = 0; i < 40; ++i)
            sink->queue(vbOK);
        Open(0, 1);
        std::unique_ptr<QObject> target = display.coupleTarget(*w().picGammaTarget, sim());
        sim().clearMessages();
        w().btnRunGammaRGBW->click();
        QVERIFY(RunDone());
        QCOMPARE(Requests(), 4 * 6 * 5);
        // Each colour's steps read at that colour's level on the display.
        for (int c = 0; c < 4; ++c) {
            for (int s = 0; s <= 5; ++s) {
                const int L = int(gGammaVidCnt[s]);
                const std::array<double, 3> v = display.XYZ(c == 0 || c == 1 ? L : 0, c == 0 || c == 2 ? L : 0,
                                                            c == 0 || c == 3 ? L : 0);
                QVERIFY2(qAbs(gYGammaVal[c][s] - v[1]) < 1e-3 * std::max(1.0, v[1]),
                         qPrintable(QString("colour %1 level %2").arg(c).arg(L)));
            }
        }
        const QStringList log = Log();
        QVERIFY(log.contains("Y Gamma of Red Field: 2.40"));
        QVERIFY(log.contains("Y Gamma of Green Field: 2.00"));
        QVERIFY(log.contains("Y Gamma of Blue Field: 1.80"));
        const int prompts = sink->countContaining("Set the Manually Controlled Pattern Generator to");
        if (source == 1)   // one prompt a level and colour, after the White button's
            QVERIFY2(prompts >= 4 * 6, qPrintable(QString::number(prompts)));
        else
            QCOMPARE(prompts, 0);
        target.reset();
        user.reset();
        geVideoSource = 4;
    }

    // Each step keeps only readings of requests asked after its level was on view, one request
    // on its way at a time: a second run right after a finished one (live measuring on again),
    // live measuring on at the start, a head slower than the poll, a reply past the link's
    // time-out (the resend's reply comes after it). The display's luminance differs at every
    // level, so a reading of another level shows.
    void everyStepReadsItsOwnLevel_data()
    {
        QTest::addColumn<long>("source");
        QTest::addColumn<QString>("condition");
        for (long source : {4L, 0L})
            for (const char* c : {"second run", "live measuring on", "slow head", "reply past its time-out"})
                QTest::newRow(qPrintable(QString(source == 4 ? "Quantum Data, " : "PC target, ") + c))
                    << source << QString(c);
    }
    void everyStepReadsItsOwnLevel()
    {
        QFETCH(long, source);
        QFETCH(QString, condition);
        glngNumberOfGammaSteps = 5;
        std::unique_ptr<QObject> target;
        if (source == 0) {
            disconnect(coupling);   // not the Quantum Data
            geVideoSource = 0;
        }
        Open(0, 0);
        if (source == 0)
            target = display.coupleTarget(*w().picGammaTarget, sim());
        // Requests the head took and readings it sent: never more than one on its way, but for
        // the resend of a request whose reply is late.
        int outstanding = 0, most = 0;
        const auto asked = connect(&sim(), &SimHead::messageReceived, this, [&](const QByteArray& m) {
            if (m == "N5\r" || m == "N6\r")
                most = std::max(most, ++outstanding);
        });
        const auto answered = connect(&sim(), &SimHead::replyWritten, this, [&](const QByteArray& r) {
            if (r.size() == SimHead::MeasurementReplyLength && (r.startsWith("N5") || r.startsWith("N6")))
                --outstanding;
        });
        const auto untie = qScopeGuard([&] {
            disconnect(asked);
            disconnect(answered);
            sim().setReplyDelay(0);
            geVideoSource = 4;
        });
        // A head that takes its time, as a real one does: a reply to a request sent twice, or to
        // one abandoned, arrives after the next request went out.
        sim().setReplyDelay(condition == "slow head" ? 450 : 120);
        if (condition == "reply past its time-out") {
            sim().setReplyDelay(300);
            auto seen = std::make_shared<int>(0);
            connect(&sim(), &SimHead::messageReceived, w().btnRunGammaRGBW, [this, seen](const QByteArray& m) {
                if (w().booGammaTestRunning && (m == "N5\r" || m == "N6\r") && ++*seen == 8)
                    sim().delayNextReply(2300);
            });
        }
        if (condition == "live measuring on") {
            f().MeasureButtonActivated();
            RunFor(300);
        }
        if (condition == "second run") {
            w().btnRunGammaRGBW->click();
            QVERIFY(RunDone());
            QVERIFY(gbooContinuousMeasure);
        }
        w().btnRunGammaRGBW->click();
        QVERIFY(RunDone(120000));
        for (int s = 0; s <= 5; ++s) {
            const int L = int(gGammaVidCnt[s]);
            const double Y = display.XYZ(L, L, L)[1];
            QVERIFY2(qAbs(gYGammaVal[0][s] - Y) < 1e-3 * std::max(1.0, Y),
                     qPrintable(QString("level %1: %2 where the display gives %3").arg(L).arg(gYGammaVal[0][s]).arg(Y)));
        }
        QVERIFY2(Log().contains("Y Gamma of White Field: 2.20"), qPrintable(Log().join(" | ")));
        QCOMPARE(w().labelExternalVidSelected->text(), QString("Test Completed."));
        QVERIFY2(sink->count() == 0, qPrintable(sink->texts().join(" | ")));
        // Live measuring goes on after the run with one request at a time.
        RunFor(600);
        QCOMPARE(most, condition == "reply past its time-out" ? 2 : 1);
    }

    void aSilentHeadGivesTheLinksReport()
    {
        Open(0, 0);
        sim().setSilent(true);
        sink->queue(vbOK);
        w().btnRunGammaRGBW->click();
        QTRY_VERIFY_WITH_TIMEOUT(sink->count() > 0, 30000);
        QCOMPARE(sink->texts().first(), "This program attempted to auto hookup with the colorimeter." + CR
                                             + "The Colorimeter is not responding (on Comm Port 1).");
        QCOMPARE(Requests(), 4);   // the first send and three resends
        RunFor(300);
        QCOMPARE(Requests(), 4);
        QCOMPARE(gYGammaVal[0][0], -99.0);
        // The run ended with the link's report, and the window says so.
        QCOMPARE(sink->count(), 1);
        QVERIFY(!w().booGammaTestRunning);
        QVERIFY(w().btnRunGammaRGBW->isEnabled());
        QVERIFY(!w().btnStopGammaTest->isEnabled());
        QCOMPARE(w().labelExternalVidSelected->text(), QString("Test stopped: colorimeter silent."));
        sim().setSilent(false);
    }

    void logLinesOfAWhiteRun()
    {
        // A D65 white of 100 at the top, nothing at video 0.
        display.red = display.green = display.blue = {0.3127, 0.3290};
        display.Ymax[0] = 20;
        display.Ymax[1] = 70;
        display.Ymax[2] = 10;
        Open(0, 0);
        w().btnRunGammaRGBW->click();
        QVERIFY(RunDone());
        const QStringList log = Log();
        QCOMPARE(log.value(0), QString("Gamma Test"));
        QCOMPARE(log.value(1), "Date:" + MediumDate(CurrentDateTime()) + "   " + MediumTime(CurrentDateTime()) + "  Note: ");
        QCOMPARE(log.value(3), QString("White Field"));
        QCOMPARE(log.value(4), QString("Video  x    y      Y       "));
        QCOMPARE(log.value(5), QString("255  .313 .329   100.00  "));
        QCOMPARE(log.value(13), QString("  0  ---- ----    0.00  "));
        QVERIFY(log.contains("Number of Measurement Points: 8"));
        QVERIFY(log.contains("Threshold Video Value for inclusion in the Gamma Calcs: 1"));
        QVERIFY(log.contains("Number of Measurement Points in Gamma Calcs: 8"));
        QVERIFY(log.contains("Y Gamma of White Field: 2.20"));
    }

    void fourColoursGiveEachFieldsGamma()
    {
        display.gamma[0] = 2.4;
        display.gamma[1] = 2.0;
        display.gamma[2] = 1.8;
        display.black[0] = display.black[1] = display.black[2] = 0.05;
        Open(0, 1);
        w().btnRunGammaRGBW->click();
        QVERIFY(RunDone(120000));
        const QStringList log = Log();
        for (const char* field : {"White Field", "Red Field", "Green Field", "Blue Field"})
            QVERIFY2(log.contains(field), field);
        QVERIFY(log.contains("Y Gamma of Red Field: 2.40"));
        QVERIFY(log.contains("Y Gamma of Green Field: 2.00"));
        QVERIFY(log.contains("Y Gamma of Blue Field: 1.80"));
        QCOMPARE(w().iGammaTestColor, 0);
        QVERIFY(w().btnShowNTSC_RGB_graph->isEnabled());

        // The graph page: every luminance curve is drawn to the white field's top, and each
        // panel's axis says so at its top; the bottom value sits on that scale.
        w().btnShowGammaAnd_xyGraph->click();
        QCOMPARE(w().eGammaView(), 3L);
        auto label = [](double v) {   // one decimal of the value as the page rounds it
            return QString::number(QLocale().toDouble(f().AdjustStringBasedOnMagnitude(v).trimmed()), 'f', 1);
        };
        const QString whiteTop = label(gYGammaVal[0][0]);
        QList<const GammaDrawnText*> tops;
        for (const GammaDrawnText& t : w().drawnTexts)
            if (t.text == whiteTop)
                tops << &t;
        QCOMPARE(tops.size(), 4);
        std::sort(tops.begin(), tops.end(), [](auto a, auto b) { return a->y < b->y; });
        const double C = std::round(0.15 * w().picGamma->Pic().ScaleHeight());
        for (int c = 1; c <= 3; ++c) {
            if (label(gYGammaVal[c][0]) != whiteTop)
                QVERIFY2(std::none_of(w().drawnTexts.begin(), w().drawnTexts.end(),
                                                         [&](const GammaDrawnText& t) { return t.text == label(gYGammaVal[c][0]); }),
                         qPrintable(label(gYGammaVal[c][0])));
            const double bottom = gYGammaVal[c][8];
            const GammaDrawnText* mark = nullptr;
            for (const GammaDrawnText& t : w().drawnTexts)
                if (t.text == QString::number(bottom, 'f', 2) && t.y >= tops[c]->y && t.y < tops[c]->y + 1.25 * C)
                    mark = &t;
            QVERIFY2(mark, qPrintable(QString::number(c)));
            QVERIFY2(qAbs(mark->y - tops[c]->y - C * (1 - bottom / gYGammaVal[0][0])) < 0.5,
                     qPrintable(QString("%1 %2").arg(mark->y - tops[c]->y).arg(C * (1 - bottom / gYGammaVal[0][0]))));
        }
    }

    void pagesShowTheMainWindowsUnit()
    {
        // The main window in fL shows the display's white, 100 cd/m2, as 29.19 fL: the
        // gamma window's pages say the same, never the cd/m2 figure beside an fL label.
        f().SetNits_fL_to_fL(true);
        const auto backToCandela = qScopeGuard([] { f().SetNits_fL_to_fL(false); });
        QCOMPARE(f().lbl_fL_cd->text().trimmed(), QString("fL"));
        auto texts = [this] {
            QStringList out;
            for (const GammaDrawnText& t : w().drawnTexts)
                out << t.text;
            return out;
        };
        // Four colours: every panel's curve is a luminance.
        Open(0, 1);
        w().btnRunGammaRGBW->click();
        QVERIFY(RunDone(120000));
        QVERIFY(qAbs(gYGammaVal[0][0] - 100) < 0.05);   // cd/m2, as the head measured it
        w().btnShowGammaAnd_xyGraph->click();
        QCOMPARE(w().eGammaView(), 3L);
        QStringList page = texts();
        QCOMPARE(page.filter(QRegularExpression("^Min White: 0\\.000 +Max White: 29\\.2 ")).size(), 1);
        QCOMPARE(page.count("fL"), 4);   // each panel's top says what it stands for: the white's top
        QCOMPARE(page.count("29.2"), 4);
        QVERIFY2(page.filter(QRegularExpression("^100\\.0+$")).isEmpty(), qPrintable(page.join(" | ")));
        w().btnCloseGraph->click();
        // The log-log view's gridline labels are luminances too.
        w().btnShowLogYandGamma->click();
        QCOMPARE(w().eGammaView(), 4L);
        page = texts();
        QVERIFY2(page.contains("fL") && page.filter(QRegularExpression("^100\\.0+$")).isEmpty(),
                 qPrintable(page.join(" | ")));
        w().btnCloseGraph->click();

        // The gamut chart's white line.
        CloseWindow();
        Open(2);
        w().btnRunGammaRGBW->click();
        QVERIFY(RunDone());
        w().btnShowNTSC_RGB_graph->click();
        QCOMPARE(w().eGammaView(), 7L);
        QVERIFY2(texts().contains("Y intensity of White @ video 255:  29.19 fL"), qPrintable(texts().join(" | ")));
    }

    void gamutRunAgainstEBU()
    {
        Open(2);
        w().btnRunGammaRGBW->click();
        QVERIFY(RunDone(60000));
        const QStringList log = Log();
        QCOMPARE(log.value(0), QString("Gamut Test"));
        QCOMPARE(log.filter(QRegularExpression("^255  ")).size(), 4);
        // The display's primaries against EBU's, clipped and measured here.
        const gamutarea::Polygon ebu{{0.64, 0.33}, {0.29, 0.60}, {0.15, 0.06}};
        const gamutarea::Polygon shown{{display.red.x, display.red.y}, {display.green.x, display.green.y},
                                       {display.blue.x, display.blue.y}};
        const double overlap = gamutarea::OverlapOfXY(ebu, shown) * 100;
        const double total = gamutarea::TotalOfXY(ebu, shown) * 100;
        const QStringList overlapLine = log.filter("EBU Overlap Gamut Value:  ");
        const QStringList totalLine = log.filter("EBU Total Gamut Value:  ");
        QCOMPARE(overlapLine.size(), 1);
        QCOMPARE(totalLine.size(), 1);
        auto value = [](const QString& line) {
            return line.section("Value:  ", 1).chopped(1).toDouble();
        };
        QVERIFY2(qAbs(value(overlapLine.first()) - overlap) <= 0.1, qPrintable(overlapLine.first()));
        QVERIFY2(qAbs(value(totalLine.first()) - total) <= 0.1, qPrintable(totalLine.first()));
        // The chart, shown the first time: whole in the window, nothing scrolled or resized.
        w().btnShowNTSC_RGB_graph->click();
        QCOMPARE(w().eGammaView(), 7L);
        QVERIFY2(w().picCIE2->geometry().bottom() < w().height(),
                 qPrintable(QString("%1 in %2").arg(w().picCIE2->geometry().bottom()).arg(w().height())));
        QCOMPARE(w().picCIE2->width(), w().width());
        // The user's step count survives the gamut window.
        CloseWindow();
        QCOMPARE(glngNumberOfGammaSteps, 8L);
    }

    void rgbOnlyRunsRedGreenBlue()
    {
        Open(0, 0);
        w().sinGammaVideoStep = 32;
        sink->clear();
        w().btnNTSC_Compare->click();
        QCOMPARE(sink->texts().value(0), QString("THIS IS JUST A TROUBLESHOOTING BUTTON, IS IT NOT?"));
        QVERIFY(RunDone());
        const QStringList log = Log();
        QVERIFY(!log.contains("White Field"));
        for (const char* field : {"Red Field", "Green Field", "Blue Field"})
            QVERIFY2(log.contains(field), field);
        QVERIFY(log.contains("Number of Measurement Points: 1"));
        QCOMPARE(Requests(), 3 * 2 * 5);
        QVERIFY(log.contains("Test Completed.") || w().labelExternalVidSelected->text() == "Test Completed.");
    }

    void gammaAlgorithmTestGivesEqualGammas()
    {
        Open(0, 1);
        w().btnTestGamma_Click();
        QCOMPARE(glngGammaStepsInData, 8L);
        QVERIFY(gYGamma[0] > 1);
        for (int c = 1; c < 4; ++c)
            QVERIFY(qAbs(gYGamma[c] - gYGamma[0]) < 1e-9);
        QVERIFY(w().btnShowGammaAnd_xyGraph->isEnabled());
        QVERIFY(!w().booGammaTestRunning);
    }

    // --- refusals ---

    void refusals()
    {
        Open(0, 0);
        gbooStartupStringReceived = false;
        w().btnRunGammaRGBW->click();
        QCOMPARE(sink->texts(), QStringList{"The colorimeter is not communicating on a comm port." + CR
                                            + "Please Check Connections, go back to the main form, and select the comm port."});
        QVERIFY(!w().booGammaTestRunning);
        ReadyForColourReadings();
        sink->clear();
        gintCalFileNo = 0;
        gbooShowRGBpercentInGammaList = true;
        w().btnRunGammaRGBW->click();
        QCOMPARE(sink->count(), 1);
        const QString text = sink->texts().first();
        QVERIFY(text.startsWith("Gamma Test Type is set to 'White only"));
        QVERIFY(text.indexOf("'Print RGB% in Gamma List'") > text.indexOf("'Test Type = 4 colors'"));
        QVERIFY(text.endsWith("and follow the 'select' or 'create' steps." + CR));
        QVERIFY(!w().booGammaTestRunning);
        gbooShowRGBpercentInGammaList = false;
        gintCalFileNo = 1;
        // The generator's port closed: its warning, the advice, the setup window.
        DisconnectPatternGeneratorCommPort();
        gbooVPGCommPortOpen = false;
        geVideoSource = 4;
        sink->clear();
        QStringList opened;
        patgen::CloseNextSetupWindow(opened);
        w().btnRunGammaRGBW->click();
        QCOMPARE(sink->texts(),
                 QStringList{"First, select 'No Pattern Generator', or set connection to external pattern generator"});
        QCOMPARE(opened, QStringList{"frmVidPatGenCommSetup"});
        QVERIFY(!w().booGammaTestRunning);
        QVERIFY(patgen::OpenOnGenerator());
    }

    void cancelAtTheManualPromptStops()
    {
        geVideoSource = 1;
        Open(0, 0);   // its prompt at load is cancelled, which measures again: let that settle
        f().TurnOffMeasurementProcess();
        RunFor(300);
        sink->clear();
        sim().clearMessages();
        sink->queue(vbOK);   // the White button's prompt; the run's first prompt is cancelled
        w().btnRunGammaRGBW->click();
        QVERIFY(w().booGammaTestRunning);
        QTRY_VERIFY(!w().booGammaTestRunning);
        QCOMPARE(sink->count(), 2);
        QCOMPARE(sink->shown().last().title, QString("Manually Controlled Pattern Generator"));
        RunFor(300);
        QCOMPARE(Requests(), 1);
    }

    // --- readings one by one ---

    void scriptedReadingsShowWhichAreAveraged()
    {
        disconnect(coupling);   // readings as the test sets them
        glngNumberOfGammaSteps = 5;
        QList<SimReading> script;
        // Step 0: two dropped, one flagged by the head, three averaged (10, 20, 30).
        for (double Y : {500.0, 500.0})
            script << SimReading{Y, Y, Y};
        SimReading flagged{900, 900, 900};
        flagged.errorByte = '1';
        script << flagged;
        for (double Y : {10.0, 20.0, 30.0})
            script << SimReading{Y, Y, Y};
        script << SimReading{1, 1, 1};
        sim().setReadingScript(script);
        Open(0, 0);
        w().btnRunGammaRGBW->click();
        QVERIFY(RunDone());
        QVERIFY(qAbs(gYGammaVal[0][0] - 20.0) < 1e-3);
        QVERIFY(qAbs(gYGammaVal[0][1] - 1.0) < 1e-3);
    }

    void lowLightAveragesSevenWithN6()
    {
        disconnect(coupling);   // readings as the test sets them
        geXYZ_AveragingType = 2;
        glngNumberOfGammaSteps = 5;
        sim().setXYZ(5, 5, 5);   // a first kept Y below 10
        Open(0, 0);
        sim().clearMessages();
        w().btnRunGammaRGBW->click();
        QVERIFY(RunDone());
        // Six levels, each two dropped and seven averaged: nine requests.
        QCOMPARE(Requests(), 6 * 9);
        // The first three requests "N5"; from the first kept reading below 10 on, "N6"
        // (the count of seven carries into the next level's first request).
        QCOMPARE(Requests() - N6Requests(), 3);
    }

    void tooManyBadRepliesGiveUp()
    {
        disconnect(coupling);   // readings as the test sets them
        sim().setErrorByte('1');
        Open(0, 0);
        w().btnRunGammaRGBW->click();
        // The fourth refusal in a row: the link gives up on the head's readings.
        QTRY_VERIFY_WITH_TIMEOUT(sink->count() > 0, 30000);
        QCOMPARE(sink->texts(), QStringList{"We got several bad responses\rThe colorimeter answered the reading "
                                            "with error code '1' (on Comm Port 1)."});
        const int sent = Requests();
        QCOMPARE(sent, 4);
        RunFor(300);
        QCOMPARE(Requests(), sent);
        // A head that keeps refusing ends the run as Stop would.
        QVERIFY(!w().booGammaTestRunning);
        QVERIFY(w().btnRunGammaRGBW->isEnabled());
        QVERIFY(!w().btnStopGammaTest->isEnabled());
        QCOMPARE(w().labelExternalVidSelected->text(), QString("Test stopped: colorimeter error code '1'."));
    }

    void repliesAfterStopChangeNothing()
    {
        sim().setReplyDelay(300);
        Open(0, 0);
        w().btnRunGammaRGBW->click();
        QTRY_VERIFY(Requests() >= 1);
        w().btnStopGammaTest->click();
        const QStringList log = Log();
        RunFor(800);
        QCOMPARE(Log(), log);
        QCOMPARE(gYGammaVal[0][0], -99.0);
        sim().setReplyDelay(0);
    }

    void repliesAfterTheSetupMenuChangeNothing()
    {
        sim().setReplyDelay(300);
        Open(0, 0);
        w().btnRunGammaRGBW->click();
        QTRY_VERIFY(Requests() >= 1);
        w().mnuGammaSetup->trigger();
        const QStringList log = Log();
        const qsizetype sent = sim().messages().size();
        RunFor(800);
        QCOMPARE(Log(), log);
        QCOMPARE(sim().messages().size(), sent);   // the late reply asks for nothing more
        QCOMPARE(gYGammaVal[0][0], -99.0);
        sim().setReplyDelay(0);
    }

    // --- the fit and the overlap ---

    void powerLawAtAnyBlack_data()
    {
        QTest::addColumn<double>("black");
        QTest::addColumn<long>("threshold");
        QTest::addColumn<int>("points");
        QTest::newRow("black 0") << 0.0 << 1L << 9;
        QTest::newRow("black 0.1") << 0.1 << 1L << 9;
        QTest::newRow("black 3, threshold 100") << 3.0 << 100L << 5;
    }
    void powerLawAtAnyBlack()
    {
        QFETCH(double, black);
        QFETCH(long, threshold);
        QFETCH(int, points);
        glngGammaStepsInData = 9;
        glngGammaThresholdVidCnt = threshold;
        const int levels[10] = {255, 223, 191, 159, 127, 95, 63, 31, 16, 0};
        for (int i = 0; i < 10; ++i) {
            gGammaVidCnt[i] = levels[i];
            for (int c = 0; c < 4; ++c)
                gYGammaVal[c][i] = 100 * std::pow(levels[i] / 255.0, 2.2) + black;
        }
        gD = kIdentityMatrix;
        CalculateGammaFromIntensityData(1);
        for (int c = 0; c < 4; ++c)
            QVERIFY(qAbs(gYGamma[c] - 2.2) < 1e-9);
        QCOMPARE(intGammaFitPoints, points);
        // Green only fits its own series alone.
        CalculateGammaFromIntensityData(3);
        QCOMPARE(gYGamma[0], 0.0);
        QCOMPARE(gYGamma[1], 0.0);
        QVERIFY(qAbs(gYGamma[2] - 2.2) < 1e-9);
        QCOMPARE(gYGamma[3], 0.0);
    }

    void singularMatrixGivesNines()
    {
        InvertThisMatrixInto_gEE({0, 1, 2, 3, 2, 4, 6, 1, 1, 1});
        for (int i = 1; i <= 9; ++i)
            QCOMPARE(gEE[i], 999999.0);
        InvertThisMatrixInto_gEE({0, 2, 0, 0, 0, 4, 0, 0, 0, 5});
        QCOMPARE(gEE[1], 0.5);
        QCOMPARE(gEE[5], 0.25);
        QCOMPARE(gEE[9], 0.2);
    }

    void oneStepOrNoPointGivesNoResult()
    {
        sink->clear();
        glngGammaStepsInData = 1;
        gGammaVidCnt[0] = 255;
        gGammaVidCnt[1] = 0;
        gYGammaVal[0][0] = 100;
        gYGammaVal[0][1] = 0;
        CalculateGammaFromIntensityData(0);
        QCOMPARE(gYGamma[0], 0.0);
        QCOMPARE(sink->count(), 0);
        glngGammaThresholdVidCnt = 256;
        CalculateGammaFromIntensityData(2);
        QCOMPARE(sink->texts(), QStringList{"There were no Valid Intensity Readings." + CR
                                            + "Perhaps the Y Cutoff Value for data inclusion (in Gamma Setup) is set too high,"
                                            + CR + "or perhaps the colorimeter was not aimed at the display."});
    }

    void nonFiniteDataGivesTheMathMessage()
    {
        sink->clear();
        glngGammaStepsInData = 3;
        glngGammaThresholdVidCnt = 1;
        gGammaVidCnt = {};
        gGammaVidCnt[0] = 255;
        gGammaVidCnt[1] = std::numeric_limits<double>::infinity();
        gYGammaVal[0][0] = 100;
        gYGammaVal[0][1] = 50;
        gYGammaVal[0][3] = 0;
        CalculateGammaFromIntensityData(0);
        QCOMPARE(gYGamma[0], 0.0);
        QVERIFY(sink->texts().value(0).startsWith("Math error in calculating gamma from the intensity data."));
    }

    void overlapTakesOnlyUsablePrimaries_data()
    {
        QTest::addColumn<double>("greenX");
        QTest::addColumn<bool>("usable");
        QTest::newRow("0.999") << 0.999 << true;
        QTest::newRow("0") << 0.0 << false;
        QTest::newRow("negative") << -0.1 << false;
        QTest::newRow("1.0") << 1.0 << false;
    }
    void overlapTakesOnlyUsablePrimaries()
    {
        QFETCH(double, greenX);
        QFETCH(bool, usable);
        geCurrentCIExy_uv_ab_graph_mode = 0;
        gdouTotalGamutRatio = 0.5;
        TrianglePairCoords X{0, 0, 0, 0, 0.64, greenX, 0.15};
        TrianglePairCoords Y{0, 0, 0, 0, 0.33, 0.001, 0.06};
        const double overlap = CalcGamutOverlapPercent(1, X, Y, 0);
        if (usable) {
            QVERIFY(overlap > 0);
            QCOMPARE(X[1], 0.64);   // the reference copied in
        } else {
            QCOMPARE(overlap, 0.0);
            QCOMPARE(gdouTotalGamutRatio, 0.0);
        }
    }

    void abRunsReadTheirDataAsXY()
    {
        // Whatever the main chart shows now, a run made on the a*b* chart holds x, y.
        geCurrentCIExy_uv_ab_graph_mode = 2;
        TrianglePairCoords X{0, 0, 0, 0, 0.64, 0.30, 0.15}, Y{0, 0, 0, 0, 0.33, 0.60, 0.06};
        TrianglePairCoords X2 = X, Y2 = Y;
        const double ab = CalcGamutOverlapPercent(1, X, Y, 2);
        const double ab_total = gdouTotalGamutRatio;
        geCurrentCIExy_uv_ab_graph_mode = 0;
        const double xy = CalcGamutOverlapPercent(1, X2, Y2, 0);
        QVERIFY(ab > 0.9);
        QCOMPARE(ab, xy);
        QCOMPARE(ab_total, gdouTotalGamutRatio);
    }

    void referenceInUVForUVRuns()
    {
        TrianglePairCoords X{0, 0, 0, 0, 0.5, 0.1, 0.18};
        TrianglePairCoords Y{0, 0, 0, 0, 0.52, 0.56, 0.16};
        CalcGamutOverlapPercent(1, X, Y, 1);
        QVERIFY(qAbs(X[1] - Convert_xy_to_u(0.64, 0.33)) < 1e-12);
        QVERIFY(qAbs(Y[1] - Convert_xy_to_v(0.64, 0.33)) < 1e-12);
    }

private:
    static afrmMain& f() { return MainForm(); }
};

QTEST_MAIN(TestGammaRun)
#include "tst_gammarun.moc"
