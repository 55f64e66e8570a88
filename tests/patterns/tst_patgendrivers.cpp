// Test colours through every video source but the Astro: the makes' hook-ups and colour
// commands against their simulated generators on a pseudo-terminal, and the services the
// test windows call.
#include "calmake/FormCalFileMakeGeneral.h"
#include "colour/modGammaCode.h"
#include "gamma/frmMeasGamma.h"
#include "logging/frmContrastRatio.h"
#include "patterns/frmMeasPanel.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "patterns/frmVidPatGenCommSetup.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/MessageSink.h"
#include "platform/SerialPort.h"
#include "sim/SimChroma.h"
#include "sim/SimEnergyMaster.h"
#include "sim/SimFluke.h"
#include "sim/SimLeader.h"
#include "sim/SimQuantumData.h"
#include "support/PatGenSupport.h"
#include "support/TestSupport.h"

#include <QTimer>
#include <QtTest>

using namespace patgen;

namespace {

// Both helpers reach objects owned by the main form, which initTestCase builds by calling
// MainForm() before any test runs.
SerialPort& Port() { return *MainForm().MSCommPatGen; }
// This is the timer that accumulates messages. The tests treat it going inactive as the sign that
// a reply the link was waiting for has been collected and handled.
QTimer* Accum() { return MainForm().tmrPatGenCommMsgAccum; }

using Levels = std::array<int, 3>;

// This is the Chroma program expected after the hook-up when geChromaPattern is 2. It is also what
// the simulator holds after an accepted hook-up in chromaHookupReplies.
const QByteArray kChromaFullField =
    "color form gray;back 255;fore 255;positive;blink off;special pat type 0;clr draw;enable;";
// This is the program expected for geChromaPattern 3, which names a stored pattern and defines its
// draw steps. The colours rows for this pattern expect no colour bytes at all.
const QByteArray kChromaGeneral =
    "pat name \"GENERAL-1\";color form norm;back 0;fore 15;positive;blink off;special pat type 0;clr draw;"
    "def draw 1 x-hatch 4;def draw 2 cir 1;def draw 3 mark 1;def draw 4 colorb 3;def draw 5 dot 1;"
    "def draw 6 str 1;def draw 7 str 5;enable;";

// Holds one call seen by the notice watcher set in initTestCase: the window addressed, the
// procedure asked for, and its argument text.
struct Notice {
    QString window, procedure, detail;
    // The defaulted equality lets QCOMPARE check whole QList<Notice> values, element by element
    // and in order.
    bool operator==(const Notice&) const = default;
};

} // namespace

// Registers Levels with Qt's meta-type system, which QTest::addColumn and QFETCH need for a column
// type Qt does not know.
Q_DECLARE_METATYPE(Levels)

class TestPatGenDrivers : public QObject {
    Q_OBJECT
    MemorySettings* store = nullptr;
    // These are the simulated generators, one per make. They are created and started once in
    // initTestCase and reset before each test.
    SimQuantumData* qd = nullptr;
    SimChroma* chroma = nullptr;
    SimFluke* fluke = nullptr;
    SimLeader* leader = nullptr;
    SimEnergyMaster* em = nullptr;
    // Holds the names of windows the code under test asked to open, as captured by
    // CloseNextSetupWindow; init clears it.
    QStringList windowRequests;
    // Holds every notice recorded since the last init, in call order.
    QList<Notice> notices;

    // Maps a video source number to its simulator. Sources 3 and 4 share the Quantum Data one, and
    // any other number also falls back to it, so choose always gets a generator.
    SimPatGen* generatorFor(long source)
    {
        switch (source) {
        case 3:
        case 4: return qd;
        case 14: return chroma;
        case 15: return fluke;
        case 16: return leader;
        case 18: return em;
        default: return qd;
        }
    }


    // The source chosen, its generator on "Comm3", its remembered settings loaded.
    SimPatGen& choose(long source)
    {
        // ResetLink runs before the globals are set, so the port number and remembered settings
        // below apply to a freshly reset link for this generator.
        SimPatGen& g = *generatorFor(source);
        ResetLink(*store, g);
        geVideoSource = source;
        giVPGCommPortNo = kPort;
        // Reads the make's remembered port settings once source and port are set. The hookups test
        // later checks that the port's settings equal MakePatGenCommSettingsString().
        LoadRecentPatGenCommSettings(source);
        return g;
    }

    // Connects and waits until the hook-up's reply has been handled.
    void connectAndWait()
    {
        // Sends the hook-up, then polls until the accumulator stops. The test fails after QTRY's
        // default time-out if the reply is never handled.
        ConnectPatternGenerator();
        QTRY_VERIFY(!Accum()->isActive());
    }

private slots:
    void initTestCase()
    {
        // The run gets its own temporary environment before any simulator or form is built.
        UseTemporaryEnvironment();
        store = new MemorySettings;
        qd = new SimQuantumData;
        chroma = new SimChroma;
        fluke = new SimFluke;
        leader = new SimLeader;
        em = new SimEnergyMaster;
        // A simulator that fails to start fails initTestCase, with that simulator's own error text
        // in the message.
        for (SimPatGen* g : std::initializer_list<SimPatGen*>{qd, chroma, fluke, leader, em})
            QVERIFY2(g->start(), qPrintable(g->errorString()));
        // Builds the main form, with its port and timer, once, before any test reaches them.
        MainForm();
        // Records every window notice so tests can compare what each window would have been told.
        SetVideoNoticeWatcher([this](const QString& w, const QString& p, const QString& d) { notices.append({w, p, d}); });
    }
    void cleanupTestCase()
    {
        // The watcher captures this, so it is cleared first. The port is then closed before the
        // simulators behind it are deleted.
        SetVideoNoticeWatcher({});
        Port().setPortOpen(false);
        delete qd;
        delete chroma;
        delete fluke;
        delete leader;
        delete em;
        delete store;
    }
    void init()
    {
        // Every simulator is reset, not only the one a test used, because several tests change
        // make or fault state.
        qd->reset();
        chroma->reset();
        fluke->reset();
        leader->reset();
        em->reset();
        // Puts the link back on the Quantum Data simulator. Tests that never call choose, such as
        // westarScalesToItsLevelCount, check that simulator for stray bytes.
        ResetLink(*store, *qd);
        windowRequests.clear();
        notices.clear();
        // The window-open flags decide which notices are sent, so each test starts with every
        // window closed.
        gbooFrmMeasPanelIsOpen = gbooFrmMeasGammaOpen = gbooFrmContrastRatioIsOpen = false;
        gbooFormCalFileMakeGeneralIsOpen = false;
        // These are the defaults the level-count rows rely on; for example, the Westar row expects
        // the 64 set here.
        giMaxNumberOfWestarVideoLevels = 64;
        geNTSC_EBU_GamutCompare = 1;
    }
    void cleanup()
    {
        // Stopping the timer keeps a reply still being collected from being handled during the
        // next test.
        Accum()->stop();
        // Tests that set the setup-window flag leave it set, so it is cleared here to keep the
        // save-only-while-open rule from carrying over.
        gbooFrmVidPatGenCommSetupIsOpen = false;
        gbooFrmMeasPanelIsOpen = gbooFrmMeasGammaOpen = gbooFrmContrastRatioIsOpen = false;
        gbooFormCalFileMakeGeneralIsOpen = false;
    }

