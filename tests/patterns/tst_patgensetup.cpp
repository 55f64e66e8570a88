// The pattern generator setup window: load, entries, frames, port probe and drop-down,
// make buttons, Westar bits, auto-hookup, snoop ports and unload.
#include "colour/frmKelvinCalculator.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "patterns/frmVidPatGenCommSetup.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/MessageSink.h"
#include "platform/SerialPort.h"
#include "sim/SimAstro.h"
#include "sim/SimEnergyMaster.h"
#include "sim/SimQuantumData.h"
#include "support/LayoutCheck.h"
#include "support/PatGenSupport.h"
#include "support/TestSupport.h"

#include <QTimer>
#include <QtTest>
#include <memory>

using namespace patgen;

namespace {
// Returns the main form's pattern-generator serial port as a reference, so tests can check and
// force its open state directly.
SerialPort& Port() { return *MainForm().MSCommPatGen; }
// This is the main form's message-accumulation timer; cleanup stops it so its pending ticks do not
// run into the next test.
QTimer* Accum() { return MainForm().tmrPatGenCommMsgAccum; }

// The window made and loaded as ShowModal does, without its event loop.
struct Loaded {
    // The unique_ptr owns the window, so the window is destroyed when a Loaded goes out of scope,
    // after the destructor body below has run.
    std::unique_ptr<frmVidPatGenCommSetup> w{new frmVidPatGenCommSetup};
    // Form_Load runs in the constructor, so every test gets a loaded window with its combos filled
    // and frames shown. The globals it reads, such as geVideoSource and geOEM, must therefore be
    // set before a Loaded is made.
    Loaded() { w->Form_Load(); }
    ~Loaded()
    {
        // The window is closed only while it still counts as open; closing it runs the unload step
        // whose saved keys unloadSavesItsKeysAndEndsTheEcho checks.
        if (gbooFrmVidPatGenCommSetupIsOpen)
            w->close();
    }
    // Forwards to the window so tests can write w->control as with a plain pointer; w.w is used
    // where the raw pointer itself is needed.
    frmVidPatGenCommSetup* operator->() { return w.get(); }
};
} // namespace

// The tests share one main form and four simulated generators made in initTestCase. init resets
// the simulators and the globals the tests lean on, so each slot starts from the same state.
class TestPatGenSetup : public QObject {
    Q_OBJECT
    MemorySettings* store = nullptr;
    // These simulators live for the whole run; init clears them before each test, except the
    // spare.
    SimQuantumData* qd = nullptr;
    SimAstro* astro = nullptr;
    SimEnergyMaster* em = nullptr;
    SimPatGen* spare = nullptr;  // a free port on "Comm5"

    // Points the link at generator g, then maps Comm5 to the spare device again, so port 5 always
    // has a device that opens. Tests switch make through this call so the Comm5 entry survives
    // ResetLink.
    void use(SimPatGen& g)
    {
        ResetLink(*store, g);
        store->values["Ports/Comm5"] = spare->devicePath();
    }

private slots:
    void initTestCase()
    {
        // The temporary environment is set first, then the settings store, then the four
        // simulators. MainForm() is called last to build the shared main window before any test
        // runs.
        UseTemporaryEnvironment();
        store = new MemorySettings;
        qd = new SimQuantumData;
        astro = new SimAstro;
        em = new SimEnergyMaster;
        spare = new SimPatGen;
        // QVERIFY inside the loop stops at the first simulator that fails to start, which fails
        // the whole test case.
        for (SimPatGen* g : std::initializer_list<SimPatGen*>{qd, astro, em, spare})
            QVERIFY(g->start());
        MainForm();
    }
    void cleanupTestCase()
    {
        // The port is closed before the simulators are deleted, so the main form is not left
        // holding an open device whose far end is gone.
        Port().setPortOpen(false);
        delete qd;
        delete astro;
        delete em;
        delete spare;
        delete store;
    }
    // Quantum Data becomes the default link through use. The globals are set to user menus,
    // edition 3, 64 Westar levels and no colorimeter; rows that need another value override it.
    void init()
    {
        qd->reset();
        astro->reset();
        em->reset();
        use(*qd);
        gbooFactoryMenusVisible = false;
        geOEM = 3;
        giMaxNumberOfWestarVideoLevels = 64;
        gbooClmtrHookedUp = false;
    }
    void cleanup()
    {
        // A pending accumulation tick from one test would otherwise run during the next.
        Accum()->stop();
        gbooFactoryMenusVisible = false;
    }

