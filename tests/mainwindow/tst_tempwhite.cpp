// The temporary white spec: learning a white from the simulated head, typed specs and
// their checks in each white-spec display, the spec files saved and read back, and the
// file's own spec brought back.
#include "calmake/FormCalFileMakeGeneral.h"
#include "colour/modKelvin_calcs.h"
#include "link/FormMyMessageBox.h"
#include "link/modCalibCalculations.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "link/modSN_Recognize.h"
#include "link/modUserCalRecord.h"
#include "logging/frmSinglePointDataLogging.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/FileDialog.h"
#include "platform/MessageSink.h"
#include "sim/SimHead.h"
#include "support/NumberTables.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The white spec the calibration file holds (init copies it into gC). Indices 1 to 5 are X, Y, Z,
// the xy tolerance and the Y% tolerance; CompareSpec never reads index 0.
const WhiteSpecRecord kFileSpec{0, 95.047, 100, 108.883, 0.005, 5};
using XYZ = std::array<double, 3>;
using Typed = QList<QPair<int, QString>>;

// Shorthand for the window every test here drives.
afrmMain& f() { return MainForm(); }

// Gives an empty array when the file cannot be opened, so a missing file simply fails a contains
// or startsWith check.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces any earlier content, so each damaged-file row starts from exactly its own bytes.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Absolute difference test; CompareSpec scales the tolerance before calling it.
bool Near(double a, double b, double tol) { return std::fabs(a - b) <= tol; }

} // namespace

// Drives the temporary white spec panel: learning from the simulated head, typed values in each
// display, the spec files, and going back to the file's spec. The head, message sink and file
// dialog are shared by all tests; init resets them and the globals the panel reads.
class TestTempWhite : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    // Shared for the run and cleared in init; tests queue answers on it and read the texts it was
    // shown.
    ScriptedMessageSink* sink = nullptr;
    // Tests queue the path or cancel it returns, and read what each save or open dialog proposed.
    ScriptedFileDialog* dialog = nullptr;
    QTemporaryDir data;
    // Created in initTestCase under the temporary data root; the save and open tests write their
    // files here.
    QString folder;   // the spec files' folder
    SimHead& sim() { return head->sim(); }

    // Unlocks the boxes and types into them as a user would: box 1..5, or 0 for the name.
    void Type(const QList<QPair<int, QString>>& entries)
    {
        // Unlocks first, because every box must be writable before typing. Index 0 is the name
        // box, 1 to 3 the spec values, 4 and 5 the two tolerances.
        f().btnUnlockWhiteForEdit->click();
        QLineEdit* boxes[6] = {f().TextWhiteSpecFileName, f().TextWhiteSpec1, f().TextWhiteSpec2,
                               f().TextWhiteSpec3, f().TextWhiteSpecTolerance1, f().TextWhiteSpecTolerance2};
        for (const auto& [box, text] : entries) {
            QVERIFY(!boxes[box]->isReadOnly());
            // Selecting all first makes the typed text replace the box's content instead of adding
            // to it.
            boxes[box]->selectAll();
            // Key clicks know only ASCII; a narrow no-break space is typed as the input method would.
            if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; }))
                QTest::keyClicks(boxes[box], text);
            else
                boxes[box]->insert(text);
        }
    }
    // Mode 0 clicks opt_xyY, mode 1 opt_KduvY and any other opt_Lab; the rows call mode 2 the "X,
    // Y, Z" display.
    void ShowDisplay(long mode)
    {
        QRadioButton* b = mode == 0 ? f().opt_xyY : mode == 1 ? f().opt_KduvY : f().opt_Lab;
        b->click();
        // Fails at once if the click did not switch geWhiteSpecDisplayMode to the mode asked for.
        QCOMPARE(geWhiteSpecDisplayMode, mode);
    }
    // The tolerance is relative for values above 1 and absolute below. With tol 1e-4, a Y of 100
    // may differ by 0.01, and a tolerance of 0.005 by 1e-4.
    static void CompareSpec(const WhiteSpecRecord& want, double tol = 1e-9)
    {
        for (int i = 1; i <= 5; ++i)
            QVERIFY2(Near(gdouCurrentlyUsedWhiteSpec[i], want[i], tol * std::max(1.0, std::fabs(want[i]))),
                     qPrintable(QString("%1: %2, not %3").arg(i).arg(gdouCurrentlyUsedWhiteSpec[i], 0, 'g', 12)
                                    .arg(want[i], 0, 'g', 12)));
    }

