// Replies the head still owes, over the runs on the head: a reading late past the link's
// 2-s time-out (the head measures the resend after it), Hold, Stop, the comm menu or a new
// hook-up crossing a slow reading, and a run started while the program's own range exchange is
// on its way. Every reading kept answers a request of its own exchange, the run goes on, and the
// next plain run finds one request at a time at the head. The simulated head measures requests in turn; the
// reading of its k-th request has Y = 20 + k, so a reply taken by the wrong request shows. The
// gamma run reads a simulated display fed by a Quantum Data instead: its luminance differs at
// every level, so a reading of another level shows.
#include "colour/modGammaCode.h"
#include "colour/modKelvin_calcs.h"
#include "flicker/modFFT_run.h"
#include "gamma/frmMeasGamma.h"
#include "gamma/modGammaSettings.h"
#include "gamma/modGammaStepData.h"
#include "link/modCommCode.h"
#include "link/modPublicVariables.h"
#include "link/modParse_xyy.h"
#include "logging/frmSinglePointDataLogging.h"
#include "logging/frmz_LongStability.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_reading.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/MessageSink.h"
#include "platform/SettingsStore.h"
#include "patterns/modVidPatGenComm.h"
#include "sim/SimDisplay.h"
#include "sim/SimHead.h"
#include "sim/SimQuantumData.h"
#include "support/HeadNumbers.h"
#include "support/PatGenSupport.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <memory>

namespace {
afrmMain& f() { return MainForm(); }

enum class Run { Measure, Stability, DataLog, Gamma };
enum class Fault { LateOnce, LateTwice, HoldCrossing, ReopenCrossing, HookUpCrossing, RangeThenStart, CloseThenBegin };

const QString kWaiting = "We are waiting for a response from the previous command";
const QString kAdvice = "Before testing, it is recommended that you turn Range Lock Off, then\r"
                        "aim the colorimeter at the brightness of the test, then turn\rRange Lock On.";
const QString kSentNow = "It will be sent now, the comm was received or timed out";

double YOfRequest(int k) { return 20.0 + k; }
// A luminance as the head sends it: its 3-byte number at half weight.
double AsHeadReads(double Y) { return HeadFloat3Value(HeadFloat3Bytes(2 * Y)) / 2; }

QList<SimReading> Traceable()
{
    QList<SimReading> script;
    for (int k = 0; k < 400; ++k) {
        const double Y = YOfRequest(k);
        script.append({0.95047 * Y, Y, 1.08883 * Y});
    }
    return script;
}

// Reading times of the head, request by request: a dim reading takes 2.6 s (or 3.5 s), so the
// link's resend at 2 s is measured after it; the rest 300 ms.
QList<int> ReadingTimes(Fault fault)
{
    switch (fault) {
    case Fault::LateOnce: return {2600, 2600, 300};
    case Fault::LateTwice: return {2600, 2600, 300, 300, 3500, 3500, 300};
    case Fault::HoldCrossing:
    case Fault::ReopenCrossing:
    case Fault::HookUpCrossing: return {3500, 300};
    case Fault::RangeThenStart:
    case Fault::CloseThenBegin: return {900};
    }
    return {300};
}
} // namespace

class TestOwedReplies : public QObject {
    Q_OBJECT
    ScriptedMessageSink m_sink;
    std::unique_ptr<HeadOnComm1> head;
    std::unique_ptr<QTemporaryDir> data;
    ScriptedMessageSink* sink = &m_sink;
    SimHead& sim() { return head->sim(); }
    // The gamma run's generator, the display it feeds and the head reads, and its window.
    std::unique_ptr<SimQuantumData> generator;
    SimDisplay display;
    QMetaObject::Connection coupling;
    std::unique_ptr<frmMeasGamma> m_gamma;
    int m_calFileNo = 0;
    bool m_readsDisplay = false;
    frmMeasGamma& gamma() { return *m_gamma; }

    // Each send's reading, by the exchange the link numbered it in; the readings the program
    // showed, with the exchange it took them for.
    QMap<long, QList<double>> m_sent;
    QList<QPair<double, long>> m_kept;
    QTimer m_watch;
    QObject* m_scope = nullptr;