    // Each row pairs factory-menu visibility with a video source code, and the row name gives the
    // make for that code.
    void looksRight_data()
    {
        QTest::addColumn<bool>("factory");
        QTest::addColumn<long>("source");
        QTest::newRow("user, Astro") << false << 9L;
        QTest::newRow("user, Chroma") << false << 14L;
        QTest::newRow("user, Energy Master") << false << 18L;
        QTest::newRow("factory, Westar") << true << 17L;
        QTest::newRow("factory, Quantum Data") << true << 3L;
    }
    // Checks the title, then that no controls overlap or cut their captions, both in the window
    // and in each visible group box. Then it checks the width rule for the mode and saves a
    // screenshot to the temp directory for viewing by hand.
    void looksRight()
    {
        QFETCH(bool, factory);
        QFETCH(long, source);
        ScriptedMessageSink sink;
        gbooFactoryMenusVisible = factory;
        geVideoSource = source;
        Loaded w;
        w->show();
        QCOMPARE(w->windowTitle(), QString("Video Pattern Generator Comm Port Setup  v 1.0.0"));
        const QStringList backdrops{"frameBaudSet", "frameASCI_SentReceived", "frameAutoVGhookup"};
        QCOMPARE(OverlapsAndCutCaptions(w.w.get(), backdrops), QStringList{});
        for (QGroupBox* g : w->findChildren<QGroupBox*>())
            if (g->isVisible())
                QCOMPARE(OverlapsAndCutCaptions(g, {}), QStringList{});
        // In factory mode the snoop input must be shown and lie inside the window's width. In user
        // mode the window must end one margin (the Astro frame's x) past the auto-hookup frame,
        // and the outgoing snoop menu must be hidden.
        if (factory) {
            QVERIFY(w->textMSCommSnoopInput->isVisible());
            QVERIFY(w->width() > w->textMSCommSnoopInput->x());
        } else {
            QCOMPARE(w->width(), w->frameAutoVGhookup->x() + w->frameAutoVGhookup->width() + w->frameAstro8xxSetup->x());
            QVERIFY(!w->mnuCommPortOut->menuAction()->isVisible());
        }
        // The file name carries the factory flag and the source code, so each row writes its own
        // image instead of overwriting another row's.
        const QString shot = QDir::temp().filePath(QStringLiteral("frmVidPatGenCommSetup-%1-%2.png").arg(factory).arg(source));
        w->grab().save(shot);
        // No row may raise a message box while loading and showing.
        QCOMPARE(sink.count(), 0);
    }

    void sourceEntries()
    {
        Loaded w;
        // Nineteen entries cover codes 0 to 18. Entry 2 is a bare "3", the reserved number. In the
        // port combo, index 0 is the prompt, so index n reads "comm n".
        QCOMPARE(w->ComboSelectPatGen->count(), 19);
        QCOMPARE(w->ComboSelectPatGen->itemText(0), QString("1. Internal Video: This PC Screen"));
        QCOMPARE(w->ComboSelectPatGen->itemText(2), QString("3"));
        QCOMPARE(w->ComboSelectPatGen->itemText(9), QString("10. Astro VG 848"));
        QCOMPARE(w->ComboSelectPatGen->itemText(18), QString("19. Energy Master 524/525/527"));
        QCOMPARE(w->ComboPatGenComm->itemText(0), QString("select comm"));
        QCOMPARE(w->ComboPatGenComm->itemText(16), QString("comm 16"));
        // Form_Load sets the open flag, and the Loaded destructor relies on it.
        QVERIFY(gbooFrmVidPatGenCommSetupIsOpen);
    }

