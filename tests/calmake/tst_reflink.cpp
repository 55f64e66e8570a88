// The reference instrument's link end to end against a simulated CS-2000 on a
// pseudo-terminal mapped to "Comm2": ticks and time-outs, replies longer or later than
// awaited, a closed or vanished port, the user's own close, the CR rule of CS-2000
// replies, and port opening.
#include "calmake/FormCalFileMakeGeneral.h"
#include "calmake/frmCalFileMakeRefClmtrSetup.h"
#include "calmake/modCommRefClmtr.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "platform/MessageSink.h"
#include "platform/SerialPort.h"
#include "platform/SysInfo.h"
#include "sim/SimCS2000.h"
#include "support/RefClmtrSupport.h"
#include "support/TestSupport.h"

#include <QtTest>

namespace {

using namespace refclmtr;

SerialPort& Port() { return *MainForm().MSCommRefClmtr; }
FormCalFileMakeGeneral& W() { return FormCalFileMakeGeneralInstance(); }

const QString kNotResponding =
    "A Reference Colorimeter is specified to be used in the Reference Colorimeter Setup Menu,\r"
    "but the Reference Colorimeter is not responding on its comm port.\r"
    "Please verify that the Refrence Colorimeter is powered on, attached to a comm port,\r"
    "and that a comm port is selected for the Reference Colorimeter in the Reference Colorimeter Setup menu.";
// The port closed under an exchange: the device went, and the message says so.
const QString kClosedAtTick = "The Reference Colorimeter on comm port#2 is gone: its port closed (unplugged or switched off).\r"
                              "Reconnect it, then hook it up again in the Reference Colorimeter Setup menu.";
// Where the user's close finds the instrument's link.
enum Stage { HookUp, Countdown, Reading };

} // namespace