    void Watch()
    {
        delete m_scope;
        m_scope = new QObject;
        m_sent.clear();
        m_kept.clear();
        connect(&sim(), &SimHead::messageReceived, m_scope, [this](const QByteArray& m) {
            if (m == "N5\r" || m == "N6\r")
                m_sent[glngClmtrExchangeAsked].append(m_readsDisplay ? AsHeadReads(sim().xyz()[1])
                                                                     : YOfRequest(sim().scriptReadingsTaken()));
        });
        gbooNewReadingShown = false;
        m_watch.setInterval(5);
        connect(&m_watch, &QTimer::timeout, m_scope, [this] {
            if (!gbooNewReadingShown)
                return;
            gbooNewReadingShown = false;
            m_kept.append({gdou_cor_Y, glngClmtrExchangeAnswered});
        });
        m_watch.start();
    }
    // Every reading shown answers a send of the exchange it was taken for.
    QString Strays() const
    {
        QStringList out;
        for (const auto& kept : m_kept) {
            const double Y = kept.first;
            const long exchange = kept.second;
            const QList<double> ys = m_sent.value(exchange);
            if (std::none_of(ys.begin(), ys.end(), [Y](double y) { return std::fabs(y - Y) < 1e-3; }))
                out << QStringLiteral("Y %1 taken for exchange %2").arg(Y).arg(exchange);
        }
        return out.join("; ");
    }
    bool KeptY(double Y) const
    {
        return std::any_of(m_kept.begin(), m_kept.end(), [Y](const auto& k) { return std::fabs(k.first - Y) < 0.01; });
    }

    frmz_LongStability& stability() { return *frmz_LongStability::Instance(); }
    frmSinglePointDataLogging& log() { return *frmSinglePointDataLogging::Instance(); }

    void OpenRunWindow(Run run)
    {
        if (run == Run::Stability) {
            frmz_LongStability::Show();
            stability().intSamplesPerSecond = 8;
            stability().douTestSecondsLong = 600;
            stability().douTestIntervalTime = 5;
        } else if (run == Run::DataLog) {
            frmSinglePointDataLogging::Show();
            QComboBox* every = log().ComboDataLoggingFrequency;
            every->setCurrentIndex(every->findText("1 Sec"));
            log().ComboDataLoggingFrequency_Click();
        } else if (run == Run::Gamma) {
            OpenGammaOnGenerator();
        }
    }
    // White only, two steps (levels 255, 127, 0) on a Quantum Data on "Comm3".
    void OpenGammaOnGenerator()
    {
        m_calFileNo = gintCalFileNo;
        gintCalFileNo = 1;   // a white-only run asks for a user file
        gD = kIdentityMatrix;
        geGammaTestMode = 0;
        glngNumberOfGammaSteps = glngGammaStepsInData = 2;
        glngTimeBetweenGammaSteps = 0;
        glngGammaThresholdVidCnt = 1;
        geNTSC_EBU_GamutCompare = 1;
        geXYZ_AveragingType = 0;
        geCurrentCIExy_uv_ab_graph_mode = 0;
        giMaxVideoLevel = 256;
        gbooQuickGammaView = false;
        SaveSetting("Settings", "geGammaRunAndGraph4ColorsOrWhiteAndRGBpct", "0");
        SaveSetting("Ports", QStringLiteral("Comm%1").arg(patgen::kPort), generator->devicePath());
        geVideoSource = 4;
        QVERIFY(patgen::OpenOnGenerator());
        generator->reset();
        display = SimDisplay{};
        display.black = {0, 0, 0};
        sim().setReadingScript({});
        m_readsDisplay = true;
        coupling = display.couple(*generator, sim(), generator->shown());
        m_gamma = std::make_unique<frmMeasGamma>();
        gamma().Form_Load();
        gamma().show();
    }
    void Start(Run run)
    {
        switch (run) {
        case Run::Measure: f().btnMeasure->click(); break;
        case Run::Stability: stability().btnRunTest->click(); break;
        case Run::DataLog: log().btnBeginRecordingSamples->click(); break;
        case Run::Gamma: gamma().btnRunGammaRGBW->click(); break;
        }
    }
    void Stop(Run run)
    {
        switch (run) {
        case Run::Measure: f().btnHold->click(); break;
        case Run::Stability: stability().btnStopLongStabilityTest->click(); break;
        case Run::DataLog: log().btnStopRecordingSamples->click(); break;
        case Run::Gamma: gamma().btnStopGammaTest->click(); break;
        }
    }
    bool Running(Run run)
    {
        switch (run) {
        case Run::Measure: return gbooContinuousMeasure;
        case Run::Stability: return gbooLongStabilityTestRunning;
        case Run::DataLog: return log().gbooLoggingRunning;
        case Run::Gamma: return gamma().booGammaTestRunning;
        }
        return false;
    }
    void RangeLock(Run run)
    {
        if (run == Run::Stability)
            stability().btnAutoRangeOff->click();   // "Range Lock On"
        else if (run == Run::DataLog)
            log().btnAutoRangeOff->click();         // "Lock Present Range"
        else
            f().btnRangeSelect[3]->click();
    }

private slots:
    void initTestCase()
    {
        InitColorimetryTables();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        gbooMainFormLoaded = true;
        head = std::make_unique<HeadOnComm1>();
        generator = std::make_unique<SimQuantumData>();
        QVERIFY(generator->start());
    }
    void cleanupTestCase()
    {
        delete m_scope;
        m_gamma.reset();
        generator.reset();
        head.reset();
    }
    void init()
    {
        data = std::make_unique<QTemporaryDir>();
        gstrBaseFilePath = data->path();
        head->resetForColour(*sink);
        // The comm menu tries every number: only the head's names a device here.
        for (int i = 2; i <= 16; ++i)
            SaveSetting("Ports", QStringLiteral("Comm%1").arg(i), QStringLiteral("/nonexistent/olvan-tty%1").arg(i));
        SaveSetting("Ports", "Comm1", sim().devicePath());
        gintCommPortOpenTime.fill(0);
        gstrStartupString = "Q-10    A00012345v01.12aA";
        gstrCalFileName = "Panel A             ";
        gbooFFT_WindowShowing = gbooFlickerRunning = false;
        f().opt_xyY->click();
        sim().setReadingScript(Traceable());
        m_readsDisplay = false;
    }
    void cleanup()
    {
        m_watch.stop();
        for (QWidget* w : std::initializer_list<QWidget*>{frmz_LongStability::Instance(), frmSinglePointDataLogging::Instance()})
            if (w)
                w->close();
        if (m_gamma) {
            m_gamma->close();
            m_gamma.reset();
            disconnect(coupling);
            DisconnectPatternGeneratorCommPort();
            gbooVPGCommPortOpen = false;
            gintCalFileNo = m_calFileNo;
        }
        f().TurnOffMeasurementProcess();
        RunFor(20);
    }

