// The pattern generator's link and each make's remembered port settings, end to end
// against a simulated generator on a pseudo-terminal mapped to "Comm3".
#include "colour/modGammaCode.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "mainwindow/afrmMain.h"
#include "patterns/frmVidPatGenCommSetup.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/MessageSink.h"
#include "platform/SerialPort.h"
#include "sim/SimPatGen.h"
#include "support/PatGenSupport.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

namespace {

using namespace patgen;

// The pattern generator's serial port on the main form. The colorimeter's port is a separate
// object, MSCommColormtr1, used where the two compete for Comm3.
SerialPort& Port() { return *MainForm().MSCommPatGen; }

// Fixed opening of the not-responding report. The full report is this text, then a middle sentence
// that depends on auto-hookup, then kNotRespondingEnd, with "\r" as every line break.
const QString kNotRespondingStart =
    "The ' Q Colorimeter ' program is set to control a pattern generator for automated color\r"
    "and gamma tests.\r\r";
// Fixed closing of the same report, compared character for character in the silence test.
const QString kNotRespondingEnd =
    "If you wish to link to the Pattern Generator now, please be sure the pattern\r"
    "generator is hooked to the proper port and powered on. You may need to power\r"
    "cycle the pattern generator. Then open the program menu item\r"
    "'Setup / Video Pattern Generator', select the proper Pattern Generator,\r"
    "select the proper comm port, and press the 'Connect' button.\r\r"
    "If you wish to control the video manually, then go to the menu 'Setup / Video Pattern Generator'\r"
    "and choose 'Manual Control'. Or, to use the PC screen for measurements, you may select 'Internal\r"
    "Video - (This PC Screen)' in the same menu.";

} // namespace

// Each test runs against the one SimPatGen started in initTestCase. init resets the link, the
// simulator's faults and rules, and the recorded window requests before each test.
class TestPatGenLink : public QObject {
    Q_OBJECT
    MemorySettings* store = nullptr;
    // Simulated generator shared by all tests. Its received() buffer holds what the program wrote,
    // and sendRaw injects bytes as if the generator had replied.
    SimPatGen* sim = nullptr;
    // Names of windows the code under test asked to open, recorded through CloseNextSetupWindow.
    QStringList windowRequests;

    // Wraps OpenOnGenerator so QVERIFY, which returns from a void function, can check it. Most
    // tests call this first to start with the link open on the simulator.
    void openOnGenerator() { QVERIFY(OpenOnGenerator()); }

private slots:
    void initTestCase()
    {
        // The temporary environment is set up before the store, the simulator and the main form
        // exist.
        UseTemporaryEnvironment();
        store = new MemorySettings;
        sim = new SimPatGen;
        // If the simulator cannot start, every later test would lack a device, so its error text
        // is shown with the failure.
        QVERIFY2(sim->start(), qPrintable(sim->errorString()));
        // Called only for its effect, so the main form is brought up once, after the store and
        // simulator exist.
        MainForm();
    }
    void cleanupTestCase()
    {
        // The port is closed before the simulator is deleted, so it is not left open on a removed
        // device.
        Port().setPortOpen(false);
        delete sim;
        delete store;
    }
    void init()
    {
        // settingsRefusals and handshakingOutsideItsRangeIsRefused rely on the port starting each
        // test at "9600,n,8,1" with handshaking 0.
        ResetLink(*store, *sim);
        sim->resetFaults();
        sim->clearRules();
        windowRequests.clear();
    }
    // Several tests set the setup-window flag to turn on the traffic echo. Clearing it keeps the
    // echo off for the next test.
    void cleanup() { gbooFrmVidPatGenCommSetupIsOpen = false; }

    // ---- the tick ----

    void replyIsDispatchedOnTheTickItsCountIsReached_data()
    {
        // Rows give the time-out in seconds and lastTick, which is seconds × 20 because the timer
        // counts 20 ticks a second (1 s → 20, 2 s → 40). They also give the bytes that complete
        // the reply.
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("lastTick");
        QTest::addColumn<QByteArray>("tail");
        QTest::newRow("2 s, exact") << 2 << 40 << QByteArray("B");
        QTest::newRow("2 s, more than asked") << 2 << 40 << QByteArray("BCD");
        QTest::newRow("1 s") << 1 << 20 << QByteArray("B");
    }
    void replyIsDispatchedOnTheTickItsCountIsReached()
    {
        QFETCH(int, seconds);
        QFETCH(int, lastTick);
        QFETCH(QByteArray, tail);
        ScriptedMessageSink sink;
        openOnGenerator();
        // The arguments are the message, the expected reply length, the time-out in seconds and
        // the next step. Here a 2-byte reply is awaited, and step 0 runs when it is complete.
        SendMSCommPatGenMsg("Q", 2, seconds, 0);
        QVERIFY(MainForm().tmrPatGenCommMsgAccum->isActive());
        // The real timer is stopped so that Tick() advances the count by hand and the dispatching
        // tick is exact rather than timing-dependent.
        MainForm().tmrPatGenCommMsgAccum->stop();
        // Ticks 1 to lastTick−1 each return true, meaning accumulation goes on. "A" arrives at
        // tick 5 but is one byte short of the two asked, and the time-out count is not reached.
        for (int tick = 1; tick < lastTick; ++tick) {
            if (tick == 5) {
                sim->sendRaw("A");  // a first piece, long before the rest
                QVERIFY(WaitForInput(1));
            }
            QVERIFY2(Tick(), qPrintable(QString("tick %1").arg(tick)));
        }
        // Auto-hookup is still off while the reply is incomplete; step 0 is what turns it on.
        QVERIFY(!gbooVidHookupOnStartup);
        // The tail arrives just before the last tick. For "BCD" the count passes two, and the
        // reply keeps all four bytes, "ABCD".
        sim->sendRaw(tail);
        QVERIFY(WaitForInput(tail.size()));
        QVERIFY(!Tick());  // dispatched: the timer stays off
        QCOMPARE(gstrPatGenReply, "A" + tail);
        QVERIFY(gbooVidHookupOnStartup);  // step 0 ran
        // A dispatched reply shows no message and leaves the link open.
        QCOMPARE(sink.count(), 0);
        QVERIFY(gbooVPGCommPortOpen);
    }

