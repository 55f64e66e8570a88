// The flicker sigma test: frames from the simulated head through the program's serial
// code into the boxcar, the first result after 40 frames, the value for known samples, the
// history of eleven results, and what closing the window ends.
#include "flicker/frmFlickerSigmaTest.h"
#include "flicker/modFFT_run.h"
#include "flicker/modFFTcal.h"
#include "link/modCommCode.h"
#include "mainwindow/afrmMain.h"
#include "platform/MessageSink.h"
#include "platform/SerialPort.h"
#include "sim/SimHead.h"
#include "support/LayoutCheck.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <array>
#include <functional>
#include <memory>

namespace {

using SampleFrame = std::array<quint16, 32>;

// The reading a frame carries in its status bytes: "T2", X, Y, Z of 0, range 3, no error.
QByteArray FrameReading()
{
    QByteArray r("T2");
    r += QByteArray(9, '\0');
    r += char(SimHead::statusByteForRange(3));
    return r + "<0>";
}

QByteArray Frame(const std::function<quint16(int)>& sample)
{
    SampleFrame s{};
    for (int j = 0; j < 32; ++j)
        s[j] = sample(j);
    return SimHead::makeFlickerFrame(s, FrameReading());
}

// 1, 3, 1, 3, ...: every sample one count off the mean of 2.
QByteArray AlternatingFrame() { return Frame([](int j) { return quint16(j % 2 ? 3 : 1); }); }

QByteArray Frames(int count, const QByteArray& frame) { return frame.repeated(count); }

std::unique_ptr<frmFlickerSigmaTest> LoadedWindow()
{
    auto w = std::make_unique<frmFlickerSigmaTest>();
    w->Form_Load();
    return w;
}

QStringList Results(const frmFlickerSigmaTest& w)
{
    QStringList texts;
    for (const QLineEdit* box : w.TextSigma)
        texts << box->text();
    return texts;
}

} // namespace

class TestFlickerSigma : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    SimHead& sim() { return head->sim(); }
    afrmMain& f() { return MainForm(); }
    QByteArray pending;   // frames the head sends when asked for "T2"
    std::unique_ptr<ScriptedMessageSink> unexpected;   // a message nobody scripted fails the case, not hangs it
    int piecesLeft = 0;

    static constexpr int kPiece = 40 * 96;

    // The head answers "T2" with the frames queued instead of its own stream, in pieces a
    // little apart, as a stream that the program has fallen behind would come.
    void HeadSendsQueuedFrames()
    {
        sim().setCommandHandler([this](const QByteArray& command) {
            if (command != "T2")
                return false;
            piecesLeft = int((pending.size() + kPiece - 1) / kPiece);
            SendPiece(0);
            return true;
        });
    }
    // A piece goes out once the program has taken the one before: on a loaded machine the
    // pieces would otherwise pile up past the program's limit for a stream far behind.
    void SendPiece(int i)
    {
        if (i * kPiece >= pending.size())
            return;
        const bool taken = !sim().isSending() && f().MSCommColormtr1->inBufferCount() == 0
            && gstrAccumCommMsg[0].isEmpty() && gstrAccumFlickerMsg[0].size() < 96;
        if (!taken) {
            QTimer::singleShot(20, this, [this, i] { SendPiece(i); });
            return;
        }
        sim().sendReply(pending.mid(i * kPiece, kPiece));
        --piecesLeft;
        QTimer::singleShot(150, this, [this, i] { SendPiece(i + 1); });
    }

    // Starts the test as its button does and waits until every frame has been taken.
    void StartWith(frmFlickerSigmaTest& w, const QByteArray& frames)
    {
        pending = frames;
        piecesLeft = 1;
        w.btn1000SigmaSamples->click();
        QTRY_VERIFY(sim().commands().contains("T2"));
        QTRY_VERIFY(piecesLeft == 0);
        QTRY_VERIFY(gstrAccumFlickerMsg[0].isEmpty() && gstrAccumCommMsg[0].isEmpty());
        RunFor(100);
    }