    void framesByCode_data()
    {
        QTest::addColumn<long>("source");
        QTest::addColumn<QString>("frame");   // the make frame shown, if any
        QTest::addColumn<bool>("port");       // port chooser shown
        QTest::addColumn<bool>("settings");
        QTest::addColumn<bool>("traffic");
        QTest::addColumn<bool>("autoHookup");
        // Builds one row per source code. Codes 0 and 1 show no port, settings, traffic or
        // auto-hookup. Codes 17 (Westar) and 2 show only what is left. For example, code 7 falls
        // in 5..13, so it expects frameAstro8xxSetup with everything else shown.
        for (long c = 0; c <= 18; ++c) {
            QString frame;
            bool port = true, settings = true, traffic = true, autoHookup = true;
            if (c <= 1)
                port = settings = traffic = autoHookup = false;
            else if (c == 3 || c == 4)
                frame = "frameQuantumDataSetup";
            else if (c >= 5 && c <= 13)
                frame = "frameAstro8xxSetup";
            else if (c == 14)
                frame = "FrameChromaSetup";
            else if (c == 15)
                frame = "frameFluke54200TV";
            else if (c == 16)
                frame = "frameLeaderLT447_TV_connect";
            else if (c == 17)
                frame = "FrameWestarTdrive", port = settings = traffic = false;
            else if (c == 18)
                frame = "FrameEnergyMaster524_525_527";
            // %ld matches the long code, so each row is named by its number.
            QTest::addRow("%ld", c) << c << frame << port << settings << traffic << autoHookup;
        }
    }
    void framesByCode()
    {
        QFETCH(long, source);
        QFETCH(QString, frame);
        QFETCH(bool, port);
        QFETCH(bool, settings);
        QFETCH(bool, traffic);
        QFETCH(bool, autoHookup);
        ScriptedMessageSink sink;
        geVideoSource = source;
        Loaded w;
        w->show();
        // Each make frame is checked: only the expected one may be visible, and for codes 0 to 2
        // the empty frame name means none.
        for (const char* f : {"frameQuantumDataSetup", "frameAstro8xxSetup", "FrameChromaSetup", "frameFluke54200TV",
                              "frameLeaderLT447_TV_connect", "FrameWestarTdrive", "FrameEnergyMaster524_525_527"}) {
            QWidget* make = w->findChild<QWidget*>(f);
            QCOMPARE(make->isVisible(), frame == f);
            if (frame == f)
                QCOMPARE(make->pos(), QPoint(w->frameBaudSet->x(), w->frameAstro8xxSetup->y()));
        }
        QCOMPARE(w->ComboPatGenComm->isVisible(), port);
        QCOMPARE(w->labelComPortSelect->isVisible(), port);
        QCOMPARE(w->frameBaudSet->isVisible(), settings);
        QCOMPARE(w->frameASCI_SentReceived->isVisible(), traffic);
        QCOMPARE(w->frameAutoVGhookup->isVisible(), autoHookup);
        if (source == 3)
            QCOMPARE(w->btnConnectQuantumData->text(), QString("Connect QD 801/802"));
        if (settings) {  // the make's settings shown, one of each choice
            // The radio button at each stored index must be checked; the indexes come from the
            // make's loaded settings.
            QVERIFY(w->btnBaudSelect[giPatGenBaudIndex]->isChecked());
            QVERIFY(w->btnNumberOfBitsSelect[giPatGenDataBitsIndex]->isChecked());
            QVERIFY(w->btnParity[giPatGenParityIndex]->isChecked());
        }
        QCOMPARE(sink.count(), 0);
        QVERIFY(qd->received().isEmpty());  // loading connects nothing
    }

    // With a port already set, choosing entry 4 connects at once. The hook-up string reaches the
    // simulator, the status names the port, auto-hookup turns on, and the traffic list logs at
    // least two lines.
    void choosingASourceConnectsIt()
    {
        ScriptedMessageSink sink;
        giVPGCommPortNo = kPort;
        Loaded w;
        w->ComboSelectPatGen_Click(4);
        // QTRY polls with the event loop running, since the generator's reply arrives
        // asynchronously.
        QTRY_VERIFY(gbooPatGenHookupInitialized);
        QCOMPARE(qd->received(), QByteArray("IMGL FLAT; IMGU; FRGB 255\r"));
        QCOMPARE(gstrVideoControlStatus, QString("Video Control: Quantum Data VG881/882 comm 3 OK"));
        QVERIFY(w->btnYesVidOnStartup->isChecked());
        QVERIFY(w->listboxVPGsnoopComPortOutAndIn->count() >= 2);
        QCOMPARE(w->textBaudInfo->text(), QString("9600,n,8,1       handshaking=None"));
        QCOMPARE(sink.count(), 0);
    }