private slots:
    void initTestCase()
    {
        // Starts in en_US; the locale tests change it and set it back to en_US before returning.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        InitColorimetryTables();
        head = new HeadOnComm1;
        sink = new ScriptedMessageSink;
        dialog = new ScriptedFileDialog;
        gstrBaseFilePath = data.path();
        folder = data.path() + "/TempWhiteFiles";
        QVERIFY(QDir().mkpath(folder));
        // Marks the window as loaded without running Form_Load, so the panel's handlers act as in
        // a running window.
        gbooMainFormLoaded = true;
    }
    void cleanupTestCase()
    {
        // Measuring is stopped before the head is deleted.
        f().TurnOffMeasurementProcess();
        delete dialog;
        delete sink;
        delete head;
    }
    // Puts the globals the panel reads into a known state before each test: identity gA, the
    // default gB, the file spec in gC, file name "Panel A" and the x, y, Y display.
    void init()
    {
        f().TurnOffMeasurementProcess();
        head->reset();
        sink->clear();
        gbooStartupStringReceived = gbooMatrixLoaded = true;
        gbooStartupPauseOver = true;
        gbooFrmSinglePointDataLoggingIsOpen = false;
        geColorOrMonoDisplayTypeForCal = 1;
        gA = kIdentityMatrix;
        gB = DefaultRGBMatrix;
        gC = kFileSpec;
        gdouMinY_ForShowing_xy = 0.2;
        gdouLuminanceUnitFactor = 1;
        geCalFileType = 0;
        geGraphMode = 0;
        geToleranceMode = 0;
        f().txtCurrentMainFormCalFileName->setText("Panel A");
        ShowDisplay(0);
        // Deactivated first so the click turns the feature on afresh; the panel is then visible
        // and the learning frame open.
        f().DeactivateTempWhiteSpecFeature();
        f().btnTemporaryWhite->click();
        QVERIFY(gbooTempWhiteSpecActive);
        QVERIFY(!f().FrameWhiteSpec->isHidden());
        f().BtnLearnWhiteSpec->click();
        QVERIFY(!f().FrameLearnWhitePoint->isHidden());
        // Drops the messages the setup steps may have shown, so each test sees only its own.
        sink->clear();
    }

    // --- the panel and its learning frame ---

    void unlockingLeavesDuvReadOnly_data()
    {
        // One row for each white-spec display.
        QTest::addColumn<long>("display");
        QTest::newRow("x, y, Y") << 0L;
        QTest::newRow("Tc, duv, Y") << 1L;
        QTest::newRow("X, Y, Z") << 2L;
    }
    void unlockingLeavesDuvReadOnly()
    {
        QFETCH(long, display);
        ShowDisplay(display);
        QVERIFY(!gbooWhiteSpecUnlockedForEdit);
        f().btnUnlockWhiteForEdit->click();
        QVERIFY(gbooWhiteSpecUnlockedForEdit);
        for (QLineEdit* box : {f().TextWhiteSpecFileName, f().TextWhiteSpec1, f().TextWhiteSpec3,
                               f().TextWhiteSpecTolerance1, f().TextWhiteSpecTolerance2})
            QVERIFY2(!box->isReadOnly(), qPrintable(box->objectName()));
        // duv follows the temperature and is never typed.
        QCOMPARE(f().TextWhiteSpec2->isReadOnly(), display == 1);
        // Done locks every box again and clears the unlocked flag.
        f().btnWhitePointLearnDone->click();
        QVERIFY(f().TextWhiteSpec2->isReadOnly() && f().TextWhiteSpec1->isReadOnly());
        QVERIFY(!gbooWhiteSpecUnlockedForEdit);
    }

    void learningFrameSitsLeftOfThePanel_data()
    {
        // Rows set the calibration file number; the defaults button is expected for file 0 and
        // hidden for file 3.
        QTest::addColumn<int>("calFile");
        QTest::addColumn<bool>("defaultsButton");
        QTest::newRow("file 0") << 0 << true;
        QTest::newRow("file 3") << 3 << false;
    }
    void learningFrameSitsLeftOfThePanel()
    {
        QFETCH(int, calFile);
        QFETCH(bool, defaultsButton);
        // With size factor 1, twips convert at 15 per pixel, so 500 twips is 33.3 px.
        QCOMPARE(gsinSizeFactor, 1.0);
        const int savedFile = gintCalFileNo;
        gintCalFileNo = calFile;
        QWidget* frame = f().FrameLearnWhitePoint;
        QCOMPARE(frame->parentWidget(), f().FrameWhiteSpec->parentWidget());
        f().btnWhitePointLearnDone->click();
        QVERIFY(frame->isHidden());
        // Moving the frame to the corner proves that opening it places it again.
        frame->move(0, 0);   // placed anew, not left where it was
        // All edited flags are set, so the check below shows that opening the frame clears each of
        // them.
        gbooWhiteSpecFieldEdited.fill(true);
        f().BtnLearnWhiteSpec->click();
        // Restored before any check can return early.
        gintCalFileNo = savedFile;
        QVERIFY(!frame->isHidden());
        QVERIFY(f().BtnLearnWhiteSpec->isHidden());
        QCOMPARE(!f().btnSetCalFileZeroWhiteSpec->isHidden(), defaultsButton);
        for (int i = 1; i <= 5; ++i)
            QVERIFY(!gbooWhiteSpecFieldEdited[i]);
        // Right edge 500 twips left of the panel, centred on the window's height (within a pixel).
        const double rightEdge = frame->x() + frame->width();
        QVERIFY2(std::fabs(rightEdge - (f().FrameWhiteSpec->x() - 500.0 / 15)) <= 1,
                 qPrintable(QString("%1 against %2").arg(rightEdge).arg(f().FrameWhiteSpec->x())));
        // The expected top centres the frame on the window's full frame height.
        const double top = (f().frameGeometry().height() - frame->height()) / 2.0;
        QVERIFY2(std::fabs(frame->y() - top) <= 1, qPrintable(QString("%1 against %2").arg(frame->y()).arg(top)));
    }

    // --- learning ---

    void learningAveragesTheFourReadingsAfterThreeLeftOut()
    {
        // The first three readings are discarded, and the next four are averaged: X
        // (90+92+94+96)/4 = 93, Y (100+100+102+98)/4 = 100, Z (110+108+106+104)/4 = 107. The last
        // reading is served to the eighth request and any after it, and is not in the average.
        const QList<XYZ> readings{{10, 10, 10}, {20, 20, 20}, {30, 30, 30},
                                  {90, 100, 110}, {92, 100, 108}, {94, 102, 106}, {96, 98, 104},
                                  {500, 500, 500}};
        int served = 0;
        // Each N5 command sets the next reading before the head replies; the counter tracks how
        // many were served.
        sim().setCommandHandler([&](const QByteArray& cmd) {
            if (cmd.startsWith("N5")) {
                const XYZ r = readings[std::min<int>(served, readings.size() - 1)];
                sim().setXYZ(r[0], r[1], r[2]);
                ++served;
            }
            return false;
        });
        int servedAtMessage = 0;
        // The callback records how many readings had been served when the message appears.
        sink->queue({0, 0, [&] { servedAtMessage = served; }});
        f().btnLearnWhite->click();
        QTRY_COMPARE_WITH_TIMEOUT(sink->count(), 1, 10000);
        // Three left out, four taken, one more asked for before the average.
        QCOMPARE(servedAtMessage, 8);
        // gintLearnWhiteCount ends at 5 after this run.
        QCOMPARE(gintLearnWhiteCount, 5);
        const WhiteSpecRecord learned{0, 93, 100, 107, 0.005, 5};
        CompareSpec(learned, 1e-4);
        QCOMPARE(f().TextWhiteSpecFileName->text(), QString("New"));
        QCOMPARE(f().btnTemporaryWhite->text(), QString("White Spec: \nNew"));
        // The RGB-percent matrix now makes the learned white 100 % of each.
        for (int r = 1; r <= 3; ++r) {
            double sum = 0;
            for (int c = 1; c <= 3; ++c)
                sum += gD[3 * (r - 1) + c] * gdouCurrentlyUsedWhiteSpec[c];
            QVERIFY2(Near(sum, 100, 1e-9), qPrintable(QString::number(sum)));
        }
        // Learning changes only the spec in use; the file's spec in gC stays as it was.
        QCOMPARE(gC, kFileSpec);
        QVERIFY(f().FrameLearnWhitePoint->isHidden());
        QVERIFY(f().TextWhiteSpec1->isReadOnly());
        const QString text = sink->shown().first().text;
        QVERIFY(text.startsWith("This Newly Learned White Point will be used as a Reference Value for the Pass/NoPass\r"
                                "and the 100% R, 100%G, 100%B measurement features of this program.\r\r"));
        QVERIFY(!text.contains("not very white"));
        // The display turns to RGB and measuring goes on.
        QVERIFY(f().opt_RGB->isChecked());
        QVERIFY(gbooContinuousMeasure);
    }

    void aWhiteThatIsNotVeryWhiteIsUsedWithANote()
    {
        // Colour/mono type 2 and the L*a*b* display are set before learning, so the learning must
        // leave that display as it is.
        sim().setXYZ(40, 35, 25);   // x 0.40
        geColorOrMonoDisplayTypeForCal = 2;
        f().opt_Lab->click();
        f().btnLearnWhite->click();
        QTRY_COMPARE_WITH_TIMEOUT(sink->count(), 1, 10000);
        const QString text = sink->shown().first().text;
        QVERIFY(text.startsWith("This Newly Learned Color Point"));
        QVERIFY(text.endsWith("\rNote: Although the color measured is not very white,\r"
                              "we will proceed with this color as a reference standard."));
        // The learned color itself is still taken as the spec.
        CompareSpec({0, 40, 35, 25, 0.005, 5}, 1e-3);
        // L*a*b* stays as it was.
        QVERIFY(f().opt_Lab->isChecked());
    }

    void learningRefusals_data()
    {
        // Rows: fault 0 clears the start-up flag (no head), fault 1 reads zero light, fault 2
        // corrupts the reply to the fifth N5.
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("no head") << 0 << "Colorimeter is not connected. No Action Taken.";
        QTest::newRow("no light") << 1 << "White Reading is not valid, no action taken";
        QTest::newRow("invalid reply") << 2 << "Invalid measurement. No action taken.";
    }
    void learningRefusals()
    {
        QFETCH(int, fault);
        QFETCH(QString, message);
        const WhiteSpecRecord before = gdouCurrentlyUsedWhiteSpec;
        if (fault == 0)
            gbooStartupStringReceived = false;
        if (fault == 1)
            sim().setXYZ(0, 0, 0);
        if (fault == 2) {
            sim().setXYZ(95, 100, 109);
            int n = 0;
            sim().setCommandHandler([&](const QByteArray& cmd) {
                if (cmd.startsWith("N5") && ++n == 5)
                    sim().corruptNextReply(15, 'x');
                return false;
            });
        }
        f().btnLearnWhite->click();
        QTRY_COMPARE_WITH_TIMEOUT(sink->count(), 1, 10000);
        QCOMPARE(sink->shown().first().text, message);
        // A further 300 ms must bring no second message.
        RunFor(300);
        QCOMPARE(sink->count(), 1);
        QCOMPARE(gdouCurrentlyUsedWhiteSpec, before);
        QCOMPARE(f().TextWhiteSpecFileName->text(), QString("Panel A"));
        // With no head, learning refuses before sending any N5.
        if (fault == 0)
            QCOMPARE(CountOf(sim().commands(), "N5"), 0);
    }

    // --- typed specs ---

    void typedSpecs_data()
    {
        QTest::addColumn<long>("display");
        QTest::addColumn<Typed>("typed");
        // An empty spec means "unchanged". A negative first value stands for a colour temperature
        // in K, whose X and Z come from the Planckian locus.
        QTest::addColumn<QList<double>>("spec");   // X, Y, Z, tolerances; empty: unchanged
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        using T = Typed;
        const QString kNo = " Exiting without updating white spec.";
        // x 0.3127, y 0.3291, Y 100 gives X = 0.3127*100/0.3291 = 95.0167 and Z =
        // (1-0.3127-0.3291)*100/0.3291 = 108.8423.
        QTest::newRow("x, y, Y") << 0L << T{{1, "0.3127"}, {2, "0.3291"}, {3, "100"}}
                                 << QList<double>{95.0167, 100, 108.8423, 0.005, 5} << "Custom" << "";
        // Y left untyped keeps the file spec's 100, so the result matches the row above.
        QTest::newRow("x, y keep Y") << 0L << T{{1, "0.3127"}, {2, "0.3291"}}
                                     << QList<double>{95.0167, 100, 108.8423, 0.005, 5} << "Custom" << "";
        QTest::newRow("tolerances and a name") << 0L << T{{4, "0.01"}, {5, "3"}, {0, "Bench B"}}
                                               << QList<double>{95.047, 100, 108.883, 0.01, 3} << "Bench B" << "";
        QTest::newRow("x and y sum") << 0L << T{{1, "0.6"}, {2, "0.5"}} << QList<double>{} << "Panel A"
                                     << "The x and y values sum to more than 1.00 (more than 100%) which leaves a "
                                        "negative Z or blue sensor quantity.\rExiting without updating white spec.";
        QTest::newRow("x out of range") << 0L << T{{1, "0.05"}} << QList<double>{} << "Panel A"
                                        << "The x or y spec value is outside of white range." + kNo;
        QTest::newRow("Y too small") << 0L << T{{3, "0.5"}} << QList<double>{} << "Panel A"
                                     << "Y spec value is extremely small." + kNo;
        // A text that is no number names its box; it is not taken as 0.
        QTest::newRow("Y not a number") << 0L << T{{3, "abc"}} << QList<double>{} << "Panel A"
                                        << "The Text for the Y spec has an error in it. No Action Taken";
        // Under en_US the group separator is not accepted: "1,500" is refused and not read as
        // 1500.
        QTest::newRow("Y grouped") << 0L << T{{3, "1,500"}} << QList<double>{} << "Panel A"
                                   << "The Text for the Y spec has an error in it. No Action Taken";
        QTest::newRow("xy tolerance too small") << 0L << T{{4, "0.00005"}} << QList<double>{} << "Panel A"
                                                << "xy-tolernace spec value is extremely small." + kNo;
        QTest::newRow("Y tolerance too small") << 0L << T{{5, "0.5"}} << QList<double>{} << "Panel A"
                                               << "Y-tolernace spec value is extremely small." + kNo;
        QTest::newRow("deg K") << 1L << T{{1, "6500"}} << QList<double>{-6500, 100, 0, 0.005, 5} << "Custom" << "";
        QTest::newRow("deg K too low") << 1L << T{{1, "1500"}} << QList<double>{} << "Panel A"
                                       << "The deg K spec value is outside of white range." + kNo;
        QTest::newRow("X, Y, Z with tolerances") << 2L << T{{1, "50"}, {2, "60"}, {3, "70"}, {4, "0.01"}, {5, "3"}}
                                                 << QList<double>{50, 60, 70, 0.01, 3} << "Custom" << "";
        // Only X changes; Y and Z keep the file spec's 100 and 108.883.
        QTest::newRow("X alone") << 2L << T{{1, "90"}} << QList<double>{90, 100, 108.883, 0.005, 5} << "Custom" << "";
        QTest::newRow("X below zero") << 2L << T{{1, "-5"}} << QList<double>{} << "Panel A"
                                      << "One of the XwYwZw values is less than zero. Exiting without accepting the values.";
        QTest::newRow("X very small") << 2L << T{{1, "0.001"}} << QList<double>{} << "Panel A"
                                      << "One of the XwYwZw values is very small. Exiting without accepting the values.";
    }
    void typedSpecs()
    {
        QFETCH(long, display);
        QFETCH(Typed, typed);
        QFETCH(QList<double>, spec);
        QFETCH(QString, name);
        QFETCH(QString, message);
        ShowDisplay(display);
        sink->clear();
        const WhiteSpecRecord before = gdouCurrentlyUsedWhiteSpec;
        Type(typed);
        f().btnWhitePointLearnDone->click();
        // A refused row gives exactly one message, an accepted row none.
        QCOMPARE(sink->texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (spec.isEmpty()) {
            QCOMPARE(gdouCurrentlyUsedWhiteSpec, before);
        } else if (spec[0] < 0) {
            // A colour temperature: its Planckian-locus point at the spec's Y.
            Convert_CCT_to_xy(-spec[0]);
            const double x = gvarPlanck_x, y = gdouPlanck_y;
            CompareSpec({0, x * 100 / y, 100, (1 - x - y) * 100 / y, spec[3], spec[4]});
        } else {
            CompareSpec({0, spec[0], spec[1], spec[2], spec[3], spec[4]}, 1e-6);
        }
        QCOMPARE(f().TextWhiteSpecFileName->text(), name);
        QVERIFY(f().FrameLearnWhitePoint->isHidden());
        QVERIFY(f().TextWhiteSpec1->isReadOnly());
        // Typed specs never touch the file's spec in gC.
        QCOMPARE(gC, kFileSpec);
    }

    void typedLuminanceIsInTheDisplayUnit()
    {
        // Switches the display to fL, making the unit factor below 1. The typed Y is then stored
        // as 29.19/k in the spec's own unit.
        f().SetNits_fL_to_fL(true);
        const double k = gdouLuminanceUnitFactor;
        QVERIFY(k < 1);
        Type({{3, "29.19"}});
        f().btnWhitePointLearnDone->click();
        // Switched back before the check so a failure cannot leave the unit changed.
        f().SetNits_fL_to_fL(false);
        QVERIFY(Near(gdouCurrentlyUsedWhiteSpec[2], 29.19 / k, 1e-9));
    }

    void typedValuesAreTakenBeforeTheDisplayChanges()
    {
        Type({{1, "0.3127"}, {2, "0.3291"}, {3, "100"}});
        // Changing the display takes the typed values first, as Done would, with no message.
        f().opt_KduvY->click();
        CompareSpec({0, 95.0167, 100, 108.8423, 0.005, 5}, 1e-6);
        QCOMPARE(f().TextWhiteSpecFileName->text(), QString("Custom"));
        QCOMPARE(sink->count(), 0);
    }

    // --- files ---

    void aClickOnTheNameOpensAFile()
    {
        // Makes sure the default spec files exist. Clicking the name box opens the dialog, which
        // returns the queued D65 file, whose Y is 80.
        f().CreateDefaultWhiteSpecFilesIfTheyDoNotExist();
        dialog->queuePath(folder + "/Olvan D65 CRT.txt");
        QTest::mouseClick(f().TextWhiteSpecFileName, Qt::LeftButton);
        QCOMPARE(f().TextWhiteSpecFileName->text(), QString("Olvan D65 CRT"));
        QCOMPARE(gdouCurrentlyUsedWhiteSpec[2], 80.0);
    }

    void savedSpecReadsBack()
    {
        // Spec 50, 60, 70 in the "X, Y, Z" display is written as x 50/180 = .2778 and y 60/180 =
        // .3333, with Y 60 and both tolerances.
        ShowDisplay(2);
        Type({{1, "50"}, {2, "60"}, {3, "70"}, {4, "0.004"}, {5, "4"}, {0, "Panel B"}});
        // The X, Y, Z display saves as the others do.
        dialog->queuePath(folder + "/Saved Spec");
        f().btnSaveTempWhiteToFile->click();
        QCOMPARE(sink->count(), 0);
        // The dialog proposes the name box's text plus .txt. The line starts with the chosen
        // file's own name, and the chosen path without an ending gets .txt.
        QCOMPARE(dialog->asked().last().proposedPath, folder + "/Panel B.txt");
        QCOMPARE(dialog->asked().last().filter, QString("Tab Delimited Text Files (*.txt*)"));
        QVERIFY(!dialog->asked().last().open);
        const QByteArray line = ReadAll(folder + "/Saved Spec.txt");
        QCOMPARE(line, QByteArray("Saved Spec\t .277777777777778 x\t .333333333333333 y\t 60 Y cd/m2\t .004 xy tolerance\t"
                                  " 4 Y% tolerance\t\r\n"));

        // Going back to the head's spec restores kFileSpec; the panel is then switched on again
        // for the open.
        f().btnUseWhiteSpecFromHead->click();
        QCOMPARE(gdouCurrentlyUsedWhiteSpec, kFileSpec);
        f().btnTemporaryWhite->click();
        dialog->queuePath(folder + "/Saved Spec.txt");
        f().btnGetTempWhiteFromFile->click();
        QCOMPARE(sink->count(), 0);
        QVERIFY(dialog->asked().last().open);
        // The open dialog proposes the US Broadcast default file, not the file just saved.
        QCOMPARE(dialog->asked().last().proposedPath, folder + "/OLVAN US Broadcast.txt");
        CompareSpec({0, 50, 60, 70, 0.004, 4});
        QCOMPARE(f().TextWhiteSpecFileName->text(), QString("Saved Spec"));
        // X is read back in full, while the box shows it with two decimals.
        QCOMPARE(f().TextWhiteSpec1->text(), QString("50.00"));
    }

    // A white learned at a thousand and more is the reading on every desktop: the boxes show
    // it without grouping, a typed tolerance leaves it as it is, and its file written on this
    // desktop reads back the same on the other two.
    void learnedWhiteOfAThousandAndMore_data() { AddLocaleAndValueRows("Y"); }
    void learnedWhiteOfAThousandAndMore()
    {
        QFETCH(QString, locale);
        QFETCH(double, Y);
        // Each row runs in its own desktop locale; every exit path sets en_US back.
        QLocale::setDefault(QLocale(locale));
        // X = 0.95Y and Z = 1.08Y, so x = 0.95/3.03 and y = 1/3.03 for every row.
        sim().setXYZ(0.95 * Y, Y, 1.08 * Y);
        f().btnLearnWhite->click();
        QTRY_COMPARE_WITH_TIMEOUT(sink->count(), 1, 10000);
        // Measuring is stopped and the last reply awaited, so no later reading changes the learned
        // spec.
        f().TurnOffMeasurementProcess();
        QTRY_VERIFY(!gbooWaitingForClmtrReply);
        sink->clear();
        // The Y the head reported, which the learned spec must equal.
        const double read = gsin_cor_L;
        QVERIFY2(std::fabs(read - Y) <= 1e-4 * Y, qPrintable(QString::number(read, 'g', 12)));
        const double x = 0.95 / 3.03, y = 1 / 3.03;
        CompareSpec({0, x * read / y, read, (1 - x - y) * read / y, 0.005, 5}, 1e-4);
        QVERIFY(Near(gdouCurrentlyUsedWhiteSpec[2], read, 1e-12 * Y));
        QVERIFY(!f().TextWhiteSpec3->text().contains(QLocale().groupSeparator()));

        // A typed Y tolerance (the desktop's own way of writing 2.5) keeps Y and x, y as learned.
        const WhiteSpecRecord learned = gdouCurrentlyUsedWhiteSpec;
        f().BtnLearnWhiteSpec->click();
        // "2.5" written with the locale's decimal point, for example "2,5" under de_DE.
        Type({{5, QString("2") + QLocale().decimalPoint() + "5"}});
        f().btnWhitePointLearnDone->click();
        QCOMPARE(sink->texts(), QStringList{});
        // The 1e-15 tolerance shows that only the Y% tolerance changed.
        CompareSpec({0, learned[1], learned[2], learned[3], 0.005, 2.5}, 1e-15);

        // The file is written with "."; each other desktop reads the learned Y back. A Y the
        // file's reader would take for a corrupt one (above 100000 cd/m2) is not saved at all:
        // said before a name is asked, and no file is left to fail later.
        const QString path = folder + "/Learned " + locale + " " + QString::number(qRound(Y));
        // A Y above 100000 is refused before the save dialog opens, so no file of that name may
        // exist.
        if (Y > 100000) {
            const int asked = dialog->asked().size();
            f().btnSaveTempWhiteToFile->click();
            QCOMPARE(sink->texts().size(), 1);
            QVERIFY(sink->texts().first().startsWith("The white spec was not saved"));
            QVERIFY(sink->texts().first().contains("The file's Y value is corrupt."));
            QCOMPARE(dialog->asked().size(), asked);
            QVERIFY(!QFile::exists(path + ".txt"));
            sink->clear();
            // en_US is set back before the early return.
            QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
            return;
        }
        dialog->queuePath(path);
        f().btnSaveTempWhiteToFile->click();
        QCOMPARE(sink->texts(), QStringList{});
        // The file holds no comma, neither as a group separator nor as a decimal point.
        QVERIFY(!ReadAll(path + ".txt").contains(','));
        for (const char* reader : {"en_US", "de_DE", "fr_FR"}) {
            // Skips the locale that wrote the file; each of the other two must read the same spec
            // back.
            if (reader == locale)
                continue;
            QLocale::setDefault(QLocale(reader));
            f().btnUseWhiteSpecFromHead->click();
            f().btnTemporaryWhite->click();
            dialog->queuePath(path + ".txt");
            f().btnGetTempWhiteFromFile->click();
            QCOMPARE(sink->texts(), QStringList{});
            CompareSpec({0, learned[1], learned[2], learned[3], 0.005, 2.5}, 1e-13);
            sink->clear();
        }
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // The Y spec typed in each desktop's way: read, or said and the spec kept. x and y stay
    // the spec's own, never read back from their rounded boxes.
    void typedYSpec_data() { AddTypedTextRows("Y", std::nan("")); }
    void typedYSpec()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(double, Y);
        QLocale::setDefault(QLocale(locale));
        const WhiteSpecRecord before = gdouCurrentlyUsedWhiteSpec;
        Type({{3, typed}});
        f().btnWhitePointLearnDone->click();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QString kNo = " Exiting without updating white spec.";
        // A NaN row expects "not a number", a Y of 1 or less "extremely small", and otherwise X
        // and Z scaled with Y. For Y = 200, r = 2, so X = 190.094 and Z = 217.766.
        if (std::isnan(Y)) {
            QCOMPARE(sink->texts(), QStringList{"The Text for the Y spec has an error in it. No Action Taken"});
            QCOMPARE(gdouCurrentlyUsedWhiteSpec, before);
        } else if (Y <= 1) {
            QCOMPARE(sink->texts(), QStringList{"Y spec value is extremely small." + kNo});
            QCOMPARE(gdouCurrentlyUsedWhiteSpec, before);
        } else {
            QCOMPARE(sink->texts(), QStringList{});
            const double r = Y / kFileSpec[2];
            CompareSpec({0, kFileSpec[1] * r, Y, kFileSpec[3] * r, kFileSpec[4], kFileSpec[5]}, 1e-12);
        }
    }

    // The files are written with "."; they read back the same under any locale.
    void savedSpecReadsBackInEveryLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("de_DE") << "de_DE";
        QTest::newRow("en_US") << "en_US";
    }
    void savedSpecReadsBackInEveryLocale()
    {
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        // Values are typed with this locale's decimal point, while the file must still hold ".".
        const QChar point = QLocale().decimalPoint().at(0);
        auto typed = [point](QString text) { return text.replace('.', point); };
        ShowDisplay(2);
        Type({{1, typed("4.5")}, {2, typed("5.125")}, {3, typed("6.25")}, {4, typed("0.004")}, {5, typed("2.125")},
              {0, "Dim"}});
        dialog->queuePath(folder + "/Dim " + locale);
        f().btnSaveTempWhiteToFile->click();
        f().btnUseWhiteSpecFromHead->click();
        f().btnTemporaryWhite->click();
        dialog->queuePath(folder + "/Dim " + locale + ".txt");
        f().btnGetTempWhiteFromFile->click();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(sink->texts(), QStringList{});
        // The written line holds "."-decimals such as 5.125 and .004, whatever the locale that
        // wrote it.
        QVERIFY(ReadAll(folder + "/Dim " + locale + ".txt").contains("\t 5.125 Y cd/m2\t .004 xy tolerance\t 2.125 Y%"));
        CompareSpec({0, 4.5, 5.125, 6.25, 0.004, 2.125}, 1e-13);
    }

    void overwriteOnlyWhenTheUserSaysYes_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("replaced");
        // Only Yes replaces the file; No and Cancel both leave the old content.
        QTest::newRow("yes") << int(vbYes) << true;
        QTest::newRow("no") << int(vbNo) << false;
        QTest::newRow("cancel") << int(vbCancel) << false;
    }
    void overwriteOnlyWhenTheUserSaysYes()
    {
        QFETCH(int, answer);
        QFETCH(bool, replaced);
        const QString path = folder + "/Existing.txt";
        // The old content starts "old", so a replaced file is known by the name the save writes at
        // its start.
        Write(path, "old\r\n");
        dialog->queuePath(path);
        sink->queue(answer);
        f().btnSaveTempWhiteToFile->click();
        QCOMPARE(sink->texts(), QStringList{"That file already exists. Overwrite it?"});
        QCOMPARE(sink->shown().first().buttons, int(vbYesNoCancel));
        QCOMPARE(ReadAll(path).startsWith("Existing\t"), replaced);
    }

    void cancelledDialogsDoNothing()
    {
        const WhiteSpecRecord before = gdouCurrentlyUsedWhiteSpec;
        // The folder's entry count must not change when both dialogs are cancelled.
        const int files = QDir(folder).count();
        dialog->queueCancel();
        f().btnSaveTempWhiteToFile->click();
        dialog->queueCancel();
        f().btnGetTempWhiteFromFile->click();
        QCOMPARE(sink->count(), 0);
        QCOMPARE(int(QDir(folder).count()), files);
        QCOMPARE(gdouCurrentlyUsedWhiteSpec, before);
    }

    void refusedSpecSavesNothingAndSaysWhy()
    {
        // x 0.6 plus y 0.5 is more than 1, so the spec is refused before any dialog opens.
        Type({{1, "0.6"}, {2, "0.5"}});
        const int asked = dialog->asked().size();
        f().btnSaveTempWhiteToFile->click();
        QCOMPARE(sink->count(), 1);
        QVERIFY(sink->texts().first().startsWith("The x and y values sum"));
        QCOMPARE(dialog->asked().size(), asked);   // no dialog after a refusal
    }

    void defaultFilesLoad_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("Y");
        QTest::addColumn<QString>("name");
        // The name shown comes from the file's line, not its file name: OLVAN US Broadcast.txt
        // shows "Olvan US Broadcast".
        QTest::newRow("D65 CRT") << "Olvan D65 CRT.txt" << 80.0 << "Olvan D65 CRT";
        QTest::newRow("US Broadcast") << "OLVAN US Broadcast.txt" << 119.9190685 << "Olvan US Broadcast";
    }
    void defaultFilesLoad()
    {
        QFETCH(QString, file);
        QFETCH(double, Y);
        QFETCH(QString, name);
        f().CreateDefaultWhiteSpecFilesIfTheyDoNotExist();
        dialog->queuePath(folder + "/" + file);
        f().btnGetTempWhiteFromFile->click();
        QCOMPARE(sink->count(), 0);
        const double x = 0.3127, y = 0.3291;
        CompareSpec({0, x * Y / y, Y, (1 - x - y) * Y / y, 0.005, 5});
        QCOMPARE(f().TextWhiteSpecFileName->text(), name);
    }

    void damagedFilesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // Shared end of the rows that have all six fields; each row puts one value outside its
        // limits.
        const QByteArray tail = "\t .005 xy tolerance\t5 Y% tolerance\r\n";
        const QString fault = "error in subroutine GetTempWhiteFromFile\rfield boundary";
        // The rows check, in turn, x too large, y too small, Y of 0, x + y of 1, an xy tolerance
        // of 2 and a Y% tolerance of 500.
        QTest::newRow("x") << QByteArray("A\t .99 x\t .3291 y\t80 Y cd/m2") + tail << "The file's x value is corrupt.";
        QTest::newRow("y") << QByteArray("A\t .3127 x\t .01 y\t80 Y cd/m2") + tail << "The file's y value is corrupt.";
        QTest::newRow("Y") << QByteArray("A\t .3127 x\t .3291 y\t0 Y cd/m2") + tail << "The file's Y value is corrupt.";
        QTest::newRow("x + y") << QByteArray("A\t .6 x\t .4 y\t80 Y cd/m2") + tail << "The file's xy value is corrupt.";
        QTest::newRow("tolerance") << QByteArray("A\t .3127 x\t .3291 y\t80 Y cd/m2\t 2 xy tolerance\t5 Y% tolerance")
                                   << "The file's xy tolerance value is corrupt.";
        QTest::newRow("Y% tolerance") << QByteArray("A\t .3127 x\t .3291 y\t80 Y cd/m2\t .005 xy tolerance\t500 Y% tolerance")
                                      << "The file's Y % tolearnace value is corrupt.";
        // Lines with missing fields, empty files and binary bytes all give the same field-boundary
        // message.
        QTest::newRow("truncated") << QByteArray("A\t .3127 x\t .3291 y\t80 Y c") << fault;
        QTest::newRow("no tolerances") << QByteArray("A\t .3127 x\t .3291 y\t80 Y cd/m2\r\n") << fault;
        QTest::newRow("two fields") << QByteArray("A\t .3127 x\r\n") << fault;
        QTest::newRow("empty") << QByteArray() << fault;
        QTest::newRow("binary") << QByteArray("\x00\xff\t\t\x01Y\x02", 7) << fault;
    }
    void damagedFilesChangeNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const WhiteSpecRecord before = gdouCurrentlyUsedWhiteSpec;
        const QString path = folder + "/Damaged.txt";
        Write(path, content);
        dialog->queuePath(path);
        f().btnGetTempWhiteFromFile->click();
        QCOMPARE(sink->texts(), QStringList{message});
        QCOMPARE(gdouCurrentlyUsedWhiteSpec, before);
        QCOMPARE(f().TextWhiteSpecFileName->text(), QString("Panel A"));
    }

    // The line is read as one text field: a comma ends it.
    void aCommaEndsTheLineRead_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");   // empty: loaded
        // Every field but the name and the Y% tolerance, with "." decimals.
        const QByteArray head = "\t .3127 x\t .3291 y\t 80 Y cd/m2\t .005 xy tolerance\t";
        const QString fault = "error in subroutine GetTempWhiteFromFile";
        // A comma after the last field cuts off only trailing text, so the spec still loads.
        QTest::newRow("after the last field") << "Bench C" + head + " 5 Y% tolerance, checked 2026\t\r\n" << "";
        // A comma in the name or in a number ends the line early and gives the routine's error.
        QTest::newRow("in the name") << "Bench, C" + head + " 5 Y% tolerance\t\r\n" << fault;
        QTest::newRow("decimal comma in x") << QByteArray("Bench C\t 0,3127 x\t .3291 y\t 80 Y cd/m2\t .005 xy tolerance\t"
                                                          " 5 Y% tolerance\t\r\n") << fault;
        QTest::newRow("decimal comma in Y%") << "Bench C" + head + " 5,5 Y% tolerance\t\r\n" << fault;
    }
    void aCommaEndsTheLineRead()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const WhiteSpecRecord before = gdouCurrentlyUsedWhiteSpec;
        const QString path = folder + "/Comma.txt";
        Write(path, content);
        dialog->queuePath(path);
        f().btnGetTempWhiteFromFile->click();
        // The routine's words, then the reason the read stopped on a line of its own.
        QStringList said = sink->texts();
        // Keeps only the text before the first \r, the routine's own words; the reason follows on
        // the next line.
        for (QString& text : said)
            text = text.section('\r', 0, 0);
        QCOMPARE(said, message.isEmpty() ? QStringList() : QStringList{message});
        if (message.isEmpty()) {
            const double x = 0.3127, y = 0.3291;
            CompareSpec({0, x * 80 / y, 80, (1 - x - y) * 80 / y, 0.005, 5});
            QCOMPARE(f().TextWhiteSpecFileName->text(), QString("Bench C"));
        } else {
            QCOMPARE(gdouCurrentlyUsedWhiteSpec, before);
            QCOMPARE(f().TextWhiteSpecFileName->text(), QString("Panel A"));
        }
    }

    void missingFileSaysSo()
    {
        // The file does not exist, so the message ends with "cannot open".
        dialog->queuePath(folder + "/Nowhere.txt");
        f().btnGetTempWhiteFromFile->click();
        QCOMPARE(sink->texts(), QStringList{"error in subroutine GetTempWhiteFromFile\rcannot open"});
    }

    void restoreBringsBackTheFilesSpec()
    {
        // Typed x, y and xy tolerance make the spec in use differ from the file's before it is
        // restored.
        Type({{1, "0.30"}, {2, "0.31"}, {4, "0.02"}});
        f().btnWhitePointLearnDone->click();
        QVERIFY(gdouCurrentlyUsedWhiteSpec != kFileSpec);
        // Restoring switches the feature off, hides the panel, shows the colour test buttons and
        // locks the boxes.
        f().btnUseWhiteSpecFromHead->click();
        QCOMPARE(gdouCurrentlyUsedWhiteSpec, kFileSpec);
        QCOMPARE(f().TextWhiteSpecFileName->text(), QString("Panel A"));
        QVERIFY(!gbooTempWhiteSpecActive);
        QVERIFY(f().FrameWhiteSpec->isHidden());
        QVERIFY(!f().frameColorTestButtons->isHidden());
        QVERIFY(f().TextWhiteSpec1->isReadOnly());
        // gsin_x_spec is worked out again from the file's X/(X+Y+Z), 95.047/303.93, which is
        // 0.3127.
        QCOMPARE(gsin_x_spec, 95.047 / (95.047 + 100 + 108.883));
    }

    void tellsTheCurrentSpec()
    {
        // The message lists the spec in use one value per \r line; the file spec's y, 100/303.93,
        // prints as 0.3290.
        f().btnPrintCurrentlyUsedWhiteValues->click();
        QCOMPARE(sink->count(), 1);
        const QStringList lines = sink->texts().first().split('\r');
        QCOMPARE(lines.mid(0, 6), (QStringList{"The currently used white point values x  y  Y  dxy   Y% are",
                                               "x: 0.3127", "y:0.3290", "Y: 100.0000", "+/-xy:0.0050", "Y%: 5.00"}));
        QVERIFY(lines[6].startsWith("gsin_x_spec: 0.3127"));
        // The text ends with \r, so splitting it leaves an empty last line.
        QCOMPARE(lines.last(), QString());
    }
};

// Standard Qt Test entry point; the moc include below supplies the slots' meta-object.
QTEST_MAIN(TestTempWhite)
#include "tst_tempwhite.moc"
