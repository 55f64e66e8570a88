// The multi-point test window: layout and entries, slot verdicts, the Quick Spec buttons
// and readings of the simulated head judged and stored point by point.
#include "link/FormMyMessageBox.h"
#include "calfiles/frmCalFileRecall.h"
#include "colour/modKelvin_calcs.h"
#include "flicker/modFFT_run.h"
#include "link/modCommCode.h"
#include "link/ReplyLedger.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "link/modUserCalRecord.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/ForeColor.h"
#include "platform/MessageSink.h"
#include "qc/frmMultiPointMeasure.h"
#include "qc/modMultiPoint.h"
#include "sim/SimHead.h"
#include "support/LayoutCheck.h"
#include "support/NumberTables.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>
#include <cmath>
#include <memory>

namespace {

const double kD65[3] = {95.05, 100, 108.91};

// Builds a user file for the simulated head; multiSpecCount says how many slot specs the file
// brings (in LoadSet only file 20 gives one), and uvTolerance marks a spec judged in u'v' instead
// of xy.
SimCalFile SpecFile(const QString& name, const QString& spec, std::array<double, 5> white, int count, bool uv)
{
    SimCalFile f;
    f.name = name;
    f.multiSpecName = spec;
    f.whiteSpec = white;
    f.multiSpecCount = count;
    f.uvTolerance = uv;
    return f;
}

// D65 chromaticity at luminance Y.
SimReading D65At(double Y) { return {kD65[0] * Y / 100, Y, kD65[2] * Y / 100}; }

// The allowed difference is 1e-4 of b, but never less than 1e-4: for b = 0.004 the bound stays
// 1e-4, and for b = 2000 it is 0.2.
bool Near(double a, double b) { return std::fabs(a - b) <= 1e-4 * std::max(1.0, std::fabs(b)); }

// The live file's rows in order, each row's selected values joined by "|".
QStringList RecordedRows(const QString& select)
{
    // A connection of its own reads the live file; a failure to attach or to query comes back as a
    // one-row list, so a QCOMPARE shows the reason.
    QcDataBase db("test-reader");
    if (!db.Attach(QcLiveDataBasePath()))
        return {"not attached"};
    QSqlQuery q(db.Db());
    if (!q.exec("SELECT " + select + " FROM \"Table1\" ORDER BY \"Line_No\""))
        return {q.lastError().text()};
    QStringList rows;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << q.value(i).toString();
        rows << values.join("|");
    }
    return rows;
}

// Reads the BackColor property the window sets; 0x8000000F comes back when the widget has none.
long BackColor(const QWidget* w)
{
    const QVariant v = w->property("BackColor");
    return v.isValid() ? long(v.toLongLong()) : 0x8000000F;
}

} // namespace