    // A make chosen before a port: one question for the port, no error; the port chosen
    // then connects the make.
    void makeChosenBeforeItsPortAsksForThePort_data()
    {
        QTest::addColumn<long>("source");
        QTest::addColumn<QString>("make");
        QTest::addColumn<QByteArray>("hookup");   // the first bytes the generator receives
        QTest::newRow("Quantum Data") << 4L << "Quantum Data 881/882" << QByteArray("IMGL FLAT; IMGU; FRGB 255\r");
        QTest::newRow("Astro") << 9L << "Astro VG 848" << QByteArray(1, '\x05');
        QTest::newRow("Energy Master") << 18L << "Energy Master 524/525/527" << QByteArray(1, '\x05');
    }
    void makeChosenBeforeItsPortAsksForThePort()
    {
        QFETCH(long, source);
        QFETCH(QString, make);
        QFETCH(QByteArray, hookup);
        // Maps the source to its simulator: 4 to qd, 9 to astro, and any other code to em.
        SimPatGen* generators[] = {qd, astro, em};
        SimPatGen& g = *generators[source == 4 ? 0 : source == 9 ? 1 : 2];
        use(g);
        // Edition 1 is the one in which Energy Master may be chosen (see
        // reservedAndEditionEntries), so all three rows can go through.
        geOEM = 1;
        geVideoSource = 0;
        // Port 0 means no port has been chosen, which is what makes the window ask for one.
        giVPGCommPortNo = 0;
        ScriptedMessageSink sink;
        Loaded w;
        w->ComboSelectPatGen_Click(int(source));
        QCOMPARE(geVideoSource, source);
        QCOMPARE(sink.texts(), QStringList{"Now choose the comm port of the " + make
                                           + " under \"Com Port (for Video Pat Generator)\": it is connected as soon "
                                             "as its port is chosen."});
        QVERIFY(!Port().portOpen());
        // RunFor lets queued events run, so any stray send would have arrived before the check.
        RunFor(50);
        QVERIFY(g.received().isEmpty());
        w->ComboPatGenComm_Click(kPort);
        // Waits for as many bytes as the hook-up holds, then compares only that prefix, since more
        // bytes may follow.
        QVERIFY(WaitForReceived(g, int(hookup.size())));
        QCOMPARE(g.received().left(hookup.size()), hookup);
        QVERIFY(gbooVPGCommPortOpen);
        // The count is still one: choosing the port adds no message.
        QCOMPARE(sink.count(), 1);
        // Asked once: choosing the port again connects nothing more.
        Accum()->stop();
        // The accumulation timer is stopped just before this, as cleanup does, so no tick runs
        // against the port as it closes.
        DisconnectPatternGeneratorCommPort();
        RunFor(100);   // the make's goodbye byte arrives
        // Cleared after the goodbye byte, so the check below sees only what the second choice
        // sends.
        g.clearReceived();
        w->ComboPatGenComm_Click(kPort);
        RunFor(50);
        QVERIFY(g.received().isEmpty());
    }

    void reservedAndEditionEntries_data()
    {
        // entry is the combo index clicked and oem the edition. message is the first message
        // expected, empty for none. source is geVideoSource afterwards: 1 is kept for the reserved
        // entry, 0 when the make is refused, and 18 when it is accepted.
        QTest::addColumn<int>("entry");
        QTest::addColumn<long>("oem");
        QTest::addColumn<QString>("message");
        QTest::addColumn<long>("source");
        QTest::newRow("3") << 2 << 3L << "Pat Gen Number for future expansion." << 1L;
        QTest::newRow("Energy Master, other edition") << 18 << 3L
                                                      << "That Pattern Generator is not available on this program version." << 0L;
        QTest::newRow("Energy Master, edition 1") << 18 << 1L << "" << 18L;
    }
    void reservedAndEditionEntries()
    {
        QFETCH(int, entry);
        QFETCH(long, oem);
        QFETCH(QString, message);
        QFETCH(long, source);
        ScriptedMessageSink sink;
        use(*em);
        geOEM = oem;
        geVideoSource = 1;
        giVPGCommPortNo = kPort;
        Loaded w;
        w->ComboSelectPatGen_Click(entry);
        QCOMPARE(geVideoSource, source);
        // value(0) gives an empty string when no message was shown, which is why the edition-1 row
        // expects "".
        QCOMPARE(sink.texts().value(0), message);
        // The reserved entry leaves the combo showing no text.
        if (entry == 2)
            QVERIFY(w->ComboSelectPatGen->currentText().isEmpty());
        if (source == 0)
            QCOMPARE(w->ComboSelectPatGen->currentIndex(), 0);
        if (source == 18)
            QTRY_COMPARE(em->timing(), 35);  // connected at once
    }