    void silenceGivesTheReportOnTheTickAfterTheTimeOut_data()
    {
        // Rows give the time-out and whether auto-hookup is on before the silence; either way it
        // ends off.
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("autoHookup");
        QTest::newRow("2 s") << 2 << false;
        QTest::newRow("1 s") << 1 << false;
        QTest::newRow("2 s, auto-hookup on") << 2 << true;
    }
    void silenceGivesTheReportOnTheTickAfterTheTimeOut()
    {
        QFETCH(int, seconds);
        QFETCH(bool, autoHookup);
        ScriptedMessageSink sink;
        openOnGenerator();
        gbooVidHookupOnStartup = autoHookup;
        SendMSCommPatGenMsg("Q", 1, seconds, 0);
        MainForm().tmrPatGenCommMsgAccum->stop();
        // For 2 s, ticks 1 to 40 all continue with no message. The report comes on tick 41, the
        // first one past the count.
        for (int tick = 1; tick <= seconds * 20; ++tick)
            QVERIFY(Tick());
        QCOMPARE(sink.count(), 0);
        // Prepares for the setup window that the time-out asks for, so its request is recorded in
        // windowRequests.
        CloseNextSetupWindow(windowRequests);
        QVERIFY(!Tick());
        QVERIFY(sink.count() >= 1);
        // With auto-hookup on, the report adds that it is being turned off; otherwise the middle
        // is the single not-responding sentence.
        const QString middle = autoHookup
                                   ? "The Pattern Generator is not responding, so we are turning the 'Auto-Hookup'\r"
                                     "for the Pattern Generator to 'OFF'.\r\r"
                                   : "The Pattern Generator is not responding.\r\r";
        QCOMPARE(sink.texts().at(0), kNotRespondingStart + middle + kNotRespondingEnd);
        QVERIFY(!gbooVidHookupOnStartup);
        // After the report the port is closed and the open flag cleared. Exactly one window
        // request, the setup window, was made.
        QVERIFY(!Port().portOpen());
        QVERIFY(!gbooVPGCommPortOpen);
        QCOMPARE(windowRequests, QStringList{"frmVidPatGenCommSetup"});
    }

    void splitReplyIsCollectedByTheTimer()
    {
        ScriptedMessageSink sink;
        openOnGenerator();
        // The simulator answers "Q\r" with "xyz", delivered in pieces as set by splitNextReply(1,
        // 250).
        sim->addReply("Q\r", "xyz");
        sim->splitNextReply(1, 250);
        // The timer is left running here, so QTRY_VERIFY waits in real time until all three bytes
        // have been collected and step 0 has run.
        SendMSCommPatGenMsg("Q\r", 3, 2, 0);
        QTRY_VERIFY(gbooVidHookupOnStartup);
        QCOMPARE(gstrPatGenReply, QByteArray("xyz"));
        // Once the reply is dispatched, the accumulation timer is stopped.
        QVERIFY(!MainForm().tmrPatGenCommMsgAccum->isActive());
        QCOMPARE(sink.count(), 0);
    }

    void aNewSendReplacesTheAwaitedRequest()
    {
        ScriptedMessageSink sink;
        openOnGenerator();
        // A 5-byte reply is awaited for "A" with next step 3. "B" is sent before any reply comes.
        SendMSCommPatGenMsg("A", 5, 2, 3);
        SendMSCommPatGenMsg("B", 1, 1, 0);
        // The awaited length, the ticks (1 s → 20) and the step now belong to B, and the collected
        // reply is empty.
        QCOMPARE(giPatGenReplyLength, 1);
        QCOMPARE(giPatGenTimeoutTicks, 20);
        QCOMPARE(gePatGenNextStep, 0L);
        QVERIFY(gstrPatGenReply.isEmpty());
        // The reply of "A" is still owed: "B" waits for it, and its bytes are none of B's.
        QVERIFY(WaitForReceived(*sim, 1));
        // After 300 ms the simulator still has only "A": B is held while A's reply is owed, and
        // IsPatGenColourUnacknowledged is true meanwhile.
        RunFor(300);
        QCOMPARE(sim->received(), QByteArray("A"));
        QVERIFY(IsPatGenColourUnacknowledged());
        // Five bytes, A's expected length, settle A's reply. Only then does B go out, and none of
        // these bytes become B's reply.
        sim->sendRaw("aaaaa");
        QVERIFY(WaitForReceived(*sim, 2));
        QCOMPARE(sim->received(), QByteArray("AB"));
        // One byte completes B's 1-byte reply and runs its step 0.
        sim->sendRaw("b");
        QTRY_VERIFY(gbooVidHookupOnStartup);   // step 0 ran on B's reply
        QCOMPARE(gstrPatGenReply, QByteArray("b"));
        QCOMPARE(sink.count(), 0);
    }

