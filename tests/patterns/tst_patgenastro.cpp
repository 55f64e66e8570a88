// The Astro VG hook-up chain and colour frames against a simulated Astro generator.
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "patterns/frmVidPatGenCommSetup.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/MessageSink.h"
#include "platform/SerialPort.h"
#include "sim/SimAstro.h"
#include "support/PatGenSupport.h"
#include "support/TestSupport.h"

#include <QTimer>
#include <QtTest>

using namespace patgen;
using Kind = SimAstro::Kind;

namespace {
// The serial port the main form uses for the pattern generator, returned by reference so tests can
// read its open state, line record and input buffer.
SerialPort& Port() { return *MainForm().MSCommPatGen; }
// The main form's accumulation timer. Tests treat it being active as the chain still awaiting a
// reply: hookUp waits for it to stop, and the sign-off test checks that it stops at once.
QTimer* Accum() { return MainForm().tmrPatGenCommMsgAccum; }
using Levels = std::array<int, 3>;
// Frame delimiters placed around every expected frame body.
const char STX = 2, ETX = 3;
// Builds an expected frame, e.g. F(";") is the three bytes 2, ';', 3, and F("\x10" "255255255") is
// 1 + 10 + 1 = 12 bytes.
QByteArray F(const QByteArray& body) { return STX + body + ETX; }
// Like F but with one extra byte, '\xFD', inside the delimiters before the body, as the VG870 rows
// expect, so each frame is two bytes longer than its body.
QByteArray F870(const QByteArray& body) { return STX + ('\xFD' + body) + ETX; }
} // namespace

// Registering these types lets QFETCH carry colour triples and frame kinds as data columns.
Q_DECLARE_METATYPE(Levels)
Q_DECLARE_METATYPE(Kind)

class TestPatGenAstro : public QObject {
    Q_OBJECT
    MemorySettings* store = nullptr;
    // Simulated generator on the far end of the link, started once in initTestCase and reset
    // before each test in init.
    SimAstro* astro = nullptr;
    QStringList initializedTexts;  // what the setup window's Astro state showed, in order
    QList<int> kindsAtInitialized; // frames the generator had seen when it read "Astro Initialized"

    // Prepares the link for one video source: the simulator uses VG870 framing only for source 13
    // and seven-bit mode only for source 5. The globals and recent settings for that source are
    // set before any connect.
    void choose(long source)
    {
        ResetLink(*store, *astro);
        astro->setVG870(source == 13);
        astro->setSevenBits(source == 5);
        geVideoSource = source;
        giVPGCommPortNo = kPort;
        LoadRecentPatGenCommSettings(source);
    }

    // Connects and waits until the chain has ended, one way or the other.
    void hookUp(ScriptedMessageSink& sink)
    {
        // Starts the chain. The poll ends when the timer stops (chain finished) or a message
        // reaches the sink (chain broke), then 30 ms more lets trailing events settle before the
        // checks.
        ConnectPatternGenerator();
        QTRY_VERIFY(!Accum()->isActive() || sink.count() > 0);
        RunFor(30);
    }

private slots:
    // One-time setup: temporary environment, in-memory settings, a started simulator and the main
    // form, then a watcher on traffic changes.
    void initTestCase()
    {
        UseTemporaryEnvironment();
        store = new MemorySettings;
        astro = new SimAstro;
        QVERIFY(astro->start());
        MainForm();
        // Records each new non-empty TextAstroInitialized value, skipping repeats of the last one,
        // together with how many frames the simulator had seen then. A clean chain yields {"Astro
        // Not Initialized", "Astro Initialized"} with counts {0, 7}.
        connect(&VPGTraffic(), &VidPatGenTraffic::changed, this, [this] {
            const QString t = VPGTraffic().TextAstroInitialized;
            if (!t.isEmpty() && (initializedTexts.isEmpty() || initializedTexts.last() != t)) {
                initializedTexts << t;
                kindsAtInitialized << int(astro->kinds().size());
            }
        });
    }
    // Closes the port before deleting the simulator it talks to.
    void cleanupTestCase()
    {
        Port().setPortOpen(false);
        delete astro;
        delete store;
    }
    // Every test starts from a reset simulator and link and from empty recordings, so earlier rows
    // leave no trace.
    void init()
    {
        astro->reset();
        ResetLink(*store, *astro);
        initializedTexts.clear();
        kindsAtInitialized.clear();
    }
    // Stops the timer so a chain left pending cannot fire into the next test, and clears the
    // setup-window flag that several tests set.
    void cleanup()
    {
        Accum()->stop();
        gbooFrmVidPatGenCommSetupIsOpen = false;
    }

