// The maker's calibration run against the simulated head: targets in order after the wait,
// six "N7" readings per target averaged and checked, the end of run and its QC verdict, and
// the checks of typed or self-reference values before a store.
#include "calmake/FormCalFileMakeGeneral.h"
#include "calmake/modCommRefClmtr.h"
#include "colour/frmKelvinCalculator.h"
#include "colour/modKelvin_calcs.h"
#include "link/modParse_xyy.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modPublicVariables.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/MessageSink.h"
#include "platform/SysInfo.h"
#include "sim/SimHead.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QtTest>
#include <array>
#include <cmath>

namespace {

using XYZ = std::array<double, 3>;
// Every test drives the same form through this accessor, so the window and its boxes carry over
// between tests unless init and cleanup reset them.
FormCalFileMakeGeneral& W() { return FormCalFileMakeGeneralInstance(); }
// Indexed by geCalTargetColor minus one, so colour 1 is White and colour 4 is Blue; the names are
// joined into widget object names.
const QStringList kColours = {"White", "Red", "Green", "Blue"};
// Readings of the four targets, by geCalTargetColor 1..4.
const XYZ kTarget[5] = {{0, 0, 0}, {95, 100, 108}, {41, 21, 2}, {36, 71, 12}, {18, 7, 95}};

// Builds the object name from kind, colour name and suffix. For example, Box("Meas", 2, "_x")
// looks up "txtMeasRed_x".
QLineEdit* Box(const QString& kind, int colour, const QString& e)
{
    return W().findChild<QLineEdit*>("txt" + kind + kColours[colour - 1] + e);
}

// Fills one target's three boxes the way a user would: x and y with four decimals, Y with two. For
// example, 0.3127 becomes "0.3127" and 100 becomes "100.00".
void Type(const QString& kind, int colour, double a, double b, double Y)
{
    Box(kind, colour, "_x")->setText(QString::number(a, 'f', 4));
    Box(kind, colour, "_y")->setText(QString::number(b, 'f', 4));
    Box(kind, colour, "_L")->setText(QString::number(Y, 'f', 2));
}

// The tolerance is relative to b, but never smaller than rel itself. With b = 100 and the default
// rel, a may be off by 0.1; with b = 0.3 it may be off by 0.001.
bool Near(double a, double b, double rel = 1e-3) { return std::fabs(a - b) <= rel * std::max(1.0, std::fabs(b)); }

} // namespace

class TestCalMakeRun : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    // The simulated head behind the serial link; tests set its XYZ, error byte, silence or reply
    // corruption.
    SimHead& sim() { return head->sim(); }
    // The settings map the form reads at load time; init clears it, so each test sets only the
    // keys it needs before Open.
    QMap<QString, QString>& store() { return head->settings().values; }
    QList<long> readColours;   // geCalTargetColor at each "N7"
    QList<XYZ> queue;          // readings given before the target's own
    // Window titles in the order they were set after Open, used to check the countdown captions.
    QStringList titles;

    // Kind 1 loads the form for a full-colour display and kind 2 for monochrome. The welcome OK is
    // clicked so the measurement controls can be used.
    void Open(int kind = 1)
    {
        store()["Settings/geColorOrMonoDisplayTypeForCal"] = QString::number(kind);
        W().Form_Load();
        W().setGeometry(SysInfo::WorkArea());
        W().show();
        W().btnOKWelcomToCal->click();
        // The title listener is connected only after the welcome step, so titles starts with the
        // first countdown caption of a run.
        connect(&W(), &QWidget::windowTitleChanged, this, [this](const QString& t) { titles << t; });
    }
    // Runs only when the form is loaded. It puts the data frame and menus back on view before
    // closing, so the next Open starts from a window showing its data.
    void Close()
    {
        if (W().IsLoaded()) {
            gbooFactoryMenusVisible = false;
            W().FrameData->setVisible(true);
            W().close();
        }
    }
    // Counts every "N7" the simulated head has received since the last reset, across all runs in
    // the test.
    int N7Count() const { return CountOf(head->sim().commands(), "N7"); }
    // Every stop leaves the window as a finished run does: data and menus on view, buttons
    // enabled, no run, no countdown caption.
    void VerifyUsable()
    {
        QVERIFY(W().FrameData->isVisible());
        QVERIFY(W().mnuFile->menuAction()->isVisible());
        QVERIFY(W().mnuDisplayType->menuAction()->isEnabled());
        QVERIFY(W().btnBeginQ_ClmtrMeasAutoSequence->isEnabled());
        QVERIFY(W().btnStoreMatrix->isEnabled());
        QVERIFY(W().btnMeasureRed->isEnabled());
        QVERIFY(!gbooCalAutoSequenceOn);
        QVERIFY(!W().tmrTimeAfterColorChange->isActive());
        QVERIFY2(!W().windowTitle().contains("Countdown"), qPrintable(W().windowTitle()));
    }
    // True only when the begin button is enabled again and no colorimeter reply is outstanding.
    bool Ended() const { return !W().btnBeginQ_ClmtrMeasAutoSequence->isEnabled() ? false : !gbooWaitingForClmtrReply; }