    void timeOutBeyondSixteenBitsSendsNothing()
    {
        ScriptedMessageSink sink;
        openOnGenerator();
        // 2000 s at 20 ticks a second is 40000 ticks, more than 32767, so the send is refused with
        // the generic error text.
        SendMSCommPatGenMsg("Q", 1, 2000, 0);
        QCOMPARE(sink.texts(), QStringList{"There was an error in sub SendMSCommPatGenMsg"});
        // No timer was started, and 30 ms later nothing has been written.
        QVERIFY(!MainForm().tmrPatGenCommMsgAccum->isActive());
        RunFor(30);
        QVERIFY(sim->received().isEmpty());
    }

    // ---- messages ----

    void colorimetersPortIsRefused()
    {
        ScriptedMessageSink sink;
        // A second simulator gives the colorimeter a real device on Comm3, so its port genuinely
        // opens there.
        SimPatGen other;
        QVERIFY(other.start());
        store->values["Ports/Comm3"] = other.devicePath();
        SerialPort* head = MainForm().MSCommColormtr1;
        QVERIFY(head->setCommPort(kPort));
        QVERIFY(head->setPortOpen(true));
        // Preset to 5 so the test can see the refusal reset the stored port number to 0.
        giVPGCommPortNo = 5;
        int port = kPort;
        OpenPatGenCommPortIfFree(port);
        // The colorimeter port is closed before the checks so later tests find Comm3 free.
        head->setPortOpen(false);
        QCOMPARE(sink.texts(), QStringList{"Comm Port 3 is being used by the Colorimeter.\rPlease select another port."});
        QVERIFY(!Port().portOpen());
        QVERIFY(!gbooVPGCommPortOpen);
        QCOMPARE(giVPGCommPortNo, 0);
    }

    void portThatCannotOpenLeavesTheLinkClosedSilently()
    {
        ScriptedMessageSink sink;
        int port = 4;  // mapped to no device
        OpenPatGenCommPortIfFree(port);
        // A port with no device fails to open without any message and leaves the open flag clear.
        QVERIFY(!gbooVPGCommPortOpen);
        QCOMPARE(sink.count(), 0);
    }

    void settingsRefusals_data()
    {
        QTest::addColumn<int>("portNo");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("message");
        // Port 0 gives the not-recognized text. Every malformed settings field, whichever one it
        // is, gives the same baud text.
        const QString notRecognized = "The Comm Port Selected for the Pattern Generator is not recognized";
        const QString badBaud = "The Baud Selected for the Pattern Generator is not supported by the PC";
        QTest::newRow("port 0") << 0 << "9600,n,8,1" << notRecognized;
        QTest::newRow("empty baud") << kPort << ",n,8,1" << badBaud;
        QTest::newRow("empty parity") << kPort << "9600,,8,1" << badBaud;
        QTest::newRow("unknown parity") << kPort << "9600,x,8,1" << badBaud;
        QTest::newRow("unknown bits") << kPort << "9600,n,9,1" << badBaud;
        QTest::newRow("letters") << kPort << "fast,n,8,1" << badBaud;
    }
    void settingsRefusals()
    {
        QFETCH(int, portNo);
        QFETCH(QString, settings);
        QFETCH(QString, message);
        ScriptedMessageSink sink;
        giVPGCommPortNo = portNo;
        // The refusal returns false and leaves the port's settings unchanged.
        QVERIFY(!OpenPatGenCommPortWithSettings(settings));
        QCOMPARE(sink.texts(), QStringList{message});
        QCOMPARE(Port().settings(), QString("9600,n,8,1"));  // kept as it was
    }

    void indexOutsideItsTableGivesAnEmptyFieldThePortRefuses()
    {
        ScriptedMessageSink sink;
        // Index 7 is past the baud table and yields an empty baud field. Parity 0 gives "n" and
        // data bits 1 give "8"; elsewhere data bits 0 give 7, parity 2 gives "o", baud 1 gives
        // 4800 and baud 5 gives 57600.
        giPatGenBaudIndex = 7;
        giPatGenParityIndex = 0;
        giPatGenDataBitsIndex = 1;
        QCOMPARE(MakePatGenCommSettingsString(), QString(",n,8,1"));
        giVPGCommPortNo = kPort;
        // The empty field is refused with the same baud message as a malformed string.
        QVERIFY(!OpenPatGenCommPortWithSettings(MakePatGenCommSettingsString()));
        QCOMPARE(sink.texts(), QStringList{"The Baud Selected for the Pattern Generator is not supported by the PC"});
    }

    // A message that did not go out awaits no reply: its refusal is the only message.
    void writeOnAClosedPortSendsNothingAndSaysItOnce()
    {
        ScriptedMessageSink sink;
        // No port is open, so the refusal is the only effect.
        SendMSCommPatGenMsg("Q", 1, 2, 0);
        QCOMPARE(sink.texts(), QStringList{"PatGen Comm port must be opened for this feature to work."});
        QVERIFY(!MainForm().tmrPatGenCommMsgAccum->isActive());
        // After 300 ms nothing has been written and no time-out report has followed, since the
        // timer never started.
        RunFor(300);
        QVERIFY(sim->received().isEmpty());
        QCOMPARE(sink.count(), 1);
    }