private slots:
    void initTestCase() { head = new HeadOnComm1; }
    void cleanupTestCase() { delete head; }
    void init()
    {
        head->resetForFlicker();
        gintFlickerSampleSize = 128;   // the start sets 256
        pending.clear();
        piecesLeft = 0;
        unexpected = std::make_unique<ScriptedMessageSink>();
    }
    void cleanup()
    {
        const QStringList texts = unexpected->texts();
        unexpected.reset();
        QVERIFY2(texts.isEmpty(), qPrintable(texts.join(" | ")));
        sim().setCommandHandler({});
        gbooFlickerRunning = false;
        ResetLinkState();
        RunFor(50);
    }

    void firstResultComesAtFrame40_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<QString>("newest");
        QTest::newRow("32 frames") << 32 << "";
        QTest::newRow("39 frames") << 39 << "";
        QTest::newRow("40 frames") << 40 << "0.031";
        QTest::newRow("47 frames") << 47 << "0.031";
    }
    void firstResultComesAtFrame40()
    {
        QFETCH(int, frames);
        QFETCH(QString, newest);
        HeadSendsQueuedFrames();
        ScriptedMessageSink sink;
        auto w = LoadedWindow();
        StartWith(*w, Frames(frames, AlternatingFrame()));
        QCOMPARE(gintFlickerSampleSize, 256);
        QVERIFY(gbooFlickerRunning);
        QCOMPARE(w->TextSigma[0]->text(), newest);
        QCOMPARE(w->TextSigma[1]->text(), QString());
        QCOMPARE(sink.count(), 0);
    }

    void samplesOfOneValueGiveZero()
    {
        HeadSendsQueuedFrames();
        auto w = LoadedWindow();
        StartWith(*w, Frames(48, Frame([](int) { return quint16(20000); })));
        QCOMPARE(Results(*w).mid(0, 3), (QStringList{"0.000", "0.000", ""}));
    }

    void aZeroInTheLastEntrySkipsThatSecond()
    {
        // At frame F boxcar entry 1024 holds the last sample of frame F - 38 (seven frames
        // in the window, then 31 moves of the boxcar): frame 10's comes there at frame 48.
        QByteArray frames = Frames(56, AlternatingFrame());
        const QByteArray zeroAtTheEnd = Frame([](int j) { return quint16(j == 31 ? 0 : (j % 2 ? 3 : 1)); });
        frames.replace(9 * 96, 96, zeroAtTheEnd);
        HeadSendsQueuedFrames();
        auto w = LoadedWindow();
        StartWith(*w, frames);
        // Results at frames 40 and 56; none at 48.
        const QStringList shown = Results(*w);
        QVERIFY(!shown[0].isEmpty() && !shown[1].isEmpty());
        QCOMPARE(shown[2], QString());
    }

    void theLastElevenResultsStayNewestFirst()
    {
        // Each second the alternation grows by one count: every result differs.
        QByteArray frames;
        for (int second = 0; second < 20; ++second)
            frames += Frames(8, Frame([second](int j) { return quint16(j % 2 ? 1000 + second : 1000 - second); }));
        HeadSendsQueuedFrames();
        auto w = LoadedWindow();
        QStringList before;
        int shifts = 0;
        // Each new result pushes the others one box down.
        const QMetaObject::Connection watch = connect(w->TextSigma[0], &QLineEdit::textChanged, this, [&] {
            const QStringList now = Results(*w);
            QCOMPARE(now.mid(1), before.mid(0, 10));
            before = now;
            ++shifts;
        });
        before = Results(*w);
        StartWith(*w, frames);
        // Results at frames 40, 48, ..., 160: sixteen, the last eleven on view.
        QCOMPARE(shifts, 16);
        QStringList shown = Results(*w);
        QCOMPARE(shown.size(), 11);
        for (const QString& t : shown)
            QVERIFY2(t.size() == 5, qPrintable(t));   // "0.123"
        QCOMPARE(shown.removeDuplicates(), 0);
        // A new start empties the boxes and the boxcar.
        disconnect(watch);
        w->btn1000SigmaSamples->click();
        QCOMPARE(Results(*w), QStringList(11, QString()));
    }

    void boxcarSpread()
    {
        std::array<double, 1025> boxcar{};
        for (int i = 1; i <= 1024; ++i)
            boxcar[i] = i % 2 ? 1 : 3;
        // The root of the summed squares over 1023, as shown: 32 / 1023.
        QCOMPARE(frmFlickerSigmaTest::BoxcarSigma(boxcar), 32.0 / 1023);
        boxcar.fill(7);
        QCOMPARE(frmFlickerSigmaTest::BoxcarSigma(boxcar), 0.0);
    }

    void haltStopsTheStreamAndKeepsTheResults()
    {
        ScriptedMessageSink sink;
        auto w = LoadedWindow();
        w->btn1000SigmaSamples->click();
        QTRY_VERIFY(sim().isStreamingFlicker());
        QTRY_VERIFY_WITH_TIMEOUT(!w->TextSigma[0]->text().isEmpty(), 8000);
        w->btnHalt->click();
        QVERIFY(!gbooFlickerRunning);
        QTRY_VERIFY(!sim().isStreamingFlicker());
        QVERIFY(!w->TextSigma[0]->text().isEmpty());
        QCOMPARE(sink.count(), 0);
    }

    void runsStartUncheckedOnlyWhileTheWindowIsOpen()
    {
        // Tables the check refuses: flat factors of 1.0.
        sim().setFlickerCalBlock(QByteArray(384, '\x80'));
        head->loadFlickerCorrection();
        ScriptedMessageSink sink;
        bool started = false;
        int messagesWhileOpen = -1;
        bool checkStillReports = false;
        OnNextModal([&](QWidget* w) {
            auto* sigma = qobject_cast<frmFlickerSigmaTest*>(w);
            if (sigma && gbooFlickerSigmaTestOpen) {
                sigma->btn1000SigmaSamples->click();
                QTest::qWait(800);
                started = sim().isStreamingFlicker();
                messagesWhileOpen = sink.count();
                // The check itself still reports: only the run's own check is passed over.
                checkStillReports = !VerifyFFTCalArrays(0) && sink.count() == 1;
                sink.clear();
                sigma->btnHalt->click();
            }
            w->close();
        });
        f().mnuFlickerSigmaTest->trigger();
        QVERIFY(started);
        QCOMPARE(messagesWhileOpen, 0);
        QVERIFY(checkStillReports);
        QVERIFY(!gbooFlickerSigmaTestOpen);
        QVERIFY(frmFlickerSigmaTest::Instance() == nullptr);
        // Closed: the next run is checked again, refused, and the program restarts.
        f().btnFlicker->click();
        QCOMPARE(sink.countContaining("The FFT correction array is not loaded from the colorimeter."), 1);
        QVERIFY(!gbooStartupStringReceived);
        ResetLinkState();
    }

    void aClosedWindowTakesNoMoreFrames()
    {
        auto w = LoadedWindow();
        w->btn1000SigmaSamples->click();
        QTRY_VERIFY(sim().isStreamingFlicker());
        w->close();
        QVERIFY(!gbooFlickerSigmaTestOpen);
        const int before = sim().flickerFramesSent();
        RunFor(6000);   // past the first result, had the window taken the frames
        QVERIFY(sim().flickerFramesSent() > before + 40);
        QVERIFY(gbooFlickerRunning);
        QCOMPARE(w->TextSigma[0]->text(), QString());
    }

    void captionAndLayout()
    {
        auto w = LoadedWindow();
        QCOMPARE(w->windowTitle(), QStringLiteral("Flicker Sigma Test  v %1.%2.%3")
                                       .arg(QCOLORIMETER_VERSION_MAJOR).arg(QCOLORIMETER_VERSION_MINOR)
                                       .arg(QCOLORIMETER_VERSION_PATCH));
        QCOMPARE(w->btn1000SigmaSamples->text(), QString("1000 Sigma Samples"));
        QCOMPARE(w->btnHalt->text(), QString("Halt"));
        w->show();
        QTest::qWait(50);
        if (!qEnvironmentVariableIsEmpty("FLICKER_SIGMA_PNG"))
            w->grab().save(qEnvironmentVariable("FLICKER_SIGMA_PNG"));
        const QStringList problems = OverlapsAndCutCaptions(w.get(), {});
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
        w->close();
    }
};

QTEST_MAIN(TestFlickerSigma)
#include "tst_flickersigma.moc"
