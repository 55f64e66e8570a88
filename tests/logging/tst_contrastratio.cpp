// The contrast ratio test window: the trimmed mean of eleven readings, the ratio and its
// verdict, the limit entry, the target on this screen or on a simulated pattern generator,
// and the head's replies (late, garbled) with the simulated head on a pseudo-terminal.
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "logging/frmContrastRatio.h"
#include "mainwindow/afrmMain.h"
#include "patterns/frmVidPatGenCommSetup.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/AppVersion.h"
#include "platform/MessageSink.h"
#include "platform/PictureBox.h"
#include "platform/Printer.h"
#include "sim/SimChroma.h"
#include "sim/SimHead.h"
#include "sim/SimQuantumData.h"
#include "support/LayoutCheck.h"
#include "support/PatGenSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {
// Every test drives the one main window through this; the contrast ratio window reads and sets its
// globals and timers.
afrmMain& f() { return MainForm(); }
using Readings = std::array<double, frmContrastRatio::kReadingsPerPhase>;

// Turns Y values into the simulated head's readings, one per value and in the given order. X and Z
// are scaled from Y, so each reading keeps one chromaticity and only the intensity changes.
QList<SimReading> Script(std::initializer_list<double> values)
{
    QList<SimReading> out;
    for (double v : values)
        out.append(SimReading{0.95 * v, v, 1.09 * v});  // the default white's chromaticity
    return out;
}
// A white phase of eleven readings. The trimmed mean skips the four 50s, then drops the smallest
// (10) and the largest (16) of the seven left, and 11 to 15 average 13.
const std::initializer_list<double> kWhite = {50, 50, 50, 50, 10, 11, 12, 13, 14, 15, 16};       // 13
// A black phase traced the same way: the four 5s are skipped and seven equal 0.013s leave 0.013.
// Against kWhite's 13 the ratio is 13 / 0.013 = 1000, above the default limit of 200.
const std::initializer_list<double> kBlack = {5, 5, 5, 5, 0.013, 0.013, 0.013, 0.013, 0.013, 0.013, 0.013};
} // namespace

// Each test opens a fresh contrast ratio window against one simulated head, one message sink and
// one simulated Quantum Data generator. These are made once for the whole run and reset in init.
class TestContrastRatio : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    // Catches the message boxes the window would show. Tests check its count and texts instead of
    // waiting for a user to answer.
    ScriptedMessageSink* sink = nullptr;
    // Started once in initTestCase. UseGenerator points the generator port at it unless another
    // simulator is named.
    std::unique_ptr<SimQuantumData> generator;
    // Replaced by each Open and destroyed by CloseWindow, so no test sees a window left over from
    // an earlier one.
    std::unique_ptr<frmContrastRatio> win;
    // Made the base file path in initTestCase, so settings and files the window writes stay out of
    // the real data folders.
    QTemporaryDir data;
    SimHead& sim() { return head->sim(); }
    frmContrastRatio& w() { return *win; }
    // How many reading commands the head has received. Each phase asks for eleven readings, so a
    // full run of both phases sends 22.
    int N5Sent() { return CountOf(sim().commands(), "N5"); }

    // Form_Load runs before show, as it would when the program opens the window. Assigning a new
    // window destroys any window still held.
    void Open()
    {
        win = std::make_unique<frmContrastRatio>();
        w().Form_Load();
        w().show();
    }
    // Closes only a visible window, so the close handling runs once and the global open flag is
    // cleared. The object is then destroyed.
    void CloseWindow()
    {
        if (win && win->isVisible())
            win->close();
        win.reset();
    }
    // The phase has ended when the three start buttons are back.
    bool PhaseOver() { return w().btnRunContrastRatioTest->isEnabled() && !w().booPhaseRunning; }
    // The colour at the middle of the target picture: white during the white phase and black
    // during the black one when the screen is the video source.
    QColor TargetCentre()
    {
        const QImage& image = w().picContrastRatioTarget->Pic().Image();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }
    // A generator on the generator port: the Quantum Data 802 (video source 4) unless named.
    void UseGenerator(int levels, SimPatGen* on = nullptr, int source = 4)
    {
        // Names the simulator to use: the shared Quantum Data one, or the one passed in.
        SimPatGen& g = on ? *on : *generator;
        // The generator port's setting is pointed at the simulator's device path, so opening the
        // generator opens that simulator.
        head->settings().values[QStringLiteral("Ports/Comm%1").arg(patgen::kPort)] = g.devicePath();
        geVideoSource = source;
        giMaxVideoLevel = levels;
        // A failed open ends only this helper. The calling test goes on and fails at its later
        // checks.
        QVERIFY(patgen::OpenOnGenerator());
        // Drops whatever opening sent, so later checks on the received commands see only the
        // test's own colour commands.
        g.clearReceived();
    }