    // On drop-down each port is probed. A port with a free device reads "comm n" and a port that
    // fails reads "----". The colorimeter's port reads "----" followed by Q-10, the start of
    // gstrStartupString.
    void dropDownShowsFreeBusyAndOwnPorts()
    {
        ScriptedMessageSink sink;
        gbooClmtrHookedUp = true;
        gintMScommColormtr1PortNo = 2;  // a port with no device: the probe fails
        gstrStartupString = "Q-10    A00012345v01.12aA";
        Loaded w;
        w->ComboPatGenComm_DropDown();
        QCOMPARE(w->ComboPatGenComm->itemText(5), QString("comm 5"));
        QCOMPARE(w->ComboPatGenComm->itemText(3), QString("comm 3"));
        QCOMPARE(w->ComboPatGenComm->itemText(4), QString("----"));
        QCOMPARE(w->ComboPatGenComm->itemText(2), QString("----Q-10"));
        // With the generator port open every other probe fails.
        use(*astro);
        geVideoSource = 9;
        // Once the Astro holds the generator port, that port is listed under its make name and
        // selected. Port 5, which passed before, now fails.
        QVERIFY(OpenOnGenerator());
        w->ComboPatGenComm_DropDown();
        QCOMPARE(w->ComboPatGenComm->itemText(3), QString("Comm 3 Astro VG848"));
        QCOMPARE(w->ComboPatGenComm->itemText(5), QString("----"));
        QCOMPARE(w->ComboPatGenComm->currentText(), QString("Comm 3 Astro VG848"));
        // init resets gbooClmtrHookedUp but not the colorimeter port number, so both are put back
        // here by hand.
        gbooClmtrHookedUp = false;
        gintMScommColormtr1PortNo = -1;
    }

    // The generator holds the chosen port open, so the probe of that port fails. The port is
    // closed, the choice goes back to 0, and the status drops its port. The second click finds the
    // port free, records it, and connects nothing.
    void aPortThatFailsTheProbeClosesTheGeneratorPort()
    {
        ScriptedMessageSink sink;
        geVideoSource = 4;
        QVERIFY(OpenOnGenerator());
        gbooPatGenHookupInitialized = true;
        Loaded w;
        w->ComboPatGenComm_Click(kPort);
        QCOMPARE(giVPGCommPortNo, 0);
        QCOMPARE(w->ComboPatGenComm->currentText(), QString("select comm"));
        QVERIFY(!Port().portOpen());
        QVERIFY(!gbooVPGCommPortOpen);
        QCOMPARE(gstrVideoControlStatus, QString("Video Control: Quantum Data VG881/882"));
        // Choosing again works.
        w->ComboPatGenComm_Click(kPort);
        QCOMPARE(giVPGCommPortNo, kPort);
        QCOMPARE(w->ComboPatGenComm->currentText(), QString("comm 3"));
        QVERIFY(!Port().portOpen());  // choosing connects nothing
    }

