// What a station box's link still owes when its port is reset, a run is held or pressed again, or
// a hook-up reply comes garbled, against nine slow simulated heads that take their requests in
// turn: every box keeps only what answers its own request, each head's identity and flicker
// correction are its own, a fault is said once, and the next run is right.
#include "support/StationFixture.h"

#include "flicker/modFFT_run.h"
#include "multihead/frmMultiColorimeters.h"
#include "multihead/frmMultiColorimetersSetup.h"
#include "platform/MessageSink.h"
#include "platform/SerialPort.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {
enum class Owed {
    ShowCommPorts,
    AreasToShow,
    ReHookUpAfterTimeOut,
    HeldReplyLate,
    FlickerRunAgain,
    GarbledStartup,
    GarbledFrameAfterGood
};

const QList<int> kNine{1, 2, 3, 4, 5, 6, 7, 8, 9};
const QList<int> kFive{1, 3, 5, 7, 9};
constexpr int kReadingMs = 300;
const QString kReselect = QStringLiteral("\rPlease use the menu Setup to reselect the ports");

QString T(const QLineEdit* e) { return e->text(); }
// The station shows flicker in dB at first start: p % is 20 log10(p / 200) dB, so 5 % reads
// -32.04 dB and 2 % -40.00 dB.
double Decibels(const QString& text) { return text.endsWith(" dB") ? text.chopped(3).trimmed().toDouble() : 1e9; }

// Every box given shows a frequency: its flicker value of this stream is in.
bool AllShowFrequency(const frmMultiColorimeters& w, const QList<int>& boxes)
{
    for (int k : boxes)
        if (!w.textFreq[k]->text().endsWith(" Hz"))
            return false;
    return true;
}

bool Idle(const frmMultiColorimeters& w)
{
    for (int k : kNine)
        if (gbooMultiClmtrWaitingForReturnSoDoPrintToThisBox[k] && gbooMultiColorPortOpen[k])
            return false;
    return !w.IsAnyExchangeAbandoned();
}

bool HookedUp(const QList<int>& boxes)
{
    for (int k : boxes)
        if (!gbooBoxCalFileLoaded[k] || BoxWaiting(k))
            return false;
    return true;
}
} // namespace

class TestStationOwedReplies : public QObject, StationCase {
    Q_OBJECT

    // Every box shows its own head's serial number and holds its flicker correction.
    static void CheckIdentities(frmMultiColorimeters& w, const QList<int>& boxes)
    {
        for (int k : boxes) {
            QCOMPARE(gstrBoxSN[k], SimStation::SerialOf(k));
            QCOMPARE(w.labelProbeCommMsg[k]->text(), "SN#" + SimStation::SerialOf(k) + QStringLiteral("  comm %1").arg(k));
            QVERIFY2(gbooBoxInitialized[k] && gbooBoxFlickerCalLoaded[k], qPrintable(QString::number(k)));
        }
    }

    // A flicker run on a 5 % light at 50 Hz shows 5.00 % in every box: each head's correction
    // was read from its own start-up string, in step.
    void CheckFlickerCorrections(frmMultiColorimeters& w, const QList<int>& boxes)
    {
        for (int k : boxes)
            fx->head(k).setFlickerWaveform(40000, {{50, 0.05}});
        geMultiColorimeterColorChoice = 1;
        w.SetFormToDisplayFlicker();
        w.InitializeGlobals();
        w.btnRunMeas_Click(5);
        QTRY_VERIFY_WITH_TIMEOUT(AllShowFrequency(w, boxes), 20000);
        for (int k : boxes)
            QVERIFY2(qAbs(Decibels(T(w.TextFFTval[k])) + 32.04) <= 0.1,
                     qPrintable(QString("box %1: %2").arg(k).arg(T(w.TextFFTval[k]))));
        w.btnHold_Click(5);
        QTRY_VERIFY_WITH_TIMEOUT(!fx->head(5).isStreamingFlicker(), 5000);
        geMultiColorimeterColorChoice = 0;
        w.SetFormToDisplayColorMeas();
    }

    // A plain colour run: every box shows a reading of its own run, no head holds two requests.
    void CheckPlainRun(frmMultiColorimeters& w, ShownReadings& shown, const QList<int>& boxes)
    {
        QTRY_VERIFY_WITH_TIMEOUT(Idle(w), 10000);
        fx->station().clearRequestsHeld();
        shown.pressRun(w);
        QTRY_VERIFY_WITH_TIMEOUT(shown.allShown(boxes), 20000);
        shown.pressHold(w);
        QTRY_VERIFY_WITH_TIMEOUT(Idle(w), 10000);
        for (int k : boxes)
            QVERIFY2(fx->station().mostRequestsHeld(k) <= 1, qPrintable(QString("head %1 held %2").arg(k).arg(fx->station().mostRequestsHeld(k))));
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        MakeStation();
    }
    void cleanupTestCase() { EndStation(); }
    void init() { StartStationCase(); }
    void cleanup()
    {
        fx->station().setReadingTime(0);
        EndStationCase();
    }