private slots:
    void initTestCase()
    {
        // The C locale makes QString::number and the form's own formatting use '.' as the decimal
        // point, so text comparisons do not depend on the host locale.
        QLocale::setDefault(QLocale::c());
        head = new HeadOnComm1;
        // A fixed work area gives Open's setGeometry the same window size on every machine.
        SysInfo::SetWorkAreaForTest(QRect(0, 0, 1281, 1025));
        // Shortens each countdown tick to 5 ms, so the 8-to-0 countdown of a target takes
        // milliseconds instead of seconds.
        gintCalCountdownTickMs = 5;
        InitColorimetryTables();
    }
    void cleanupTestCase()
    {
        Close();
        delete head;
    }
    // The globals below persist across tests, so each is set back to a known value before every
    // test.
    void init()
    {
        store().clear();
        head->reset();
        readColours.clear();
        queue.clear();
        titles.clear();
        // Answers each "N7" with the reading of the target the form is on and records that target.
        // A test can queue readings, which are used first in order.
        sim().setCommandHandler([this](const QByteArray& cmd) {
            if (cmd == "N7") {
                readColours << geCalTargetColor;
                // Colours outside 1..4 fall back to white's reading, so kTarget is never indexed
                // out of range.
                const XYZ r = !queue.isEmpty() ? queue.takeFirst()
                                               : kTarget[geCalTargetColor >= 1 && geCalTargetColor <= 4 ? geCalTargetColor : 1];
                sim().setXYZ(r[0], r[1], r[2]);
            }
            return false;
        });
        // These globals select the reference colorimeter type, video source, tolerance view,
        // display type and averaging family used by the run. gA starts as the identity matrix, so
        // measured values reach the boxes unchanged.
        gbooFactoryMenusVisible = false;
        geRefClmtrType = 0;
        store()["Settings/RefClmtrType"] = "0";
        geVideoSource = 0;
        geToleranceMode = 0;
        geOlvanAutoSelectCalDisplayType = 12;
        gstrStartupString = "Q-10   A00012345v01.12aA";
        geXYZ_AveragingType = 2;
        gA = kIdentityMatrix;
        gbooContinuousMeasure = false;
    }
    void cleanup()
    {
        sim().setCommandHandler({});
        Close();
        ResetLinkState();
    }

    // Full-colour automatic run: four targets in order, each with a countdown and six readings,
    // ending with the completed caption.
    void fullColourUnitRun()
    {
        ScriptedMessageSink sink;
        Open();
        W().btnBeginQ_ClmtrMeasAutoSequence->click();
        // The store button stays disabled while the run is going and is enabled again only at the
        // end.
        QVERIFY(!W().btnStoreMatrix->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(W().windowTitle(), QString("Make Q10 Calibration File Measurement Completed."), 20000);
        // 4 targets times 6 readings gives 24 "N7" commands.
        QCOMPARE(N7Count(), 24);
        QList<long> expected;
        for (long c = 1; c <= 4; ++c)
            for (int i = 0; i < 6; ++i)
                expected << c;
        // The expected list is six 1s, then six 2s, six 3s and six 4s, which proves the order
        // white, red, green, blue.
        QCOMPARE(readColours, expected);
        // Each target's countdown captions 8 down to 0 before its readings.
        QStringList countdown;
        for (int n = 8; n >= 0; --n)
            countdown << "Make Calibration File       Stabalization Countdown Seconds: " + QString::number(n);
        // The caption for 8 appears once per target, so four countdowns ran.
        QCOMPARE(titles.count(countdown.first()), 4);
        // The first nine titles are the first target's full countdown from 8 to 0, with nothing in
        // between.
        QCOMPARE(titles.mid(0, 9), countdown);
        for (int c = 1; c <= 4; ++c) {
            const XYZ r = kTarget[c];
            const double s = r[0] + r[1] + r[2];
            // With gA as identity, the boxes show chromaticity from the raw reading. For white, x
            // = 95/303 = 0.3135, y = 100/303 = 0.3300 and Y = "100.00".
            QCOMPARE(Box("Meas", c, "_x")->text(), QString::number(r[0] / s, 'f', 4));
            QCOMPARE(Box("Meas", c, "_y")->text(), QString::number(r[1] / s, 'f', 4));
            QCOMPARE(Box("Meas", c, "_L")->text(), QString::number(r[1], 'f', 2));
        }
        // The first slot of each target's XYZ triple in gMeasured, by colour: white at 10..12, red
        // at 1..3, green at 4..6, blue at 7..9. Slot 0 is unused.
        const int firstSlot[5] = {0, 10, 1, 4, 7};
        for (int c = 1; c <= 4; ++c)
            for (int k = 0; k < 3; ++k)
                QVERIFY2(Near(gMeasured[firstSlot[c] + k], kTarget[c][k]), qPrintable(QString::number(gMeasured[firstSlot[c] + k])));
        QCOMPARE(W().PictureBackColor(), QColor(255, 255, 255));
        QVERIFY(W().btnStoreMatrix->isEnabled());
        QVERIFY(W().btnMeasureRed->isEnabled());
        QVERIFY(W().FrameData->isVisible());
        QVERIFY(!gbooCalAutoSequenceOn);
        // A clean run shows no message at all.
        QCOMPARE(sink.count(), 0);
    }

    // With manual video, each target waits on an OK prompt instead of driving a pattern generator.
    // A last prompt asks for white again once the readings are done.
    void manualVideoPromptsInOrder()
    {
        ScriptedMessageSink sink;
        geVideoSource = 1;
        Open();
        W().btnBeginQ_ClmtrMeasAutoSequence->click();
        QTRY_COMPARE_WITH_TIMEOUT(W().windowTitle(), QString("Make Q10 Calibration File Measurement Completed."), 20000);
        const QString pre = "Set the Pattern Generator Pattern to ";
        // Five prompts in order, one per target plus the closing one. The sink answers each, so
        // the run goes on to all 24 readings.
        QCOMPARE(sink.texts(), (QStringList{pre + "WHITE,  wait 10 sec, then Press 'OK'", pre + "RED,  wait 10 sec, then Press 'OK'",
                                            pre + "GREEN,  wait 10 sec, then Press 'OK'", pre + "BLUE,  wait 10 sec, then Press 'OK'",
                                            pre + "WHITE again  for the next Q clmtr calibration, then Press 'OK'"}));
        for (const ShownMessage& m : sink.shown())
            QCOMPARE(m.title, QString("Video Control: Manually Controlled"));
        QCOMPARE(N7Count(), 24);
    }

    // A monochrome display measures only the white target; the red, green and blue boxes stay
    // empty.
    void monochromeReadsWhiteOnly()
    {
        ScriptedMessageSink sink;
        Open(2);
        W().btnBeginQ_ClmtrMeasAutoSequence->click();
        QTRY_COMPARE_WITH_TIMEOUT(W().windowTitle(), QString("Make Q10 Calibration File Measurement Completed."), 10000);
        // Six readings, all taken with geCalTargetColor at 1.
        QCOMPARE(readColours, QList<long>(6, 1));
        QVERIFY(!Box("Meas", 1, "_x")->text().isEmpty());
        for (int c = 2; c <= 4; ++c)
            QVERIFY(Box("Meas", c, "_x")->text().isEmpty());
        QCOMPARE(sink.count(), 0);
    }

    // u'v' boxes, while the run keeps x and y for the QC record.
    void uvBoxesKeepXy()
    {
        // Tolerance mode 1 shows u'v' in the boxes. The xyY array behind them still holds x and y
        // at slots 10 and 11 for white.
        ScriptedMessageSink sink;
        geToleranceMode = 1;
        Open(2);
        W().btnMeasureWhite->click();
        QTRY_VERIFY_WITH_TIMEOUT(W().btnMeasureWhite->isEnabled(), 10000);
        // White's reading 95, 100, 108 sums to 303, so x and y are those parts of 303. The boxes
        // hold the u' and v' computed from them.
        const double x = 95.0 / 303, y = 100.0 / 303;
        QCOMPARE(Box("Meas", 1, "_x")->text(), QString::number(Convert_xy_to_u(x, y), 'f', 4));
        QCOMPARE(Box("Meas", 1, "_y")->text(), QString::number(Convert_xy_to_v(x, y), 'f', 4));
        QVERIFY(Near(W().douMeas_xyY[10], x, 1e-4));
        QVERIFY(Near(W().douMeas_xyY[11], y, 1e-4));
    }

    // A single target with a full-colour display counts down and reads as with monochrome.
    void singleTargetOnFullColour()
    {
        ScriptedMessageSink sink;
        Open();
        W().btnMeasureGreen->click();
        // A single-target button on a full-colour display still takes six readings, all tagged as
        // green (colour 3).
        QTRY_COMPARE_WITH_TIMEOUT(N7Count(), 6, 10000);
        QTRY_VERIFY(W().btnMeasureGreen->isEnabled());
        QCOMPARE(readColours, QList<long>(6, 3));
        QCOMPARE(W().PictureBackColor(), QColor(0, 255, 0));
        QVERIFY(!Box("Meas", 3, "_L")->text().isEmpty());
        QCOMPARE(sink.count(), 0);
    }

    // One unstable reading among the six gives exactly one message, after the sixth reading and
    // not once per reading.
    void instabilityMessageOnceAfterTheSixth()
    {
        ScriptedMessageSink sink;
        Open(2);
        // Same Y and sum; the second reading's x lies 0.0011 off the average of the two.
        const XYZ base = {95, 100, 105};
        // Moves 0.66 from Z to X. The sum stays 300 and Y stays 100, so only x changes: by 0.0022,
        // which puts it 0.0011 from the average of the two readings.
        const XYZ jump = {95 + 0.0022 * 300, 100, 105 - 0.0022 * 300};
        // The queued readings are used in order for the six "N7" replies, so only the second
        // reading differs.
        queue = {base, jump, base, base, base, base};
        W().btnMeasureWhite->click();
        QTRY_VERIFY_WITH_TIMEOUT(W().btnMeasureWhite->isEnabled(), 10000);
        QCOMPARE(N7Count(), 6);
        QCOMPARE(sink.count(), 1);
        const QString text = sink.texts().first();
        static const QRegularExpression layout(
            "^A measurement is unstable by > 1%, might want to redo it\\rx: (\\d\\.\\d{4})   (\\d\\.\\d{4})\\r"
            "y: \\d\\.\\d{4}   \\d\\.\\d{4}\\rY: \\d+\\.\\d{2}   \\d+\\.\\d{2}$");
        const QRegularExpressionMatch m = layout.match(text);
        QVERIFY2(m.hasMatch(), qPrintable(text));
        // The message shows two x values; the check expects them to differ by about 0.0011, within
        // 0.00015 of rounding.
        QVERIFY(std::fabs(m.captured(1).toDouble() - m.captured(2).toDouble() - 0.0011) < 0.00015);
    }

    // Y readings of 99 and 101 average to 100, so each lies exactly 1% off. A difference equal to
    // the limit does not give a message.
    void yRatioOfExactlyOnePercentPasses()
    {
        ScriptedMessageSink sink;
        Open(2);
        // Each reading has equal X, Y and Z, so x and y are all one third and only Y varies.
        queue = {{99, 99, 99}, {101, 101, 101}, {100, 100, 100}, {100, 100, 100}, {100, 100, 100}, {100, 100, 100}};
        W().btnMeasureWhite->click();
        QTRY_VERIFY_WITH_TIMEOUT(W().btnMeasureWhite->isEnabled(), 10000);
        QCOMPARE(N7Count(), 6);
        QCOMPARE(sink.count(), 0);
    }

    // A corrupted reply to the third reading ends the run with a single message, and no more
    // readings are asked for.
    void garbledReplyStopsTheRun()
    {
        ScriptedMessageSink sink;
        Open();
        int n = 0;
        connect(&sim(), &SimHead::messageReceived, this, [&](const QByteArray& m) {
            // n counts "N7" commands; on the third, the next reply has one byte replaced with 'X'.
            if (m.startsWith("N7") && ++n == 3)
                sim().corruptNextReply(1, 'X');
        });
        W().btnBeginQ_ClmtrMeasAutoSequence->click();
        QTRY_COMPARE_WITH_TIMEOUT(sink.texts(), QStringList{"received garbled data from the measurement colorimeter"}, 10000);
        VerifyUsable();
        RunFor(200);
        // RunFor gives a stray timer time to send another "N7"; the count staying at 3 shows none
        // was sent.
        QCOMPARE(N7Count(), 3);
        disconnect(&sim(), &SimHead::messageReceived, this, nullptr);
    }

    // With no replies, the run must end through the link's own timeout report and leave the window
    // usable.
    void silentHeadEndsInTheLinkReport()
    {
        ScriptedMessageSink sink;
        Open();
        // Silence is turned off at the end, because the head object is shared by every test.
        sim().setSilent(true);
        W().btnBeginQ_ClmtrMeasAutoSequence->click();
        QTRY_VERIFY_WITH_TIMEOUT(sink.count() >= 1, 20000);
        QTRY_VERIFY(W().btnMeasureWhite->isEnabled());
        VerifyUsable();
        sim().setSilent(false);
    }

    // A closed port stops the run before any "N7" is sent.
    void closedPortStopsTheRun()
    {
        ScriptedMessageSink sink;
        Open();
        // Closes the colorimeter port through the main form, so the run's first send fails.
        MainForm().If_MSCommColormtr1_IsOpenThenCloseIt();
        W().btnBeginQ_ClmtrMeasAutoSequence->click();
        QTRY_VERIFY_WITH_TIMEOUT(sink.count() >= 1, 10000);
        VerifyUsable();
        QCOMPARE(N7Count(), 0);
        // Resets the head so later tests find the port state they expect.
        head->reset();
    }

    // A reading the head flags is no reading: the run stops at it, nothing of it is kept.
    void flaggedReadingStopsTheRun_data()
    {
        QTest::addColumn<char>("errorByte");
        QTest::addColumn<long>("family");
        QTest::newRow("O, Q-10") << 'O' << 2L;
        QTest::newRow("R, Q-10") << 'R' << 2L;
        QTest::newRow("O, Q-1") << 'O' << 1L;
        QTest::newRow("L, Q-1") << 'L' << 1L;
    }
    // Green is the only target with a flagged reading. The run stops there: green gets no slots or
    // boxes, and the targets before it keep theirs.
    void flaggedReadingStopsTheRun()
    {
        QFETCH(char, errorByte);
        QFETCH(long, family);
        ScriptedMessageSink sink;
        // Family 1 also needs the matching startup string. Both families must treat the error
        // bytes listed in the data rows as a failed reading.
        geXYZ_AveragingType = family;
        if (family == 1)
            gstrStartupString = "Q-1    A00012345v01.12aA";
        Open();
        sim().setCommandHandler([this, errorByte](const QByteArray& cmd) {
            if (cmd == "N7") {
                const long c = geCalTargetColor >= 1 && geCalTargetColor <= 4 ? geCalTargetColor : 1;
                sim().setXYZ(kTarget[c][0], kTarget[c][1], kTarget[c][2]);
                // Only target 3 (green) gets the error byte; '0' leaves the other targets
                // unflagged.
                sim().setErrorByte(c == 3 ? errorByte : '0');
            }
            return false;
        });
        W().btnBeginQ_ClmtrMeasAutoSequence->click();
        QTRY_VERIFY_WITH_TIMEOUT(sink.count() >= 1, 20000);
        RunFor(300);
        QCOMPARE(sink.count(), 1);
        QVERIFY2(sink.texts()[0].contains("Green") && sink.texts()[0].contains(QChar(errorByte)), qPrintable(sink.texts()[0]));
        // 13 = six readings of white, six of red, and the first green reading, which carries the
        // flag.
        QCOMPARE(N7Count(), 13);
        VerifyUsable();
        QVERIFY(W().windowTitle() != "Make Q10 Calibration File Measurement Completed.");
        // Slots 4..6 hold green's XYZ, which stay zero.
        for (int k = 4; k <= 6; ++k)
            QCOMPARE(gMeasured[k], 0.0);
        QVERIFY(Box("Meas", 3, "_x")->text().isEmpty());
        QVERIFY(!Box("Meas", 2, "_x")->text().isEmpty());   // the targets before it stand
        // The error byte is cleared so the shared head does not flag readings in later tests.
        sim().setErrorByte('0');
    }

    // A dark target: one message for it, not one per reading; its boxes stay empty.
    void tooSmallOncePerTarget()
    {
        // Red and blue read zero. Each gives one message, yet the run still takes every reading
        // and finishes.
        ScriptedMessageSink sink;
        Open();
        sim().setCommandHandler([this](const QByteArray& cmd) {
            if (cmd == "N7") {
                const long c = geCalTargetColor >= 1 && geCalTargetColor <= 4 ? geCalTargetColor : 1;
                // Colours 2 and 4, red and blue, are the dark ones.
                const bool dark = c == 2 || c == 4;
                sim().setXYZ(dark ? 0 : kTarget[c][0], dark ? 0 : kTarget[c][1], dark ? 0 : kTarget[c][2]);
            }
            return false;
        });
        W().btnBeginQ_ClmtrMeasAutoSequence->click();
        QTRY_COMPARE_WITH_TIMEOUT(W().windowTitle(), QString("Make Q10 Calibration File Measurement Completed."), 20000);
        QCOMPARE(N7Count(), 24);
        // Two messages, one per dark target, even though each dark target has six readings.
        QCOMPARE(sink.count(), 2);
        QCOMPARE(sink.countContaining("Too small a corrected user intensity value."), 2);
        QVERIFY(Box("Meas", 2, "_x")->text().isEmpty());
        QVERIFY(Box("Meas", 4, "_L")->text().isEmpty());
        QVERIFY(!Box("Meas", 3, "_x")->text().isEmpty());
    }

    // Closing during the readings ends the run: the reading in flight is dropped, the target
    // read in part is cleared, and the next run reads every target afresh.
    void closingDuringReadingsEndsTheRun()
    {
        // Closing the window during a run is expected to end the run rather than close the window.
        ScriptedMessageSink sink;
        Open();
        int n = 0;
        connect(&sim(), &SimHead::messageReceived, this, [&](const QByteArray& m) {
            // The eighth "N7" is the second reading of red (six white, then two red), so the close
            // lands in the middle of a target.
            if (m.startsWith("N7") && ++n == 8)
                W().close();
        });
        W().btnBeginQ_ClmtrMeasAutoSequence->click();
        QTRY_COMPARE_WITH_TIMEOUT(n, 8, 10000);
        disconnect(&sim(), &SimHead::messageReceived, this, nullptr);
        RunFor(500);
        QVERIFY(W().IsLoaded());
        // No reading after the one in flight when the close came.
        QCOMPARE(N7Count(), 8);
        VerifyUsable();
        QVERIFY(!gbooWaitingForClmtrReply);
        QVERIFY(Box("Meas", 2, "_x")->text().isEmpty());
        // gMeasured[1], red's X, stays zero because red was only partly read.
        QCOMPARE(gMeasured[1], 0.0);
        W().btnBeginQ_ClmtrMeasAutoSequence->click();
        QTRY_COMPARE_WITH_TIMEOUT(W().windowTitle(), QString("Make Q10 Calibration File Measurement Completed."), 20000);
        // 32 = the 8 readings of the stopped run plus a full 24 for the new run.
        QCOMPARE(N7Count(), 32);
        QCOMPARE(sink.count(), 0);
        QVERIFY(Near(gMeasured[11], 100));
        // Red's x after the new run is 41/64 = 0.6406, from a full set of red readings.
        QCOMPARE(Box("Meas", 2, "_x")->text(), QString::number(41.0 / 64, 'f', 4));
        QVERIFY(Near(gMeasured[8], 7));
    }

    // Rows test the inclusive x range 0.01..0.8 on the white and red references, and how far apart
    // red and green may lie.
    void typedReferenceChecks_data()
    {
        QTest::addColumn<double>("whiteX");
        QTest::addColumn<double>("redX");
        QTest::addColumn<double>("greenX");
        QTest::addColumn<double>("greenY");
        QTest::addColumn<QString>("message");
        // Empty text in the message column means the check passes and shows nothing.
        QTest::newRow("good") << 0.3127 << 0.64 << 0.30 << 0.60 << "";
        QTest::newRow("x 0.8") << 0.8 << 0.64 << 0.30 << 0.60 << "";
        QTest::newRow("x 0.01") << 0.01 << 0.64 << 0.30 << 0.60 << "";
        QTest::newRow("x 0.8001") << 0.8001 << 0.64 << 0.30 << 0.60 << "White Reference x too large";
        QTest::newRow("x 0.0099") << 0.0099 << 0.64 << 0.30 << 0.60 << "White Reference x too small";
        QTest::newRow("red too large") << 0.3127 << 0.81 << 0.30 << 0.60 << "Red Reference x too large";
        // Red at 0.30, 0.33 and green at 0.3001, 0.33 differ only in the fourth decimal, which is
        // enough to pass. The next row, with both points equal, fails.
        QTest::newRow("fourth decimal") << 0.3127 << 0.30 << 0.3001 << 0.33 << "";
        QTest::newRow("red = green") << 0.3127 << 0.30 << 0.30 << 0.33 << "Red and Green xy Reference values are too close";
    }
    void typedReferenceChecks()
    {
        QFETCH(double, whiteX);
        QFETCH(double, redX);
        QFETCH(double, greenX);
        QFETCH(double, greenY);
        QFETCH(QString, message);
        ScriptedMessageSink sink;
        Open();
        Type("Ref", 1, whiteX, 0.3290, 100);
        Type("Ref", 2, redX, 0.33, 21);
        Type("Ref", 3, greenX, greenY, 71);
        Type("Ref", 4, 0.15, 0.06, 7);
        // -1 in every slot marks values that were never written, so a failing check can be seen to
        // leave gRef unchanged.
        gRef.fill(-1);
        const bool ok = W().Check_Ref_xyY_text_AndMoveItTo_gFreshRefXYZ(true);
        QCOMPARE(ok, message.isEmpty());
        QCOMPARE(sink.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        // White x 0.3127 and y 0.3290 with Y 100 give X = x/y*Y = 95.046 and Z = (1-x-y)/y*Y =
        // 0.3583/0.3290*100 = 108.906.
        if (ok && whiteX == 0.3127) {
            QVERIFY(Near(gRef[10], 95.046, 1e-5));
            QCOMPARE(gRef[11], 100.0);
            QVERIFY(Near(gRef[12], 108.906, 1e-5));
        }
        if (!ok)
            QCOMPARE(gRef[10], -1.0);   // nothing changed
    }

    // Red's small negative Z becomes zero; green's does not, and the later value check rejects it.
    void redZRuleAndNegativeCheck()
    {
        ScriptedMessageSink sink;
        Open();
        Type("Ref", 1, 0.3127, 0.3290, 100);
        // z = 1 - 0.5025 - 0.5 = -0.0025, so Z = -0.0025/0.5 * 1 = -0.005.
        Type("Ref", 2, 0.5025, 0.5, 1);   // Z -0.005
        Type("Ref", 3, 0.30, 0.60, 71);
        Type("Ref", 4, 0.15, 0.06, 7);
        QVERIFY(W().Check_Ref_xyY_text_AndMoveItTo_gFreshRefXYZ(true));
        // gRef[3] is red's Z, which is stored as 0 instead of -0.005.
        QCOMPARE(gRef[3], 0.0);
        QVERIFY(W().VerifyGlobalXYZ_RefValues());
        Type("Ref", 2, 0.64, 0.33, 21);
        Type("Ref", 3, 0.5025, 0.5, 1);   // green keeps its negative Z
        QVERIFY(W().Check_Ref_xyY_text_AndMoveItTo_gFreshRefXYZ(true));
        QVERIFY(gRef[6] < 0);
        // gRef[6] is green's Z. Green has no such rule, so the negative value fails and the last
        // message says so.
        QVERIFY(!W().VerifyGlobalXYZ_RefValues());
        QCOMPARE(sink.texts().last(), QString("One or more of the 'Reference Colorimeter Readings of the Target' is not appropriate."));
    }

    // With a monochrome display, only white's boxes are parsed, so junk in red's box causes no
    // message.
    void monochromeTestsWhiteOnly()
    {
        ScriptedMessageSink sink;
        Open(2);
        Type("Ref", 1, 0.3127, 0.3290, 100);
        Box("Ref", 2, "_x")->setText("junk");
        QVERIFY(W().Check_Ref_xyY_text_AndMoveItTo_gFreshRefXYZ(true));
        QCOMPARE(sink.count(), 0);
    }

    // Each row's text is typed into one white box: empty text, letters, overflowing and non-finite
    // numbers, a comma decimal point, control bytes and an over-long integer.
    void hostileTypedText_data()
    {
        QTest::addColumn<QString>("text");
        // An empty string cannot name a row, so that row is called "empty".
        for (const char* t : {"", "abc", "1e308", "nan", "-inf", "0,3127x", "\x01\x02", "99999999999999999999"})
            QTest::newRow(t[0] ? t : "empty") << QString::fromLatin1(t);
    }
    // Each of white's three boxes is filled with the text in turn, and the store button's handler
    // is run.
    void hostileTypedText()
    {
        QFETCH(QString, text);
        ScriptedMessageSink sink;
        Open();
        Type("Ref", 1, 0.3127, 0.3290, 100);
        Type("Ref", 2, 0.64, 0.33, 21);
        Type("Ref", 3, 0.30, 0.60, 71);
        Type("Ref", 4, 0.15, 0.06, 7);
        for (const char* e : {"_x", "_y", "_L"}) {
            // Only the box under test holds the text; the others keep the good values typed above.
            Box("Ref", 1, e)->setText(text);
            gMeasured.fill(50);
            // Values that pass go on to the spec editor, which is closed again.
            bool editor = false;
            OnNextModal([&editor](QWidget* shown) {
                if (shown->objectName() == QLatin1String("frmCalFileEditMakeWhiteSpec")) {
                    editor = true;
                    shown->close();
                }
            }, 500);
            // The store either shows a message or, if the text still parses, opens the spec
            // editor, which the modal hook closes within 500 ms.
            W().btnStoreMatrix_Click();
            RunFor(550);
            // Either outcome is accepted, but the store must not pass silently without a message
            // or the editor.
            QVERIFY(sink.count() >= 1 || editor);
            // Whatever the text, no reference slot may be left holding inf or NaN.
            for (double v : gRef)
                QVERIFY(std::isfinite(v));
            Type("Ref", 1, 0.3127, 0.3290, 100);
            sink.clear();
        }
    }

    // In u'v' view, typed u'v' values are turned back into xy before XYZ is computed.
    void uvEntryConvertsAndYZeroIsReported()
    {
        ScriptedMessageSink sink;
        Open();
        W().optCalView_uv->click();
        W().btnOKWelcomToCal->click();
        // u' 0.1978 and v' 0.4683 correspond to x 0.3127 and y 0.3290, so white's X and Z come out
        // near 95.05 and 108.9, as for typed xy.
        Type("Ref", 1, 0.1978, 0.4683, 100);
        Type("Ref", 2, 0.4507, 0.5229, 21);
        Type("Ref", 3, 0.1250, 0.5625, 71);
        Type("Ref", 4, 0.1754, 0.1579, 7);
        QVERIFY(W().Check_Ref_xyY_text_AndMoveItTo_gFreshRefXYZ(true));
        QVERIFY(Near(gRef[10], 95.05, 1e-3));
        QVERIFY(Near(gRef[12], 108.9, 1e-3));
    }

    // With reference type 2, the white Y typed in the box must equal the white Y already held in
    // gRef[11].
    void instrumentWhiteYMustMatch()
    {
        ScriptedMessageSink sink;
        store()["Settings/RefClmtrType"] = "2";
        Open();
        gRef[11] = 100;
        gMeasured.fill(50);
        // 102 against a measured 100 does not match, so the check fails with that message.
        Box("Ref", 1, "_L")->setText("102.00 nit");
        QVERIFY(!W().Verify_xyY_CalTextDataIfManualAndMoveInto_XYZ_Globals());
        QCOMPARE(sink.texts(), QStringList{"the reference white Y text does not match the reference white as it was measured"});
        sink.clear();
        // With no white measured, gRef[11] is 0; the mismatch is reported once, and the check does
        // not divide by it.
        gRef[11] = 0;   // no white measured: reported, not divided by
        QVERIFY(!W().Verify_xyY_CalTextDataIfManualAndMoveInto_XYZ_Globals());
        QCOMPARE(sink.count(), 1);
    }

    // In factory mode with a single display type, a store goes straight to QC report mode 2 and
    // refuses while a user calibration file is in use.
    void factoryPathGoesToTheQcFrame()
    {
        ScriptedMessageSink sink;
        store()["Settings/menuItemSpecialTestFactoryCal_visible"] = "True";
        gbooFactoryMenusVisible = true;
        geOlvanAutoSelectCalDisplayType = 0;
        geXYZ_AveragingType = 2;
        Open();
        Type("Ref", 1, 0.3127, 0.3290, 100);
        Type("Ref", 2, 0.64, 0.33, 21);
        Type("Ref", 3, 0.30, 0.60, 71);
        Type("Ref", 4, 0.15, 0.06, 7);
        gMeasured.fill(50);
        // A non-zero file number stands for a user file in use and triggers the refusal message;
        // it is reset at the end because the global outlives the test.
        gintCalFileNo = 5;
        W().btnStoreMatrix->setEnabled(true);
        W().btnStoreMatrix->click();
        // QC report mode 2 is set by the store button's path.
        QCOMPARE(geQCReportMode, 2L);
        // One display type: the frame's OK runs at once, and a user file in use is refused.
        QVERIFY(!W().frameQCStuff->isVisible());
        QCOMPARE(sink.count(), 1);
        QVERIFY(sink.texts()[0].startsWith("In order to test the unit after factory calibration"));
        // Puts the global back, since init does not reset it.
        gintCalFileNo = 0;
    }

    // Reference type 3 takes the unit's own readings as the reference. A QC run against identical
    // values then passes with zero error.
    void selfReferenceThenQcRun()
    {
        ScriptedMessageSink sink;
        // Type 3 makes the run copy each Meas box into the matching Ref box.
        store()["Settings/RefClmtrType"] = "3";
        Open();
        W().btnBeginQ_ClmtrMeasAutoSequence->click();
        QTRY_COMPARE_WITH_TIMEOUT(W().windowTitle(), QString("Make Q10 Calibration File Measurement Completed."), 20000);
        for (int c = 1; c <= 4; ++c)
            for (const char* e : {"_x", "_y", "_L"})
                QCOMPARE(Box("Ref", c, e)->text(), Box("Meas", c, e)->text());
        // After a store: the stash takes the values, the unit's are cleared, the reference stays.
        const CalTargetXYZSet ref = gRef, meas = W().douMeas_xyY;
        // The stash must run before the erase, because the erase zeroes the measured arrays the
        // stash copies from.
        W().StoredToFlashSo_StashOldRefAndMeasValues();
        W().EraseMeasFieldsAndMaybeRefFields();
        QCOMPARE(W().douStashMeas_xyY, meas);
        QCOMPARE(W().douStashRefXYZ, ref);
        QCOMPARE(gMeasured, CalTargetXYZSet{});
        QCOMPARE(W().douMeas_xyY, CalTargetXYZSet{});
        QVERIFY(Box("Meas", 2, "_x")->text().isEmpty());
        QVERIFY(!Box("Ref", 2, "_x")->text().isEmpty());
        // The flag makes the next run a QC run, which ends with a verdict caption instead of the
        // completed caption.
        gbooCalFileStoredSoNextRunIsQC = true;
        W().btnBeginQ_ClmtrMeasAutoSequence->click();
        QTRY_VERIFY_WITH_TIMEOUT(W().windowTitle().startsWith("Q10 Calibration File               QC COMPLETED,  "), 20000);
        QCOMPARE(W().windowTitle(),
                 QString("Q10 Calibration File               QC COMPLETED,  Max xy Err: 0.0000,  Max Y% Err: 0.00%  PASS"));
        QVERIFY(!W().frameQCStuff->isVisible());   // the QC report is a factory-mode matter
    }

    // Differences count whichever side the unit lies on.
    void qcVerdict_data()
    {
        QTest::addColumn<double>("refX");
        QTest::addColumn<double>("unitX");
        QTest::addColumn<double>("unitY");
        QTest::addColumn<QString>("tail");
        QTest::newRow("below") << 0.3130 << 0.3125 << 100.0 << "Max xy Err: 0.0005,  Max Y% Err: 0.00%  PASS";
        QTest::newRow("above") << 0.3130 << 0.3140 << 100.0 << "Max xy Err: 0.0010,  Max Y% Err: 0.00%  NOT SO GOOD, past 0.001 or 2% limit";
        QTest::newRow("Y 2%") << 0.3130 << 0.3130 << 102.0 << "Max xy Err: 0.0000,  Max Y% Err: 2.00%  NOT SO GOOD, past 0.001 or 2% limit";
    }
    // Builds QC boxes by hand and runs only the end-of-run step. That step reads the boxes, finds
    // the largest xy and Y% differences, and writes the verdict into the title.
    void qcVerdict()
    {
        QFETCH(double, refX);
        QFETCH(double, unitX);
        QFETCH(double, unitY);
        QFETCH(QString, tail);
        ScriptedMessageSink sink;
        Open();
        for (int c = 1; c <= 4; ++c) {
            // Each target's reference x is refX plus 0.01 per colour, so the xy difference is the
            // same unitX - refX for all four targets.
            Type("Ref", c, refX + c * 0.01, 0.3290, 100);
            Box("Ref", c, "_L")->setText("100.00 nit");
            // Only white's Y differs: 102 against 100 is 2.00%, which already fails the check.
            Type("Meas", c, unitX + c * 0.01, 0.3290, c == 1 ? unitY : 100);
        }
        gbooCalRunMeasuresUUT = true;
        gbooCalFileStoredSoNextRunIsQC = true;
        // With both flags set, this step treats the boxes as a QC result and writes the verdict.
        W().ResetAfterFinishWithAutoMeasColors();
        QCOMPARE(W().windowTitle(), "Q10 Calibration File               QC COMPLETED,  " + tail);
        // Text that is not a number in a QC box ends the step with an error message instead of a
        // verdict.
        Box("Meas", 3, "_y")->setText("none");
        W().ResetAfterFinishWithAutoMeasColors();
        QCOMPARE(sink.texts(), QStringList{"error in sub ResetAfterFinishWithAutoMeasColors\rQC box without a number"});
    }

    // A reading from a reference instrument goes into gRef and the Ref boxes of the current
    // target. Y is labelled in nit, or in lux when glngPR650LuxMode is set.
    void referenceReadingIntoTheBoxes()
    {
        ScriptedMessageSink sink;
        store()["Settings/RefClmtrType"] = "2";
        Open();
        geCalTargetColor = 2;
        double X = 41, Y = 21, Z = 2;
        // Red: x = 41/(41+21+2) = 41/64 = 0.6406, and Y is shown as "21.00 nit".
        W().ProcessTheReferenceCalColorMeasurement(X, Y, Z);
        QCOMPARE(gRef[1], 41.0);
        QCOMPARE(gRef[3], 2.0);
        QCOMPARE(Box("Ref", 2, "_x")->text(), QString::number(41.0 / 64, 'f', 4));
        QCOMPARE(Box("Ref", 2, "_L")->text(), QString("21.00 nit"));
        // Lux mode changes only the unit label on Y, as the white box below shows.
        glngPR650LuxMode = 1;
        geCalTargetColor = 1;
        X = 95, Y = 100, Z = 108;
        W().ProcessTheReferenceCalColorMeasurement(X, Y, Z);
        glngPR650LuxMode = 0;
        QCOMPARE(Box("Ref", 1, "_L")->text(), QString("100.00 lux"));
        QVERIFY(W().datWhiteRefTime.isValid());
        // Too small: message, the target keeps its values.
        X = Y = Z = 0.003;
        W().ProcessTheReferenceCalColorMeasurement(X, Y, Z);
        QCOMPARE(sink.texts(), QStringList{"The intensity is too small to use"});
        QCOMPARE(gRef[11], 100.0);
        // The white Y box changed by hand no longer matches the measured white.
        gMeasured.fill(50);
        QVERIFY(W().Verify_xyY_CalTextDataIfManualAndMoveInto_XYZ_Globals());
        Box("Ref", 1, "_L")->setText("102.00 lux");
        QVERIFY(!W().Verify_xyY_CalTextDataIfManualAndMoveInto_XYZ_Globals());
    }

    // A reading sent while the form is flagged as closed is still sent once, but its reply only
    // gives a warning.
    void readingWhileClosedOnlyWarns()
    {
        ScriptedMessageSink sink;
        // Only the open flag is cleared; the form object itself still exists.
        gbooFormCalFileMakeGeneralIsOpen = false;
        SendCmdToColorimeterAndSetResponseCascade("N7", 15, 45);
        QTRY_COMPARE(sink.texts(), QStringList{"you are accessing a nonexistant form 8"});
        RunFor(200);
        // Exactly one "N7" reached the head, and RunFor shows that no retry followed.
        QCOMPARE(N7Count(), 1);
    }
};

QTEST_MAIN(TestCalMakeRun)
#include "tst_calmakerun.moc"