    // ---- hook-ups ----

    void hookups_data()
    {
        // Each row gives a source and Chroma pattern, the exact bytes the generator must receive
        // on connect, and the DTR/RTS/handshaking state. It also gives the key the baud is saved
        // under and the status line expected.
        QTest::addColumn<long>("source");
        QTest::addColumn<long>("pattern");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("lines");  // DTR, RTS, handshaking
        QTest::addColumn<QString>("baudKey");
        QTest::addColumn<QString>("status");
        QTest::newRow("QD801") << 3L << 0L << QByteArray("IMGL FLAT; IMGU; FRGB 255\r") << "off off 0"
                               << "RecentQuantum802baud" << "Video Control: Quantum Data VG801/802 comm 3 OK";
        QTest::newRow("QD881") << 4L << 0L << QByteArray("IMGL FLAT; IMGU; FRGB 255\r") << "off off 0"
                               << "RecentQuantum882baud" << "Video Control: Quantum Data VG881/882 comm 3 OK";
        QTest::newRow("Chroma full field") << 14L << 2L << QByteArray(SimChroma::kHookup) + kChromaFullField
                                           << "on on 2" << "RecentChromaVGbaud" << "Video Control: Chroma VG comm 3 NOT";
        QTest::newRow("Chroma GENERAL-1") << 14L << 3L << QByteArray(SimChroma::kHookup) + kChromaGeneral << "on on 2"
                                          << "RecentChromaVGbaud" << "Video Control: Chroma VG comm 3 NOT";
        QTest::newRow("Fluke") << 15L << 0L << QByteArray("*IDN?\n") << "off off 0" << "RecentFluke54200baud"
                               << "Video Control:  comm 3 NOT";
        QTest::newRow("Leader") << 16L << 0L << QByteArray("@COM,1\r\n") << "off off 2" << "RecentLeaderLT447baud"
                                << "Video Control:  comm 3 NOT";
        QTest::newRow("Energy Master") << 18L << 0L << QByteArray("\x05\x02\x09" "035003\x03")
                                       << "on on 0" << "RecentEnergyMaster524_525_527baud"
                                       << "Video Control: EnergyMaster524_525_527 comm 3 OK";
    }
    void hookups()
    {
        QFETCH(long, source);
        QFETCH(long, pattern);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, lines);
        QFETCH(QString, baudKey);
        QFETCH(QString, status);
        ScriptedMessageSink sink;
        SimPatGen& g = choose(source);
        geChromaPattern = pattern;
        // Set beforehand to show the hook-up does not depend on this flag being cleared first.
        gbooPatGenHookupInitialized = true;  // an earlier make's
        gbooFrmVidPatGenCommSetupIsOpen = true;
        // Starts false so the check below proves that a successful connect turns it on.
        store->values["Settings/VidHookupOnStartup"] = "False";
        connectAndWait();
        // Waits until at least the expected byte count has arrived. The short run after it gives
        // any further bytes time to show up before the exact comparison.
        QVERIFY(WaitForReceived(g, int(bytes.size())));
        RunFor(20);
        QCOMPARE(g.received(), bytes);
        QCOMPARE(g.unexpected(), QList<QByteArray>());
        const SerialLineRecord& r = Port().lineRecord();
        // Formats the line state as text such as "on on 2", so one column holds DTR, RTS and
        // handshaking together.
        QCOMPARE(QStringLiteral("%1 %2 %3").arg(r.dtr ? "on" : "off", r.rts ? "on" : "off").arg(r.handshaking), lines);
        QCOMPARE(r.settings, MakePatGenCommSettingsString());
        QVERIFY(store->values.contains("Settings/" + baudKey));
        QCOMPARE(store->values.value("Settings/VidHookupOnStartup"), QString("True"));
        QCOMPARE(gstrVideoControlStatus, status);
        QCOMPARE(sink.count(), 0);
        if (source == 14)
            QCOMPARE(VPGTraffic().textChromaSuccess, QString("Chroma Connected"));
        if (source == 16)
            QVERIFY(leader->remote());
        // Only the Energy Master row checks the simulator's timing. Its value 35 appears as "035"
        // inside that row's expected bytes.
        if (source == 18) {
            QCOMPARE(em->timing(), 35);
            QCOMPARE(VPGTraffic().TextEnergyMasterInitialized, QString("Hookup response received."));
        }
    }

    // Runs the Energy Master hook-up with the setup-window flag left false. The timing and status
    // are set as usual, but no baud is saved, whereas the hookups row saves it with the window
    // open.
    void energyMasterSavesOnlyWhileTheSetupWindowIsOpen()
    {
        ScriptedMessageSink sink;
        choose(18);
        // The remembered timing number 7 is expected on the wire zero-padded to three digits, as
        // "007".
        gintRecentEnergyMaster524_525_527_TimingNumber = 7;
        connectAndWait();
        QVERIFY(WaitForReceived(*em, 10));
        RunFor(20);
        QCOMPARE(em->timing(), 7);
        // mid(1) skips the single byte sent first, which energyMasterSendsNoColourBeforeItsAck
        // shows goes out before any reply.
        QCOMPARE(em->received().mid(1), QByteArray("\x02\x09" "007003\x03"));
        QVERIFY(gbooPatGenHookupInitialized);
        QVERIFY(!store->values.contains("Settings/RecentEnergyMaster524_525_527baud"));
        QCOMPARE(gstrVideoControlStatus, QString("Video Control: EnergyMaster524_525_527 comm 3 OK"));
    }

    void connectWithoutAUsablePortSaysSo_data()
    {
        QTest::addColumn<long>("source");
        QTest::addColumn<QString>("message");
        QTest::newRow("QD") << 4L << "First select the comm port for the VG";
        QTest::newRow("Chroma") << 14L << "First select the comm port for the VG";
        QTest::newRow("Energy Master") << 18L << "First select the comm port for the EnergyMaster Video Generator";
    }
    // Each row expects the same first message, then a second one that differs by make.
    void connectWithoutAUsablePortSaysSo()
    {
        QFETCH(long, source);
        QFETCH(QString, message);
        ScriptedMessageSink sink;
        choose(source);
        // Port 0, set after choose, is a port number the connect does not recognise. It must show
        // two messages and never start waiting for a reply.
        giVPGCommPortNo = 0;
        ConnectPatternGenerator();
        QCOMPARE(sink.texts(),
                 (QStringList{"The Comm Port Selected for the Pattern Generator is not recognized", message}));
        QVERIFY(!Accum()->isActive());
    }

    // ---- colours ----

    void colours_data()
    {
        // Rows give the source, the Chroma pattern, the colour asked and the exact bytes expected,
        // where an empty value means nothing may be sent. They also give the levels the simulator
        // then shows, with -1 where none are reported.
        QTest::addColumn<long>("source");
        QTest::addColumn<long>("pattern");
        QTest::addColumn<Levels>("rgb");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Levels>("shown");
        QTest::newRow("QD red") << 4L << 0L << Levels{255, 0, 0} << QByteArray("FRGB  255 0 0\r") << Levels{255, 0, 0};
        QTest::newRow("QD black") << 3L << 0L << Levels{0, 0, 0} << QByteArray("FRGB  0 0 0\r") << Levels{0, 0, 0};
        // The Chroma rows send one level, the largest of the three: as "fore" for patterns 0 and
        // 1, and as "back" for pattern 2. Each zero channel is turned off, so purple 200,0,100 is
        // shown as 200,0,200.
        QTest::newRow("Chroma red, discs") << 14L << 0L << Levels{200, 0, 0}
                                           << QByteArray("fore 200;enable;dummy;green off;blue off;")
                                           << Levels{200, 0, 0};
        QTest::newRow("Chroma red, full field") << 14L << 2L << Levels{200, 0, 0}
                                                << QByteArray("back 200;enable;dummy;green off;blue off;")
                                                << Levels{200, 0, 0};
        QTest::newRow("Chroma grey, rectangles") << 14L << 1L << Levels{90, 90, 90}
                                                 << QByteArray("fore 90;enable;dummy;") << Levels{90, 90, 90};
        QTest::newRow("Chroma black") << 14L << 0L << Levels{0, 0, 0} << QByteArray("fore 0;enable;dummy;")
                                      << Levels{0, 0, 0};
        QTest::newRow("Chroma magenta") << 14L << 0L << Levels{255, 0, 255}
                                        << QByteArray("fore 255;enable;dummy;green off;") << Levels{255, 0, 255};
        QTest::newRow("Chroma purple") << 14L << 2L << Levels{200, 0, 100}
                                       << QByteArray("back 200;enable;dummy;green off;") << Levels{200, 0, 200};
        QTest::newRow("Chroma blue") << 14L << 0L << Levels{0, 0, 90}
                                     << QByteArray("fore 90;enable;dummy;red off;green off;") << Levels{0, 0, 90};
        QTest::newRow("Chroma cyan") << 14L << 0L << Levels{0, 120, 60}
                                     << QByteArray("fore 120;enable;dummy;red off;") << Levels{0, 120, 120};
        // Patterns 3 and 4 take no colour command at all.
        QTest::newRow("Chroma GENERAL-1") << 14L << 3L << Levels{200, 0, 0} << QByteArray() << Levels{-1, -1, -1};
        QTest::newRow("Chroma SMPTE") << 14L << 4L << Levels{200, 0, 0} << QByteArray() << Levels{-1, -1, -1};
        // Each Fluke row sends one pure pattern and an amplitude percent. Yellow and magenta come
        // out as pure green and pure red.
        QTest::newRow("Fluke yellow") << 15L << 0L << Levels{255, 255, 0} << QByteArray("PAT PUR_G\nVIDA 100\n")
                                      << Levels{0, 255, 0};
        QTest::newRow("Fluke magenta") << 15L << 0L << Levels{255, 0, 255} << QByteArray("PAT PUR_R\nVIDA 100\n")
                                       << Levels{255, 0, 0};
        QTest::newRow("Fluke grey 128") << 15L << 0L << Levels{128, 128, 128} << QByteArray("PAT PUR_W\nVIDA 50\n")
                                        << Levels{127, 127, 127};  // 50 % of 255
        // 254 of 255 is 99.6 %, sent as 99, and the simulator shows 99 % of 255 as 252. Likewise,
        // 128 is sent as 50 and shown as 127.
        QTest::newRow("Fluke blue 254") << 15L << 0L << Levels{0, 0, 254} << QByteArray("PAT PUR_BLU\nVIDA 99\n")
                                        << Levels{0, 0, 252};
        QTest::newRow("Fluke black") << 15L << 0L << Levels{0, 0, 0} << QByteArray("PAT PUR_W\nVIDA 0\n")
                                     << Levels{0, 0, 0};
        // Energy Master rows carry all three levels, each zero-padded to three digits; for
        // example, 7,0,10 is sent as "007000010".
        QTest::newRow("Energy Master white") << 18L << 0L << Levels{255, 255, 255}
                                             << QByteArray("\x02\x98" "255255255\x03") << Levels{255, 255, 255};
        QTest::newRow("Energy Master dark red") << 18L << 0L << Levels{7, 0, 10}
                                                << QByteArray("\x02\x98" "007000010\x03") << Levels{7, 0, 10};
        QTest::newRow("Leader") << 16L << 0L << Levels{255, 0, 0} << QByteArray() << Levels{-1, -1, -1};
    }
    void colours()
    {
        QFETCH(long, source);
        QFETCH(long, pattern);
        QFETCH(Levels, rgb);
        QFETCH(QByteArray, bytes);
        QFETCH(Levels, shown);
        ScriptedMessageSink sink;
        SimPatGen& g = choose(source);
        QVERIFY(OpenOnGenerator());
        geChromaPattern = pattern;
        gbooPatGenHookupInitialized = true;
        // Moves the Fluke's remembered last values away from any colour asked here, so both Fluke
        // lines are expected rather than skipped as repeats.
        giFlukeLastPattern = giFlukeLastVidaPercent = 1000;
        SetExternalPatGenColor(rgb[0], rgb[1], rgb[2]);
        if (!bytes.isEmpty())
            QVERIFY(WaitForReceived(g, int(bytes.size())));
        // The Chroma answers each colour command. Waiting for the timer to stop makes sure that
        // reply was handled before the bytes and levels are compared.
        if (source == 14 && !bytes.isEmpty())
            QTRY_VERIFY(!Accum()->isActive());  // its 3-byte reply collected
        // Gives extra time so that any bytes sent after the expected ones would appear in
        // received().
        RunFor(30);
        QCOMPARE(g.received(), bytes);
        QCOMPARE(g.unexpected(), QList<QByteArray>());
        // Stays -1 for sources whose simulator reports no levels, such as the Leader, matching
        // their rows.
        Levels now{-1, -1, -1};
        if (source == 3 || source == 4)
            now = qd->shown();
        else if (source == 14)
            now = chroma->shown();
        else if (source == 15)
            now = fluke->shown();
        else if (source == 18)
            now = em->shown();
        QCOMPARE(now, shown);
        QCOMPARE(sink.count(), 0);
    }

    // After a connect, the Fluke drops a command that would repeat what it last sent. The same
    // colour sends nothing, and 255,0,100 is still pure red at 100 %. 128,0,0 changes only the
    // amplitude, so only the VIDA line is sent.
    void flukeSkipsRepeats()
    {
        ScriptedMessageSink sink;
        choose(15);
        connectAndWait();
        fluke->clearReceived();
        SetExternalPatGenColor(255, 0, 0);
        // 19 bytes is the length of "PAT PUR_R\nVIDA 100\n".
        QVERIFY(WaitForReceived(*fluke, 19));
        QCOMPARE(fluke->received(), QByteArray("PAT PUR_R\nVIDA 100\n"));
        fluke->clearReceived();
        SetExternalPatGenColor(255, 0, 0);
        SetExternalPatGenColor(255, 0, 100);  // still red at 100 %
        SetExternalPatGenColor(128, 0, 0);    // only the amplitude
        // 8 bytes is the length of "VIDA 50\n". The run afterwards shows that nothing else
        // followed.
        QVERIFY(WaitForReceived(*fluke, 8));
        RunFor(30);
        QCOMPARE(fluke->received(), QByteArray("VIDA 50\n"));
        // A new connect sends both lines again.
        connectAndWait();
        fluke->clearReceived();
        SetExternalPatGenColor(128, 0, 0);
        // 18 bytes is "PAT PUR_R\nVIDA 50\n". The reconnect forgot the last pattern and percent,
        // so both lines go out even though the colour is unchanged.
        QVERIFY(WaitForReceived(*fluke, 18));
        QCOMPARE(fluke->received(), QByteArray("PAT PUR_R\nVIDA 50\n"));
    }

    // The silent simulator never answers the hook-up's first byte, and a colour asked meanwhile
    // must not be sent. After 50 ms, only that one byte has arrived.
    void energyMasterSendsNoColourBeforeItsAck()
    {
        ScriptedMessageSink sink;
        choose(18);
        em->setSilent(true);
        ConnectPatternGenerator();
        QVERIFY(WaitForReceived(*em, 1));
        SetExternalPatGenColor(255, 255, 255);
        RunFor(50);
        QCOMPARE(em->received(), QByteArray("\x05"));
    }

    void quantumDataGreyPurgesInputFirst()
    {
        ScriptedMessageSink sink;
        choose(4);
        QVERIFY(OpenOnGenerator());
        // The simulator puts 5 stale bytes into the port's input before a grey is asked.
        qd->sendRaw("stale");
        QVERIFY(WaitForInput(5));
        SetExternalPatGenBrightness(128);
        // The grey call empties the port's input before returning, so the count is checked at once
        // without waiting.
        QCOMPARE(Port().inBufferCount(), 0);
        QVERIFY(WaitForReceived(*qd, 9));
        // A grey uses the one-level form "FRGB 128\r", unlike the three-level form in the colours
        // rows.
        QCOMPARE(qd->received(), QByteArray("FRGB 128\r"));
        QCOMPARE(qd->shown(), (Levels{128, 128, 128}));
        qd->clearReceived();
        SetExternalPatGenBrightness(0);
        QVERIFY(WaitForReceived(*qd, 7));
        QCOMPARE(qd->received(), QByteArray("FRGB 0\r"));
    }

    void greyThroughEachMake_data()
    {
        // Each row is a make's form of grey 77. The Chroma gets one level, and the Fluke the white
        // pattern at 30 % (77 of 255 is 30.2 %). The Energy Master gets three copies of "077".
        QTest::addColumn<long>("source");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("Chroma") << 14L << QByteArray("fore 77;enable;dummy;");
        QTest::newRow("Fluke") << 15L << QByteArray("PAT PUR_W\nVIDA 30\n");
        QTest::newRow("Energy Master") << 18L << QByteArray("\x02\x98" "077077077\x03");
    }
    void greyThroughEachMake()
    {
        QFETCH(long, source);
        QFETCH(QByteArray, bytes);
        ScriptedMessageSink sink;
        SimPatGen& g = choose(source);
        QVERIFY(OpenOnGenerator());
        // Marks the hook-up as done without running it, as the colours test does.
        gbooPatGenHookupInitialized = true;
        SetExternalPatGenBrightness(77);
        QVERIFY(WaitForReceived(g, int(bytes.size())));
        QCOMPARE(g.received(), bytes);
    }

    // ---- the Chroma queue ----

    void chromaQueueKeepsTheLatestColour()
    {
        // While the simulator holds replies, the first colour goes out and waits for its reply.
        // Each later colour replaces the single queued message, so 20 is never sent.
        ScriptedMessageSink sink;
        choose(14);
        QVERIFY(OpenOnGenerator());
        chroma->setHolding(true);
        SetExternalPatGenColor(10, 10, 10);
        SetExternalPatGenColor(20, 20, 20);
        SetExternalPatGenColor(30, 30, 30);
        QCOMPARE(gstrChromaQueuedColorMsg, QByteArray("fore 30;enable;dummy;"));
        QTRY_COMPARE(chroma->heldCount(), 1);
        QCOMPARE(chroma->received(), QByteArray("fore 10;enable;dummy;"));
        chroma->setHolding(false);
        // Releasing the held reply lets the queued 30 follow. Once its own reply is handled, the
        // queue is empty.
        chroma->release();
        QTRY_COMPARE(chroma->colourCommands().size(), 2);
        QTRY_VERIFY(!Accum()->isActive());
        QCOMPARE(chroma->colourCommands(),
                 (QList<QByteArray>{"fore 10;enable;dummy;", "fore 30;enable;dummy;"}));
        QCOMPARE(chroma->shown(), (Levels{30, 30, 30}));
        QVERIFY(gstrChromaQueuedColorMsg.isEmpty());
        QCOMPARE(sink.count(), 0);
    }

    void chromaColourAskedDuringTheHookupIsShownInTurn()
    {
        ScriptedMessageSink sink;
        choose(14);
        geChromaPattern = 0;
        ConnectPatternGenerator();  // the hook-up reply is awaited
        // This colour is asked while the hook-up reply is still awaited, so it is only queued. It
        // is sent once that reply has been handled.
        SetExternalPatGenColor(10, 10, 10);
        QCOMPARE(gstrChromaQueuedColorMsg, QByteArray("fore 10;enable;dummy;"));
        QTRY_VERIFY(!Accum()->isActive());
        SetExternalPatGenColor(20, 20, 20);
        QTRY_VERIFY(!Accum()->isActive());
        RunFor(50);
        // value() at the last index checks the final colour command; on an empty list it yields an
        // empty array, so the comparison fails instead of crashing.
        QCOMPARE(chroma->colourCommands().value(chroma->colourCommands().size() - 1), QByteArray("fore 20;enable;dummy;"));
        QCOMPARE(chroma->shown(), (Levels{20, 20, 20}));
        QVERIFY(gstrChromaQueuedColorMsg.isEmpty());
        QCOMPARE(sink.count(), 0);
    }

    void chromaColourQueuedBeforeARefusedHookupIsDropped()
    {
        // A mixed-case hook-up reply is refused, as chromaHookupReplies shows. The colour queued
        // while waiting for that reply is then discarded rather than sent.
        ScriptedMessageSink sink;
        choose(14);
        chroma->setHookupReply(SimChroma::HookupReply::Mixed);
        ConnectPatternGenerator();
        SetExternalPatGenColor(10, 10, 10);
        QTRY_VERIFY(!Accum()->isActive());
        QVERIFY(gstrChromaQueuedColorMsg.isEmpty());
        RunFor(30);
        QVERIFY(chroma->colourCommands().isEmpty());
    }

    // A colour still queued when the user signs off belongs to that connection: the sign-off
    // abandons the awaited reply quietly, and the next hook-up shows no colour nobody asked.
    void chromaSignOffDropsTheQueuedColour()
    {
        ScriptedMessageSink sink;
        choose(14);
        geChromaPattern = 0;
        connectAndWait();
        SetExternalPatGenColor(255, 0, 0);
        QTRY_VERIFY(!Accum()->isActive());
        // From here replies are held, so green waits on its reply. Blue and yellow only replace
        // the queued message, leaving yellow queued with blue turned off.
        chroma->setHolding(true);
        SetExternalPatGenColor(0, 255, 0);
        SetExternalPatGenColor(0, 0, 255);
        SetExternalPatGenColor(255, 255, 0);
        QCOMPARE(gstrChromaQueuedColorMsg, QByteArray("fore 255;enable;dummy;blue off;"));
        QTRY_COMPARE(chroma->heldCount(), 1);
        // Disconnecting while a reply is held must show no message, even after the 200 ms run.
        DisconnectPatternGeneratorCommPort();
        RunFor(200);
        QCOMPARE(sink.texts(), QStringList{});
        QVERIFY(!Accum()->isActive());
        // The reset clears what the simulator received and its holding state, so the reconnect is
        // checked from scratch.
        chroma->reset();
        connectAndWait();
        RunFor(100);
        // Only the hook-up and the pattern-0 program arrive; the queued yellow is not sent on the
        // new connection.
        QCOMPARE(chroma->received(), QByteArray(SimChroma::kHookup)
                                         + "color form gray;back 0;fore 255;positive;blink off;special pat type 0;"
                                           "clr draw;def draw 1 cir 2;enable;");
        QCOMPARE(chroma->colourCommands(), QList<QByteArray>{});
        QCOMPARE(sink.texts(), QStringList{});
    }

    // With the reply never released, the wait ends within 6 s. The link reports the generator as
    // not responding, closes the port, and asks once for the setup window.
    void chromaReplyHeldPastItsTimeOutGivesTheLinksReport()
    {
        ScriptedMessageSink sink;
        choose(14);
        QVERIFY(OpenOnGenerator());
        chroma->setHolding(true);
        // Captures the next request to open the setup window into windowRequests.
        CloseNextSetupWindow(windowRequests);
        SetExternalPatGenColor(10, 10, 10);
        QTRY_VERIFY_WITH_TIMEOUT(sink.count() >= 1, 6000);
        QTRY_VERIFY(!windowRequests.isEmpty());
        QVERIFY(sink.texts().at(0).contains("The Pattern Generator is not responding."));
        QVERIFY(!gbooVPGCommPortOpen);
        QCOMPARE(windowRequests, QStringList{"frmVidPatGenCommSetup"});
    }

    // ---- bad replies ----

    void chromaHookupReplies_data()
    {
        // Each row pairs a hook-up reply form with whether it must be accepted. Lower case, upper
        // case and a reply with a leading zero byte are taken; mixed case and a short reply are
        // not.
        QTest::addColumn<int>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("lower") << int(SimChroma::HookupReply::Lower) << true;
        QTest::newRow("upper") << int(SimChroma::HookupReply::Upper) << true;
        QTest::newRow("leading 0x00") << int(SimChroma::HookupReply::LeadingZero) << true;
        QTest::newRow("mixed case") << int(SimChroma::HookupReply::Mixed) << false;
        QTest::newRow("short") << int(SimChroma::HookupReply::Short) << false;
    }
    void chromaHookupReplies()
    {
        QFETCH(int, reply);
        QFETCH(bool, accepted);
        ScriptedMessageSink sink;
        choose(14);
        geChromaPattern = 2;
        chroma->setHookupReply(SimChroma::HookupReply(reply));
        // With the setup flag set, an accepted hook-up saves the baud that is checked below.
        gbooFrmVidPatGenCommSetupIsOpen = true;
        ConnectPatternGenerator();
        // A short reply never reaches its count: the link's time-out ends it.
        if (reply == int(SimChroma::HookupReply::Short)) {
            // The setup window counts as open here, so the link does not open it again.
            QTRY_VERIFY_WITH_TIMEOUT(sink.count() >= 1, 4000);
            // Only the first message is checked; the time-out report contains this text.
            QVERIFY(sink.texts().at(0).contains("not responding"));
        } else {
            // Every other reply form arrives complete, so the reply wait ends without a time-out.
            QTRY_VERIFY(!Accum()->isActive());
        }
        RunFor(30);
        // Only an accepted reply saves the baud, sets the success text, sends the pattern-2
        // program and turns on hook-up at start-up.
        QCOMPARE(store->values.contains("Settings/RecentChromaVGbaud"), accepted);
        QCOMPARE(VPGTraffic().textChromaSuccess, accepted ? QString("Chroma Connected") : QString());
        QCOMPARE(chroma->program(), accepted ? kChromaFullField : QByteArray());
        QCOMPARE(gbooVidHookupOnStartup, accepted);
        // In no row does the Chroma hook-up leave this flag set.
        QVERIFY(!gbooPatGenHookupInitialized);
    }

    void energyMasterNonAckIsRefused()
    {
        ScriptedMessageSink sink;
        choose(18);
        // Makes the simulator answer the hook-up's first byte with 0x15 instead of its normal
        // reply.
        em->setEnqReply(0x15);
        connectAndWait();
        // That reply is refused with exactly one message, and the hook-up stays unfinished.
        QCOMPARE(sink.texts(), QStringList{"Improper EnergyMaster Response"});
        QVERIFY(!gbooPatGenHookupInitialized);
        QCOMPARE(gstrVideoControlStatus, QString("Video Control: EnergyMaster524_525_527 comm 3 NOT"));
        SetExternalPatGenColor(255, 255, 255);
        RunFor(50);
        // A colour asked after the refused hook-up sends nothing; only the hook-up's first byte
        // has arrived.
        QCOMPARE(em->received(), QByteArray("\x05"));
    }

    void silentLateOrVanishedGeneratorEndsInTheLinksMessages_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("silent") << 0 << "The Pattern Generator is not responding.";
        QTest::newRow("late") << 1 << "The Pattern Generator is not responding.";
        QTest::newRow("vanished") << 2 << "Pattern Generator Comm Port is not open, cannot get input from it.";
    }
    void silentLateOrVanishedGeneratorEndsInTheLinksMessages()
    {
        QFETCH(int, fault);
        QFETCH(QString, message);
        // Fault 0 gives no reply at all, and fault 1 a reply delayed by 1500 ms. Fault 2 closes
        // the simulator after the hook-up command has arrived.
        ScriptedMessageSink sink;
        choose(15);
        if (fault == 0)
            fluke->setSilent(true);
        if (fault == 1)
            fluke->setReplyDelay(1500);
        if (fault < 2)
            CloseNextSetupWindow(windowRequests);
        ConnectPatternGenerator();
        if (fault == 2) {
            // 6 bytes is "*IDN?\n", the Fluke hook-up command from the hookups rows.
            QVERIFY(WaitForReceived(*fluke, 6));
            fluke->vanish();
        }
        // Allows up to 5 s for the link to give up and report.
        QTRY_VERIFY_WITH_TIMEOUT(sink.count() >= 1, 5000);
        QVERIFY2(sink.texts().at(0).contains(message), qPrintable(sink.texts().at(0)));
        QVERIFY(!Accum()->isActive());
        QVERIFY(!gbooVPGCommPortOpen);
        // A failed hook-up saves no baud.
        QVERIFY(!store->values.contains("Settings/RecentFluke54200baud"));
        if (fault < 2)
            QTRY_COMPARE(windowRequests, QStringList{"frmVidPatGenCommSetup"});
        if (fault == 2) {
            // The closed simulator is started again and the link reset, so later tests find the
            // Fluke working.
            QVERIFY(fluke->start());
            ResetLink(*store, *fluke);
        }
    }

    // ---- services ----

    void pcScreenRefusesExternalColours()
    {
        // With source 0, both calls refuse with one message each and send nothing.
        ScriptedMessageSink sink;
        geVideoSource = 0;
        SetExternalPatGenColor(1, 2, 3);
        SetExternalPatGenBrightness(4);
        QCOMPARE(sink.texts(),
                 (QStringList{"Error: We do not set video color for an external pattern generator when internal is selected.",
                              "Error: We do not set brightness for an external pattern generator when internal is selected."}));
    }

    void badLevelsSendNothing_data()
    {
        QTest::addColumn<Levels>("rgb");
        // Each bad level also puts the brightness argument, the sum of the three, out of range at
        // 256, -1 or 300, so both calls give the same message.
        QTest::newRow("256") << Levels{256, 0, 0};
        QTest::newRow("-1") << Levels{0, -1, 0};
        QTest::newRow("blue 300") << Levels{0, 0, 300};
    }
    void badLevelsSendNothing()
    {
        QFETCH(Levels, rgb);
        ScriptedMessageSink sink;
        choose(4);
        QVERIFY(OpenOnGenerator());
        SetExternalPatGenColor(rgb[0], rgb[1], rgb[2]);
        SetExternalPatGenBrightness(rgb[0] + rgb[1] + rgb[2]);
        RunFor(30);
        QCOMPARE(sink.texts(), QStringList(2, "Unexpected bad video level value."));
        // Neither call put any bytes on the port.
        QVERIFY(qd->received().isEmpty());
    }

    void manualPrompts()
    {
        ScriptedMessageSink sink;
        // Source 1 sends nothing; each call only shows a prompt to the user. The values sit in
        // padded fields, and the colour prompt breaks its line with \r.
        geVideoSource = 1;
        SetExternalPatGenColor(255, 0, 0);
        SetExternalPatGenBrightness(128);
        QCOMPARE(sink.texts(), (QStringList{"Adjust the External Pattern Generator Video to\rRGB = (  255,  0,  0 )",
                                            "Adjust External Pattern Generator Video Brightness to '  128."}));
    }

    void westarScalesToItsLevelCount_data()
    {
        // The expected levels agree with level × count / 256, rounded down. For example, with 16
        // levels 128 gives 8 and 255 gives 15; with 2 levels 127 gives 0.
        QTest::addColumn<int>("count");
        QTest::addColumn<Levels>("rgb");
        QTest::addColumn<QString>("shown");
        QTest::newRow("16 levels") << 16 << Levels{255, 128, 0} << "15 8 0";
        QTest::newRow("2 levels") << 2 << Levels{128, 127, 255} << "1 0 1";
        QTest::newRow("256 levels") << 256 << Levels{255, 1, 0} << "255 1 0";
    }
    void westarScalesToItsLevelCount()
    {
        QFETCH(int, count);
        QFETCH(Levels, rgb);
        QFETCH(QString, shown);
        ScriptedMessageSink sink;
        QVERIFY(OpenOnGenerator());
        geVideoSource = 17;
        giMaxNumberOfWestarVideoLevels = count;
        SetMaxVideoLevel();
        // For source 17, SetMaxVideoLevel takes the level count straight from
        // giMaxNumberOfWestarVideoLevels.
        QCOMPARE(giMaxVideoLevel, count);
        gbooFrmMeasPanelIsOpen = true;
        SetVideoColor(rgb[0], rgb[1], rgb[2]);
        SetExternalPatGenBrightness(100);
        RunFor(30);
        // Checks the second notice; value(1) yields an empty Notice, and so a plain failure, if
        // fewer than two arrived.
        QCOMPARE(notices.value(1), (Notice{"frmMeasPanel", "ShowWestarLevels", shown}));
        // Westar levels are sent only as a notice, and the Quantum Data simulator still on the
        // link receives nothing.
        QVERIFY(qd->received().isEmpty());  // nothing on any port
        QCOMPARE(sink.count(), 0);
    }

    void levelCountByGamutStandard_data()
    {
        QTest::addColumn<long>("source");
        QTest::addColumn<long>("standard");
        QTest::addColumn<int>("levels");
        // For source 4, standard 3 limits the count to 236 levels, while standard 1 gives 256.
        // Source 14 with standard 4 also gives 256, and the Westar row keeps init's 64 whatever
        // the standard.
        QTest::newRow("Rec 709 16-235") << 4L << 3L << 236;
        QTest::newRow("EBU") << 4L << 1L << 256;
        QTest::newRow("Rec 709 0-255") << 14L << 4L << 256;
        QTest::newRow("Westar ignores it") << 17L << 3L << 64;
    }
    void levelCountByGamutStandard()
    {
        QFETCH(long, source);
        QFETCH(long, standard);
        QFETCH(int, levels);
        geVideoSource = source;
        geNTSC_EBU_GamutCompare = standard;
        SetMaxVideoLevel();
        QCOMPARE(giMaxVideoLevel, levels);
    }

    void closedPortStopsAGrey_data()
    {
        QTest::addColumn<bool>("autoHookup");
        QTest::newRow("auto-hookup off") << false;
        QTest::newRow("auto-hookup on") << true;
    }
    void closedPortStopsAGrey()
    {
        QFETCH(bool, autoHookup);
        ScriptedMessageSink sink;
        // Source 4 is set without choose or OpenOnGenerator, and the first message shows its port
        // is not open.
        geVideoSource = 4;
        gbooVidHookupOnStartup = autoHookup;
        if (autoHookup)
            CloseNextSetupWindow(windowRequests);
        SetExternalPatGenBrightness(128);
        QCOMPARE(sink.texts().value(0), QString("Pattern Generator Comm Port is not open."));
        // With auto-hookup on, a second message follows and the setup window is requested. Either
        // way, auto-hookup ends off.
        QCOMPARE(sink.count(), autoHookup ? 2 : 1);  // then the report
        if (autoHookup)
            QVERIFY(sink.texts().at(1).contains("so we are turning the 'Auto-Hookup'"));
        QCOMPARE(windowRequests, autoHookup ? QStringList{"frmVidPatGenCommSetup"} : QStringList{});
        QVERIFY(!gbooVidHookupOnStartup);
    }

    void portGuardLetsSourcesWithoutAPortPass_data()
    {
        QTest::addColumn<long>("source");
        QTest::addColumn<bool>("passes");
        QTest::newRow("PC") << 0L << true;
        QTest::newRow("manual") << 1L << true;
        QTest::newRow("Westar") << 17L << true;
        QTest::newRow("Leader") << 16L << false;
        QTest::newRow("Astro") << 9L << false;
    }
    // Sources 0, 1 and 17 pass without a message; 16 and 9 fail with one warning each.
    void portGuardLetsSourcesWithoutAPortPass()
    {
        QFETCH(long, source);
        QFETCH(bool, passes);
        ScriptedMessageSink sink;
        geVideoSource = source;
        QCOMPARE(IsPatGenCommPortOpenOrWarn(), passes);
        QCOMPARE(sink.count(), passes ? 0 : 1);
    }

    void pcScreenColoursOnlyThePureCalibrationTargets_data()
    {
        // The rows show a calibration colour still chosen when one channel strays: white from
        // 255,255,0, red from 255,0,77 and blue from 0,10,255. Grey 128 gets no picture notice.
        QTest::addColumn<Levels>("rgb");
        QTest::addColumn<QString>("colour");
        QTest::newRow("white") << Levels{255, 255, 0} << "#ffffff";
        QTest::newRow("red") << Levels{255, 0, 77} << "#ff0000";
        QTest::newRow("green") << Levels{0, 255, 0} << "#00ff00";
        QTest::newRow("blue") << Levels{0, 10, 255} << "#0000ff";
        QTest::newRow("grey") << Levels{128, 128, 128} << "";
    }
    void pcScreenColoursOnlyThePureCalibrationTargets()
    {
        QFETCH(Levels, rgb);
        QFETCH(QString, colour);
        ScriptedMessageSink sink;
        geVideoSource = 0;
        gbooFormCalFileMakeGeneralIsOpen = true;
        gbooFrmMeasPanelIsOpen = true;
        // The panel always gets the three levels exactly as given, first. The calibration window's
        // picture notice follows only for the rows that name a colour.
        SetVideoColor(rgb[0], rgb[1], rgb[2]);
        QList<Notice> expected{{"frmMeasPanel", "SetColorOfMeasPanel",
                                QStringLiteral("%1 %2 %3").arg(rgb[0]).arg(rgb[1]).arg(rgb[2])}};
        if (!colour.isEmpty())
            expected.append({"FormCalFileMakeGeneral", "Picture60percentOfScreenForCal", colour});
        QCOMPARE(notices, expected);
        QCOMPARE(sink.count(), 0);
    }

    void statusLineAndNoticesInOrder()
    {
        geVideoSource = 0;
        QVERIFY(OpenOnGenerator());
        gbooFrmMeasPanelIsOpen = gbooFrmMeasGammaOpen = gbooFrmContrastRatioIsOpen = true;
        gbooFormCalFileMakeGeneralIsOpen = true;
        // Sends the status line to every open window: contrast ratio first, then cal-file maker,
        // gamma and panel.
        ShowVideoControlStatus();
        // Tells only the contrast-ratio, cal-file and gamma windows, not the panel, giving "True"
        // for source 0. The cal-file window's procedure has its own name.
        TellOpenFormsIfInternalVideo();
        const QString s = "Video Control: PC Monitor Video";
        QCOMPARE(notices, (QList<Notice>{{"frmContrastRatio", "mnuVidGenSetup", s},
                                         {"FormCalFileMakeGeneral", "mnuVidGenSetup", s},
                                         {"frmMeasGamma", "mnuVidGenSetup", s},
                                         {"frmMeasPanel", "mnuVidGenSetup", s},
                                         {"frmContrastRatio", "MakeVideoTargetVisibleOrNot", "True"},
                                         {"FormCalFileMakeGeneral", "SetVideoTargetToThisDisplay", "True"},
                                         {"frmMeasGamma", "MakeVideoTargetVisibleOrNot", "True"}}));
        notices.clear();
        gbooFrmMeasPanelIsOpen = gbooFormCalFileMakeGeneralIsOpen = false;
        // With source 4 and only the contrast-ratio and gamma windows open, only those two are
        // told, each with "False".
        geVideoSource = 4;
        TellOpenFormsIfInternalVideo();
        QCOMPARE(notices, (QList<Notice>{{"frmContrastRatio", "MakeVideoTargetVisibleOrNot", "False"},
                                         {"frmMeasGamma", "MakeVideoTargetVisibleOrNot", "False"}}));
    }
};

// QTEST_MAIN supplies main(). It runs every private slot in order, with init and cleanup around
// each test function and each data row.
QTEST_MAIN(TestPatGenDrivers)
#include "tst_patgendrivers.moc"