    // Each row: what happens while the heads measure at 300 ms a reading, the boxes that take
    // part after it, and what the station says (the start of each message).
    void everyBoxKeepsOnlyWhatAnswersItsOwnRequest_data()
    {
        QTest::addColumn<int>("what");
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("Show Comm Ports while measuring") << int(Owed::ShowCommPorts) << kNine << QStringList{};
        QTest::newRow("Areas To Show changed while measuring") << int(Owed::AreasToShow) << kFive
            << QStringList{"No group record file is chosen."};
        QTest::newRow("re-hook-up after a time-out message, its reply still coming")
            << int(Owed::ReHookUpAfterTimeOut) << kNine
            << QStringList{"No response to the measuring command in time.\rI stopped measuring at Box# 3\r"
                           "Silent: Box 3, comm 3" + kReselect};
        QTest::newRow("Hold then Run, the held replies 3.4 s late") << int(Owed::HeldReplyLate) << kNine << QStringList{};
        QTest::newRow("flicker Run again while streaming") << int(Owed::FlickerRunAgain) << kNine << QStringList{};
        QTest::newRow("a garbled start-up string") << int(Owed::GarbledStartup) << kNine
            << QStringList{"Bad replies at hook-up; nothing was taken from them.\rI stopped the hook-up at Box# 3\r"
                           "Box 3, comm 3: start-up string garbled" + kReselect};
        QTest::newRow("a good flicker frame and a garbled one in one tick") << int(Owed::GarbledFrameAfterGood) << kNine
            << QStringList{"multi colorimeter has experienced a parsing data failure on area 3\r"};
    }
    void everyBoxKeepsOnlyWhatAnswersItsOwnRequest()
    {
        QFETCH(int, what);
        QFETCH(QList<int>, after);
        QFETCH(QStringList, said);
        const Owed how = Owed(what);
        const bool flicker = how == Owed::FlickerRunAgain || how == Owed::GarbledFrameAfterGood;
        sink->holdEachOpen(300);   // each message is read a while, the station going on under it
        StoreStationPorts(6, kNine);
        geMultiColorimeterColorChoice = flicker ? 1 : 0;
        for (int k : kNine) {
            fx->head(k).setXYZ(50, 40, 50);
            fx->head(k).setFlickerWaveform(40000, {{50, 0.05}});
        }
        fx->station().setReadingTime(kReadingMs);
        frmMultiColorimeters w;
        w.Form_Load();
        QTRY_VERIFY_WITH_TIMEOUT(HookedUp(kNine), 10000);
        CheckIdentities(w, kNine);
        fx->station().traceReadings(true);
        ShownReadings shown(w, fx->station(), kNine);
        frmMultiColorimetersSetup setup(&w);
        setup.Form_Load();

        if (!flicker) {
            shown.pressRun(w);
            QTRY_VERIFY_WITH_TIMEOUT(shown.allShown(kNine), 20000);
        }
        switch (how) {
        case Owed::ShowCommPorts:
            // Every head has a reading on its way when its port is reset.
            setup.btnReTryHookup->click();
            break;
        case Owed::AreasToShow:
            setup.layoutOption[3]->click();
            break;
        case Owed::ReHookUpAfterTimeOut: {
            // Head 3's next reading takes 1.8 s, past its box's time-out; once that is said, the
            // port reset comes while its reply is still to come.
            fx->station().setReadingTime(3, 1800);
            QTRY_VERIFY_WITH_TIMEOUT(sink->count() == 1, 10000);
            fx->station().setReadingTime(3, kReadingMs);
            setup.btnReTryHookup->click();
            break;
        }
        case Owed::HeldReplyLate: {
            // Every head's next reading takes 3.4 s; Hold comes once all of them are asked, and Run at once.
            fx->station().setReadingTime(3400);
            BoxArray<int> asked{};
            for (int k : kNine)
                asked[k] = fx->station().readingRequests(k);
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    for (int k : kNine)
                        if (fx->station().readingRequests(k) <= asked[k])
                            return false;
                    return true;
                }(),
                10000);
            fx->station().setReadingTime(kReadingMs);
            shown.pressHold(w);
            shown.pressRun(w);
            QTRY_VERIFY_WITH_TIMEOUT(shown.allShown(kNine), 20000);
            shown.pressHold(w);
            break;
        }
        case Owed::FlickerRunAgain: {
            for (int k : kNine)
                fx->head(k).setFlickerWaveform(40000, {{50, 0.2}});
            w.btnRunMeas_Click(5);

            QTRY_VERIFY_WITH_TIMEOUT(AllShowFrequency(w, kNine), 20000);
            // Frames of the 20 % light are held when the light drops to 2 % and Run is pressed again.
            QVERIFY(HoldPollUntil(w, [&] { return w.MSCommMultipleColorimeters[9]->inBufferCount() >= 96; }));
            for (int k : kNine)
                fx->head(k).setFlickerWaveform(40000, {{50, 0.02}});
            w.btnRunMeas_Click(5);
            w.tmrAccumCommMsg->start();   // the poll runs on in flicker, as it did before it was held
            QTRY_VERIFY_WITH_TIMEOUT(AllShowFrequency(w, kNine), 20000);
            for (int k : kNine)
                QVERIFY2(qAbs(Decibels(T(w.TextFFTval[k])) + 40) <= 0.1,
                         qPrintable(QString("box %1: %2").arg(k).arg(T(w.TextFFTval[k]))));
            w.btnHold_Click(5);
            break;
        }
        case Owed::GarbledStartup: {
            // Head 3's start-up string comes without its echo at the port reset; hooked up again, it is right.
            SimHead& h = fx->head(3);
            h.setReply("P4", "~4" + h.identification() + h.flickerCalBlock() + h.userFileNamesBlock() + "<0>");
            setup.btnReTryHookup->click();
            QTRY_VERIFY_WITH_TIMEOUT(sink->count() == 1 && HookedUp({1, 2, 4, 5, 6, 7, 8, 9}), 10000);
            QCOMPARE(w.labelCalFileMsg[3]->text(), QStringLiteral("comm, but garbled reply"));
            QVERIFY(gstrBoxSN[3].isEmpty() && !gbooBoxInitialized[3] && !gbooBoxFlickerCalLoaded[3]);
            h.clearReplyOverrides();
            setup.btnReTryHookup->click();
            break;
        }
        case Owed::GarbledFrameAfterGood: {
            w.btnRunMeas_Click(5);
            QTRY_VERIFY_WITH_TIMEOUT(T(w.textFreq[3]).endsWith(" Hz"), 20000);
            // A good frame and a garbled one wait in box 3's port for one tick.
            const int sent = fx->head(3).flickerFramesSent();
            QVERIFY(HoldPollUntil(w, [&] { return fx->head(3).flickerFramesSent() > sent; }));
            fx->head(3).corruptNextReply(1, '~');
            QVERIFY(HoldPollUntil(w, [&] { return fx->head(3).flickerFramesSent() > sent + 1; }));
            QVERIFY(HoldPollUntil(w, [&] { return w.MSCommMultipleColorimeters[3]->inBufferCount() >= 2 * 96; }));
            w.tmrAccumCommMsg->start();
            // Well past a time-out: nothing more is said, and the box is not greyed.
            QTest::qWait(2500);
            QVERIFY(!w.IsBoxStale(3));
            QVERIFY(!BoxWaiting(3) && !gbooFFT_is_Active[3]);
            w.btnHold_Click(5);
            break;
        }
        }
        QTRY_VERIFY_WITH_TIMEOUT(HookedUp(after) && sink->count() >= said.size(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(Idle(w), 10000);
        QVERIFY2(sink->count() == said.size(), qPrintable(sink->texts().join(" | ")));
        for (qsizetype i = 0; i < said.size(); ++i)
            QVERIFY2(sink->texts().at(i).startsWith(said.at(i)), qPrintable(sink->texts().at(i)));
        CheckIdentities(w, after);
        QVERIFY2(shown.stale().isEmpty(), qPrintable(shown.stale().join("\n")));
        // The next runs are right, without a word.
        sink->clear();
        if (flicker) {
            geMultiColorimeterColorChoice = 0;
            w.SetFormToDisplayColorMeas();
        }
        CheckPlainRun(w, shown, after);
        QVERIFY2(shown.stale().isEmpty(), qPrintable(shown.stale().join("\n")));
        if (how != Owed::FlickerRunAgain && how != Owed::GarbledFrameAfterGood)
            CheckFlickerCorrections(w, after);
        QVERIFY2(sink->count() == 0, qPrintable(sink->texts().join(" | ")));
        fx->station().traceReadings(false);
    }
};

QTEST_MAIN(TestStationOwedReplies)
#include "tst_stationowedreplies.moc"