    void eachReadingAnswersItsOwnRequest_data()
    {
        QTest::addColumn<Run>("run");
        QTest::addColumn<Fault>("fault");
        QTest::newRow("measure, a reading late past the time-out") << Run::Measure << Fault::LateOnce;
        QTest::newRow("measure, two readings late") << Run::Measure << Fault::LateTwice;
        QTest::newRow("measure, Hold and Measure across a slow reading") << Run::Measure << Fault::HoldCrossing;
        QTest::newRow("measure, the comm menu opens the port again across a slow reading")
            << Run::Measure << Fault::ReopenCrossing;
        QTest::newRow("measure, a new hook-up opens the port again across a slow reading")
            << Run::Measure << Fault::HookUpCrossing;
        QTest::newRow("stability, a reading late past the time-out") << Run::Stability << Fault::LateOnce;
        QTest::newRow("stability, Stop and Run across a slow reading") << Run::Stability << Fault::HoldCrossing;
        QTest::newRow("stability, Run just after Range Lock On") << Run::Stability << Fault::RangeThenStart;
        QTest::newRow("data log, two readings late") << Run::DataLog << Fault::LateTwice;
        QTest::newRow("data log, Begin just after a range choice") << Run::DataLog << Fault::RangeThenStart;
        QTest::newRow("data log, closed mid-run and begun again") << Run::DataLog << Fault::CloseThenBegin;
        QTest::newRow("gamma, a reading late past the time-out") << Run::Gamma << Fault::LateOnce;
        QTest::newRow("gamma, two readings late") << Run::Gamma << Fault::LateTwice;
        QTest::newRow("gamma, Stop and Run across a slow reading") << Run::Gamma << Fault::HoldCrossing;
    }
    void eachReadingAnswersItsOwnRequest()
    {
        QFETCH(Run, run);
        QFETCH(Fault, fault);
        OpenRunWindow(run);
        sim().setReadingTimes(ReadingTimes(fault));
        Watch();
        const bool rangeFirst = fault == Fault::RangeThenStart;
        if (rangeFirst) {
            f().btnMeasure->click();   // live measuring on
            RunFor(1200);
            RangeLock(run);
            RunFor(400);
        }
        sim().clearHeldMost();
        Start(run);
        if (fault == Fault::HookUpCrossing) {
            // The main window hooks the head up anew (a restart): a second later its port is closed
            // and opened again on the same head, whose slow reading is still coming; "P4" waits
            // for it (one request at the head), and the loaded matrix starts measuring again.
            f().tmrStartupPause_Timer();   // the program's start-up pause is long over
            RunFor(1000);
            f().RestartProgram();
            QTRY_VERIFY_WITH_TIMEOUT(gbooMatrixLoaded && gbooStartupStringReceived, 15000);
            QVERIFY2(sim().requestsHeldMost() == 1, qPrintable(QString::fromLatin1(sim().commands().join(' '))));
            if (!Running(run))
                Start(run);
        }
        if (fault == Fault::HoldCrossing || fault == Fault::ReopenCrossing || fault == Fault::CloseThenBegin) {
            RunFor(1000);
            if (fault == Fault::HoldCrossing) {
                Stop(run);
            } else if (fault == Fault::ReopenCrossing) {
                f().MainCommMenuScrollDown();
            } else {
                log().close();
                QTRY_VERIFY(!frmSinglePointDataLogging::Instance());
                RunFor(300);
                OpenRunWindow(run);
            }
            Start(run);
        }
        if (run == Run::Gamma) {
            // The run ends past the slow readings, each level read at its own level.
            QTRY_COMPARE_WITH_TIMEOUT(gamma().labelExternalVidSelected->text(), QString("Test Completed."), 40000);
            QVERIFY(!Running(run));
            const int levels[] = {255, 127, 0};   // 255 - 256 / 2 per step, down to 0
            for (int s = 0; s < 3; ++s) {
                QCOMPARE(gGammaVidCnt[s], double(levels[s]));
                const double Y = display.XYZ(levels[s], levels[s], levels[s])[1];
                // How many readings a level takes is the run's own; each level shows some.
                QVERIFY2(KeptY(Y), qPrintable(QStringLiteral("no reading of level %1 shown").arg(levels[s])));
                QVERIFY2(qAbs(gYGammaVal[0][s] - Y) < 1e-3 * std::max(1.0, Y),
                         qPrintable(QStringLiteral("level %1: %2 where the display gives %3")
                                        .arg(levels[s]).arg(gYGammaVal[0][s]).arg(Y)));
            }
            QStringList lines;
            for (int i = 0; i < gamma().lstGammaData->count(); ++i)
                lines << gamma().lstGammaData->item(i)->text();
            QVERIFY2(lines.contains("Y Gamma of White Field: 2.20"), qPrintable(lines.join(" | ")));
            QVERIFY2(Strays().isEmpty(), qPrintable(Strays()));
            QVERIFY2(sink->texts().isEmpty(), qPrintable(sink->texts().join(" | ")));
            NextPlainRunIsRight(run);
            return;
        }
        // The run goes on past the slow readings with readings of its own.
        QTRY_VERIFY2_WITH_TIMEOUT(m_kept.size() >= 6,
                                  qPrintable(QStringLiteral("kept %1, waiting %2 deferred %3 held %4 owed %5 open %6: ")
                                                 .arg(m_kept.size()).arg(gbooWaitingForClmtrReply)
                                                 .arg(IsClmtrSendDeferred()).arg(IsClmtrSendHeld())
                                                 .arg(IsAbandonedReplyStillDue())
                                                 .arg(f().Is_USB_gSN_Valid_or_Comm_Port_Open())
                                             + QString::fromLatin1(sim().commands().join(' ').right(200))),
                                  25000);
        QVERIFY(Running(run));
        QVERIFY2(Strays().isEmpty(), qPrintable(Strays()));
        if (run == Run::DataLog) {
            QTRY_VERIFY_WITH_TIMEOUT(log().LogLines()->count() >= 3, 5000);
            for (int i = 1; i < log().LogLines()->count(); ++i) {
                const double Y = log().LogLines()->line(i).split('\t').at(5).toDouble();
                QVERIFY2(KeptY(Y), qPrintable(log().LogLines()->line(i)));
            }
        }
        if (run == Run::Stability)
            QVERIFY(gdouLongTimeDataCount >= 1);
        // One message pair where a start met the program's own exchange; none otherwise.
        QStringList texts = sink->texts();
        texts.removeAll(kAdvice);   // the stability window's own advice before a run
        if (rangeFirst)
            QCOMPARE(texts, (QStringList{kWaiting, kSentNow}));
        else if (fault == Fault::CloseThenBegin)
            QVERIFY2(texts.isEmpty() || texts == (QStringList{kWaiting, kSentNow}), qPrintable(texts.join(" | ")));
        else
            QVERIFY2(texts.isEmpty(), qPrintable(texts.join(" | ")));

        NextPlainRunIsRight(run);
    }

private:
    // The next plain run: one request at a time at the head, each reading its own.
    void NextPlainRunIsRight(Run run)
    {
        Stop(run);
        f().btnHold->click();
        QTRY_VERIFY_WITH_TIMEOUT(sim().requestsHeld() == 0, 20000);
        sim().setReadingTimes({300});
        sim().clearHeldMost();
        Watch();
        f().btnMeasure->click();
        QTRY_VERIFY_WITH_TIMEOUT(m_kept.size() >= 5, 12000);
        QCOMPARE(sim().requestsHeldMost(), 1);
        QVERIFY2(Strays().isEmpty(), qPrintable(Strays()));
        QCOMPARE(m_kept.last().first, m_sent.value(m_kept.last().second).first());
    }
};

QTEST_MAIN(TestOwedReplies)
#include "tst_owedreplies.moc"