    // ---- bytes and echo ----

    void bytesPassUnchangedAndAreEchoed_data()
    {
        QTest::addColumn<long>("source");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("sentLine");
        QTest::addColumn<QString>("replyLine");
        // Quantum Data (source 4) echoes the bytes as they are. The explicit length 20 keeps the
        // embedded zero byte: "sent 5 chr(s): " is 15 characters plus the 5 bytes.
        QTest::newRow("Quantum Data") << 4L << QByteArray("\x00\x98\xFD\r\n", 5) << QByteArray("ok")
                                      << QString::fromLatin1("sent 5 chr(s): \x00\x98\xFD\r\n", 20)
                                      << QString("   reply 2 chr(s): ok");
        // Astro makes (9, 13) echo each byte as a space and its decimal value. So 0x05 shows as "
        // 5", and the frame's '8','5','0' show as 56 53 48.
        QTest::newRow("Astro") << 9L << QByteArray("\x05") << QByteArray("\x06") << QString("sent 1 chr(s):  5")
                               << QString("   reply 1 chr(s):  6");
        QTest::newRow("Astro frame") << 13L << QByteArray("\x02\x09" "850\x03") << QByteArray("\x06\x15")
                                     << QString("sent 6 chr(s):  2 9 56 53 48 3")
                                     << QString("   reply 2 chr(s):  6 21");
    }
    void bytesPassUnchangedAndAreEchoed()
    {
        QFETCH(long, source);
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, reply);
        QFETCH(QString, sentLine);
        QFETCH(QString, replyLine);
        ScriptedMessageSink sink;
        geVideoSource = source;
        openOnGenerator();
        // The setup-window flag turns the traffic echo on.
        gbooFrmVidPatGenCommSetupIsOpen = true;
        // The expected length is the reply's size. The timer is then stopped, so one Tick()
        // dispatches once the reply is in.
        SendMSCommPatGenMsg(message, reply.size(), 2, 2);
        MainForm().tmrPatGenCommMsgAccum->stop();
        QVERIFY(WaitForReceived(*sim, int(message.size())));
        QCOMPARE(sim->received(), message);
        sim->sendRaw(reply);
        QVERIFY(WaitForInput(int(reply.size())));
        QVERIFY(!Tick());
        // Two lines are echoed: the send, and the reply indented by three spaces.
        QCOMPARE(VPGTraffic().listboxVPGsnoopComPortOutAndIn, (QStringList{sentLine, replyLine}));
        QCOMPARE(sink.count(), 0);
    }

    void nothingIsEchoedWhileTheSetupWindowIsClosed()
    {
        openOnGenerator();
        // SendPatGenCommString writes without awaiting a reply. With the setup-window flag off, it
        // fills neither the traffic list nor the baud information line.
        SendPatGenCommString("abc");
        QVERIFY(WaitForReceived(*sim, 3));
        QVERIFY(VPGTraffic().listboxVPGsnoopComPortOutAndIn.isEmpty());
        QVERIFY(VPGTraffic().textBaudInfo.isEmpty());
    }

    void baudInfoShowsSettingsHandshakingAndLines_data()
    {
        QTest::addColumn<int>("handshaking");
        QTest::addColumn<bool>("dtr");
        QTest::addColumn<bool>("rts");
        QTest::addColumn<QString>("info");
        // The info line is the settings, seven spaces, then the handshaking name by number (0
        // None, 1 comXOnXoff, 2 comRTS, 3 comRTSXOnXOff). "DTR=on" and "RTS=on" follow only for
        // the lines that are enabled.
        QTest::newRow("RTS, both lines") << 2 << true << true << "9600,n,8,1       handshaking=comRTS  DTR=on  RTS=on";
        QTest::newRow("none") << 0 << false << false << "9600,n,8,1       handshaking=None";
        QTest::newRow("XOn/XOff, DTR") << 1 << true << false << "9600,n,8,1       handshaking=comXOnXoff  DTR=on";
        QTest::newRow("both, RTS") << 3 << false << true << "9600,n,8,1       handshaking=comRTSXOnXOff  RTS=on";
    }
    void baudInfoShowsSettingsHandshakingAndLines()
    {
        QFETCH(int, handshaking);
        QFETCH(bool, dtr);
        QFETCH(bool, rts);
        QFETCH(QString, info);
        openOnGenerator();
        QVERIFY(Port().setHandshaking(handshaking));
        Port().setDTREnable(dtr);
        Port().setRTSEnable(rts);
        gbooFrmVidPatGenCommSetupIsOpen = true;
        // One echoed send fills textBaudInfo from the port's current state.
        SendPatGenCommString("x");
        QCOMPARE(VPGTraffic().textBaudInfo, info);
    }

    // ---- remembered settings ----

    void firstUseAndDefaultSettings_data()
    {
        // firstUse is the result of loading with nothing stored, and defaults is the result of
        // SetDefaultPatGenCommSettings. A number of -1 means the make leaves the program or timing
        // number alone.
        QTest::addColumn<long>("source");
        QTest::addColumn<QString>("firstUse");
        QTest::addColumn<int>("firstNumber");
        QTest::addColumn<QString>("defaults");
        QTest::addColumn<int>("defaultNumber");
        QTest::newRow("QD801") << 3L << "2400,n,8,1" << -1 << "2400,n,8,1" << -1;
        QTest::newRow("QD881") << 4L << "9600,n,8,1" << -1 << "9600,n,8,1" << -1;
        QTest::newRow("VG823") << 5L << "9600,n,7,1" << 25 << "9600,n,7,1" << 25;
        // VG828 and VG848 start at program 850 but default to 955, while VG870 starts at 1001.
        // Energy Master starts at 76800 baud and defaults to 57600.
        QTest::newRow("VG828") << 6L << "38400,n,8,1" << 850 << "38400,n,8,1" << 955;
        QTest::newRow("VG848") << 9L << "38400,n,8,1" << 850 << "38400,n,8,1" << 955;
        QTest::newRow("VG870") << 13L << "38400,n,8,1" << 1001 << "38400,n,8,1" << 955;
        QTest::newRow("Chroma") << 14L << "9600,n,8,1" << -1 << "9600,n,8,1" << -1;
        QTest::newRow("Fluke") << 15L << "19200,n,8,1" << -1 << "19200,n,8,1" << -1;
        QTest::newRow("Leader") << 16L << "9600,n,8,1" << -1 << "9600,n,8,1" << -1;
        QTest::newRow("Energy Master") << 18L << "76800,n,8,1" << 35 << "57600,n,8,1" << 35;
        QTest::newRow("Olvan VPG") << 2L << "9600,n,8,1" << -1 << "9600,n,8,1" << -1;
    }
    void firstUseAndDefaultSettings()
    {
        QFETCH(long, source);
        QFETCH(QString, firstUse);
        QFETCH(int, firstNumber);
        QFETCH(QString, defaults);
        QFETCH(int, defaultNumber);
        // All indexes start at 2 so each check proves that loading set them. -7 marks an untouched
        // number.
        giPatGenBaudIndex = giPatGenDataBitsIndex = giPatGenParityIndex = 2;
        giAstroProgramNumber = gintRecentEnergyMaster524_525_527_TimingNumber = -7;
        LoadRecentPatGenCommSettings(source);
        QCOMPARE(MakePatGenCommSettingsString(), firstUse);
        // Energy Master (18) keeps its timing number in its own global; the other makes use the
        // Astro program number.
        int* number = source == 18 ? &gintRecentEnergyMaster524_525_527_TimingNumber : &giAstroProgramNumber;
        QCOMPARE(*number, firstNumber == -1 ? -7 : firstNumber);
        SetDefaultPatGenCommSettings(source);
        QCOMPARE(MakePatGenCommSettingsString(), defaults);
        QCOMPARE(*number, defaultNumber == -1 ? -7 : defaultNumber);
    }

    void sourcesWithoutSettingsKeepThem_data()
    {
        QTest::addColumn<long>("source");
        QTest::newRow("PC") << 0L;
        QTest::newRow("manual") << 1L;
        QTest::newRow("Westar") << 17L;
    }
    void sourcesWithoutSettingsKeepThem()
    {
        QFETCH(long, source);
        // Indexes 5, 0 and 2 give "57600,o,7,1". For PC, manual and Westar, neither loading nor
        // defaults change that.
        giPatGenBaudIndex = 5;
        giPatGenDataBitsIndex = 0;
        giPatGenParityIndex = 2;
        LoadRecentPatGenCommSettings(source);
        SetDefaultPatGenCommSettings(source);
        QCOMPARE(MakePatGenCommSettingsString(), QString("57600,o,7,1"));
    }

    void settingsRoundTripPerMake_data()
    {
        QTest::addColumn<long>("source");
        QTest::addColumn<QString>("parityKey");
        QTest::addColumn<QString>("numberKey");
        // parityKey and numberKey are the keys each make writes under "Settings/". An empty
        // numberKey means the make stores no number.
        QTest::newRow("QD801") << 3L << "RecentQuantum802parity" << "";
        QTest::newRow("QD881") << 4L << "RecentQuantum882parity" << "";
        QTest::newRow("VG823") << 5L << "RecentAstro823parity" << "RecentAstro823ProgNo";
        // Source 6 saves parity under the 885 name but its program number under the 828 name.
        QTest::newRow("VG828") << 6L << "RecentAstro885parity" << "RecentAstro828ProgNo";
        QTest::newRow("VG835") << 7L << "RecentAstro835parity" << "RecentAstro835ProgNo";
        QTest::newRow("VG845") << 8L << "RecentAstro845parity" << "RecentAstro845ProgNo";
        QTest::newRow("VG848") << 9L << "RecentAstro848parity" << "RecentAstro848ProgNo";
        QTest::newRow("VG849") << 10L << "RecentAstro849parity" << "RecentAstro849ProgNo";
        QTest::newRow("VG857") << 11L << "RecentAstro857parity" << "RecentAstro857ProgNo";
        QTest::newRow("VG859") << 12L << "RecentAstro859parity" << "RecentAstro859ProgNo";
        QTest::newRow("VG870") << 13L << "RecentAstro870parity" << "RecentAstro870ProgNo";
        QTest::newRow("Chroma") << 14L << "RecentChromaVGparity" << "";
        QTest::newRow("Fluke") << 15L << "RecentFluke54200parity" << "";
        QTest::newRow("Leader") << 16L << "RecentLeaderLT447parity" << "";
        QTest::newRow("Energy Master") << 18L << "RecentEnergyMaster524_525_527parity"
                                       << "gintRecentEnergyMaster524_525_527_TimingNumber";
    }
    void settingsRoundTripPerMake()
    {
        QFETCH(long, source);
        QFETCH(QString, parityKey);
        QFETCH(QString, numberKey);
        geVideoSource = source;
        giPatGenBaudIndex = 1;
        giPatGenDataBitsIndex = 0;
        giPatGenParityIndex = 2;
        int* number = source == 18 ? &gintRecentEnergyMaster524_525_527_TimingNumber : &giAstroProgramNumber;
        *number = 1234;
        // Indexes are stored as decimal text, so parity index 2 appears as "2".
        SaveRecentPatGenCommSettings();
        QCOMPARE(store->values.value("Settings/" + parityKey), QString("2"));
        if (!numberKey.isEmpty())
            QCOMPARE(store->values.value("Settings/" + numberKey), QString("1234"));
        // No make writes a parity key with the 828 name.
        QVERIFY(!store->values.contains("Settings/RecentAstro828parity"));
        // Clearing the indexes and number before loading makes the reload visible: indexes 1, 0
        // and 2 read back as "4800,o,7,1".
        giPatGenBaudIndex = giPatGenDataBitsIndex = giPatGenParityIndex = 0;
        *number = 0;
        LoadRecentPatGenCommSettings(source);
        QCOMPARE(MakePatGenCommSettingsString(), QString("4800,o,7,1"));
        QCOMPARE(*number, numberKey.isEmpty() ? 0 : 1234);
    }

    void storedTextThatIsNotANumberReadsAsTheFirstUseValue()
    {
        // Stored text that is not a number, an empty value included, reads as the make's first-use
        // value. For VG870 that is program 1001 and "38400,n,8,1".
        store->values["Settings/RecentAstro870ProgNo"] = "abc";
        store->values["Settings/RecentAstro870baud"] = "";
        store->values["Settings/RecentAstro870commBits"] = "x1";
        long source = 13;
        LoadRecentPatGenCommSettings(source);
        QCOMPARE(giAstroProgramNumber, 1001);
        QCOMPARE(MakePatGenCommSettingsString(), QString("38400,n,8,1"));
    }

    void stepZeroReplyStoresTheSettingsAndSwitchesAutoHookupOn_data()
    {
        QTest::addColumn<long>("source");
        QTest::addColumn<bool>("initialized");
        // initialized says whether step 0 marks the hookup initialized: true for both Quantum Data
        // makes, false for Chroma.
        QTest::newRow("QD801") << 3L << true;
        QTest::newRow("QD881") << 4L << true;
        QTest::newRow("Chroma") << 14L << false;
    }
    void stepZeroReplyStoresTheSettingsAndSwitchesAutoHookupOn()
    {
        QFETCH(long, source);
        QFETCH(bool, initialized);
        ScriptedMessageSink sink;
        geVideoSource = source;
        store->values["Settings/VidHookupOnStartup"] = "False";  // the user had said No
        gbooFrmVidPatGenCommSetupIsOpen = true;
        openOnGenerator();
        giPatGenBaudIndex = 3;
        // A 3-byte reply to "*" runs step 0 once "abc" arrives, collected by the running timer.
        SendMSCommPatGenMsg("*", 3, 2, 0);
        sim->sendRaw("abc");
        QTRY_VERIFY(gbooVidHookupOnStartup);
        // Step 0 writes auto-hookup on to the store and sets the setup window's Yes button. It
        // also saves the current indexes under the make's keys, so baud index 3 appears as "3".
        QCOMPARE(store->values.value("Settings/VidHookupOnStartup"), QString("True"));
        QCOMPARE(gbooPatGenHookupInitialized, initialized);
        QVERIFY(VPGTraffic().btnYesVidOnStartup);
        const QString baudKey = source == 3 ? "RecentQuantum802baud"
                                : source == 4 ? "RecentQuantum882baud" : "RecentChromaVGbaud";
        QCOMPARE(store->values.value("Settings/" + baudKey), QString("3"));
    }

    // ---- the settings on the port ----

    void settingsReachThePort_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<int>("handshaking");
        QTest::addColumn<bool>("dtr");
        QTest::addColumn<bool>("rts");
        QTest::addColumn<int>("baud");
        // Handshaking 0 to 3 maps onto the simulator's flow control: 1 is software only, while 2
        // and 3 are hardware.
        QTest::newRow("2400, none") << "2400,n,8,1" << 0 << false << false << 2400;
        QTest::newRow("76800, RTS") << "76800,n,8,1" << 2 << true << true << 76800;
        QTest::newRow("9600 7 bits, XOn/XOff") << "9600,n,7,1" << 1 << true << false << 9600;
        QTest::newRow("38400 even, both") << "38400,e,8,1" << 3 << false << true << 38400;
        QTest::newRow("57600 odd") << "57600,o,7,1" << 0 << true << true << 57600;
    }
    void settingsReachThePort()
    {
        QFETCH(QString, settings);
        QFETCH(int, handshaking);
        QFETCH(bool, dtr);
        QFETCH(bool, rts);
        QFETCH(int, baud);
        ScriptedMessageSink sink;
        // Lines set before the port opens and settings applied after.
        QVERIFY(Port().setHandshaking(handshaking));
        Port().setDTREnable(dtr);
        Port().setRTSEnable(rts);
        giVPGCommPortNo = kPort;
        // With port number 3 and valid settings, the port opens without a message and the
        // simulator sees the baud.
        QVERIFY(OpenPatGenCommPortWithSettings(settings));
        QVERIFY(gbooVPGCommPortOpen);
        QCOMPARE(sink.count(), 0);
        QCOMPARE(sim->baudRate(), baud);
        QCOMPARE(sim->hardwareFlowControl(), handshaking >= 2);
        QCOMPARE(sim->softwareFlowControl(), handshaking == 1);
        // The port's line record keeps the last settings, handshaking and line states, plus a list
        // of the changes made.
        const SerialLineRecord& r = Port().lineRecord();
        QCOMPARE(r.settings, settings);
        QCOMPARE(r.handshaking, handshaking);
        QCOMPARE(r.dtr, dtr);
        QCOMPARE(r.rts, rts);
        QVERIFY(r.changes.contains("settings " + settings));

        // Applied again while open, and taken back to 9600 with no flow control.
        QVERIFY(Port().setSettings("9600,n,8,1"));
        QVERIFY(Port().setHandshaking(0));
        QCOMPARE(sim->baudRate(), 9600);
        QVERIFY(!sim->hardwareFlowControl());
        QVERIFY(Port().portOpen());
    }

    void handshakingOutsideItsRangeIsRefused()
    {
        // Only 0 to 3 are accepted. Both refusals leave the value 0 set by init.
        QVERIFY(!Port().setHandshaking(4));
        QVERIFY(!Port().setHandshaking(-1));
        QCOMPARE(Port().handshaking(), 0);
    }

    // ---- connect, sign-off, faults ----

    void autoHookupOpensTheStoredPortLoadsTheSettingsAndConnects()
    {
        ScriptedMessageSink sink;
        // Auto-hookup is on, with port 3 stored and Fluke (15) chosen. The stored baud index 1
        // loads as 4800.
        gbooVidHookupOnStartup = true;
        giVPGCommPortNo = kPort;
        geVideoSource = 15;
        store->values["Settings/RecentFluke54200baud"] = "1";
        giFlukeLastPattern = giFlukeLastVidaPercent = 5;
        gbooPatGenHookupInitialized = true;  // an earlier make's hook-up
        gintMScommColormtr1PortNo = -1;
        // Hooks up the colorimeter first, then opens the stored pattern generator port, loads the
        // make's settings and runs its connect.
        MainForm().HookUpColorimeterThenPatGen();
        QVERIFY(gbooVPGCommPortOpen);
        QCOMPARE(Port().devicePath(), sim->devicePath());
        QCOMPARE(MakePatGenCommSettingsString(), QString("4800,n,8,1"));
        QVERIFY(WaitForReceived(*sim, 6));
        QCOMPARE(sim->received(), QByteArray("*IDN?\n"));  // its connect ran
        // The Fluke connect sets both last-pattern values to 1000 and clears the hookup flag an
        // earlier make had left.
        QCOMPARE(giFlukeLastPattern, 1000);
        QCOMPARE(giFlukeLastVidaPercent, 1000);
        QVERIFY(!gbooPatGenHookupInitialized);
    }

    void connectingThePcScreenClosesThePort()
    {
        openOnGenerator();
        geVideoSource = 0;
        gbooFrmVidPatGenCommSetupIsOpen = true;
        // An old traffic line lets the test see the connect clear the list.
        VPGTraffic().addLine("old");
        // Gamut compare 3 is set only around the call and put back to 1 straight after, so later
        // tests see it unchanged.
        geNTSC_EBU_GamutCompare = 3;
        ConnectPatternGenerator();
        geNTSC_EBU_GamutCompare = 1;
        QVERIFY(!Port().portOpen());
        QVERIFY(!gbooVPGCommPortOpen);
        QVERIFY(VPGTraffic().listboxVPGsnoopComPortOutAndIn.isEmpty());
        QCOMPARE(giMaxVideoLevel, 236);
    }

    void signOffByMake_data()
    {
        QTest::addColumn<long>("source");
        QTest::addColumn<QByteArray>("signOff");
        // The single byte 0x04 is sent for Astro makes and Energy Master, a text command for
        // Leader, and nothing for Quantum Data, Chroma or Fluke.
        QTest::newRow("VG823") << 5L << QByteArray("\x04");
        QTest::newRow("VG870") << 13L << QByteArray("\x04");
        QTest::newRow("Energy Master") << 18L << QByteArray("\x04");
        QTest::newRow("Leader") << 16L << QByteArray("@COM,0\r\n");
        QTest::newRow("Quantum Data") << 4L << QByteArray();
        QTest::newRow("Chroma") << 14L << QByteArray();
        QTest::newRow("Fluke") << 15L << QByteArray();
    }
    void signOffByMake()
    {
        QFETCH(long, source);
        QFETCH(QByteArray, signOff);
        ScriptedMessageSink sink;
        geVideoSource = source;
        openOnGenerator();
        gbooPatGenHookupInitialized = true;
        gbooFrmVidPatGenCommSetupIsOpen = true;
        // Disconnect closes the port but keeps the port number and the initialized flag, and
        // resets the setup window's port selector text.
        DisconnectPatternGeneratorCommPort();
        QVERIFY(!Port().portOpen());
        QVERIFY(!gbooVPGCommPortOpen);
        QCOMPARE(giVPGCommPortNo, kPort);
        QVERIFY(gbooPatGenHookupInitialized);  // the sign-off leaves it
        QCOMPARE(VPGTraffic().ComboPatGenComm, QString("select comm port"));
        // 50 ms lets any sign-off bytes reach the simulator.
        RunFor(50);
        QCOMPARE(sim->received(), signOff);
        QCOMPARE(sink.count(), 0);
    }

    void vanishedGeneratorClearsTheOpenFlag()
    {
        ScriptedMessageSink sink;
        openOnGenerator();
        // The device disappears under the open port. The flag is cleared later, so QTRY_VERIFY
        // waits for it.
        sim->vanish();
        QTRY_VERIFY(!gbooVPGCommPortOpen);
        QVERIFY(!Port().portOpen());
        // The simulator is restarted and Comm3 remapped to its device path for the tests that
        // follow.
        QVERIFY(sim->start());
        store->values["Ports/Comm3"] = sim->devicePath();
    }

    void closingThePortAnywhereClearsTheOpenFlag()
    {
        openOnGenerator();
        // Closing the port object directly clears the open flag at once.
        Port().setPortOpen(false);
        QVERIFY(!gbooVPGCommPortOpen);
    }

    void colorimeterTakingThePortClearsTheLink()
    {
        ScriptedMessageSink sink;
        // The queued answer replies Yes to the question about letting the colorimeter take the
        // port.
        sink.queue(vbYes);
        openOnGenerator();
        // A reply is awaited when the user lets the colorimeter take the port: the exchange
        // ends quietly, as a Disconnect ends it.
        sim->setSilent(true);
        // The simulator is silent, so the 1-byte reply never comes and the timer stays active.
        SendMSCommPatGenMsg("Q", 1, 2, 0);
        QVERIFY(MainForm().tmrPatGenCommMsgAccum->isActive());
        // The colorimeter takes Comm3. The timer stops and the link closes, and 300 ms later no
        // not-responding report has appeared.
        MainForm().TryQColorimeterCommPort(kPort);
        QVERIFY(!MainForm().tmrPatGenCommMsgAccum->isActive());
        QVERIFY(!gbooVPGCommPortOpen);
        QVERIFY(!Port().portOpen());
        RunFor(300);
        QCOMPARE(sink.count(), 1);   // the question only
        sim->setSilent(false);
        // Closes the colorimeter port and resets the link state so later tests start with Comm3
        // free.
        MainForm().If_MSCommColormtr1_IsOpenThenCloseIt();
        ResetLinkState();
    }

    void namesAndStatusLine_data()
    {
        QTest::addColumn<long>("source");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("initialized");
        QTest::addColumn<QString>("status");
        // The status is "Video Control: " and the make's name, then " comm N" and OK or NOT when
        // the port is open. The PC source and a closed port show the name only, and Fluke's empty
        // name leaves two spaces.
        QTest::newRow("PC, port open") << 0L << true << true << "Video Control: PC Monitor Video";
        QTest::newRow("VG870 OK") << 13L << true << true << "Video Control: Astro VG870 comm 3 OK";
        QTest::newRow("QD NOT") << 4L << true << false << "Video Control: Quantum Data VG881/882 comm 3 NOT";
        QTest::newRow("closed") << 9L << false << true << "Video Control: Astro VG848";
        QTest::newRow("Fluke") << 15L << true << false << "Video Control:  comm 3 NOT";
    }
    void namesAndStatusLine()
    {
        QFETCH(long, source);
        QFETCH(bool, open);
        QFETCH(bool, initialized);
        QFETCH(QString, status);
        geVideoSource = source;
        // The flags are set directly rather than by opening the port, so the open flag is cleared
        // again at the end.
        gbooVPGCommPortOpen = open;
        giVPGCommPortNo = kPort;
        gbooPatGenHookupInitialized = initialized;
        ShowVideoControlStatus();
        QCOMPARE(gstrVideoControlStatus, status);
        gbooVPGCommPortOpen = false;
    }

    // Last: the main window's unload ends the program's state.
    void exitSendsEotOnlyForAnAstro_data()
    {
        QTest::addColumn<long>("source");
        QTest::addColumn<QByteArray>("sent");
        // At exit only the Astro row (9) writes 0x04. Energy Master and Leader, which do sign off
        // on Disconnect, send nothing here.
        QTest::newRow("Energy Master") << 18L << QByteArray();
        QTest::newRow("Leader") << 16L << QByteArray();
        QTest::newRow("VG848") << 9L << QByteArray("\x04");
    }
    void exitSendsEotOnlyForAnAstro()
    {
        QFETCH(long, source);
        QFETCH(QByteArray, sent);
        ScriptedMessageSink sink;
        geVideoSource = source;
        openOnGenerator();
        // Form_Unload also closes the port and clears the open flag.
        MainForm().Form_Unload();
        RunFor(50);
        QCOMPARE(sim->received(), sent);
        QVERIFY(!Port().portOpen());
        QVERIFY(!gbooVPGCommPortOpen);
    }
};

// Qt Test runs the private slots in declaration order, calling init and cleanup around each test
// function, so the unload test runs after all the others.
QTEST_MAIN(TestPatGenLink)
#include "tst_patgenlink.moc"