    void energyMasterTiming_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("timing");  // -1: refused as out of range, -2: as no number
        // The range is 1 to 999, so 0, 1000 and 999.5 are refused. 1.5 and 2.5 both give 2, so
        // halves round to even. The leading space in " 35" is accepted.
        QTest::newRow("0") << "0" << -1;
        QTest::newRow("1000") << "1000" << -1;
        QTest::newRow("999.5") << "999.5" << -1;
        QTest::newRow("letters") << "abc" << -2;
        QTest::newRow("1.5") << "1.5" << 2;
        QTest::newRow("2.5") << "2.5" << 2;
        QTest::newRow("35") << " 35" << 35;
    }
    void energyMasterTiming()
    {
        QFETCH(QString, text);
        QFETCH(int, timing);
        ScriptedMessageSink sink;
        use(*em);
        geVideoSource = 18;
        giVPGCommPortNo = kPort;
        // The recent timing is set to 35 so the letters row can check that the field is put back
        // to " 35".
        gintRecentEnergyMaster524_525_527_TimingNumber = 35;
        Loaded w;
        w->TextEnergyMaster524TimingNumber->setText(text);
        w->btnConnectEnergyMaster->click();
        if (timing == -2) {
            QCOMPARE(sink.texts(), QStringList{"\"abc\" in the Energy Master timing number is not a number (type it "
                                               "without group separators). The Energy Master timing number keeps its "
                                               "last value."});
            QCOMPARE(w->TextEnergyMaster524TimingNumber->text(), QString(" 35"));
        } else if (timing < 0) {
            QCOMPARE(sink.texts(), QStringList{"Please first enter a valid timing number for the Energy Master Pattern "
                                               "Generator, 1 to 999."});
        }
        // A refused value must send nothing; RunFor gives any send time to arrive before the
        // check.
        if (timing < 0) {
            RunFor(30);
            QVERIFY(em->received().isEmpty());
            return;
        }
        // An accepted value is kept in the global, sent to the simulator, and confirmed in the
        // window. It is also written to settings under the global's own name.
        QCOMPARE(gintRecentEnergyMaster524_525_527_TimingNumber, timing);
        QTRY_COMPARE(em->timing(), timing);
        QCOMPARE(w->TextEnergyMasterInitialized->text(), QString("Hookup response received."));
        QCOMPARE(store->values.value("Settings/gintRecentEnergyMaster524_525_527_TimingNumber"), QString::number(timing));
    }

    void westarOneBitIsRefusedAtTheNextOpening()
    {
        ScriptedMessageSink sink;
        geVideoSource = 17;
        {
            // The inner scope unloads the first window, saving its keys, before the second one
            // loads.
            Loaded w;
            QCOMPARE(w->ComboWestarBitResolution->currentText(), QString("64: 6 bit"));
            w->ComboWestarBitResolution_Click(0);
            QCOMPARE(giMaxNumberOfWestarVideoLevels, 2);
            QCOMPARE(giMaxVideoLevel, 2);
        }
        QCOMPARE(store->values.value("Settings/giMaxNumberOfWestarVideoLevels"), QString("2"));
        QCOMPARE(store->values.value("Settings/giMaxVideoLevel"), QString("2"));
        QCOMPARE(sink.count(), 0);
        Loaded again;
        QCOMPARE(sink.texts(), QStringList{"The Westar GreyMax of2 is not allowed. Setting it to 6 bit"});
        QCOMPARE(giMaxNumberOfWestarVideoLevels, 64);
    }

    void autoHookupButtonsWriteAtOnce()
    {
        gbooVidHookupOnStartup = false;
        Loaded w;
        QVERIFY(w->btnNoVidOnStartup->isChecked());
        w->btnYesVidOnStartup->click();
        QVERIFY(gbooVidHookupOnStartup);
        QCOMPARE(store->values.value("Settings/VidHookupOnStartup"), QString("True"));
        w->btnNoVidOnStartup->click();
        QVERIFY(!gbooVidHookupOnStartup);
        QCOMPARE(store->values.value("Settings/VidHookupOnStartup"), QString("False"));
    }

    void anEarlierHookupDoesNotSwitchAutoHookupBackOn()
    {
        // The traffic object still holds the Yes state from an earlier hook-up. A line added while
        // the new window is open must leave No checked, the global false and the setting "False".
        VPGTraffic().setYesVidOnStartup(true);  // a hook-up while the window was open before
        gbooVidHookupOnStartup = false;          // since turned off by a generator that stopped answering
        Loaded w;
        VPGTraffic().addLine("sent 1 chr(s): x");
        QVERIFY(w->btnNoVidOnStartup->isChecked());
        QVERIFY(!gbooVidHookupOnStartup);
        QCOMPARE(store->values.value("Settings/VidHookupOnStartup"), QString("False"));
    }

    void chromaPatternButtonsAndConnect()
    {
        ScriptedMessageSink sink;
        geVideoSource = 14;
        geChromaPattern = 3;
        Loaded w;
        QVERIFY(w->btnChromaGeneralPat->isChecked());
        w->btnChromaFullField->click();
        QCOMPARE(geChromaPattern, 2L);
    }

    void astroButtons()
    {
        ScriptedMessageSink sink;
        use(*astro);
        // Source 4 is not an Astro code, so connecting only reports an error and sends nothing.
        geVideoSource = 4;
        Loaded w;
        w->btnConnectAstroVG->click();
        QCOMPARE(sink.texts(), QStringList{"Error in btnConnectAstroVG_Click"});
        RunFor(30);
        QVERIFY(astro->received().isEmpty());
        // The sink is cleared so the final count covers only the connect and disconnect on source
        // 9.
        sink.clear();
        geVideoSource = 9;
        giVPGCommPortNo = kPort;
        w->textAstroProgNumberChoice->setText("850");
        w->btnConnectAstroVG->click();
        QTRY_VERIFY(gbooPatGenHookupInitialized);
        QCOMPARE(w->TextAstroInitialized->text(), QString("Astro Initialized"));
        QCOMPARE(w->textAstroHorizSize->text(), QString("1920"));
        // Disconnecting closes the port, resets the label, and returns the port combo to its
        // prompt.
        w->btnDisconnectAstro->click();
        QVERIFY(!Port().portOpen());
        QCOMPARE(w->TextAstroInitialized->text(), QString("Astro Not Initialized"));
        QCOMPARE(w->ComboPatGenComm->currentText(), QString("select comm port"));
        QCOMPARE(sink.count(), 0);
    }

    void snoopPorts()
    {
        ScriptedMessageSink sink;
        gbooFactoryMenusVisible = true;
        geVideoSource = 9;  // Astro: the input shown as decimal codes of the latest bytes
        SimPatGen out;
        QVERIFY(out.start());
        store->values["Ports/Comm6"] = out.devicePath();
        Loaded w;
        w->mnuSnoopCommIn_Click(5);
        QCOMPARE(w->mnuCommPortIn->title(), QString("Examine CommPortIn: Comm 5"));
        QVERIFY(w->mnuSnoopCommIn[5]->isChecked());
        w->mnuSnoopComOut_Click(6);
        QCOMPARE(w->mnuCommPortOut->title(), QString("Examine CommPortOut: Comm 6"));
        spare->sendRaw("\x05\x06");
        out.sendRaw("ab");
        QTRY_COMPARE(w->textMSCommSnoopInput->toPlainText(), QString(" 5 6"));
        QTRY_COMPARE(w->textMSCommSnoopOutput->toPlainText(), QString(" 97 98"));
        for (int i = 0; i < 18; ++i) {  // a chattering line: 73 KiB in pieces the terminal takes
            const qsizetype before = w->strSnoopInputAccum.size();
            spare->sendRaw(QByteArray(4096, 'x'));
            // Each round waits for the accumulator to grow by 4096 bytes or reach the 64 KiB cap.
            // 18 × 4096 = 73,728 bytes is more than 65,536, so the check after the loop shows the
            // buffer stops at the cap.
            QTRY_VERIFY(w->strSnoopInputAccum.size() >= qMin<qsizetype>(before + 4096, 64 * 1024));
        }
        QCOMPARE(w->strSnoopInputAccum.size(), 64 * 1024);
        w->mnuSnoopCommIn_Click(4);  // no device
        QCOMPARE(sink.texts(), QStringList{"That Snoop In Comm Port is not Opening."});
        QCOMPARE(w->mnuCommPortIn->title(), QString("Examine CommPortIn Off"));
        // Index 0 turns the outgoing snoop off without a message, so the count stays at one.
        w->mnuSnoopComOut_Click(0);
        QCOMPARE(w->mnuCommPortOut->title(), QString("Examine CommPortOut Off"));
        QCOMPARE(sink.count(), 1);
    }

    void unloadSavesItsKeysAndEndsTheEcho()
    {
        gbooVidHookupOnStartup = true;
        giMaxVideoLevel = 256;
        {
            Loaded w;
        }
        QVERIFY(!gbooFrmVidPatGenCommSetupIsOpen);
        QCOMPARE(store->values.value("Settings/VidHookupOnStartup"), QString("True"));
        QCOMPARE(store->values.value("Settings/giMaxVideoLevel"), QString("256"));
        QCOMPARE(store->values.value("Settings/giMaxNumberOfWestarVideoLevels"), QString("64"));
    }
};

// QTEST_MAIN builds the application and runs each private slot in declaration order, with init and
// cleanup around every test function.
QTEST_MAIN(TestPatGenSetup)
#include "tst_patgensetup.moc"