private slots:
    void initTestCase()
    {
        // A fixed US English locale makes the number texts stable, such as "1,000.0" with a comma
        // between groups and a point before the decimals.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        head = new HeadOnComm1;
        sink = new ScriptedMessageSink;
        generator = std::make_unique<SimQuantumData>();
        QVERIFY(generator->start());
        // Settings and files go under the temporary folder for the whole run.
        gstrBaseFilePath = data.path();
    }
    void cleanupTestCase()
    {
        // The window goes first, then the generator port, then the simulators it talked to, so
        // nothing is still open on a simulator when that simulator is deleted.
        CloseWindow();
        DisconnectPatternGeneratorCommPort();
        generator.reset();
        delete sink;
        delete head;
    }
    void init()
    {
        // Each test starts from the head's colour state, with the sink attached and no reading
        // script or messages left from before.
        head->resetForColour(*sink);
        head->settings().writes.clear();
        // A generator port left open by an earlier test is closed. The flags are then forced to
        // say that no port and no external source are in use.
        if (gbooVPGCommPortOpen)
            DisconnectPatternGeneratorCommPort();
        gbooVPGCommPortOpen = false;
        giVPGCommPortNo = 0;
        geVideoSource = 0;
        // 256 video levels make white the level 255, as in the first externalGenerator row.
        giMaxVideoLevel = 256;
    }
    void cleanup()
    {
        CloseWindow();
        // Stops any measuring the test started, so a running chain cannot carry into the next
        // test.
        f().TurnOffMeasurementProcess();
        // Lets queued events and replies already on their way be handled before the next test
        // begins.
        RunFor(20);
    }

    // --- the trimmed mean ---

    void trimmedMean_data()
    {
        QTest::addColumn<QList<double>>("readings");
        QTest::addColumn<double>("mean");
        QTest::newRow("settling and extremes dropped") << QList<double>(kWhite) << 13.0;
        QTest::newRow("seven equal") << QList<double>{9, 8, 7, 6, 4.5, 4.5, 4.5, 4.5, 4.5, 4.5, 4.5} << 4.5;
        // Traced: 1, 9, 9, 2, 2, 2, 2 remain after the four zeros. One 1 and only one of the two
        // 9s are dropped, which leaves 9 + 2 + 2 + 2 + 2 = 17, and 17 / 5 = 3.4.
        QTest::newRow("one largest of two equal") << QList<double>{0, 0, 0, 0, 1, 9, 9, 2, 2, 2, 2} << 3.4;
    }
    void trimmedMean()
    {
        QFETCH(QList<double>, readings);
        QFETCH(double, mean);
        // Zero-filled, then filled from the row, so each row's list must be no longer than the
        // array.
        Readings r{};
        std::copy(readings.begin(), readings.end(), r.begin());
        QCOMPARE(frmContrastRatio::TrimmedMean(r), mean);
    }

    // --- loading ---

    void loadingShowsTheLimitAndTheTarget()
    {
        // With no video status text the menu shows the plain caption "Video Control".
        gstrVideoControlStatus.clear();
        Open();
        QCOMPARE(w().mnuVidGenSetup->text(), QString("Video Control"));
        CloseWindow();
        gstrVideoControlStatus = "Video Control: PC Monitor Video";
        // A second window is opened after the status text is set, to show that loading takes the
        // menu caption from it.
        Open();
        // Form_Load sets the global open flag, and closing the window clears it again, as checked
        // at the end of this test.
        QVERIFY(gbooFrmContrastRatioIsOpen);
        QCOMPARE(w().objectName(), QString("frmContrastRatio"));
        QCOMPARE(w().windowTitle(), "Contrast Ratio  v " + AppVersionText());
        QCOMPARE(w().mnuVidGenSetup->text(), gstrVideoControlStatus);
        // With no stored limit the limit is 200, and the read-only box shows it with no decimals.
        QCOMPARE(w().douContrastRatioOK_limit, 200.0);
        QCOMPARE(w().txtContrastRatioOKreadOnly->text(), QString("200"));
        // Internal video: the on-screen target is shown, and the frame naming an external
        // generator and the setup frame stay hidden.
        QVERIFY(w().picContrastRatioTarget->isVisibleTo(&w()));
        QVERIFY(!w().frameExternalVidSelected->isVisibleTo(&w()));
        QVERIFY(w().frameContrastRatioSetup->isHidden());
        // Before any reading the white box holds its caption text, not a number.
        QCOMPARE(w().txtWhiteReading->text(), QString("White Intensity"));
        w().close();
        QVERIFY(!gbooFrmContrastRatioIsOpen);
    }

    // --- a full run on this screen ---

    void fullRunOnThisScreen()
    {
        // Eleven white readings followed by eleven black ones, taken in the order the head is
        // asked.
        sim().setReadingScript(Script(kWhite) + Script(kBlack));
        Open();
        QColor whiteSeen;
        // The target is sampled when the head receives the first reading command, which is while
        // the white phase is on view.
        connect(&sim(), &SimHead::messageReceived, this, [&] {
            if (N5Sent() == 1)
                whiteSeen = TargetCentre();
        });
        w().btnRunContrastRatioTest->click();
        QVERIFY(!w().btnReRunWhite->isEnabled() && !w().btnReRunBlack->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!w().txtCR_OK->text().isEmpty(), 10000);
        // The lambda holds whiteSeen by reference, so it is disconnected before the local goes out
        // of scope and before later tests send more messages.
        disconnect(&sim(), &SimHead::messageReceived, this, nullptr);
        // Eleven readings per phase and nothing asked twice.
        QCOMPARE(N5Sent(), 22);
        QCOMPARE(whiteSeen, QColor(255, 255, 255));
        // After the black phase the target is left black.
        QCOMPARE(TargetCentre(), QColor(0, 0, 0));
        QCOMPARE(w().txtWhiteReading->text(), QString("13.00"));
        QCOMPARE(w().txtBlackReading->text(), QString("0.013"));
        // 13 / 0.013 = 1000, shown with a group separator and one decimal. With a limit of 200 the
        // verdict is OK.
        QCOMPARE(w().txtContrastRatio->text(), QString("1,000.0"));
        QCOMPARE(w().txtCR_OK->text(), QString("OK"));
        QVERIFY(PhaseOver());
        QCOMPARE(sink->count(), 0);
    }

    void reRunBlackWithoutWhiteShowsBlackOnly()
    {
        sim().setReadingScript(Script(kBlack));
        Open();
        // A black phase run on its own, before any white reading has been taken.
        w().btnReRunBlack->click();
        QTRY_VERIFY_WITH_TIMEOUT(!w().txtBlackReading->text().isEmpty(), 10000);
        QCOMPARE(N5Sent(), 11);
        QCOMPARE(w().txtBlackReading->text(), QString("0.013"));
        // The white box keeps its caption and no ratio or verdict is shown, because there is no
        // white reading to divide.
        QCOMPARE(w().txtWhiteReading->text(), QString("White Intensity"));
        QVERIFY(w().txtContrastRatio->text().isEmpty());
        QVERIFY(w().txtCR_OK->text().isEmpty());
        QVERIFY(PhaseOver());
        // White now: the ratio follows with the black kept.
        sim().setReadingScript(Script(kWhite));
        // The black intensity from the first phase is kept, so this white phase alone is enough
        // for the ratio 13 / 0.013 = 1000.
        w().btnReRunWhite->click();
        QTRY_VERIFY_WITH_TIMEOUT(!w().txtCR_OK->text().isEmpty(), 10000);
        QCOMPARE(w().txtContrastRatio->text(), QString("1,000.0"));
    }

    // --- the verdict ---

    void verdict_data()
    {
        QTest::addColumn<double>("white");
        QTest::addColumn<double>("black");
        QTest::addColumn<double>("limit");
        QTest::addColumn<QString>("ratio");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("points");
        // The verdict's text colour and point size are tied to the verdict: OK is green at 30
        // points, NoPass red at 24, and "--" black at 26.
        const QColor ok(160, 230, 100), red(255, 0, 0), black(0, 0, 0);
        // 50 / 0.000001 = 5e7 is above 10000, so the ratio shows "10000+" and passes a limit of
        // 200.
        QTest::newRow("black nil") << 50.0 << 0.000001 << 200.0 << "10000+" << "OK" << ok << 30;
        // The same 5e7 ratio is judged NoPass against the top limit of 1000000.
        QTest::newRow("black nil, top limit") << 50.0 << 0.000001 << 1000000.0 << "10000+" << "NoPass" << red << 24;
        // A ratio of exactly 10000 is shown as a number. Only ratios above it turn into "10000+".
        QTest::newRow("exactly 10000") << 100.0 << 0.01 << 200.0 << "10,000.0" << "OK" << ok << 30;
        // A white of 0.05 is below 0.1, so neither a ratio nor a verdict is given.
        QTest::newRow("white too dim") << 0.05 << 0.001 << 200.0 << "--" << "--" << black << 26;
        // A white of exactly 0.1 gives a ratio of 0.1 / 0.0001 = 1000, but the verdict is NoPass
        // even though the limit is 200.
        QTest::newRow("white exactly 0.1") << 0.1 << 0.0001 << 200.0 << "1,000.0" << "NoPass" << red << 24;
        // Equal to the limit is NoPass, and 201 against 200 is OK: the ratio must be strictly
        // above the limit.
        QTest::newRow("ratio at the limit") << 200.0 << 1.0 << 200.0 << "200.0" << "NoPass" << red << 24;
        QTest::newRow("ratio above the limit") << 201.0 << 1.0 << 200.0 << "201.0" << "OK" << ok << 30;
    }
    void verdict()
    {
        QFETCH(double, white);
        QFETCH(double, black);
        QFETCH(double, limit);
        QFETCH(QString, ratio);
        QFETCH(QString, verdict);
        QFETCH(QColor, colour);
        QFETCH(int, points);
        Open();
        w().douWhiteIntensity = white;
        w().douBlackIntensity = black;
        w().douContrastRatioOK_limit = limit;
        // The three fields are set directly and only the result display is run, so no readings or
        // head are needed.
        w().ShowContrastRatioResult();
        QCOMPARE(w().txtContrastRatio->text(), ratio);
        QCOMPARE(w().txtCR_OK->text(), verdict);
        QCOMPARE(w().txtCR_OK->palette().color(QPalette::Text), colour);
        QCOMPARE(w().txtCR_OK->font().pointSize(), points);
    }

    // --- the limit ---

    void limitEntry_data()
    {
        QTest::addColumn<QString>("typed");
        // How the box is left: Return, focus moving to the close button, the close button itself,
        // or the whole window closing.
        QTest::addColumn<QString>("leave");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("said");   // refused: said, and the limit keeps its last good value
        // Values below 1, including 0 and "1.", are raised to 1 without a message, and values
        // above 1000000 are lowered to it.
        QTest::newRow("below one") << "0.5" << "enter" << "1" << false;
        // An emptied box and text that is not a number are refused with a message, and the limit
        // stays 200.
        QTest::newRow("emptied") << "" << "close" << "200" << true;
        QTest::newRow("zero") << "0" << "enter" << "1" << false;
        QTest::newRow("above the top") << "2000000" << "focus" << "1000000" << false;
        QTest::newRow("point left alone") << "1." << "enter" << "1" << false;
        QTest::newRow("plain") << "350" << "close" << "350" << false;
        QTest::newRow("after a backspace") << "500" << "focus" << "500" << false;
        QTest::newRow("fraction") << "250.5" << "enter" << "250.5" << false;
        QTest::newRow("fraction below ten") << "2.5" << "window" << "2.5" << false;
        // A grouped number is refused as a whole, not read as the digits before its group mark.
        QTest::newRow("grouped") << "1,500" << "enter" << "200" << true;
        // Any mark some desktop groups digits with: never the digits before it.
        QTest::newRow("grouped with a blank") << "1 500" << "enter" << "200" << true;
        QTest::newRow("grouped with a no-break space") << "1\u00a0500" << "enter" << "200" << true;
        QTest::newRow("grouped with an apostrophe") << "1'500" << "focus" << "200" << true;
        // Exponent notation is read as a number: 1.5E+03 is 1500.
        QTest::newRow("exponent") << "1.5E+03" << "enter" << "1500" << false;
        QTest::newRow("not a number") << "abc" << "window" << "200" << true;
    }
    void limitEntry()
    {
        QFETCH(QString, typed);
        QFETCH(QString, leave);
        QFETCH(QString, shown);
        QFETCH(bool, said);
        Open();
        // The window must be active before keyClick and focus changes reach the box.
        w().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w()));
        // The setup menu shows the setup frame with the editable limit box in it.
        w().mnuSetupContrastRatioTest->trigger();
        QVERIFY(w().frameContrastRatioSetup->isVisible());
        QLineEdit* box = w().txtContrastRatioOK;
        QCOMPARE(box->text(), QString("200"));
        box->setFocus();
        // Typed key by key: the box keeps what is typed until it is left.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(box->text(), QString());
        QTest::keyClicks(box, typed);
        QCOMPARE(box->text(), typed);
        // Typing alone does not change the limit. It is taken only when the box is left.
        QCOMPARE(w().douContrastRatioOK_limit, 200.0);
        if (leave == "enter") {
            QTest::keyClick(box, Qt::Key_Return);
        } else if (leave == "focus") {
            w().btnContrastRatioSetupClose->setFocus();
            QTRY_VERIFY(!box->hasFocus());
        } else if (leave == "close") {
            w().btnContrastRatioSetupClose->click();
            QVERIFY(w().frameContrastRatioSetup->isHidden());
        }
        // When the window itself is closed there is nothing left to inspect. The stored setting
        // and the reopened window still show that closing took the typed value.
        if (leave != "window") {
            QCOMPARE(box->text(), shown);
            QCOMPARE(w().txtContrastRatioOKreadOnly->text(), shown);
            QCOMPARE(w().douContrastRatioOK_limit, shown.toDouble());
        }
        w().close();
        // Only a refused value brings the message, and it comes once.
        QCOMPARE(sink->texts(), said ? QStringList{"Invalid Contrast Ratio Test Value"} : QStringList{});
        // The limit is stored as the text shown, such as "1" for "0.5" and "200" after a refusal.
        QCOMPARE(head->settings().values.value("Settings/ContrastRatioOK_limit"), shown);
        // Reopening reads the stored limit back into the field.
        Open();
        QCOMPARE(w().douContrastRatioOK_limit, shown.toDouble());
    }

    // --- low light: the head's readings, not the main window's running average ---

    void lowLightReadingsAreTheHeads_data()
    {
        QTest::addColumn<QList<double>>("white");
        QTest::addColumn<QList<double>>("black");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("blackShown");
        QTest::addColumn<QString>("ratio");
        // Seven counted blacks of 0.25: 250 / 0.25 = 1000 > 990.
        QTest::newRow("black 0.25") << QList<double>(11, 250.0)
                                    << QList<double>{0.26, 0.26, 0.26, 0.26, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25}
                                    << "990" << "0.250" << "1,000.0";
        // 200 / 0.010 = 20000 > 15000, shown as "10000+".
        QTest::newRow("black 0.010") << QList<double>(11, 200.0)
                                     << QList<double>{0.020, 0.018, 0.016, 0.014, 0.010, 0.010, 0.010, 0.010, 0.010, 0.010,
                                                      0.010}
                                     << "15000" << "0.010" << "10000+";
    }
    void lowLightReadingsAreTheHeads()
    {
        QFETCH(QList<double>, white);
        QFETCH(QList<double>, black);
        QFETCH(QString, limit);
        QFETCH(QString, blackShown);
        QFETCH(QString, ratio);
        // Stored before Open so that loading picks up this limit, as checked just below.
        head->settings().values["Settings/ContrastRatioOK_limit"] = limit;
        QList<SimReading> script;
        // The white phase's eleven readings come first and then the black phase's, each with the
        // default white's chromaticity.
        for (const QList<double>* phase : {&white, &black})
            for (double v : *phase)
                script.append(SimReading{0.95 * v, v, 1.09 * v});
        sim().setReadingScript(script);
        Open();
        QCOMPARE(w().douContrastRatioOK_limit, limit.toDouble());
        w().btnRunContrastRatioTest->click();
        QTRY_VERIFY_WITH_TIMEOUT(!w().txtCR_OK->text().isEmpty(), 10000);
        QCOMPARE(N5Sent(), 22);
        QCOMPARE(w().txtBlackReading->text(), blackShown);
        QCOMPARE(w().txtContrastRatio->text(), ratio);
        // Both rows pass only if the ratio is taken from the head's own readings, as traced in the
        // row comments.
        QCOMPARE(w().txtCR_OK->text(), QString("OK"));
    }

    // --- the video source ---

    void externalGenerator_data()
    {
        QTest::addColumn<int>("levels");
        QTest::addColumn<QByteArray>("white");
        // The white command is one below the number of levels: 255 at 256 levels and 235 at 236
        // levels. Black is always 0.
        QTest::newRow("256 levels") << 256 << QByteArray("FRGB 255\r");
        QTest::newRow("236 levels") << 236 << QByteArray("FRGB 235\r");
    }
    void externalGenerator()
    {
        QFETCH(int, levels);
        QFETCH(QByteArray, white);
        // The generator is opened before the window, so loading finds the external source and
        // hides the on-screen target.
        UseGenerator(levels);
        sim().setReadingScript(Script(kWhite) + Script(kBlack));
        Open();
        QVERIFY(!w().picContrastRatioTarget->isVisibleTo(&w()));
        QVERIFY(w().frameExternalVidSelected->isVisibleTo(&w()));
        QCOMPARE(w().labelExternalVidSelected->text(), "Video Commands for the Test are being sent to the "
                                                           + GetPatGenName(4) + " Pattern Generator.");
        // Compares the vertical centres of the target and the frame shown in its place.
        QVERIFY(w().picContrastRatioTarget->geometry().center().y() - w().frameExternalVidSelected->geometry().center().y()
                <= 1);
        w().btnRunContrastRatioTest->click();
        QTRY_VERIFY_WITH_TIMEOUT(!w().txtCR_OK->text().isEmpty(), 10000);
        // QTRY because the commands reach the simulated generator over its port after the verdict
        // is already shown. The list ends with white and then black.
        QTRY_COMPARE(generator->received(), white + "FRGB 0\r");
        QCOMPARE(N5Sent(), 22);
    }

    // A generator that puts each level on view only when it acknowledges it, 1.2 s late: the
    // readings taken meanwhile are of the level before, so neither phase may keep them.
    void aLateAcknowledgementKeepsEachPhaseAtItsLevel()
    {
        SimChroma chroma;
        QVERIFY(chroma.start());
        // The chroma simulator is named as video source 14, with pattern 0.
        geChromaPattern = 0;
        UseGenerator(256, &chroma, 14);
        // Marks the generator hookup as done, so the run goes straight to the colour commands.
        gbooPatGenHookupInitialized = true;
        // Runs however the test ends and leaves the port closed and both flags cleared for the
        // next test.
        const auto back = qScopeGuard([] {
            DisconnectPatternGeneratorCommPort();
            gbooVPGCommPortOpen = false;
            gbooPatGenHookupInitialized = false;
        });
        constexpr int kAckMs = 1200;
        chroma.setReplyDelay(kAckMs);
        int onView = 128;   // neither phase's level
        // onView changes 50 ms before the acknowledgement is sent, so a level is on view only just
        // before the window is told it is there.
        connect(&chroma, &SimPatGen::colourShown, &chroma, [&chroma, &onView](int r, int, int) {
            QTimer::singleShot(kAckMs - 50, &chroma, [&onView, r] { onView = r; });
        });
        // Y 50 on white, 0.05 on black, 20 on anything else; the default white's chromaticity.
        sim().setCommandHandler([this, &onView](const QByteArray& cmd) {
            if (cmd == "N5") {
                const double Y = onView == 255 ? 50 : onView == 0 ? 0.05 : 20;
                sim().setXYZ(0.95 * Y, Y, 1.09 * Y);
            }
            return false;
        });
        // Declared after back, so it runs first: the handler holds onView by reference and must be
        // gone before onView and chroma are destroyed.
        const auto noHandler = qScopeGuard([this] { sim().setCommandHandler({}); });
        Open();
        w().btnRunContrastRatioTest->click();
        // Longer than elsewhere because each level change waits 1.2 s for its acknowledgement.
        QTRY_VERIFY_WITH_TIMEOUT(!w().txtCR_OK->text().isEmpty(), 20000);
        QCOMPARE(w().txtWhiteReading->text(), QString("50.00"));
        QCOMPARE(w().txtBlackReading->text(), QString("0.050"));
        // Any reading of 20 taken while level 128 was on view would have moved the white or the
        // black away from these values.
        QCOMPARE(w().txtContrastRatio->text(), QString("1,000.0"));   // 50 / 0.05
        QVERIFY(PhaseOver());
        // On a failure the message texts are printed.
        QVERIFY2(sink->count() == 0, qPrintable(sink->texts().join(" | ")));
    }

    void generatorPortClosedStopsTheStart()
    {
        // An external source is chosen but init left its port closed, so the run cannot start.
        geVideoSource = 4;
        Open();
        QStringList opened;
        // The start opens the generator setup window. This closes it once it appears and records
        // that it opened.
        patgen::CloseNextSetupWindow(opened);
        w().btnRunContrastRatioTest->click();
        QCOMPARE(sink->texts(), QStringList({"First, select internal video, or set connection to external pattern "
                                             "generator"}));
        QTRY_COMPARE(opened.size(), 1);
        RunFor(50);
        // The refusal comes before any reading is asked for, and the start buttons come back.
        QCOMPARE(N5Sent(), 0);
        QVERIFY(PhaseOver());
    }

    void noMatrixRestarts()
    {
        // No colour matrix is loaded, so the white button starts the hookup again instead of a
        // phase.
        gbooMatrixLoaded = false;
        Open();
        // Stops a timer already running, so that the check below shows the click itself started
        // it.
        f().timWaitThenRun->stop();
        w().btnReRunWhite->click();
        QCOMPARE(sink->texts(), QStringList({"Need new Colorimeter Hookup."}));
        // The restart begins the start-up again; no reading is asked for.
        QVERIFY(f().timWaitThenRun->isActive());
        // The start-up timer is set to begin with the first routine.
        QCOMPARE(glngWaitThenRunRoutine, 1L);
        // Stopped so the hookup does not run through the rest of the test.
        f().timWaitThenRun->stop();
        RunFor(50);
        QCOMPARE(N5Sent(), 0);
        QVERIFY(PhaseOver());
    }

    void videoControlMenu()
    {
        geVideoSource = 4;
        Open();
        QStringList opened;
        patgen::CloseNextSetupWindow(opened);
        w().mnuVidGenSetup->trigger();
        // With the generator's port not open the status names port 0, and triggering the menu
        // opens the generator setup window.
        QCOMPARE(w().mnuVidGenSetup->text(), "Video Control:   " + GetPatGenName(4) + ", on  Comm Port #0");
        QTRY_COMPARE(opened.size(), 1);
        UseGenerator(256);
        patgen::CloseNextSetupWindow(opened);
        w().mnuVidGenSetup->trigger();
        // Once the generator is open on its port, the status names that port's number.
        QCOMPARE(w().mnuVidGenSetup->text(), "Video Control:   " + GetPatGenName(4) + ", on  Comm Port #3");
        QTRY_COMPARE(opened.size(), 2);
        // The video source tells the open window its status line.
        ShowVideoControlStatus();
        QCOMPARE(w().mnuVidGenSetup->text(), gstrVideoControlStatus);
    }

    // --- the head's replies ---

    void lateReplyAfterCloseIsDropped()
    {
        // Only a white phase, so the single reading asked before the close is taken from the white
        // script.
        sim().setReadingScript(Script(kWhite));
        // The reply comes 150 ms late, after the window has been closed and destroyed.
        sim().setReplyDelay(150);
        Open();
        QSignalSpy written(&sim(), &SimHead::replyWritten);
        w().btnReRunWhite->click();
        w().close();
        // The window is destroyed while its reading is still on its way.
        win.reset();
        QVERIFY(!gbooFrmContrastRatioIsOpen);
        // The late reply really reaches the link. The test then checks it leads to nothing.
        QVERIFY(written.wait(3000));
        // The main window's reply-gathering timer stops once the reply has been taken in.
        QTRY_VERIFY(!f().tmrAccumCommMsg->isActive());
        RunFor(50);
        // No further reading is asked for, and no message is shown for the orphaned reply.
        QCOMPARE(N5Sent(), 1);
        QCOMPARE(sink->count(), 0);
    }

    void garbledReplyIsAskedAgain_data()
    {
        // Which byte of the next reply is overwritten with 'x'.
        QTest::addColumn<int>("position");
        QTest::newRow("echo") << 1;
        QTest::newRow("second echo byte") << 2;
        QTest::newRow("opening marker") << 13;
        QTest::newRow("end marker") << 15;
    }
    void garbledReplyIsAskedAgain()
    {
        QFETCH(int, position);
        sim().setReadingScript(Script(kWhite));
        Open();
        bool corrupted = false;
        connect(&sim(), &SimHead::messageReceived, this, [&](const QByteArray& m) {
            // Only the reply to the third reading command is spoiled, and only once, even though
            // the lambda sees every later message too.
            if (m == "N5\r" && N5Sent() == 3 && !corrupted) {
                corrupted = true;
                sim().corruptNextReply(position, 'x');
            }
        });
        w().btnReRunWhite->click();
        QTRY_VERIFY_WITH_TIMEOUT(!w().txtWhiteReading->text().isEmpty(), 10000);
        disconnect(&sim(), &SimHead::messageReceived, this, nullptr);
        QVERIFY(corrupted);
        // Eleven good readings plus one asked again for the spoiled reply.
        QCOMPARE(N5Sent(), 12);
        // Exactly one C command reaches the head in the whole phase.
        QCOMPARE(CountOf(sim().commands(), "C"), 1);
        // The garbled reply took no reading's place: eleven good ones, the script's last twice.
        QCOMPARE(w().txtWhiteReading->text(), QString("14.00"));
        QCOMPARE(sink->count(), 0);
    }

    void threeBadRepliesEndThePhase()
    {
        Open();
        // Every reading reply has its end marker spoiled, so no reading ever succeeds.
        connect(&sim(), &SimHead::messageReceived, this, [&](const QByteArray& m) {
            if (m == "N5\r")
                sim().corruptNextReply(15, 'x');
        });
        w().btnRunContrastRatioTest->click();
        QTRY_VERIFY_WITH_TIMEOUT(sink->count() == 1, 10000);
        disconnect(&sim(), &SimHead::messageReceived, this, nullptr);
        // One message, naming the port, after the third bad reply.
        QCOMPARE(sink->texts(), QStringList({QString("We got several bad responses\rThe colorimeter answered the reading with garbage (on Comm Port 1).")}));
        // Three tries and no more, and the phase then ends with the start buttons back.
        QCOMPARE(N5Sent(), 3);
        QVERIFY(PhaseOver());
        // No white value is shown for a phase that ended without readings.
        QVERIFY(w().txtWhiteReading->text().isEmpty());
    }

    void clearEndsTheChain()
    {
        sim().setReadingScript(Script(kWhite));
        Open();
        w().btnRunContrastRatioTest->click();
        // Waits until the white phase is under way, with at least three readings asked.
        QTRY_VERIFY(N5Sent() >= 3);
        // Clear ends the phase at once, as PhaseOver shows straight after.
        w().btnClear->click();
        QVERIFY(PhaseOver());
        const int sent = N5Sent();
        RunFor(100);
        // At most one more reading command may follow, one already started when Clear was pressed.
        // The chain does not go on.
        QVERIFY(N5Sent() <= sent + 1);
        QVERIFY(w().txtWhiteReading->text().isEmpty());
        // Clear leaves the test mode at 2.
        QCOMPARE(w().lngContrastTestMode, 2L);
        // A new run starts clean.
        sim().setReadingScript(Script(kWhite) + Script(kBlack));
        // Clears the simulated head's messages from the stopped run before the new one starts.
        sim().clearMessages();
        w().btnRunContrastRatioTest->click();
        QTRY_VERIFY_WITH_TIMEOUT(!w().txtCR_OK->text().isEmpty(), 10000);
        // 13.00 shows the new run's white was taken from its own eleven readings only, with
        // nothing from the stopped run mixed in.
        QCOMPARE(w().txtWhiteReading->text(), QString("13.00"));
        QCOMPARE(sink->count(), 0);
    }

    // --- printing and the look ---

    void printSendsTheWindowToThePrinter()
    {
        // Removed first, so the size check can only pass if this print wrote the file.
        const QString pdf = PicturePrinter::PdfFallbackPath();
        QFile::remove(pdf);
        Open();
        w().mnuPrint->trigger();
        // With no printer set up the page is saved to the fallback file, which must not be empty.
        QVERIFY(QFileInfo(pdf).size() > 0);
        // With no printer set up the page is saved as a file, and the user told where.
        QCOMPARE(sink->texts(), QStringList({"No printer is set up: the page was saved as the file\r" + pdf}));
    }

    void theFormLooksRight()
    {
        Open();
        // Gives the layout time to settle before captions and overlaps are checked.
        RunFor(20);
        // Lists any widgets that overlap and any captions cut short by their widgets. An empty
        // list passes, and the faults are printed otherwise.
        QStringList found = OverlapsAndCutCaptions(&w(), {});
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
        // Saved to the temporary folder so the window's look can be checked by eye.
        w().grab().save(QDir::tempPath() + "/contrastratio.png");
        w().mnuSetupContrastRatioTest->trigger();
        found = OverlapsAndCutCaptions(w().frameContrastRatioSetup, {});
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
        // The setup frame must fit inside the window.
        QVERIFY(w().rect().contains(w().frameContrastRatioSetup->geometry()));
        w().grab().save(QDir::tempPath() + "/contrastratio_setup.png");
        w().btnContrastRatioSetupClose->click();
        geVideoSource = 4;
        // The open window is told the source is now external, so the layout with the generator
        // frame in place of the target is checked too.
        TellOpenFormsIfInternalVideo();
        found = OverlapsAndCutCaptions(&w(), {});
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
        w().grab().save(QDir::tempPath() + "/contrastratio_external.png");
    }
};

QTEST_MAIN(TestContrastRatio)
#include "tst_contrastratio.moc"