// The head lives through the whole run and is reset before each test, and each test opens its own
// window; store() exposes the head's settings map, which tests read to check what the window saved
// and write to preset what it loads.
class TestMultiPoint : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    QTemporaryDir root;
    std::unique_ptr<frmMultiPointMeasure> win;
    SimHead& sim() { return head->sim(); }
    // The main form holds the Quick Spec buttons and turns the measuring process off.
    afrmMain& f() { return MainForm(); }
    frmMultiPointMeasure& w() { return *win; }
    QMap<QString, QString>& store() { return head->settings().values; }

    void Open()
    {
        win = std::make_unique<frmMultiPointMeasure>();
        w().Form_Load();
        w().show();
    }
    // The window is closed before it is destroyed, so its close handling, which saves lists and
    // settings, runs; nothing is closed when no window is open.
    void Close()
    {
        if (win)
            w().close();
        win.reset();
    }
    // Turns measuring off, waits until no reply from the head is awaited, then lets 60 ms of
    // events run so that late replies are handled before the next step.
    void StopMeasuring()
    {
        f().TurnOffMeasurementProcess();
        QTRY_VERIFY(!gbooWaitingForClmtrReply);
        RunFor(60);
    }
    // File 20 holds `count` specs: "A1" xy (tolerance 0.01, 10 %), "B2" u'v' and tighter
    // (0.004, 2 % unless told; named as told), "C3" xy (0.02, 15 %); files 21 and 22 follow it.
    void LoadSet(int count, double b2Ytolerance = 2, const QString& b2Name = "B2")
    {
        // Slot 1's spec comes from file 20, which also says how many slots there are; files 21 and
        // 22 carry slots 2 and 3.
        sim().setUserFile(20, SpecFile("Panel line", "A1", {kD65[0], kD65[1], kD65[2], 0.01, 10}, count, false));
        sim().setUserFile(21, SpecFile("Panel line", b2Name, {kD65[0], kD65[1], kD65[2], 0.004, b2Ytolerance}, 0, true));
        sim().setUserFile(22, SpecFile("Panel line", "C3", {kD65[0], kD65[1], kD65[2], 0.02, 15}, 0, false));
        // The settings hold the file name padded to 16 characters, the width at which file names
        // and spec names are joined in the texts compared below.
        store()["Settings/CalFileName"] = QString("Panel line").leftJustified(16);
        gintCalFileNo = 20;
        // Cleared so that the wait below sees the downloaded values and not a prior test's.
        gdouMultiSpec = {};
        long purpose = 0;
        // Starts the download from the head; each QTRY that follows waits for one part to arrive:
        // slot 1's spec, then the names of slots 2 and 3, which hold the file name with the spec
        // name from character 16.
        GetColorMatrixFromHead(purpose);
        QTRY_VERIFY(gdouMultiSpec[1][1] > 0);
        QCOMPARE(gintMultiSpecQty, count);
        if (count > 1)
            QTRY_VERIFY(gstrMultiSpecName2.startsWith("Panel line") && gintMultiSpecDownloadFileNo == 20);
        if (count > 2)
            QTRY_VERIFY(gstrMultiSpecName3.mid(16, 2) == "C3" && gintMultiSpecDownloadFileNo == 20);
        // Waits for the last reply, then stops the measuring the download left running.
        QTRY_VERIFY(!gbooWaitingForClmtrReply);
        StopMeasuring();
    }
    // Presses point p's button and waits until the point is stored under the current slot.
    void Measure(int p)
    {
        // The slot is read before the click, and the point's status is set to 0 so the wait ends
        // only with this reading's verdict (1 for OK and 2 for np in the tests below).
        const int s = gintMultiSpecCurrentSlot;
        gintMultiPtStatus[s][p] = 0;
        w().PointButton(p)->click();
        QTRY_VERIFY(gintMultiPtStatus[s][p] != 0);
    }
    // Writes a point's Y and status straight into the globals, with no reading taken.
    void SetPoint(int s, int p, double Y, int status)
    {
        gdouMultiPt_L[s][p] = Y;
        gintMultiPtStatus[s][p] = status;
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The colour tables are built once, before any conversion a test relies on.
        InitColorimetryTables();
        head = new HeadOnComm1;
    }
    void cleanupTestCase()
    {
        Close();
        StopMeasuring();
        delete head;
    }
    // Every test starts with five points, one slot holding gC's spec, a 20 % Y uniformity spec, a
    // warning threshold of 1000 and a cal file name of 16 characters followed by the spec name A1;
    // the buttons are numbered after the point count is set.
    void init()
    {
        head->reset();
        store().clear();
        gstrBaseFilePath = root.path();
        QDir().mkpath(root.path() + "/DataBase/Template");
        ReadyForColourReadings();
        geGraphMode = 1;
        gbooFFT_WindowShowing = false;
        gbooTempWhiteSpecActive = false;
        gbooStartupPauseOver = true;
        gbooFirstStartupMatrixPending = false;
        gintMultiPoints = 5;
        gintMultiSpecQty = 1;
        gintMultiSpecCurrentSlot = 1;
        gintMultiPtStoreCountdown = 0;
        gdouY_UniformitySpec = 20;
        gdouTestWarningThreshold = 1000;
        gdouMultiSpec = {};
        // Slot 1 takes whatever white spec gC holds at this moment.
        gdouMultiSpec[1] = gC;
        geMultiSpecToleranceMode1 = geMultiSpecToleranceMode2 = geMultiSpecToleranceMode3 = 0;
        gstrMultiSpecName2.clear();
        gstrMultiSpecName3.clear();
        gstrCalFileMultiSpecName.clear();
        gstrCalFileName = "Test file       A1  ";
        NumberMultiPointMeasureButtons();
    }
    void cleanup()
    {
        Close();
        StopMeasuring();
    }

    void layoutFollowsThePointCount_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<QList<int>>("visible");
        // Visible buttons per count: 1 shows only button 1, 4 shows the corners 1, 3, 7 and 9, 5
        // adds the centre 5, and 9 shows all of them.
        QTest::newRow("1") << 1 << QList<int>{1};
        QTest::newRow("4") << 4 << QList<int>{1, 3, 7, 9};
        QTest::newRow("5") << 5 << QList<int>{1, 3, 5, 7, 9};
        QTest::newRow("9") << 9 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9};
    }
    void layoutFollowsThePointCount()
    {
        QFETCH(int, points);
        QFETCH(QList<int>, visible);
        gintMultiPoints = points;
        ScriptedMessageSink sink;   // a 1-point test asks for the SN as slot 1 is chosen
        Open();
        QList<int> shown;
        for (int p = 1; p <= 9; ++p)
            if (!w().PointButton(p)->isHidden())
                shown << p;
        QCOMPARE(shown, visible);
        if (points == 1) {
            // A single button is moved to button 5's place and the frame's title loses its plural;
            // with more buttons, button 1 sits in button 7's column and button 3's row.
            QCOMPARE(w().PointButton(1)->pos(), w().PointButton(5)->pos());
            QCOMPARE(w().frm_Multi_Position->title(), QString("Measure Button"));
        } else {
            QCOMPARE(w().PointButton(1)->pos(), QPoint(w().PointButton(7)->x(), w().PointButton(3)->y()));
            QCOMPARE(w().frm_Multi_Position->title(), QString("Measure Buttons"));
        }
        RunFor(20);
        QStringList found = OverlapsAndCutCaptions(&w(), {});
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
        // A screenshot for each count is saved to the temporary folder.
        w().grab().save(QString("%1/multipoint_%2.png").arg(QDir::tempPath()).arg(points));
    }

    void setupFrameLooksRight()
    {
        Open();
        w().mnuSetupMultiPoint->trigger();
        QVERIFY(w().frameMultiPointSetup->isVisible());
        // The spec is shown with a leading blank and a percent sign.
        QCOMPARE(w().txtYUniformitySpec->text(), QString(" 20%"));
        QCOMPARE(w().txtTestWarning->text(), QString("1000"));
        // Centred in the window below its menu bar.
        const QRect r(w().frameMultiPointSetup->mapTo(&w(), QPoint()), w().frameMultiPointSetup->size());
        // The middle of the area below the menu bar: for a 30 px bar in a 600 px window it is (30
        // + 600) / 2 = 315.
        const int middle = (w().menuBar->height() + w().height()) / 2;
        QVERIFY(qAbs(r.center().x() - w().width() / 2) <= 1 && qAbs(r.center().y() - middle) <= 1);
        RunFor(20);
        QStringList found = OverlapsAndCutCaptions(w().frameMultiPointSetup, {});
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
        w().grab().save(QString("%1/multipoint_setup.png").arg(QDir::tempPath()));
        w().btnCloseMultiPointSetup->click();
        QVERIFY(!w().frameMultiPointSetup->isVisible());
    }

    void f8AndTheComboChangeTheCount_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // F8 steps the count as the rows show: 1, 4 and 5 go to 9, and 9 goes to 5.
        QTest::newRow("1 to 9") << 1 << 9;
        QTest::newRow("4 to 9") << 4 << 9;
        QTest::newRow("5 to 9") << 5 << 9;
        QTest::newRow("9 to 5") << 9 << 5;
    }
    void f8AndTheComboChangeTheCount()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        gintMultiPoints = from;
        Open();
        // One point is measured with a verdict and recording is enabled before F8, to show what
        // the change clears.
        SetPoint(1, 1, 100, 1);
        w().txtMultiSpec1->setText("OK");
        w().btnAddTestToRecord->setEnabled(true);
        w().mnuToggleMeasPoints->trigger();
        QCOMPARE(gintMultiPoints, to);
        QCOMPARE(w().ComboMultiPointNumber->currentText().trimmed(), QString::number(to));
        // The new count is saved, and the points and recording are cleared while the slot's
        // verdict text stays.
        QCOMPARE(store().value("Settings/MultiPoints"), QString::number(to));
        QCOMPARE(gintMultiPtStatus[1][1], 0);
        QCOMPARE(gdouMultiPt_L[1][1], 0.0);
        QVERIFY(!w().btnAddTestToRecord->isEnabled());
        QCOMPARE(w().txtMultiSpec1->text(), QString("OK"));
        QCOMPARE(w().mnuToggleMeasPoints->shortcut(), QKeySequence(Qt::Key_F8));
    }

    // Only 1, 4, 5 and 9 have a layout: a 7 found at opening falls back to 1, and a 3 chosen in
    // the combo is refused with one message while the count stays 4.
    void onlyCountsWithButtonsAreTaken()
    {
        ScriptedMessageSink sink;
        gintMultiPoints = 7;   // as a hand-edited settings file may hold
        Open();
        QCOMPARE(gintMultiPoints, 1);
        sink.clear();
        // Emitted directly, as a choice from the combo's list would emit it.
        emit w().ComboMultiPointNumber->textActivated("4");
        QCOMPARE(gintMultiPoints, 4);
        emit w().ComboMultiPointNumber->textActivated("3");
        QCOMPARE(gintMultiPoints, 4);
        QCOMPARE(sink.count(), 1);
        QCOMPARE(w().ComboMultiPointNumber->currentText().trimmed(), QString("4"));
    }

    void entries_data()
    {
        // Each row gives a box, the text typed, the expected message (empty for none), the value
        // kept and the box's text afterwards.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        const QString range = "Uniformity percentage must be between 0.001% and 200%";
        // An out-of-range value or refused text in a uniformity box keeps 20 and puts " 20%" back
        // in the box.
        QTest::newRow("Y 0") << "txtYUniformitySpec" << "0" << range << 20.0 << " 20%";
        QTest::newRow("Y 250") << "txtYUniformitySpec" << "250%" << range << 20.0 << " 20%";
        const auto refused = RefusedTypedText;
        QTest::newRow("Y emptied") << "txtYUniformitySpec" << "" << refused("", "the uniformity spec") << 20.0 << " 20%";
        QTest::newRow("Y grouped") << "txtYUniformitySpec" << "1,500" << refused("1,500", "the uniformity spec") << 20.0
                                   << " 20%";
        QTest::newRow("threshold not a number") << "txtTestWarning" << "abc" << refused("abc", "the test warning")
                                                << 1000.0 << "1000";
        QTest::newRow("Y 0.001") << "txtYUniformitySpec" << "0.001" << "" << 0.001 << "0.001";
        QTest::newRow("Y 200") << "txtYUniformitySpec" << " 200%" << "" << 200.0 << " 200%";
        QTest::newRow("xyuv 250") << "txt_xyuv_UniformitySpec" << "250" << range << 20.0 << " 20%";
        QTest::newRow("xyuv 0.001") << "txt_xyuv_UniformitySpec" << "0.001" << "" << 0.001 << "0.001";
        const QString warn = "Value must be between 0.1 and 1000";
        QTest::newRow("threshold 0.1") << "txtTestWarning" << "0.1" << "" << 0.1 << "0.1";
        QTest::newRow("threshold 1000") << "txtTestWarning" << "1000" << "" << 1000.0 << "1000";
        // An out-of-range threshold keeps 1000 but leaves the typed text in the box, unlike the
        // uniformity boxes.
        QTest::newRow("threshold 0.05") << "txtTestWarning" << "0.05" << warn << 1000.0 << "0.05";
        QTest::newRow("threshold 1001") << "txtTestWarning" << "1001" << warn << 1000.0 << "1001";
    }
    void entries()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(double, value);
        QFETCH(QString, text);
        // The xyuv spec is preset here because init does not set it.
        gdou_xyuv_UniformitySpec = 20;
        Open();
        w().mnuSetupMultiPoint->trigger();
        // Made after the setup frame opens, so only the typed text's messages are caught.
        ScriptedMessageSink sink;
        auto* edit = w().findChild<QLineEdit*>(box);
        edit->setText(typed);
        QCOMPARE(sink.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        // Picks the global behind the box the row names.
        const double now = box == "txtYUniformitySpec"        ? gdouY_UniformitySpec
                           : box == "txt_xyuv_UniformitySpec" ? gdou_xyuv_UniformitySpec
                                                              : gdouTestWarningThreshold;
        QCOMPARE(now, value);
        QCOMPARE(edit->text(), text);
    }

    void serialNumberAndWorkOrder()
    {
        Open();
        ScriptedMessageSink sink;
        // Over-long text is cut back to the limit with one message: 20 characters for the serial
        // number and 15 for the work order.
        w().txtSN->setText(QString(20, 'A'));
        QCOMPARE(sink.count(), 0);
        w().txtSN->setText(QString(20, 'A') + "B");
        QCOMPARE(sink.texts(), QStringList{"Serial Number must be 20 characters or less."});
        QCOMPARE(w().txtSN->text(), QString(20, 'A'));
        w().txtWorkOrderNo->setText(QString(16, '7'));
        QCOMPARE(sink.texts().last(), QString("Work Order Number must be 15 characters or less."));
        QCOMPARE(w().txtWorkOrderNo->text(), QString(15, '7'));

        // Emptying the serial number resets the unit.
        SetPoint(1, 3, 100, 2);
        // Point 3 is shown as np on its button before the serial is emptied, so the reset to "3"
        // can be seen.
        w().ShowMultiPtStatusOnButtons();
        w().txtMultiSpec1->setText("NoPass");
        w().textMinY->setText("1");
        w().btnAddTestToRecord->setEnabled(true);
        // Emptying the serial clears the point, the verdict and the minimum Y, and disables the
        // add button.
        w().txtSN->clear();
        QCOMPARE(gintMultiPtStatus[1][3], 0);
        QCOMPARE(w().PointButton(3)->text(), QString("3"));
        QCOMPARE(w().txtMultiSpec1->text(), QString());
        QCOMPARE(w().textMinY->text(), QString());
        QVERIFY(!w().btnAddTestToRecord->isEnabled());
    }

    // The serial number and work order hold so many characters as the user sees them: an
    // emoji or an accented letter counts one and is never cut in two.
    void lengthsCountWholeCharacters_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("said");
        const QString smile = QString::fromUtf8("\xf0\x9f\x98\x80");        // two UTF-16 units
        const QString thumb = QString::fromUtf8("\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd");   // with its skin tone
        const QString eAcute = QString::fromUtf8("e\xcc\x81");                 // e and its accent
        const QString sn = "Serial Number must be 20 characters or less.";
        const QString wo = "Work Order Number must be 15 characters or less.";
        QTest::newRow("SN of 20 ending in an emoji") << "txtSN" << QString(19, 'A') + smile << QString(19, 'A') + smile << "";
        QTest::newRow("SN of 21 ending in an emoji") << "txtSN" << QString(20, 'A') + smile << QString(20, 'A') << sn;
        QTest::newRow("SN of 21, an emoji 20th") << "txtSN" << QString(19, 'A') + smile + "B" << QString(19, 'A') + smile << sn;
        QTest::newRow("SN of 21, a toned emoji 20th") << "txtSN" << QString(19, 'A') + thumb + "B" << QString(19, 'A') + thumb << sn;
        QTest::newRow("SN of 20, an accent 20th") << "txtSN" << QString(19, 'A') + eAcute << QString(19, 'A') + eAcute << "";
        QTest::newRow("work order of 16, an emoji 15th") << "txtWorkOrderNo" << QString(14, '7') + smile + "8"
                                                         << QString(14, '7') + smile << wo;
    }
    void lengthsCountWholeCharacters()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(QString, said);
        Open();
        ScriptedMessageSink sink;
        auto* edit = w().findChild<QLineEdit*>(box);
        QVERIFY(edit);
        edit->setText(typed);
        QCOMPARE(sink.texts(), said.isEmpty() ? QStringList{} : QStringList{said});
        QCOMPARE(edit->text(), kept);
        // Whole in UTF-8, as the database stores it.
        QCOMPARE(QString::fromUtf8(edit->text().toUtf8()), kept);
    }

    // Clear removes the measurements but keeps the serial number and work order, so the same unit
    // can be measured again.
    void clearKeepsTheUnit()
    {
        Open();
        w().txtSN->setText("A123");
        w().txtWorkOrderNo->setText("WO9");
        SetPoint(1, 1, 100, 1);
        w().txtMultiSpec1->setText("OK");
        w().btnClearData->click();
        QCOMPARE(w().txtSN->text(), QString("A123"));
        QCOMPARE(w().txtWorkOrderNo->text(), QString("WO9"));
        QCOMPARE(gintMultiPtStatus[1][1], 0);
        QCOMPARE(w().txtMultiSpec1->text(), QString());
        QCOMPARE(gintMultiPtStoreCountdown, 0);   // slot 1 chosen by itself arms nothing
        QVERIFY(w().btnMultiSpec1->isChecked());   // and shows as the chosen one
    }

    void slotEvaluation_data()
    {
        // Uniformity is (max − min) / mean × 100 over the five points: for 100, 100, 100, 100 and
        // 120 the mean is 104 and the range 20, giving 19.23 %, which passes a spec of 20 and
        // fails one of 19; a value equal to the spec passes.
        QTest::addColumn<QList<double>>("Ys");         // points 1, 3, 7, 9, 5
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<double>("spec");
        QTest::addColumn<QString>("result");
        QTest::addColumn<double>("uniformity");
        QTest::newRow("19.23 % at 20") << QList<double>{100, 100, 100, 100, 120} << QList<int>{1, 1, 1, 1, 1} << 20.0
                                       << "OK" << 100.0 * 20 / 104;
        QTest::newRow("19.23 % at 19") << QList<double>{100, 100, 100, 100, 120} << QList<int>{1, 1, 1, 1, 1} << 19.0
                                       << "NotUnf" << 100.0 * 20 / 104;
        QTest::newRow("equal to the spec") << QList<double>{90, 110, 100, 100, 100} << QList<int>{1, 1, 1, 1, 1}
                                           << 20.0 << "OK" << 20.0;
        // An np at point 7 makes the slot NoPass whatever its uniformity, here 100 / 120 = 83.3 %.
        QTest::newRow("one np") << QList<double>{100, 100, 100, 100, 200} << QList<int>{1, 1, 2, 1, 1} << 20.0
                                << "NoPass" << 100.0 * 100 / 120;
        // With every point dark the uniformity is set to 10000, which fails any spec.
        QTest::newRow("all dark") << QList<double>{0, 0, 0, 0, 0} << QList<int>{1, 1, 1, 1, 1} << 20.0 << "NotUnf"
                                  << 10000.0;
        // With one point still unmeasured nothing is judged, and both the text and the -1 stay.
        QTest::newRow("incomplete") << QList<double>{100, 100, 100, 100, 100} << QList<int>{1, 1, 0, 1, 1} << 20.0
                                    << "old" << -1.0;
    }
    void slotEvaluation()
    {
        QFETCH(QList<double>, Ys);
        QFETCH(QList<int>, statuses);
        QFETCH(double, spec);
        QFETCH(QString, result);
        QFETCH(double, uniformity);
        Open();
        gdouY_UniformitySpec = spec;
        // Preset to -1 and "old" so that the incomplete row can show nothing was written.
        gdouMultiSpecYUniformity[1] = -1;
        w().txtMultiSpec1->setText("old");
        const int points[] = {1, 3, 7, 9, 5};
        for (int i = 0; i < 5; ++i)
            SetPoint(1, points[i], Ys[i], statuses[i]);
        w().TestIfAllMultiPointsCollected();
        QCOMPARE(w().txtMultiSpec1->text(), result);
        QVERIFY(std::fabs(gdouMultiSpecYUniformity[1] - uniformity) < 1e-9);
        if (result != "old")
            QCOMPARE(ForeColor(w().txtMultiSpec1), result == "OK" ? 0x008000L : 0x0000FFL);
    }

    // Slot 1 is completed by hand, then slot 2 is made current with point 5 as the point just
    // read; the cases below test what TestIfAllMultiSpecCollected does with slot 1's box and the
    // add button.
    void pointFiveOfTheNextSlotEnablesRecording()
    {
        gintMultiSpecQty = 2;
        Open();
        w().txtSN->setText("A1");
        for (int p : {1, 3, 7, 9, 5})
            SetPoint(1, p, 100, 1);
        w().TestIfAllMultiPointsCollected();
        QCOMPARE(w().txtMultiSpec1->text(), QString("OK"));
        gintMultiSpecCurrentSlot = 2;
        gintMultiPtCurrentPoint = 5;
        gsin_cor_L = 123.456;
        // A slot's verdict is never replaced; only a box holding none shows the Y.
        for (const QString verdict : {"OK", "NotUnf", "NoPass", "Pass"}) {
            w().txtMultiSpec1->setText(verdict);
            w().btnAddTestToRecord->setEnabled(false);
            w().TestIfAllMultiSpecCollected();
            QVERIFY(w().btnAddTestToRecord->isEnabled());
            QCOMPARE(w().txtMultiSpec1->text(), verdict);
        }
        w().txtMultiSpec1->clear();
        w().TestIfAllMultiSpecCollected();
        QVERIFY(w().btnAddTestToRecord->isEnabled());
        // 123.456 is shown rounded to two decimals.
        QCOMPARE(w().txtMultiSpec1->text(), QString("123.46"));
        // With point 3 as the point just read, recording stays off.
        gintMultiPtCurrentPoint = 3;
        w().TestIfAllMultiSpecCollected();
        QVERIFY(!w().btnAddTestToRecord->isEnabled());
    }

    // Three slots measured through the head, Y = 100 + 0.7 x point + slot: slot 1's "OK"
    // stays while later slots' point 5 enables recording, and the unit is recorded with
    // each slot's verdict.
    void slotVerdictsStayAndAreRecorded_data()
    {
        // Point 5 is measured in the middle of the order in one row and last in the other.
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("1, 3, 5, 7, 9") << QList<int>{1, 3, 5, 7, 9};
        QTest::newRow("1, 3, 7, 9, 5") << QList<int>{1, 3, 7, 9, 5};
    }
    void slotVerdictsStayAndAreRecorded()
    {
        QFETCH(QList<int>, order);
        QFile::remove(QcLiveDataBasePath());
        // LoadSet(3, 5) gives B2 a 5 % Y tolerance; each slot is chosen by its option and measured
        // in the row's order, with one scripted reading per point.
        LoadSet(3, 5);
        gvarOperator = "Op1";
        gstrShift = "Sh1";
        ScriptedMessageSink sink;
        Open();
        w().txtSN->setText("V1");
        for (int s = 1; s <= 3; ++s) {
            w().SlotOption(s)->click();
            QCOMPARE(gintMultiSpecCurrentSlot, s);
            for (int p : order) {
                // For slot 2 the Ys run from 102.7 at point 1 to 108.3 at point 9; point 5 gets
                // 103.5 plus the slot number, the L5 recorded below (104.5, 105.5, 106.5).
                sim().setReadingScript({D65At(100 + 0.7 * p + s)});
                Measure(p);
                StopMeasuring();
                // Slot 1's OK must stay through every later slot's readings.
                if (s > 1)
                    QCOMPARE(w().txtMultiSpec1->text(), QString("OK"));
            }
            QCOMPARE(w().txtMultiSpec1->text(), QString("OK"));
        }
        // B2 allows 5 %: its point 9 (108.3) is np.
        QCOMPARE(w().txtMultiSpec2->text(), QString("NoPass"));
        QCOMPARE(w().txtMultiSpec3->text(), QString("OK"));
        QVERIFY(w().btnAddTestToRecord->isEnabled());
        w().btnAddTestToRecord->click();
        QCOMPARE(sink.texts(), QStringList{});
        // Recording gives no message and confirms the serial in txtPriorSNWritten.
        QCOMPARE(w().txtPriorSNWritten->text(), QString("Data for SN# 'V1' added to DB"));
        // One row per slot: its spec name, + or − for its verdict, and point 5's Y.
        QCOMPARE(RecordedRows("\"ModelExt\", \"OK\", printf('%.1f', \"L5\")"),
                 QStringList({"A1|+|104.5", "B2|-|105.5", "C3|+|106.5"}));
    }

    void readingsAreJudgedAndStored_data()
    {
        // The same three-reading script stores 104 in graph mode 1 and 100 in graph mode 3.
        QTest::addColumn<long>("graphMode");
        QTest::addColumn<double>("storedY");
        QTest::newRow("one verdict a reading") << 1L << 104.0;
        QTest::newRow("three verdicts a reading") << 3L << 100.0;
    }
    void readingsAreJudgedAndStored()
    {
        QFETCH(long, graphMode);
        QFETCH(double, storedY);
        LoadSet(3);
        geGraphMode = graphMode;
        ScriptedMessageSink sink;
        Open();
        QCOMPARE(w().btnMultiSpec2->text(), QString("B2  "));
        QVERIFY(!w().txtMultiSpec3->isHidden());

        // Pressing a point with no serial number is refused with a message and starts neither a
        // countdown nor continuous measuring.
        w().PointButton(3)->click();
        QCOMPARE(sink.texts(), QStringList{"Enter a SN# before taking a measurement."});
        QCOMPARE(gintMultiPtStoreCountdown, 0);
        QVERIFY(!gbooContinuousMeasure);

        w().txtSN->setText("A123");
        sim().setReadingScript({D65At(100), D65At(104), D65At(130)});
        Measure(3);
        QVERIFY(std::fabs(gdouMultiPt_L[1][3] - storedY) < 0.01);
        QCOMPARE(gintMultiPtStatus[1][3], 1);
        QCOMPARE(w().PointButton(3)->text(), QString("OK"));
        // A passing point shows OK on a 0x00FF00 background; the np point below shows on 0x0000FF.
        QCOMPARE(BackColor(w().PointButton(3)), 0x00FF00L);
        // Slot 1 stores the point in xy.
        QVERIFY(std::fabs(gdouMultiPt_xu[1][3] - 95.05 / 303.96) < 1e-4);
        QCOMPARE(w().textRecentY->text(), QLocale().toString(gdouMultiPt_L[1][3], 'f', 2));

        // A far-off reading is np.
        StopMeasuring();
        sim().setReadingScript({D65At(130)});
        Measure(1);
        QCOMPARE(gintMultiPtStatus[1][1], 2);
        QCOMPARE(w().PointButton(1)->text(), QString("np"));
        QCOMPARE(BackColor(w().PointButton(1)), 0x0000FFL);
        StopMeasuring();

        // Slot 2 is u'v' and tighter: the same reading passes slot 1 and fails slot 2.
        sim().setReadingScript({D65At(104)});
        Measure(9);
        QCOMPARE(gintMultiPtStatus[1][9], 1);
        StopMeasuring();
        w().btnMultiSpec2->click();
        QCOMPARE(gintMultiSpecCurrentSlot, 2);
        // Choosing slot 2 takes its tolerance mode and its Y tolerance of 2, and marks its button
        // bold and underlined.
        QCOMPARE(geToleranceMode, 1L);
        QVERIFY(Near(gdouCurrentlyUsedWhiteSpec[5], 2.0));
        QVERIFY(w().btnMultiSpec2->font().bold() && w().btnMultiSpec2->font().underline());
        QVERIFY(!w().btnMultiSpec1->font().bold());
        QCOMPARE(w().PointButton(3)->text(), QString("3"));   // slot 2 has nothing yet
        sim().setReadingScript({D65At(104)});
        Measure(9);
        QCOMPARE(gintMultiPtStatus[2][9], 2);
        // Slot 2 stores the same chromaticity converted to u' and v'.
        QVERIFY(std::fabs(gdouMultiPt_xu[2][9] - Convert_xy_to_u(95.05 / 303.96, 100 / 303.96)) < 1e-4);
        QVERIFY(std::fabs(gdouMultiPt_yv[2][9] - Convert_xy_to_v(95.05 / 303.96, 100 / 303.96)) < 1e-4);
        QVERIFY(w().btnMultiSpec2->isChecked());   // the slot stays chosen after a reading
        StopMeasuring();

        // Back on slot 1 its statuses are shown again.
        w().btnMultiSpec1->click();
        QCOMPARE(w().PointButton(3)->text(), QString("OK"));
        QCOMPARE(w().PointButton(1)->text(), QString("np"));
        QCOMPARE(w().PointButton(9)->text(), QString("OK"));
        // The one message is the serial-number refusal at the start.
        QCOMPARE(sink.count(), 1);
    }

    // A point pressed for one unit is not filled in by readings that come after the unit
    // changed: Clear, the serial number emptied or changed, another point count each end it.
    void aPendingPointEndsWithItsUnit_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("Clear") << "clear";
        QTest::newRow("serial number emptied") << "emptied";
        QTest::newRow("serial number changed") << "changed";
        QTest::newRow("point count changed") << "count";
    }
    void aPendingPointEndsWithItsUnit()
    {
        QFETCH(QString, change);
        ScriptedMessageSink sink;
        Open();
        w().txtSN->setText("A123");
        // A reading takes a second, each of its own light.
        sim().setReplyDelay(1000);
        sim().setReadingScript({D65At(101), D65At(102), D65At(103), D65At(104)});
        w().PointButton(3)->click();
        // Pressing arms a countdown of 2 before any reading is taken, so the change below comes
        // while the point is pending.
        QCOMPARE(gintMultiPtStoreCountdown, 2);
        QCOMPARE(sim().scriptReadingsTaken(), 0);
        if (change == "clear")
            w().btnClearData->click();
        else if (change == "emptied")
            w().txtSN->clear();
        else if (change == "changed")
            w().txtSN->setText("B456");
        else
            w().mnuToggleMeasPoints->trigger();
        // Up to 10 s for three delayed readings to arrive after the change, then 200 ms more; none
        // of them may land on point 3 of any slot.
        QTRY_VERIFY_WITH_TIMEOUT(sim().scriptReadingsTaken() >= 3, 10000);
        RunFor(200);
        for (int s = 1; s <= 3; ++s)
            QCOMPARE(gintMultiPtStatus[s][3], 0);
        QCOMPARE(w().PointButton(3)->text(), QString("3"));
        QCOMPARE(w().textRecentY->text(), QString());
        QCOMPARE(gintMultiPtStoreCountdown, 0);
        QCOMPARE(sink.texts(), QStringList{});
        sim().setReplyDelay(0);
    }

    // The head fails while a point is measured: the point is not marked or stored (not with the
    // point measured before, nor with a re-hook-up's zeroed values), one message says why, and
    // the point measures right once the head is back.
    void aFailingHeadStoresNothingForThePoint_data()
    {
        // The FailAt value is carried as an int and cast back when the failure is set.
        QTest::addColumn<int>("how");
        QTest::newRow("error code") << int(SimHead::FailAt::Refuse);
        QTest::newRow("silent") << int(SimHead::FailAt::Silent);
        QTest::newRow("vanished") << int(SimHead::FailAt::Vanish);
        QTest::newRow("garbage") << int(SimHead::FailAt::Garbage);
    }
    void aFailingHeadStoresNothingForThePoint()
    {
        QFETCH(int, how);
        ScriptedMessageSink sink;
        // Each message is taken as read (Cancel would ask for the details); a point being
        // measured is no more by the time it shows.
        int armedAtMessage = -1;
        // The first message's answer records the countdown at the moment the message shows, which
        // must be 0; the second message is also answered OK.
        sink.queue({vbOK, 0, [&] { armedAtMessage = gintMultiPtStoreCountdown; }});
        sink.queue(vbOK);
        // The port path is stored as the program keeps it, so a re-hook-up finds the simulated
        // head.
        store()["Ports/Comm1"] = sim().devicePath();   // as the program keeps it
        Open();
        w().txtSN->setText("A123");
        // Point 1 is measured as np first, to show below that the failure leaves it as it was.
        sim().setReadingScript({D65At(130)});
        Measure(1);
        StopMeasuring();
        QCOMPARE(gintMultiPtStatus[1][1], 2);
        sim().setReadingScript({});   // a script's reading would carry its own error byte
        // With no script, the head's readings give D65.
        sim().setXYZ(kD65[0], kD65[1], kD65[2]);
        // The head is set to fail at the N5 command in the row's way.
        sim().failAtCommand("N5", 1, SimHead::FailAt(how));
        w().PointButton(3)->click();
        // Up to 40 s for the first message; on a timeout the wait prints the link's state and the
        // last commands sent.
        QTRY_VERIFY2_WITH_TIMEOUT(sink.count() >= 1,
                                  qPrintable(QStringLiteral("waiting %1 deferred %2 due %3 measuring %4 step %5 | ")
                                                 .arg(gbooWaitingForClmtrReply).arg(IsClmtrSendDeferred())
                                                 .arg(HeadReplyLedger().OwedReplies()).arg(gbooContinuousMeasure)
                                                 .arg(geResponseCascadeStep)
                                             + QString::fromLatin1(sim().commands().join(' ').right(300))),
                                  40000);
        // Another 2.5 s must bring no second message.
        RunFor(2500);
        QVERIFY2(sink.count() == 1, qPrintable(sink.texts().join(" | ")));
        // "olorimeter" matches the word whether its first letter is upper or lower case.
        QVERIFY2(sink.texts().first().contains("olorimeter"), qPrintable(sink.texts().first()));
        QCOMPARE(gintMultiPtStatus[1][3], 0);
        QCOMPARE(w().PointButton(3)->text(), QString("3"));
        QVERIFY2(armedAtMessage == 0, qPrintable(sink.texts().join(" | ")));
        QCOMPARE(gintMultiPtStoreCountdown, 0);
        // A point asked for on the head the link gave up on says so once and stores nothing.
        w().PointButton(3)->click();
        // Another press after the link gave up brings exactly one more message.
        RunFor(1500);
        QCOMPARE(gintMultiPtStatus[1][3], 0);
        QVERIFY2(sink.count() == 2, qPrintable(sink.texts().join(" | ")));
        QCOMPARE(gintMultiPtStatus[1][1], 2);   // the earlier point is as it was
    }

    // A point read at a thousand and more is stored as read on every desktop, and the recent
    // Y shows it in the desktop's mark.
    void readingOfAThousandAndMore_data() { AddLocaleAndValueRows("Y"); }
    void readingOfAThousandAndMore()
    {
        // Each row gives a locale and a Y of a thousand or more; the stored Y must equal the
        // corrected Y read, within 1e-4 of Y, and the recent Y box shows it in the locale with two
        // decimals.
        QFETCH(QString, locale);
        QFETCH(double, Y);
        QLocale::setDefault(QLocale(locale));
        ScriptedMessageSink sink;
        Open();
        w().txtSN->setText("A123");
        sim().setReadingScript({D65At(Y)});
        Measure(3);
        StopMeasuring();
        QVERIFY2(std::fabs(gsin_cor_L - Y) <= 1e-4 * Y, qPrintable(QString::number(gsin_cor_L, 'g', 12)));
        QCOMPARE(gdouMultiPt_L[1][3], gsin_cor_L);
        QVERIFY(std::fabs(gdouMultiPt_xu[1][3] - 95.05 / 303.96) < 1e-4);
        QCOMPARE(w().textRecentY->text(), QLocale().toString(gsin_cor_L, 'f', 2));
        QCOMPARE(sink.count(), 0);
        // US English is set back for the tests that follow.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // The uniformity spec and the test warning typed in each desktop's way: read within their
    // ranges, or said, the box showing the value kept.
    void typedSpecs_data() { AddTypedTextRows("value", std::nan("")); }
    void typedSpecs()
    {
        // The same text goes into both boxes; a NaN value in the row means the text is not a
        // number, which both boxes refuse; otherwise each box takes the value only within its own
        // range.
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(double, value);
        QLocale::setDefault(QLocale(locale));
        Open();
        w().mnuSetupMultiPoint->trigger();
        ScriptedMessageSink sink;
        const auto refused = [&](const QString& box) { return RefusedTypedText(typed, box); };
        w().txtYUniformitySpec->setText(typed);
        w().txtTestWarning->setText(typed);
        QStringList said;
        double spec = 20, warning = 1000;
        const QString m = QLocale().decimalPoint();   // the limits said in the desktop's mark
        if (std::isnan(value)) {
            said << refused("the uniformity spec") << refused("the test warning");
        } else {
            if (value >= 0.001 && value <= 200)
                spec = value;
            else
                said << "Uniformity percentage must be between 0" + m + "001% and 200%";
            if (value >= 0.1 && value <= 1000)
                warning = value;
            else
                said << "Value must be between 0" + m + "1 and 1000";
        }
        QCOMPARE(sink.texts(), said);
        QCOMPARE(gdouY_UniformitySpec, spec);
        QCOMPARE(gdouTestWarningThreshold, warning);
        // Refused text puts the kept 1000 back into the warning box.
        if (std::isnan(value))
            QCOMPARE(w().txtTestWarning->text(), QStringLiteral("1000"));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // A two-spec file whose second spec has no name, measured through the head: the rows
    // are named and the chosen one checked, a line says what is still to be measured while
    // recording is disabled, the nameless spec is recorded blank as before, and the grid's
    // headings fit their columns.
    void aNamelessSecondSpecIsNamedCheckedAndAwaited()
    {
        QFile::remove(QcLiveDataBasePath());
        // LoadSet(2, 10, "") gives the second spec no name and a 10 % Y tolerance, so every
        // reading below passes: 100.7 to 106.3, a uniformity of about 5.4 %.
        LoadSet(2, 10, "");
        gvarOperator = "Op1";
        gstrShift = "Sh1";
        ScriptedMessageSink sink;
        Open();
        QCOMPARE(w().btnMultiSpec1->text().trimmed(), QString("A1"));
        // A nameless spec's button reads Spec 2, the same name the still-to-measure line uses.
        QCOMPARE(w().btnMultiSpec2->text(), QString("Spec 2"));
        QVERIFY(w().btnMultiSpec1->isChecked() && !w().btnMultiSpec2->isChecked());
        auto line = [this] { return w().LabelStillToMeasure->isVisible() ? w().LabelStillToMeasure->text() : QString(); };
        w().txtSN->setText("N1");
        QCOMPARE(line(), QString("Still to be measured before recording: A1, Spec 2"));

        for (int s = 1; s <= 2; ++s) {
            w().SlotOption(s)->click();
            QCOMPARE(gintMultiSpecCurrentSlot, s);
            for (int p : {1, 3, 5, 7, 9}) {
                sim().setReadingScript({D65At(100 + 0.7 * p)});
                Measure(p);
                StopMeasuring();
                // 3 - s is the other slot, which must stay unchecked.
                QVERIFY(w().SlotOption(s)->isChecked() && !w().SlotOption(3 - s)->isChecked());
            }
            if (s == 1) {
                QVERIFY(!w().btnAddTestToRecord->isEnabled());
                QCOMPARE(line(), QString("Still to be measured before recording: Spec 2"));
                RunFor(20);
                const QStringList found = OverlapsAndCutCaptions(&w(), {});
                QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
                w().grab().save(QDir::tempPath() + "/multipoint_nameless_waiting.png");
            }
        }
        QVERIFY(w().btnAddTestToRecord->isEnabled());
        QCOMPARE(line(), QString());

        w().btnAddTestToRecord->click();
        QCOMPARE(sink.texts(), QStringList{});
        // A spec without a name is stored as the single blank it always was.
        QCOMPARE(RecordedRows("\"ModelExt\", \"OK\""), QStringList({"A1|+", " |+"}));
        // After recording, the line asks for the serial number again and lists both specs as still
        // to be measured.
        QCOMPARE(line(), QString("Enter the SN#. Still to be measured before recording: A1, Spec 2"));

        // Every shown column of the grid is as wide as its heading's text.
        w().btnViewMainDataBase->click();
        // Both grid views are checked, and columns hidden at width 0 are skipped.
        for (bool yOnly : {false, true}) {
            (yOnly ? w().btnYonly : w().btnYxy)->click();
            const QHeaderView* h = w().MSFlexGrid1->horizontalHeader();
            const QFontMetrics fm(h->font());
            QVERIFY(h->count() > 40);
            for (int c = 0; c < h->count(); ++c) {
                if (h->sectionSize(c) == 0)
                    continue;
                const QString heading = w().MSFlexGrid1->model()->headerData(c, Qt::Horizontal).toString();
                QVERIFY2(h->sectionSize(c) >= fm.horizontalAdvance(heading),
                         qPrintable(QString("%1: %2 px for %3 px").arg(heading).arg(h->sectionSize(c)).arg(
                             fm.horizontalAdvance(heading))));
            }
        }
        w().btnYxy->click();
        RunFor(20);
        w().grab().save(QDir::tempPath() + "/multipoint_nameless_grid.png");
    }

    void onePointTestMeasuresOnSlotChoice()
    {
        // With one point, choosing a slot measures point 1 at once: the choice is refused without
        // a serial number, and with one, slot 2 (2 %) judges 104 NoPass and slot 1 (10 %) judges
        // it OK, after which recording is enabled.
        LoadSet(2);
        gintMultiPoints = 1;
        ScriptedMessageSink sink;
        Open();
        // Opening, and clearing, ask for no serial number: nothing was asked of the window yet.
        QCOMPARE(sink.texts(), QStringList{});
        w().btnClearData->click();
        QCOMPARE(sink.texts(), QStringList{});
        QCOMPARE(gintMultiPtStoreCountdown, 0);
        // A slot the user chooses without one is refused and says so.
        w().btnMultiSpec2->click();
        QCOMPARE(sink.texts(), QStringList{"Enter a SN# before taking a measurement."});
        QCOMPARE(gintMultiPtStoreCountdown, 0);
        sink.clear();
        w().txtSN->setText("U7");
        sim().setReadingScript({D65At(104)});
        w().btnMultiSpec2->click();
        QTRY_VERIFY(gintMultiPtStatus[2][1] != 0);
        QCOMPARE(gintMultiPtCurrentPoint, 1);
        QCOMPARE(w().txtMultiSpec2->text(), QString("NoPass"));
        StopMeasuring();
        sim().setReadingScript({D65At(104)});
        w().btnMultiSpec1->click();
        QTRY_VERIFY(gintMultiPtStatus[1][1] != 0);
        QCOMPARE(w().txtMultiSpec1->text(), QString("OK"));
        QVERIFY(w().btnAddTestToRecord->isEnabled());
    }

    void quickSpecButtons()
    {
        // The Quick Spec buttons on the main form show the slot number and the spec name padded to
        // four; pressing 2 bolds only that button and makes slot 2 current with file 21's
        // tolerance 0.004 in mode 1, shown with the file number and name on the main form.
        LoadSet(3);
        QVERIFY(!f().frmQuickSpec->isHidden());
        QCOMPARE(f().btnPelkQuick2->text(), QString("2 B2  "));
        QCOMPARE(f().btnPelkQuick3->text(), QString("3 C3  "));
        Open();
        f().btnPelkQuick2->click();
        QVERIFY(f().btnPelkQuick2->font().bold());
        QVERIFY(!f().btnPelkQuick1->font().bold() && !f().btnPelkQuick3->font().bold());
        QCOMPARE(gintMultiSpecCurrentSlot, 2);
        QVERIFY(Near(gdouCurrentlyUsedWhiteSpec[4], 0.004));
        QCOMPARE(geToleranceMode, 1L);
        QCOMPARE(f().txtCurrentMainFormCalFileNo->text(), QString("21"));
        QVERIFY(f().txtCurrentMainFormCalFileName->text().contains("Panel line"));
        // The model box joins the file number, the padded file name and the spec name.
        QCOMPARE(w().txtMultiSpecModel->text(), "21 " + QString("Panel line").leftJustified(16) + "B2  ");
        // The white spec in use is slot 2's file's: its button and name box follow the file.
        QCOMPARE(f().btnTemporaryWhite->text(), "White Spec: \n" + QString("Panel line").leftJustified(16) + "B2  ");
        QCOMPARE(f().TextWhiteSpecFileName->text(), QString("Panel line").leftJustified(16) + "B2  ");

        // Reopening the window keeps slot 1's own spec, not slot 2's in gC.
        Close();
        Open();
        QVERIFY(Near(gdouMultiSpec[1][4], 0.01));
        QCOMPARE(gintMultiSpecCurrentSlot, 1);
        QVERIFY(Near(gdouCurrentlyUsedWhiteSpec[4], 0.01));
    }

    void aTemporaryWhiteGivesWayToTheSlot()
    {
        // Choosing a slot turns off an active temporary white spec and takes the slot's spec
        // whole: the changed Y of 50 gives way to slot 2's 100, with its Y tolerance of 2.
        LoadSet(2);
        f().ActivateTempWhiteSpecFeature();
        gdouCurrentlyUsedWhiteSpec[2] = 50;
        PelkQuickSelectMultiSpec(2);
        QVERIFY(!gbooTempWhiteSpecActive);
        QVERIFY(Near(gdouCurrentlyUsedWhiteSpec[5], 2.0));
        QVERIFY(Near(gdouCurrentlyUsedWhiteSpec[2], kD65[1]));
    }

    void aOneSlotFileHidesQuickSpec()
    {
        // Loading a one-slot file after a three-slot one hides Quick Spec; the window then shows
        // only slot 1's button, and the model box holds just the padded file name.
        LoadSet(3);
        QVERIFY(!f().frmQuickSpec->isHidden());
        PelkQuickSelectMultiSpec(3);
        LoadSet(1);
        QVERIFY(f().frmQuickSpec->isHidden());
        // The new file's spec is slot 1's and current, whatever was chosen before.
        QCOMPARE(gintMultiSpecCurrentSlot, 1);
        QVERIFY(Near(gdouMultiSpec[1][4], 0.01));
        Open();
        QVERIFY(!w().btnMultiSpec1->isHidden() && w().btnMultiSpec2->isHidden());
        QCOMPARE(w().btnMultiSpec1->text(), QString("A1  "));
        QCOMPARE(w().txtMultiSpecModel->text(), QString("Panel line").leftJustified(16));
    }

    void aFileWithoutSlotsResetsSlotOne()
    {
        // A file with no slot specs still resets slot 1: its tolerance of 0.005 is taken, the
        // tolerance mode goes back to 0 and slot 1 becomes current.
        gintMultiSpecCurrentSlot = 2;
        geMultiSpecToleranceMode1 = 1;
        sim().setUserFile(20, SpecFile("Plain file", "", {90, 95, 100, 0.005, 5}, 0, false));
        store()["Settings/CalFileName"] = QString("Plain file").leftJustified(16);
        gintCalFileNo = 20;
        long purpose = 0;
        GetColorMatrixFromHead(purpose);
        QTRY_VERIFY(Near(gdouMultiSpec[1][4], 0.005));
        QCOMPARE(geMultiSpecToleranceMode1, 0L);
        QCOMPARE(gintMultiSpecCurrentSlot, 1);
    }

    void unloadSavesAndReopenShowsTheTest()
    {
        // Closing with the button saves the specs, the Y-only view and the serial check setting
        // (off here); the point statuses are globals, so the reopened window shows point 7 as OK
        // and point 9 as np.
        Open();
        SetPoint(1, 7, 100, 1);
        SetPoint(1, 9, 100, 2);
        gdouY_UniformitySpec = 15;
        gdou_xyuv_UniformitySpec = 12.5;
        gdouTestWarningThreshold = 50;
        w().btnYonly->click();
        w().btnClose->click();
        QVERIFY(!gbooFrmMultiPointMeasureOpen);
        QCOMPARE(store().value("Settings/Y Uniformity Spec"), QString("15"));
        QCOMPARE(store().value("Settings/xyuv Uniformity Spec"), QString("12.5"));
        QCOMPARE(store().value("Settings/Test Warning Threshold"), QString("50"));
        QCOMPARE(store().value("Settings/gbooMultiPtMeasShowYonly"), QString("True"));
        QCOMPARE(store().value("Settings/booCheckProperCalFile_SerialNumberMultiProbeSyncronization"),
                 QString("False"));
        win.reset();
        Open();
        QVERIFY(w().btnYonly->isChecked());
        QCOMPARE(w().PointButton(7)->text(), QString("OK"));
        QCOMPARE(w().PointButton(9)->text(), QString("np"));
        // Only the title's start is compared, the text after "v " being left out.
        QCOMPARE(w().windowTitle().left(16), QString("Data Logging  v "));
        QCOMPARE(w().objectName(), QString("frmMultiPointMeasure"));
    }
};

// Provides main(), which runs every test slot of TestMultiPoint.
QTEST_MAIN(TestMultiPoint)
#include "tst_multipoint.moc"