    // The two non-VG870 rows share the four middle frames and differ only in the lone first byte's
    // program frame and the final colour frame: VG823 ends with "000000000", VG848 with
    // "255255255".
    void nonVG870Chain_data()
    {
        QTest::addColumn<long>("source");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("status");
        const QByteArray common = F("(") + F("#") + F("10,0,1920,1080") + F(";");
        // The first byte goes out alone, unframed, before the first frame.
        QTest::newRow("VG848") << 9L << QByteArray("\x05") + F("\x09" "850") + common + F("\x10" "255255255")
                               << "Video Control: Astro VG848 comm 3 OK";
        QTest::newRow("VG823") << 5L << QByteArray("\x05") + F("\x09" "25") + common + F("\x10" "000000000")
                               << "Video Control: Astro VG823 comm 3 OK";
    }
    // Full hook-up against a well-behaved simulator: no message, the exact byte sequence, no
    // unexpected frames, the box drawn at the full reported size, settings saved and the status
    // line set.
    void nonVG870Chain()
    {
        QFETCH(long, source);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, status);
        ScriptedMessageSink sink;
        choose(source);
        gbooFrmVidPatGenCommSetupIsOpen = true;
        // With the setup window flagged open, the program number is read from this text; the
        // leading space is part of the text as given.
        VPGTraffic().textAstroProgNumberChoice = source == 5 ? " 25" : " 850";
        hookUp(sink);
        QCOMPARE(sink.count(), 0);
        QCOMPARE(astro->received(), bytes);
        QCOMPARE(astro->unexpected(), QList<QByteArray>());
        // No byte above 0x7F in either row, including the seven-bit VG823 case.
        QCOMPARE(astro->bytesAbove7F(), 0);
        QCOMPARE(astro->box(), QByteArray("0,0,1920,1080"));
        QCOMPARE(VPGTraffic().textAstroHorizSize, QString("1920"));
        QCOMPARE(VPGTraffic().textAstroVertSize, QString("1080"));
        QCOMPARE(VPGTraffic().TextAstroInitialized, QString("Astro Initialized"));
        QVERIFY(gbooPatGenHookupInitialized);
        QVERIFY(gbooVidHookupOnStartup);
        QCOMPARE(store->values.value("Settings/VidHookupOnStartup"), QString("True"));
        // The saved baud key depends on the source: the 823 key for source 5, the 848 key
        // otherwise.
        QVERIFY(store->values.contains(source == 5 ? "Settings/RecentAstro823baud" : "Settings/RecentAstro848baud"));
        QCOMPARE(gstrVideoControlStatus, status);
        QCOMPARE(Port().lineRecord().handshaking, 1);
        // Marked initialized only once every frame of the chain was answered.
        QCOMPARE(initializedTexts, (QStringList{"Astro Not Initialized", "Astro Initialized"}));
        // Seven frames (enquiry, program, size, erase, draw, colour command, colour data),
        // matching the framesSeen counts 1 to 7 in brokenStepStopsTheChain_data.
        QCOMPARE(kindsAtInitialized.last(), 7);
    }

    // The VG870 chain sends the lone byte and then eight framed frames, including two separate
    // size queries (" !9999" then " #9999"). The chosen program number 1001 ends up in the
    // simulator.
    void vg870Chain()
    {
        ScriptedMessageSink sink;
        choose(13);
        gbooFrmVidPatGenCommSetupIsOpen = true;
        VPGTraffic().textAstroProgNumberChoice = "1001";
        hookUp(sink);
        QCOMPARE(sink.count(), 0);
        const QByteArray bytes = QByteArray("\x05") + F870("$ 1001") + F870("(N0") + F870("(M256,256,256,8")
                                 + F870(" !9999") + F870(" #9999") + F870("(@") + F870("(N1")
                                 + F870("(D0,0,1920,1080,255");
        QCOMPARE(astro->received(), bytes);
        QCOMPARE(astro->unexpected(), QList<QByteArray>());
        QCOMPARE(astro->program(), 1001);
        QVERIFY(gbooPatGenHookupInitialized);
        QCOMPARE(VPGTraffic().TextAstroInitialized, QString("Astro Initialized"));
        QCOMPARE(gstrVideoControlStatus, QString("Video Control: Astro VG870 comm 3 OK"));
        QCOMPARE(initializedTexts, (QStringList{"Astro Not Initialized", "Astro Initialized"}));
    }

    // Each row gives the simulator one bad reply for one frame kind. framesSeen is where the chain
    // stopped, i.e. the broken step's position. VG870 horizontal-size failures report the
    // program-select message, not the window-size one.
    void brokenStepStopsTheChain_data()
    {
        QTest::addColumn<long>("source");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("framesSeen");
        const QByteArray nak(1, '\x15');
        QTest::newRow("enquiry") << 9L << Kind::Enquiry << nak
                                 << "Astro Pat Gen Selected as External Video Control.\rNo Astro Comm Port Response." << 1;
        QTest::newRow("program refused") << 9L << Kind::Program << nak << "Improper Astro Program Select Response" << 2;
        // Correct digits behind a refusal byte still fail the size step.
        QTest::newRow("size") << 9L << Kind::SizeQuery << QByteArray("\x15HS19201080\r")
                              << "Improper Astro WindowSize? Response" << 3;
        // An acknowledged reply with a non-digit in the size field also fails.
        QTest::newRow("size not digits") << 9L << Kind::SizeQuery << QByteArray("\x06HS19x01080\r")
                                         << "Improper Astro WindowSize? Response" << 3;
        QTest::newRow("erase") << 9L << Kind::Erase << nak << "Improper Astro Erase Response" << 4;
        QTest::newRow("draw") << 9L << Kind::Draw << nak << "Improper Astro Draw Window Response" << 5;
        QTest::newRow("colour command") << 9L << Kind::ColourCommand << nak << "Improper Astro Color Cmd Response" << 6;
        QTest::newRow("colour data") << 9L << Kind::ColourData << nak << "Improper Astro Color Data Response" << 7;
        // A stray byte before the erase step's acknowledgement fails that step, unlike the stray
        // byte that bytesBeforeTheEnquirysAckPass lets through at the enquiry.
        QTest::newRow("bytes before a step's ACK") << 9L << Kind::Erase << QByteArray("x\x06")
                                                   << "Improper Astro Erase Response" << 4;
        QTest::newRow("VG870 program refused") << 13L << Kind::Program << nak << "Improper Astro Program Select Response" << 2;
        QTest::newRow("VG870 horizontal") << 13L << Kind::HSizeQuery << QByteArray("\x15,1,2,3,1920,5,6,7,8,9")
                                          << "Improper Astro Program Select Response" << 3;
        // The fifth field is never closed by a comma, so the horizontal size cannot be taken.
        QTest::newRow("VG870 horizontal field left open") << 13L << Kind::HSizeQuery << QByteArray("\x06R,1,2,3,1920\r\n\r\n")
                                                          << "Improper Astro Program Select Response" << 3;
        // Too few comma-separated fields for the vertical size.
        QTest::newRow("VG870 vertical few commas") << 13L << Kind::VSizeQuery << QByteArray("\x06R,1,2,3,4,5,6\r\n")
                                                   << "Improper Astro WindowSize? Response" << 4;
        QTest::newRow("VG870 draw") << 13L << Kind::Draw << nak << "Improper Astro Draw Window Response" << 6;
        // Size replies that stop short of the 12 bytes awaited are judged once they stop.
        const QByteArray shortReply = QByteArray("\x06" "0,0,0" "\x03");
        // shortReply is 1 + 5 + 1 = 7 bytes, below the 12 awaited.
        QTest::newRow("VG870 horizontal short") << 13L << Kind::HSizeQuery << shortReply
                                                << "Improper Astro Program Select Response" << 3;
        QTest::newRow("VG870 horizontal lone ACK") << 13L << Kind::HSizeQuery << QByteArray("\x06")
                                                   << "Improper Astro Program Select Response" << 3;
        QTest::newRow("VG870 vertical short") << 13L << Kind::VSizeQuery << shortReply
                                              << "Improper Astro WindowSize? Response" << 4;
        QTest::newRow("VG870 vertical short refused") << 13L << Kind::VSizeQuery << QByteArray("\x15" "0,0")
                                                      << "Improper Astro WindowSize? Response" << 4;
    }
    // After a broken step there is exactly one message, the chain stops at the expected frame and
    // nothing is initialized. A colour request afterwards sends no bytes, because the hook-up
    // never completed.
    void brokenStepStopsTheChain()
    {
        QFETCH(long, source);
        QFETCH(Kind, kind);
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        QFETCH(int, framesSeen);
        ScriptedMessageSink sink;
        choose(source);
        astro->setReplyFor(kind, reply);
        gbooFrmVidPatGenCommSetupIsOpen = true;
        VPGTraffic().textAstroProgNumberChoice = "850";
        gbooVidHookupOnStartup = true;
        hookUp(sink);
        QCOMPARE(sink.texts(), QStringList{message});
        QCOMPARE(int(astro->kinds().size()), framesSeen);
        QVERIFY(!gbooPatGenHookupInitialized);
        // An improper reply is no silent generator: the port stays open, auto-hookup as it was.
        QVERIFY(Port().portOpen());
        QVERIFY(gbooVPGCommPortOpen);
        QVERIFY(gbooVidHookupOnStartup);
        QVERIFY(!initializedTexts.contains("Astro Initialized"));
        // framesSeen under 5 covers every row that stopped before its draw frame (5th in the
        // non-VG870 chain, 6th in the VG870 chain).
        if (framesSeen < 5)
            QVERIFY(astro->box().isEmpty());  // no box from a size never read
        // Clears earlier traffic so that any byte from the colour request would show.
        astro->clearReceived();
        SetAstroVG_Color(255, 255, 255);
        RunFor(30);
        QVERIFY(astro->received().isEmpty());
    }

    // Size replies arriving in pieces across timer ticks must still be read whole: 1920 and 1080
    // come through and the box is drawn.
    void vg870SizeRepliesSplitOverTicks()
    {
        ScriptedMessageSink sink;
        choose(13);
        QObject scope;
        // Each size reply stops, past its 12 awaited bytes, in the middle of its field.
        connect(astro, &SimPatGen::bytesReceived, &scope, [this](const QByteArray& b) {
            if (b.contains(" !9999"))
                astro->splitNextReply(14, 200);
            if (b.contains(" #9999"))
                astro->splitNextReply(26, 200);
        });
        astro->setDisplaySize(1920, 1080);
        hookUp(sink);
        QCOMPARE(sink.count(), 0);
        QCOMPARE(giAstroDisplayHSize, 1920);
        QCOMPARE(giAstroDisplayVSize, 1080);
        QCOMPARE(astro->box(), QByteArray("0,0,1920,1080"));
        QVERIFY(gbooPatGenHookupInitialized);
    }

    // A short size reply that begins late is judged once it stops: never taken for a silent
    // generator, however close to the time-out its first byte came.
    void lateShortSizeReplyIsJudged_data()
    {
        // Delays applied to the horizontal-size reply only, each approaching the time-out.
        QTest::addColumn<int>("delay");
        QTest::newRow("1.6 s") << 1600;
        QTest::newRow("1.75 s") << 1750;
        QTest::newRow("1.85 s") << 1850;
        QTest::newRow("1.95 s") << 1950;
    }
    void lateShortSizeReplyIsJudged()
    {
        QFETCH(int, delay);
        ScriptedMessageSink sink;
        choose(13);
        astro->setReplyFor(Kind::HSizeQuery, QByteArray("\x06" "0,0,0" "\x03"));
        QObject scope;
        // Delays only the reply to the horizontal-size query; every other frame is answered at
        // once.
        connect(astro, &SimPatGen::bytesReceived, &scope,
                [this, delay](const QByteArray& b) { astro->setReplyDelay(b.contains(" !9999") ? delay : 0); });
        gbooVidHookupOnStartup = true;
        ConnectPatternGenerator();
        // Allows up to 10 s for the single message, since the reply itself comes late.
        QTRY_VERIFY_WITH_TIMEOUT(sink.count() > 0, 10000);
        // Another 300 ms confirms that no second message follows and that the timer stays stopped.
        RunFor(300);
        QCOMPARE(sink.texts(), QStringList{"Improper Astro Program Select Response"});
        QVERIFY(gbooVidHookupOnStartup);
        QVERIFY(Port().portOpen());
        QVERIFY(!Accum()->isActive());
        // Clears the delay before the test ends.
        astro->setReplyDelay(0);
    }

    // Disconnect while a hook-up step awaits its reply: the exchange is abandoned quietly.
    void signOffDuringTheHookupIsQuiet_data()
    {
        QTest::addColumn<long>("source");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("framesSeen");
        QTest::newRow("enquiry") << 9L << Kind::Enquiry << 1;
        QTest::newRow("program") << 9L << Kind::Program << 2;
        QTest::newRow("size") << 9L << Kind::SizeQuery << 3;
        QTest::newRow("erase") << 9L << Kind::Erase << 4;
        QTest::newRow("draw") << 9L << Kind::Draw << 5;
        QTest::newRow("colour command") << 9L << Kind::ColourCommand << 6;
        QTest::newRow("colour data") << 9L << Kind::ColourData << 7;
        QTest::newRow("VG870 horizontal") << 13L << Kind::HSizeQuery << 3;
        QTest::newRow("VG870 vertical") << 13L << Kind::VSizeQuery << 4;
    }
    // The simulator stays silent at the chosen step. Once exactly framesSeen frames are in and the
    // timer is waiting, a disconnect must stop the timer at once, show no message, send only the
    // sign-off byte and close the port.
    void signOffDuringTheHookupIsQuiet()
    {
        QFETCH(long, source);
        QFETCH(Kind, kind);
        QFETCH(int, framesSeen);
        ScriptedMessageSink sink;
        choose(source);
        astro->setReplyFor(kind, QByteArray());  // the generator keeps silent at that step
        ConnectPatternGenerator();
        QTRY_COMPARE(int(astro->kinds().size()), framesSeen);
        QVERIFY(Accum()->isActive());
        astro->clearReceived();
        DisconnectPatternGeneratorCommPort();
        QVERIFY(!Accum()->isActive());
        RunFor(300);
        QCOMPARE(sink.texts(), QStringList{});
        // After clearing, the sign-off byte is the only traffic, the same byte signOffIsEot
        // checks.
        QCOMPARE(astro->received(), QByteArray("\x04"));
        QVERIFY(!gbooPatGenHookupInitialized);
        QVERIFY(!Port().portOpen());
    }

    // A zero byte before the enquiry's acknowledgement is tolerated; the chain completes with no
    // message.
    void bytesBeforeTheEnquirysAckPass()
    {
        ScriptedMessageSink sink;
        choose(9);
        // The explicit length of 2 keeps the leading zero byte, which a plain C string would end
        // at.
        astro->setReplyFor(Kind::Enquiry, QByteArray("\x00\x06", 2));
        hookUp(sink);
        QCOMPARE(sink.count(), 0);
        QVERIFY(gbooPatGenHookupInitialized);
    }

    // A width as small as 20 is still drawn as given. "Astro Initialized" appears only after all
    // seven frames, and "Not Initialized" before any.
    void smallDisplayShowsNotInitializedUntilStepNine()
    {
        ScriptedMessageSink sink;
        choose(9);
        astro->setDisplaySize(20, 1080);
        gbooFrmVidPatGenCommSetupIsOpen = true;
        VPGTraffic().textAstroProgNumberChoice = "850";
        hookUp(sink);
        QCOMPARE(VPGTraffic().textAstroHorizSize, QString("20"));
        QCOMPARE(astro->box(), QByteArray("0,0,20,1080"));
        QCOMPARE(initializedTexts, (QStringList{"Astro Not Initialized", "Astro Initialized"}));
        QCOMPARE(kindsAtInitialized, (QList<int>{0, 7}));
    }

    // Accepted ranges per source: source 5 takes 1–200, sources 6, 9 and 12 accept 0, source 12
    // stops at 999 (999.9 passes), and source 13 takes 1–1999. 70000 on source 9 draws a different
    // message.
    void programNumbers_data()
    {
        QTest::addColumn<long>("source");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("VG823 0") << 5L << "0" << "Enter an Astro Program Number between 1 and 200";
        QTest::newRow("VG823 200") << 5L << "200" << "";
        QTest::newRow("VG823 201") << 5L << "201" << "Enter an Astro Program Number between 1 and 200";
        QTest::newRow("VG828 0") << 6L << "0" << "";
        QTest::newRow("VG848 0") << 9L << "0" << "";
        QTest::newRow("VG859 0") << 12L << "0" << "";
        QTest::newRow("VG859 999.9") << 12L << "999.9" << "";
        QTest::newRow("VG859 1000") << 12L << "1000" << "Enter an Astro Program Number between 0 and 999";
        QTest::newRow("VG870 0") << 13L << "0" << "Enter an Astro Program Number between 1 and 1999";
        QTest::newRow("VG870 1999") << 13L << "1999" << "";
        QTest::newRow("VG870 2000") << 13L << "2000" << "Enter an Astro Program Number between 1 and 1999";
        QTest::newRow("70000") << 9L << "70000" << "You must enter a valid Astro Program Number Before connecting";
    }
    void programNumbers()
    {
        QFETCH(long, source);
        QFETCH(QString, text);
        QFETCH(QString, message);
        ScriptedMessageSink sink;
        geVideoSource = source;
        // The sentinel 77 shows whether a rejected entry leaves the stored number untouched.
        giAstroProgramNumber = 77;
        gbooFrmVidPatGenCommSetupIsOpen = true;
        VPGTraffic().textAstroProgNumberChoice = text;
        QCOMPARE(IsAstroProgramNumberValid(), message.isEmpty());
        QCOMPARE(sink.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(giAstroProgramNumber, message.isEmpty() ? int(text.toDouble()) : 77);
    }

    // With the setup window flag cleared, the stored program number is used. 0 is out of range for
    // source 5, so after the lone first byte no frame is sent.
    void refusedProgramSendsNoFrame()
    {
        ScriptedMessageSink sink;
        choose(5);
        giAstroProgramNumber = 0;
        hookUp(sink);
        QCOMPARE(sink.texts(), QStringList{"Enter an Astro Program Number between 1 and 200"});
        QCOMPARE(astro->received(), QByteArray("\x05"));
    }

    // VG823 sends each level as 255 − x: {255, 128, 0} becomes 000127255 and black becomes
    // 255255255. The VG870 row expects one longer frame instead of two.
    void colours_data()
    {
        QTest::addColumn<long>("source");
        QTest::addColumn<Levels>("rgb");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Levels>("shown");
        QTest::newRow("VG848") << 9L << Levels{255, 128, 0} << F(";") + F("\x10" "255128000") << Levels{255, 128, 0};
        QTest::newRow("VG823 inverted") << 5L << Levels{255, 128, 0} << F(";") + F("\x10" "000127255")
                                        << Levels{0, 127, 255};
        QTest::newRow("VG823 black") << 5L << Levels{0, 0, 0} << F(";") + F("\x10" "255255255") << Levels{255, 255, 255};
        QTest::newRow("VG870") << 13L << Levels{255, 128, 0} << F870("(L255,255,128,000,8") << Levels{255, 128, 0};
    }
    void colours()
    {
        QFETCH(long, source);
        QFETCH(Levels, rgb);
        QFETCH(QByteArray, bytes);
        QFETCH(Levels, shown);
        ScriptedMessageSink sink;
        choose(source);
        QVERIFY(OpenOnGenerator());
        // Nothing before the hook-up is complete.
        SetExternalPatGenColor(rgb[0], rgb[1], rgb[2]);
        RunFor(30);
        QVERIFY(astro->received().isEmpty());
        // Set directly so the colour path can be tested without running the chain.
        gbooPatGenHookupInitialized = true;
        // Puts two bytes in the port's input buffer and waits for them, so the check below can
        // show they were purged before the colour frames went out.
        astro->sendRaw("\x06\x06");  // ACKs of earlier frames
        QVERIFY(WaitForInput(2));
        SetExternalPatGenColor(rgb[0], rgb[1], rgb[2]);
        QCOMPARE(Port().inBufferCount(), 0);  // purged first
        QVERIFY(WaitForReceived(*astro, int(bytes.size())));
        QCOMPARE(astro->received(), bytes);
        QCOMPARE(astro->shown(), shown);
        QCOMPARE(sink.count(), 0);
        // 15 bytes is F(";") = 3 plus the 12-byte colour-data frame; 22 bytes is a 19-byte body
        // plus the '\xFD' byte and two delimiters.
        if (source != 13)
            QCOMPARE(bytes.size(), 15);
        else
            QCOMPARE(bytes.size(), 22);
    }

    // A brightness of 64 becomes one 15-byte colour exchange that sets all three shown levels to
    // 64.
    void greyGoesToAllThreeGuns()
    {
        ScriptedMessageSink sink;
        choose(9);
        QVERIFY(OpenOnGenerator());
        gbooPatGenHookupInitialized = true;
        SetExternalPatGenBrightness(64);
        QVERIFY(WaitForReceived(*astro, 15));
        QCOMPARE(astro->shown(), (Levels{64, 64, 64}));
    }

    // A VG870 sign-off also sends just the single byte.
    void signOffIsEot()
    {
        ScriptedMessageSink sink;
        choose(13);
        QVERIFY(OpenOnGenerator());
        DisconnectPatternGeneratorCommPort();
        QVERIFY(WaitForReceived(*astro, 1));
        QCOMPARE(astro->received(), QByteArray("\x04"));
    }
};

// QTEST_MAIN provides main and runs every private slot. The moc include is needed because this
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestPatGenAstro)
#include "tst_patgenastro.moc"