class TestRefLink : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    SimCS2000* sim = nullptr;
    MemorySettings& store() { return head->settings(); }

    void openPort()
    {
        geRefClmtrType = 0;   // opening starts no hook-up
        OpenRefClmtrCommPort(kPort);
        QVERIFY(Port().portOpen());
        QCOMPARE(giRefClmtrCommPortNumber, kPort);
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        head = new HeadOnComm1;
        SysInfo::SetWorkAreaForTest(QRect(0, 0, 1281, 1025));
        sim = new SimCS2000;
        QVERIFY2(sim->start(), qPrintable(sim->errorString()));
    }
    void cleanupTestCase()
    {
        CloseMaker();
        Port().setPortOpen(false);
        delete sim;
        delete head;
    }
    void init()
    {
        store().values.clear();
        head->reset();
        if (!sim->isRunning())
            QVERIFY(sim->start());
        sim->reset();
        ResetLink(store(), sim->devicePath());
    }
    void cleanup()
    {
        if (gbooFrmCalFileMakeRefClmtrSetupIsOpen)
            RefClmtrSetupInstance().close();
        CloseMaker();
        ResetLinkState();
        Port().setPortOpen(false);
    }

    // ---- the tick

    void silenceFailsOnTheTickAfterTheTimeOut_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::newRow("2 s") << 2;
        QTest::newRow("30 s") << 30;
    }
    void silenceFailsOnTheTickAfterTheTimeOut()
    {
        QFETCH(int, seconds);
        ScriptedMessageSink sink;
        OpenMaker(store(), 0, 0);
        openPort();
        sim->setSilent(true);
        gbooRefClmtrHookupComplete = true;
        W().txtRefClmtrCommPort->setText("on comm port#2");
        W().textRefModelAndSN->setText("Minolta CS-2000 SN#1");
        SendRefClmtrMsg("MEAS,1\r", 9, seconds, 19);
        QVERIFY(MainForm().tmrCommRefClmtrMsgAccum->isActive());
        MainForm().tmrCommRefClmtrMsgAccum->stop();
        for (int tick = 1; tick <= seconds * 20; ++tick)
            QVERIFY2(Tick(), qPrintable(QString("tick %1").arg(tick)));
        QCOMPARE(sink.count(), 0);
        QVERIFY(!Tick());
        QCOMPARE(giRefClmtrTickCount, seconds * 20 + 1);
        QCOMPARE(sink.texts(), QStringList{kNotResponding});
        QVERIFY(!gbooRefClmtrHookupComplete);
        QCOMPARE(W().txtRefClmtrCommPort->text(), QString("no comm"));
        QVERIFY(W().textRefModelAndSN->text().isEmpty());
    }

    void aLongerReplyIsDispatchedWhole()
    {
        ScriptedMessageSink sink;
        openPort();
        SendRefClmtrMsg("?\r", 5, 2, 99);   // no handler: only collected
        MainForm().tmrCommRefClmtrMsgAccum->stop();
        QVERIFY(Tick());
        sim->sendRaw("ABC");
        QVERIFY(WaitForInput(3));
        QVERIFY(Tick());
        QCOMPARE(gstrRefClmtrReply, QByteArray("ABC"));
        sim->sendRaw("DEFG");
        QVERIFY(WaitForInput(4));
        QVERIFY(!Tick());
        QCOMPARE(gstrRefClmtrReply, QByteArray("ABCDEFG"));
        QCOMPARE(sink.count(), 0);
    }

    void aReplyOneTickLateIsDiscarded()
    {
        ScriptedMessageSink sink;
        openPort();
        SendRefClmtrMsg("?\r", 4, 1, 99);
        MainForm().tmrCommRefClmtrMsgAccum->stop();
        for (int tick = 1; tick <= 20; ++tick)
            QVERIFY(Tick());
        sim->sendRaw("LATE");
        QVERIFY(WaitForInput(4));
        QVERIFY(!Tick());   // the time-out: nothing read
        QVERIFY(gstrRefClmtrReply.isEmpty());
        QCOMPARE(sink.texts(), QStringList{kNotResponding});
        // The next send throws the late bytes away.
        SendRefClmtrMsg("?\r", 4, 1, 99);
        MainForm().tmrCommRefClmtrMsgAccum->stop();
        sim->sendRaw("NEW!");
        QVERIFY(WaitForInput(4));
        QVERIFY(!Tick());
        QCOMPARE(gstrRefClmtrReply, QByteArray("NEW!"));
    }

    void anEmptyMessageOnlyArmsTheWait()
    {
        openPort();
        sim->clearReceived();
        SendRefClmtrMsg(QByteArray(), 5, 8, 99);
        QCOMPARE(giRefClmtrTimeoutSec, 8);
        QCOMPARE(geRefClmtrNextStep, 99L);
        QVERIFY(MainForm().tmrCommRefClmtrMsgAccum->isActive());
        MainForm().tmrCommRefClmtrMsgAccum->stop();
        RunFor(50);
        QVERIFY(sim->received().isEmpty());
    }

    // A CS-2000 reply is complete at its CR, however many bytes were awaited before it.
    void aCS2000ReplyWaitsForItsCarriageReturn()
    {
        ScriptedMessageSink sink;
        openPort();
        SendRefClmtrMsg("IDDR\r", 10, 2, 11);
        MainForm().tmrCommRefClmtrMsgAccum->stop();
        sim->sendRaw("OK00,CS-2000,01");   // 15 bytes, more than awaited, no CR
        QVERIFY(WaitForInput(15));
        QVERIFY(Tick());
        sim->sendRaw("00,01,01,10012345\r");
        QVERIFY(WaitForInput(18));
        QVERIFY(!Tick());
        QCOMPARE(gstrRefClmtrSN, QString("10012345"));
        QVERIFY(gbooRefClmtrHookupComplete);
    }

    // ---- a closed or vanished port

    void aClosedPortAtTheSendFails()
    {
        ScriptedMessageSink sink;
        gbooRefClmtrHookupComplete = true;
        SendRefClmtrMsg("M\r", 28, 30, 3);
        QCOMPARE(sink.texts(), QStringList{kNotResponding});
        QVERIFY(!gbooRefClmtrHookupComplete);
        QVERIFY(!MainForm().tmrCommRefClmtrMsgAccum->isActive());
    }

    void aPortClosedWhileWaitingAbandonsTheReply()
    {
        ScriptedMessageSink sink;
        openPort();
        gbooRefClmtrHookupComplete = true;
        SendRefClmtrMsg("M\r", 28, 30, 3);
        MainForm().tmrCommRefClmtrMsgAccum->stop();
        Port().setPortOpen(false);
        QVERIFY(!Tick());
        QCOMPARE(sink.texts(), QStringList{kClosedAtTick});
        // An instrument whose port closed under it is no longer hooked up: the next run says so
        // before it starts instead of sending into the closed port.
        QVERIFY(!gbooRefClmtrHookupComplete);
    }

    void aVanishedInstrumentCountsAsAClosedPort()
    {
        ScriptedMessageSink sink;
        openPort();
        gbooRefClmtrHookupComplete = true;
        SendRefClmtrMsg("M\r", 28, 30, 3);
        MainForm().tmrCommRefClmtrMsgAccum->stop();
        sim->vanish();
        bool armed = true;
        for (int tick = 0; tick < 40 && armed; ++tick) {
            RunFor(5);
            armed = Tick();
        }
        QVERIFY(!armed);
        QCOMPARE(sink.texts(), QStringList{kClosedAtTick});
        QVERIFY(!Port().portOpen());
        // The next send finds the port closed: the failure routine.
        sink.clear();
        SendRefClmtrMsg("M\r", 28, 30, 3);
        QCOMPARE(sink.texts(), QStringList{kNotResponding});
        QVERIFY(!gbooRefClmtrHookupComplete);
    }


    // The user lets the instrument go in the set-up window while the link awaits its reply or a
    // run waits on the instrument: the exchange and the run end without a word, as Stop ends a run.
    void theUsersOwnCloseEndsTheExchangeQuietly_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<bool>("manualEntry");
        QTest::newRow("port choice 0 during the hook-up") << int(HookUp) << false;
        QTest::newRow("port choice 0 during a reference run's countdown") << int(Countdown) << false;
        QTest::newRow("port choice 0 during a reference reading") << int(Reading) << false;
        QTest::newRow("manual entry during a reference reading") << int(Reading) << true;
    }
    void theUsersOwnCloseEndsTheExchangeQuietly()
    {
        QFETCH(int, stage);
        QFETCH(bool, manualEntry);
        ScriptedMessageSink sink;
        sim->setMeasureMs(3000);   // a reading the user does not wait for
        if (stage == HookUp)
            sim->setReplyDelay(1000);   // within the hook-up's time-out
        OpenMaker(store(), 4, kPort);
        if (stage == HookUp) {
            QTRY_VERIFY(MainForm().tmrCommRefClmtrMsgAccum->isActive());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(gbooRefClmtrHookupComplete, 5000);
            sink.clear();   // the hook-up tells the instrument's status
            W().btnMeasureTargetsWithRefColorimeter->click();
            if (stage == Countdown) {
                // Nothing awaited from the instrument: the run alone waits on it.
                QVERIFY(W().tmrTimeAfterColorChange->isActive());
                QVERIFY(!MainForm().tmrCommRefClmtrMsgAccum->isActive());
            } else {
                QTRY_VERIFY_WITH_TIMEOUT(sim->received().contains("MEAS,1"), 10000);
            }
            QVERIFY(gbooCalAutoSequenceOn);
        }
        frmCalFileMakeRefClmtrSetup& setup = RefClmtrSetupInstance();
        setup.Form_Load();
        setup.show();
        if (manualEntry) {
            setup.comboRefClmtrChoice->setCurrentIndex(0);
            emit setup.comboRefClmtrChoice->activated(0);
        } else {
            emit setup.comboRefClmtrCommPortChoice->activated(0);
        }
        RunFor(500);   // a tick would have found the port closed
        QVERIFY2(sink.texts().isEmpty(), qPrintable(sink.texts().join(" | ")));
        QVERIFY(!Port().portOpen());
        QVERIFY(!MainForm().tmrCommRefClmtrMsgAccum->isActive());
        QVERIFY(!gbooRefClmtrHookupComplete);
        QVERIFY(!gbooCalAutoSequenceOn);
        QVERIFY(W().FrameData->isVisible());
        QVERIFY(W().btnMeasureTargetsWithRefColorimeter->isEnabled());
        QVERIFY(W().btnBeginQ_ClmtrMeasAutoSequence->isEnabled());
        QVERIFY(!W().tmrTimeAfterColorChange->isActive());
        QVERIFY2(!W().windowTitle().contains("Countdown"), qPrintable(W().windowTitle()));
    }

    // ---- opening

    void openingPorts()
    {
        ScriptedMessageSink sink;
        OpenMaker(store(), 0, 0);
        geRefClmtrType = 3;   // no hook-up to start
        OpenRefClmtrCommPort(kPort);
        QVERIFY(Port().portOpen());
        QCOMPARE(W().txtRefClmtrCommPort->text(), QString("on comm port#2"));
        QCOMPARE(W().textRefModelAndSN->text(), QString("seeking colorimeter.."));
        OpenRefClmtrCommPort(4);   // a number without a device
        QCOMPARE(sink.texts(), QStringList{"That Reference Colorimeter Comm Port is not opening"});
        QVERIFY(!Port().portOpen());
        QCOMPARE(giRefClmtrCommPortNumber, kPort);
        sink.clear();
        OpenRefClmtrCommPort(0);
        QVERIFY(!Port().portOpen());
        QCOMPARE(giRefClmtrCommPortNumber, 0);
        QCOMPARE(W().txtRefClmtrCommPort->text(), QString("on comm port#0"));
        QCOMPARE(sink.count(), 0);
    }

    // A port without a device is a comm failure, shown as one in the maker.
    void portNotOpeningShownAsCommFailure_data()
    {
        QTest::addColumn<long>("type");
        QTest::newRow("reference head") << 1L;
        QTest::newRow("PR-650") << 2L;
        QTest::newRow("CS-2000") << 4L;
    }
    void portNotOpeningShownAsCommFailure()
    {
        QFETCH(long, type);
        ScriptedMessageSink sink;
        OpenMaker(store(), type, 0);
        geRefClmtrType = type;
        OpenRefClmtrCommPort(9);
        QCOMPARE(sink.texts(), QStringList{"That Reference Colorimeter Comm Port is not opening"});
        QCOMPARE(W().textRefModelAndSN->text(), QString());
        QCOMPARE(W().txtRefClmtrCommPort->text(), QString("no comm"));
    }

    void readiness_data()
    {
        QTest::addColumn<long>("type");
        QTest::addColumn<bool>("hookedUp");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("message");
        const QString manual = "The Reference Colorimeter chosen is 'manual entry' and so you will\r"
                               "need to manually measure RGB and W fields and enter the values by hand.";
        const QString notYet = "Hook up to the Reference colorimeter has not been completed.\r"
                               "Reconnect the reference colorimeter to its port, or select the Menu item: "
                               "Reference Colorimeter\\Manual Reference Data Entry";
        QTest::addColumn<bool>("portOpen");
        QTest::newRow("manual") << 0L << true << false << manual << false;
        QTest::newRow("CS-2000, not hooked up") << 4L << false << false << notYet << true;
        QTest::newRow("CS-2000, hooked up") << 4L << true << true << QString() << true;
        // Hooked up once, its port gone since: no run starts on it.
        QTest::newRow("CS-2000, hooked up, port gone") << 4L << true << false << QString(kClosedAtTick).replace("Reference Colorimeter on", "CS-2000 on") << false;
        QTest::newRow("self reference, earlier hook-up") << 3L << true << true << QString() << false;
    }
    void readiness()
    {
        QFETCH(long, type);
        QFETCH(bool, hookedUp);
        QFETCH(bool, ready);
        QFETCH(QString, message);
        QFETCH(bool, portOpen);
        ScriptedMessageSink sink;
        if (portOpen)
            openPort();
        else
            giRefClmtrCommPortNumber = kPort;
        geRefClmtrType = type;
        gbooRefClmtrHookupComplete = hookedUp;
        QCOMPARE(RefClmtrHookupIsComplete(), ready);
        QCOMPARE(sink.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    }
};

QTEST_MAIN(TestRefLink)
#include "tst_reflink.moc"
