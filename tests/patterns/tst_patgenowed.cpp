// What the pattern generator still owes: an acknowledgement that comes after its exchange ended
// (past the link's time-out, after the user closed the port, or while the port is opened again
// on the same device) is never taken by the request that follows. Slow simulated generators
// take their messages in turn and show each colour asked, so a borrowed acknowledgement shows.
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "patterns/frmVidPatGenCommSetup.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/MessageSink.h"
#include "platform/SerialPort.h"
#include "sim/SimAstro.h"
#include "sim/SimChroma.h"
#include "sim/SimQuantumData.h"
#include "support/PatGenSupport.h"
#include "support/TestSupport.h"

#include <QTimer>
#include <QtTest>
#include <array>
#include <memory>

namespace {

using namespace patgen;

enum class Crossing { LatePastTimeOut, PortClosed, PortOpenedAgain };
enum class Make { QuantumData, Chroma, Astro };

// Every exchange these makes' hook-ups and colours await times out after 2 s: a reply past it,
// and one within it that the user's close or a new opening of the port crosses.
constexpr int kLateMs = 2600;
constexpr int kSlowMs = 1800;

} // namespace

Q_DECLARE_METATYPE(Crossing)
Q_DECLARE_METATYPE(Make)

class TestPatGenOwed : public QObject {
    Q_OBJECT
    MemorySettings* store = nullptr;

    static bool Idle() { return !MainForm().tmrPatGenCommMsgAccum->isActive() && !IsPatGenColourUnacknowledged(); }

private slots:
    void initTestCase()
    {
        UseTemporaryEnvironment();
        store = new MemorySettings;
        MainForm();
    }
    void cleanupTestCase()
    {
        MainForm().MSCommPatGen->setPortOpen(false);
        delete store;
    }

    void aLateAcknowledgementIsNeverTheNextRequestsReply_data()
    {
        QTest::addColumn<Make>("make");
        QTest::addColumn<Crossing>("crossing");
        const std::pair<const char*, Make> makes[] = {
            {"Quantum Data hook-up", Make::QuantumData}, {"Chroma colour", Make::Chroma}, {"Astro hook-up", Make::Astro}};
        const std::pair<const char*, Crossing> crossings[] = {{"late past the time-out", Crossing::LatePastTimeOut},
                                                              {"port closed", Crossing::PortClosed},
                                                              {"port opened again", Crossing::PortOpenedAgain}};
        for (const auto& [makeName, make] : makes)
            for (const auto& [crossingName, crossing] : crossings)
                QTest::addRow("%s, %s", makeName, crossingName) << make << crossing;
    }
    void aLateAcknowledgementIsNeverTheNextRequestsReply()
    {
        QFETCH(Make, make);
        QFETCH(Crossing, crossing);
        std::unique_ptr<SimPatGen> generator;
        SimChroma* chroma = nullptr;
        SimAstro* astro = nullptr;
        switch (make) {
        case Make::QuantumData: generator = std::make_unique<SimQuantumData>(); break;
        case Make::Chroma: generator = std::make_unique<SimChroma>(); break;
        case Make::Astro: generator = std::make_unique<SimAstro>(); break;
        }
        chroma = qobject_cast<SimChroma*>(generator.get());
        astro = qobject_cast<SimAstro*>(generator.get());
        QVERIFY2(generator->start(), qPrintable(generator->errorString()));
        ResetLink(*store, *generator);
        geVideoSource = make == Make::QuantumData ? 4 : make == Make::Chroma ? 14 : 8;
        geChromaPattern = 0;
        giVPGCommPortNo = kPort;
        LoadRecentPatGenCommSettings(geVideoSource);
        QStringList windows;
        ScriptedMessageSink sink;

        // The exchange that will be crossed: the Chroma's acknowledgement of a colour, the
        // others' reply to their hook-up; each late.
        const int replyMs = crossing == Crossing::LatePastTimeOut ? kLateMs : kSlowMs;
        if (chroma) {
            ConnectPatternGenerator();
            QTRY_VERIFY_WITH_TIMEOUT(Idle(), 5000);
            QVERIFY(chroma->program().endsWith("enable;"));
            generator->setReplyDelay(replyMs);
            SetExternalPatGenColor(0, 128, 0);
        } else {
            generator->setReplyDelay(replyMs);
            ConnectPatternGenerator();
        }
        QVERIFY(gbooPatGenReplyAwaited);
        switch (crossing) {
        case Crossing::LatePastTimeOut:
            CloseNextSetupWindow(windows);
            QTRY_VERIFY_WITH_TIMEOUT(!gbooPatGenReplyAwaited, 4000);
            QCOMPARE(sink.count(), 1);   // the link's one report
            QVERIFY(!MainForm().MSCommPatGen->portOpen());
            break;
        case Crossing::PortClosed:
            RunFor(500);
            DisconnectPatternGeneratorCommPort();
            break;
        case Crossing::PortOpenedAgain:
            RunFor(500);
            OpenPatGenCommPortIfFree(giVPGCommPortNo);
            QVERIFY(gbooVPGCommPortOpen);
            break;
        }
        const int messages = sink.count();

        // At once the next hook-up and a colour of its own, on a generator now quick.
        generator->setReplyDelay(300);
        ConnectPatternGenerator();
        QTRY_VERIFY_WITH_TIMEOUT(Idle() && !gbooPatGenSendHeld, 8000);
        RunFor(400);
        // Never two requests at the generator at once: each waited for what was owed.
        QCOMPARE(generator->mostRepliesDueAtOnce(), 1);
        SetExternalPatGenColor(0, 0, 200);
        QTRY_VERIFY_WITH_TIMEOUT(Idle(), 5000);
        RunFor(400);
        QCOMPARE(sink.count(), messages);
        if (chroma)
            QCOMPARE(chroma->shown(), (std::array<int, 3>{0, 0, 200}));
        else if (astro)
            QCOMPARE(astro->shown(), (std::array<int, 3>{0, 0, 200}));
        else
            QCOMPARE(static_cast<SimQuantumData*>(generator.get())->shown(), (std::array<int, 3>{0, 0, 200}));
        QVERIFY(gbooVPGCommPortOpen);
        MainForm().MSCommPatGen->setPortOpen(false);
    }
};

QTEST_MAIN(TestPatGenOwed)
#include "tst_patgenowed.moc"
