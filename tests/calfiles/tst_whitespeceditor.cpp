// The white and colour spec editor against the simulated head: the lock, the four sources
// (a live "N7" among them), the units, the Save As checks, the hand-over to the save
// window, and the maker's whole road from a run to a stored matrix.
#include "calfiles/frmCalFileEditMakeWhiteSpec.h"
#include "calfiles/frmCalFileRecall.h"
#include "calfiles/frmCalFileSaveAs.h"
#include "calmake/FormCalFileMakeGeneral.h"
#include "calmake/modCommRefClmtr.h"
#include "colour/frmKelvinCalculator.h"
#include "colour/modKelvin_calcs.h"
#include "link/FormMyMessageBox.h"
#include "link/modCalibCalculations.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "link/modQfloat.h"
#include "link/modSN_Recognize.h"
#include "link/modUserCalRecord.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_reading.h"
#include "mainwindow/afrmMain_settings.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/MessageSink.h"
#include "platform/SysInfo.h"
#include "sim/SimHead.h"
#include "support/HeadNumbers.h"
#include "support/LayoutCheck.h"
#include "support/NumberTables.h"
#include "support/TestSupport.h"

#include <QLocale>
#include <QtTest>
#include <array>
#include <cmath>
#include <memory>

namespace {

// The message each source or default button shows while the boxes are read-only; lockedUntilUnlock
// expects it once per refused click.
const QString kLocked = QStringLiteral("The Data Must be Unlocked First.");
// Slot 0 is unused; slots 1 to 3 are the white's X, Y, Z, slot 4 the xy tolerance and slot 5 the Y
// tolerance in percent. The editor shows x = 90.5 / 289.5 = 0.3126, Y 95.25, "0.0040" and "4.50%".
const WhiteSpecRecord kSpec{0, 90.5, 95.25, 103.75, 0.004, 4.5};
using XYZ = std::array<double, 3>;
// Indexed by geCalTargetColor 1 to 4, in the order of kColours; row 0 is filler so the colour
// number indexes the table directly.
const XYZ kTarget[5] = {{0, 0, 0}, {95, 100, 108}, {41, 21, 2}, {36, 71, 12}, {18, 7, 95}};
// Name parts of the maker's boxes; entry c - 1 serves colour c, so colour 1 gives names such as
// "txtRefWhite_x".
const QStringList kColours = {"White", "Red", "Green", "Blue"};

// The three bytes the head stores for a value, so records can be compared byte for byte through
// toHex.
QByteArray Packed(double v) { return HeadFloat3Bytes(v); }

// Value k (1-based, after the 23 name bytes) of a stored record.
double RecordValue(const QByteArray& record, int k) { return UserRecordValue(record, k); }

// Equal within the 15-bit mantissa of the head's numbers.
bool SameAsStored(double stored, double want) { return std::fabs(stored - want) <= std::fabs(want) / 16384 + 1e-12; }

// The record's bytes of values first..first + n - 1 (1-based value index after the 23 name bytes).
QByteArray RecordValues(const QByteArray& record, int first, int n) { return record.mid(23 + 3 * (first - 1), 3 * n); }

// The box of the editor for a name of the Save As table.
QLineEdit* SpecBox(frmCalFileEditMakeWhiteSpec& e, const QString& name)
{
    // Names other than x, y, Y and tol fall through to the Y tolerance box, which is how the
    // table's "Ytol" rows reach it.
    if (name == "x")
        return e.txtWhite_x_spec;
    if (name == "y")
        return e.txtWhite_y_spec;
    if (name == "Y")
        return e.txtWhite_L_spec;
    if (name == "tol")
        return e.txtWhite_xy_tolerance;
    return e.txtWhite_L_tolerance;
}

using M3 = std::array<std::array<double, 3>, 3>;   // rows

// Cofactor expansion along the first row.
double Det(const M3& m)
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
        + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Red, green, blue (rows) moved two thirds of the way to the sums at which they add up to
// the white, each keeping its chromaticity.
M3 WhiteAdjusted(const M3& primaries, const std::array<double, 3>& white)
{
    // Each row of p is a primary divided by its X + Y + Z, which gives its chromaticity (x, y, z);
    // s keeps the original sums so each primary's size can be restored later.
    M3 p{};
    std::array<double, 3> s{};
    for (int c = 0; c < 3; ++c) {
        s[c] = primaries[c][0] + primaries[c][1] + primaries[c][2];
        for (int j = 0; j < 3; ++j)
            p[c][j] = primaries[c][j] / s[c];
    }
    // d is zero when the three chromaticities lie on one line, and every weight below divides by
    // it.
    const double d = Det(p);
    M3 out{};
    for (int c = 0; c < 3; ++c) {
        M3 q = p;
        q[c] = white;
        // By Cramer's rule, Det(q) / d is the weight on primary c at which the three rows add up
        // to the white. k moves two thirds of the way from the primary's own sum to that weight: a
        // sum of 30 with a needed weight of 60 gives k = (120 + 30) / 3 = 50.
        const double k = (2 * Det(q) / d + s[c]) / 3;
        for (int j = 0; j < 3; ++j)
            out[c][j] = k * p[c][j];
    }
    return out;
}

// The correction matrix (row by row) that takes each adjusted measured primary onto the
// adjusted reference primary: Ref x Meas^-1 with the primaries as columns.
std::array<double, 9> CorrectionMatrix(const M3& meas, const std::array<double, 3>& measWhite, const M3& ref,
                                       const std::array<double, 3>& refWhite)
{
    // Both sets are adjusted to their own white before the matrix is built, so the white enters
    // the result only through these weights.
    const M3 m = WhiteAdjusted(meas, measWhite), r = WhiteAdjusted(ref, refWhite);
    // Columns are primaries: Mc[j][c] = m[c][j].
    M3 mc{}, rc{};
    // Transposing puts each primary in a column, so Ref x Meas^-1 sends measured column c onto
    // reference column c.
    for (int c = 0; c < 3; ++c)
        for (int j = 0; j < 3; ++j)
            mc[j][c] = m[c][j], rc[j][c] = r[c][j];
    const double d = Det(mc);
    M3 inv{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // inverse by cofactors: inv[i][j] = cof[j][i] / d
            const int r1 = (j + 1) % 3, r2 = (j + 2) % 3, c1 = (i + 1) % 3, c2 = (i + 2) % 3;
            inv[i][j] = (mc[r1][c1] * mc[r2][c2] - mc[r1][c2] * mc[r2][c1]) / d;
        }
    std::array<double, 9> out{};
    // Row-major order, the same order in which the record holds the matrix as values 27 to 35.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                out[3 * i + j] += rc[i][k] * inv[k][j];
    return out;
}

} // namespace

// A single simulated head serves every test function and is reset in init. win holds the editor
// opened by Open, so cleanup can close it even after a failed check.
class TestWhiteSpecEditor : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    std::unique_ptr<frmCalFileEditMakeWhiteSpec> win;
    SimHead& sim() { return head->sim(); }
    // The head's settings map, which init clears so that no test sees values stored by another.
    QMap<QString, QString>& store() { return head->settings().values; }

    // Destroys any earlier editor, then runs Form_Load before show, which is when the boxes are
    // filled from the globals that init sets. The returned reference is valid until the next Open
    // or cleanup.
    frmCalFileEditMakeWhiteSpec& Open()
    {
        win = std::make_unique<frmCalFileEditMakeWhiteSpec>();
        win->Form_Load();
        win->show();
        return *win;
    }
    // Sets the boxes in the order x, y, Y, xy tolerance, Y tolerance. refusedTypedTextKeepsTheSpec
    // shows that setting a box's text alone can change gC_NewCalFile.
    void TypeSpec(frmCalFileEditMakeWhiteSpec& e, const QString& x, const QString& y, const QString& Y,
                  const QString& tol, const QString& yTol)
    {
        e.txtWhite_x_spec->setText(x);
        e.txtWhite_y_spec->setText(y);
        e.txtWhite_L_spec->setText(Y);
        e.txtWhite_xy_tolerance->setText(tol);
        e.txtWhite_L_tolerance->setText(yTol);
    }
    // On the save window that opens next: waits for its list, stores under the number and name.
    void StoreInNextSaveWindow(int fileNo, const QString& name, bool* shown = nullptr)
    {
        // Runs on whichever modal window shows next; only a save window is handled, and the
        // optional flag records whether one was seen.
        OnNextModal([=](QWidget* w) {
            auto* save = qobject_cast<frmCalFileSaveAs*>(w);
            if (shown)
                *shown = save != nullptr;
            if (!save)
                return;
            (void)QTest::qWaitFor([save] { return save->booNamesListFilled && !gbooWaitingForClmtrReply; }, 5000);
            // The wait's result is ignored: after 5 s the number and name are typed anyway, and
            // the store's own message then reports the outcome.
            save->txtStoreFileNo->setText(QString::number(fileNo));
            save->txtStoreFileName->setText(name);
            save->btnStoreOK->click();
            // A refused store leaves the window open: close it as the user would.
            QTimer::singleShot(300, save, [save] {
                // If the window is still open after 300 ms and no store is on the wire, the store
                // was refused. Closing the window lets the modal call that opened it return.
                if (gbooFrmCalFileSaveAsIsOpen && !frmCalFileSaveAs::StoreOnTheWire())
                    save->close();
            });
        });
    }
    // After the reply flag drops, 900 ms of event loop let a command started by a timer go out;
    // the second wait sees that command through too, so the next test starts with an idle link.
    void WaitLinkIdle()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!gbooWaitingForClmtrReply, 5000);
        RunFor(900);
        QTRY_VERIFY_WITH_TIMEOUT(!gbooWaitingForClmtrReply, 5000);
    }

private slots:
    // The C locale makes the expected texts use a decimal point. The fixed work area keeps the
    // layout checks the same on every machine, and the 5 ms tick shortens the maker's timed run.
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        head = new HeadOnComm1;
        SysInfo::SetWorkAreaForTest(QRect(0, 0, 1281, 1025));
        gintCalCountdownTickMs = 5;
        InitColorimetryTables();
    }
    // The editor is destroyed before the head it talks to.
    void cleanupTestCase()
    {
        win.reset();
        delete head;
    }
    // Resets every global the editor and the maker read: gC = kSpec becomes the spec shown,
    // multi-spec quantity 0 shows "none", and the identity matrices leave readings unchanged (30,
    // 40, 50 reads as x 0.2500).
    void init()
    {
        head->reset();
        store().clear();
        gbooFactoryMenusVisible = false;
        geOlvanAutoSelectCalDisplayType = 12;
        gbooContinuousMeasure = false;
        gbooMatrixLoaded = true;
        gbooMakeNewMatrixFromMeas = false;
        gbooNewCalFileSpecFromEditor = false;
        gbooCalFileStoredSoNextRunIsQC = false;
        gstrMakerName = "Olvan";
        gstrFactoryCalFileName = "Olvan LCD file      ";
        gstrStartupString = "Q-10   A00012345v01.12aA";
        geXYZ_AveragingType = 2;
        gstrTenUserColorMatrixNames = QString(200, ' ');
        gintCalFileNo = 4;
        gstrCalFileName = "Panel In Use    ";
        gintMultiSpecQty = 0;
        gA = kIdentityMatrix;
        gB = kIdentityMatrix;
        gC = kSpec;
        // 0 opens the editor in xy units; readingInUvUnits uses 1 for u'v' and
        // abChartRefusedUntilUnitChosen uses 2 for the a*b* chart.
        geCurrentCIExy_uv_ab_graph_mode = 0;
        geToleranceMode = geCalFileToleranceMode = geNewCalFileToleranceMode = 0;
        geColorOrMonoDisplayTypeForCal = 1;
        geRefClmtrType = 0;
        geVideoSource = 0;
    }
    // The editor closes itself after a save, so close is called only while its open flag is still
    // set. The command handler is cleared so one test's N7 hook cannot reach the next test.
    void cleanup()
    {
        if (win && gbooFrmCalFileEditMakeWhiteSpecIsOpen)
            win->close();
        win.reset();
        if (FormCalFileMakeGeneralInstance().IsLoaded()) {
            FormCalFileMakeGeneralInstance().FrameData->setVisible(true);
            FormCalFileMakeGeneralInstance().close();
        }
        if (gbooFrmCalFileRecallIsOpen)
            frmCalFileRecallInstance().reject();
        sim().setCommandHandler({});
        ResetLinkState();
    }

    // While locked, each of the three buttons shows kLocked and sends no N7. After Unlock the
    // default loads with no further message, so the count stays at 3.
    void lockedUntilUnlock()
    {
        ScriptedMessageSink sink;
        frmCalFileEditMakeWhiteSpec& e = Open();
        // The title is compared only up to "  v ", which cuts off whatever follows it.
        QCOMPARE(e.windowTitle().section("  v ", 0, 0), QString("Edit White Point Spec"));
        QVERIFY(!e.btnEnterRecentRefWhiteValues->isVisible());
        QVERIFY(e.txtWhite_x_spec->isReadOnly());
        QVERIFY(!e.optCalView_uv->isEnabled());
        // s = 289.5, so the x box must read 90.5 / 289.5 = 0.3126.
        const double s = 90.5 + 95.25 + 103.75;
        QCOMPARE(e.txtWhite_x_spec->text(), QString::number(90.5 / s, 'f', 4));
        QCOMPARE(e.txtWhite_L_spec->text(), QString("95.25"));
        QCOMPARE(e.txtWhite_xy_tolerance->text(), QString("0.0040"));
        QCOMPARE(e.txtWhite_L_tolerance->text(), QString("4.50%"));
        QCOMPARE(e.txtMultiSpec->text(), QString("none"));
        QVERIFY(!e.txt_K->text().isEmpty());
        e.btnRestoreWhiteSpecValues->click();
        e.btnTakeWhiteSpecReadingNow->click();
        e.btnUseOlvanDefaultWhiteSpec->click();
        QCOMPARE(sink.texts(), QStringList(3, kLocked));
        // 100 ms let any queued command reach the simulation before the N7s are counted.
        RunFor(100);
        QCOMPARE(CountOf(sim().commands(), "N7"), 0);
        e.btnUnlockWhiteSpecValues->click();
        QVERIFY(!e.txtWhite_x_spec->isReadOnly());
        e.btnUseOlvanDefaultWhiteSpec->click();
        for (int k = 1; k <= 5; ++k)
            QCOMPARE(gC_NewCalFile[k], TellMeFactoryWhitePoint(k));
        QCOMPARE(sink.count(), 3);
    }

    // Switching to u'v' sets both tolerance modes to 1 and relabels the boxes; the x box then
    // shows the u' of the same white.
    void uvUnitsSwitchTheProgramShape()
    {
        ScriptedMessageSink sink;
        frmCalFileEditMakeWhiteSpec& e = Open();
        e.btnUnlockWhiteSpecValues->click();
        e.optCalView_uv->click();
        QCOMPARE(geToleranceMode, 1L);
        QCOMPARE(geNewCalFileToleranceMode, 1L);
        QCOMPARE(e.lblWhiteSpec_x->text(), QString("u'"));
        QCOMPARE(e.label_xy_tolerance->text(), QString("+/- u'v'"));
        const double s = 90.5 + 95.25 + 103.75;
        QCOMPARE(e.txtWhite_x_spec->text(), QString::number(Convert_xy_to_u(90.5 / s, 95.25 / s), 'f', 4));
        e.optCalView_xy->click();
        QCOMPARE(geToleranceMode, 0L);
        QCOMPARE(e.lblWhiteSpec_y->text(), QString("y"));
        QCOMPARE(sink.count(), 0);
    }

    // For each box there are four rows: both limits are accepted and the values just beyond them
    // are refused with that box's message. The u'v' rows check the wording in those units, and the
    // last row checks that a typed "%" is accepted and written back without it.
    void saveAsBoxTable_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<long>("units");
        QTest::addColumn<QString>("message");
        const struct {
            const char* box;
            const char* low;
            const char* belowLow;
            const char* high;
            const char* aboveHigh;
            const char* message;
        } rows[] = {
            {"x", "0.03", "0.0299", "0.8", "0.8001", "Sorry, the x entry is invalid."},
            {"y", "0.1", "0.0999", "0.8", "0.8001", "Sorry, the y entry is invalid."},
            {"Y", "0.2", "0.1999", "10000", "10000.01", "Sorry, Y entry is invalid."},
            {"tol", "0.00001", "0.0000099", "0.5", "0.5001", "Sorry, the xy tolerance entry is invalid."},
            {"Ytol", "0.00001", "0", "100", "100.01", "Sorry, Y tolerance entry is invalid."},
        };
        for (const auto& r : rows) {
            QTest::addRow("%s low", r.box) << r.box << r.low << 0L << "";
            QTest::addRow("%s below", r.box) << r.box << r.belowLow << 0L << r.message;
            QTest::addRow("%s high", r.box) << r.box << r.high << 0L << "";
            QTest::addRow("%s above", r.box) << r.box << r.aboveHigh << 0L << r.message;
        }
        QTest::newRow("u' below") << "x" << "0.0299" << 1L << "Sorry, the u' entry is invalid.";
        QTest::newRow("u'v' tolerance above") << "tol" << "0.6" << 1L << "Sorry, the u'v' tolerance entry is invalid.";
        QTest::newRow("percent written back") << "Ytol" << "5.00%" << 0L << "";
    }
    // Only the box under trial differs from valid text, and gC_NewCalFile is valid, so the box
    // check alone decides whether the save window opens.
    void saveAsBoxTable()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(long, units);
        QFETCH(QString, message);
        ScriptedMessageSink sink;
        frmCalFileEditMakeWhiteSpec& e = Open();
        e.btnUnlockWhiteSpecValues->click();
        if (units == 1)
            e.optCalView_uv->click();
        // A valid baseline in every box; the next line replaces only the box under trial.
        TypeSpec(e, "0.3127", "0.3290", "100.00", "0.0050", "5.0");
        SpecBox(e, box)->setText(text);
        gC_NewCalFile = {0, 95, 100, 109, 0.005, 5};   // the spec check passes; the boxes are on trial
        bool saveShown = false;
        // Only a window that will open is waited for: a waiter left over would take the next one.
        if (message.isEmpty())
            OnNextModal([&](QWidget* w) {
                saveShown = qobject_cast<frmCalFileSaveAs*>(w) != nullptr;
                w->close();
            });
        e.btnSaveNewWhiteSpec->click();
        // The click returns only after the modal save window has closed again, so the flag is
        // false whether or not the window opened.
        QCOMPARE(gbooFrmCalFileSaveAsIsOpen, false);
        QCOMPARE(saveShown, message.isEmpty());
        QCOMPARE(gbooNewCalFileSpecFromEditor, message.isEmpty());
        QCOMPARE(sink.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        if (text == "5.00%")
            QCOMPARE(e.txtWhite_L_tolerance->text(), QString("5.00"));
        // The editor goes 50 ms later, also after a refusal.
        QTRY_VERIFY(!gbooFrmCalFileEditMakeWhiteSpecIsOpen);
    }

    // 0.05 as the white's X fails the value check, and a tolerance of 0.0005 fails the tolerance
    // check. Each refusal shows its own message, and the editor is still open after 150 ms, well
    // past its 50 ms close delay.
    void specCheckKeepsTheEditorOpen()
    {
        ScriptedMessageSink sink;
        frmCalFileEditMakeWhiteSpec& e = Open();
        gC_NewCalFile[1] = 0.05;
        e.btnSaveNewWhiteSpec->click();
        gC_NewCalFile = {0, 95, 100, 109, 0.0005, 5};
        e.btnSaveNewWhiteSpec->click();
        QCOMPARE(sink.texts(), (QStringList{"One or more of the color spec values is wrong",
                                            "One or more of the color tolerance spec values is wrong"}));
        RunFor(150);
        QVERIFY(gbooFrmCalFileEditMakeWhiteSpecIsOpen);
    }

    // With the a*b* chart no unit is chosen, and the record cannot say which shape the tolerance has.
    void abChartRefusedUntilUnitChosen()
    {
        // The a*b* chart leaves both unit buttons unchecked and the x box empty, and sets the new
        // file's tolerance mode to 2.
        ScriptedMessageSink sink;
        geCurrentCIExy_uv_ab_graph_mode = 2;
        frmCalFileEditMakeWhiteSpec& e = Open();
        QVERIFY(!e.optCalView_xy->isChecked());
        QVERIFY(!e.optCalView_uv->isChecked());
        QVERIFY(e.txtWhite_x_spec->text().isEmpty());
        QCOMPARE(geNewCalFileToleranceMode, 2L);
        e.btnUnlockWhiteSpecValues->click();
        TypeSpec(e, "0.3127", "0.3290", "100.00", "0.0050", "5.00%");
        StoreInNextSaveWindow(20, "AB");
        e.btnSaveNewWhiteSpec->click();
        // The save window opens, but the record is refused while it is being built. With no D9
        // sent, nothing reaches the head.
        QCOMPARE(sink.texts(), (QStringList{"Multi Spec value is not correct", "Matrix did not pack to 128 length"}));
        QCOMPARE(CountOf(sim().commands(), "D9"), 0);
        QTRY_VERIFY(!gbooFrmCalFileEditMakeWhiteSpecIsOpen);

        sink.clear();
        // The second editor is saved without retyping: gC_NewCalFile still holds the first
        // editor's spec, because init runs only between test functions.
        frmCalFileEditMakeWhiteSpec& again = Open();
        again.btnUnlockWhiteSpecValues->click();
        again.optCalView_xy->click();
        QCOMPARE(geNewCalFileToleranceMode, 0L);
        StoreInNextSaveWindow(20, "AB");
        again.btnSaveNewWhiteSpec->click();
        QCOMPARE(sink.texts(), QStringList{"Successfully Written to Flash in the Colorimeter Head."});
        QCOMPARE(sim().userFile(20).left(2), QByteArray("AB"));
        WaitLinkIdle();
    }

    // The maker's data-entry units (u'v') differ from the chart's (xy): the editor shows xy
    // boxes, and what is typed under the x, y labels is stored as x, y, with an xy tolerance.
    void makerUnitsDoNotChangeWhatTheLabelsSay()
    {
        // gbooFormCalFileMakeGeneralIsOpen is set only around Open, so the editor sees the maker
        // as open during Form_Load and nowhere else.
        ScriptedMessageSink sink;
        geCurrentCIExy_uv_ab_graph_mode = 0;
        geToleranceMode = 1;   // "SpecUnits: u ' v '" chosen in the maker
        gbooFormCalFileMakeGeneralIsOpen = true;
        frmCalFileEditMakeWhiteSpec& e = Open();
        gbooFormCalFileMakeGeneralIsOpen = false;
        QVERIFY(e.optCalView_xy->isChecked());
        QCOMPARE(e.lblWhiteSpec_x->text(), QString("x"));
        QCOMPARE(e.lblWhiteSpec_y->text(), QString("y"));
        QCOMPARE(e.label_xy_tolerance->text(), QString("+/- xy"));
        e.btnUnlockWhiteSpecValues->click();
        TypeSpec(e, "0.3127", "0.3290", "100", "0.0050", "5.0");
        StoreInNextSaveWindow(21, "Units");
        e.btnSaveNewWhiteSpec->click();
        QCOMPARE(sink.texts(), QStringList{"Successfully Written to Flash in the Colorimeter Head."});
        const QByteArray record = sim().userFile(21);
        // Byte 22 is the last of the 23 name bytes; its bit 0 clear marks an xy tolerance.
        QCOMPARE(quint8(record.at(22)) & 1, 0);   // an xy tolerance
        // Values 13 to 17 are X, Y, Z and the two tolerances. X = 0.3127 * 100 / 0.3290 = 95.05
        // and Z = 0.3583 * 100 / 0.3290 = 108.9.
        const double want[] = {0.3127 * 100 / 0.3290, 100, (1 - 0.3127 - 0.3290) * 100 / 0.3290, 0.005, 5};
        for (int k = 0; k < 5; ++k)
            QVERIFY2(SameAsStored(RecordValue(record, 13 + k), want[k]),
                     qPrintable(QString("spec %1: %2").arg(k + 1).arg(RecordValue(record, 13 + k))));
        // Converting the stored X, Y, Z back gives the typed chromaticity to within 1e-4.
        const double X = RecordValue(record, 13), Y = RecordValue(record, 14), Z = RecordValue(record, 15);
        QVERIFY(std::fabs(X / (X + Y + Z) - 0.3127) < 1e-4);
        QVERIFY(std::fabs(Y / (X + Y + Z) - 0.3290) < 1e-4);
        WaitLinkIdle();
    }

    // A reading taken into the boxes is written in the units they are labelled with.
    void readingFollowsTheLabels()
    {
        // Same maker start as the previous test, but the box is filled by a live reading instead
        // of typing.
        ScriptedMessageSink sink;
        geCurrentCIExy_uv_ab_graph_mode = 0;
        geToleranceMode = 1;
        gbooFormCalFileMakeGeneralIsOpen = true;
        frmCalFileEditMakeWhiteSpec& e = Open();
        gbooFormCalFileMakeGeneralIsOpen = false;
        e.btnUnlockWhiteSpecValues->click();
        sim().setXYZ(30, 40, 50);
        e.btnTakeWhiteSpecReadingNow->click();
        // Exactly one N7 goes out, and the reply must be handled before the boxes are read.
        QTRY_VERIFY_WITH_TIMEOUT(!gbooWaitingForClmtrReply && CountOf(sim().commands(), "N7") == 1, 5000);
        QTRY_VERIFY(!e.txtWhite_L_spec->text().isEmpty());
        QCOMPARE(e.lblWhiteSpec_x->text(), QString("x"));
        QCOMPARE(e.txtWhite_x_spec->text(), QString("0.2500"));   // 30 / 120 with the unity matrix
        QCOMPARE(e.txtWhite_y_spec->text(), QString("0.3333"));
        QCOMPARE(sink.count(), 0);
    }

    // corruptNextReply damages the reading's reply, so the reading is refused and both the spec
    // and the box keep their earlier values.
    void invalidReadingLeavesTheSpec()
    {
        ScriptedMessageSink sink;
        frmCalFileEditMakeWhiteSpec& e = Open();
        e.btnUnlockWhiteSpecValues->click();
        const WhiteSpecRecord before = gC_NewCalFile;
        const QString x = e.txtWhite_x_spec->text();
        sim().setXYZ(30, 40, 50);
        sim().corruptNextReply(1, 'X');
        e.btnTakeWhiteSpecReadingNow->click();
        QTRY_COMPARE_WITH_TIMEOUT(sink.texts(), QStringList{"Invalid measurement. No action taken."}, 5000);
        QCOMPARE(gC_NewCalFile, before);
        QCOMPARE(e.txtWhite_x_spec->text(), x);
    }

    // A reading of a thousand and more enters the spec as read on every desktop: the boxes
    // the editor fills read back as the value they show.
    void readingOfAThousandAndMore_data()
    {
        AddLocaleAndValueRows("Y");
    }
    // Each row sets a desktop locale and a Y; X and Z keep the ratios 0.95 and 1.08, so x stays at
    // 0.95 / 3.03 = 0.3135.
    void readingOfAThousandAndMore()
    {
        QFETCH(QString, locale);
        QFETCH(double, Y);
        QLocale::setDefault(QLocale(locale));
        ScriptedMessageSink sink;
        frmCalFileEditMakeWhiteSpec& e = Open();
        e.btnUnlockWhiteSpecValues->click();
        sim().setXYZ(0.95 * Y, Y, 1.08 * Y);
        e.btnTakeWhiteSpecReadingNow->click();
        QTRY_VERIFY_WITH_TIMEOUT(!gbooWaitingForClmtrReply && CountOf(sim().commands(), "N7") == 1, 5000);
        QTRY_VERIFY(SameAsStored(gsin_cor_L, Y));
        // The box shows Y to two decimals; the spec holds what it shows.
        const double shown = std::round(gsin_cor_L * 100) / 100;
        QTRY_COMPARE(gC_NewCalFile[2], shown);
        // Without a group separator, the box text reads back as the same number in every locale.
        QVERIFY(!e.txtWhite_L_spec->text().contains(QLocale().groupSeparator()));
        const double s = gC_NewCalFile[1] + gC_NewCalFile[2] + gC_NewCalFile[3];
        QVERIFY(std::fabs(gC_NewCalFile[1] / s - 0.95 / 3.03) < 2e-4);
        QCOMPARE(sink.count(), 0);
        // Within the Y limit the boxes pass the Save As checks; above it Y is refused by name.
        QCOMPARE(e.CheckSpecBoxes(), Y <= 10000);
        QCOMPARE(sink.texts(), Y <= 10000 ? QStringList{} : QStringList{"Sorry, Y entry is invalid."});
        QLocale::setDefault(QLocale::c());
    }

    // A typed number the reader refuses leaves the spec as it was and the Save As check
    // names the box.
    void refusedTypedTextKeepsTheSpec_data()
    {
        AddTypedTextRows("Y", 0.0);   // 0: refused
    }
    // The row's Y is what the typed text should set. 0 means the text is refused: the spec is
    // unchanged and the Save As check names the Y box. Any other value sets spec Y at once, with
    // no message.
    void refusedTypedTextKeepsTheSpec()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(double, Y);
        QLocale::setDefault(QLocale(locale));
        ScriptedMessageSink sink;
        frmCalFileEditMakeWhiteSpec& e = Open();
        e.btnUnlockWhiteSpecValues->click();
        const WhiteSpecRecord before = gC_NewCalFile;
        e.txtWhite_L_spec->setText(typed);
        if (Y == 0) {
            QCOMPARE(gC_NewCalFile, before);
            QVERIFY(!e.CheckSpecBoxes());
            QCOMPARE(sink.texts(), QStringList{"Sorry, Y entry is invalid."});
        } else {
            QCOMPARE(gC_NewCalFile[2], Y);
            QCOMPARE(sink.count(), 0);
        }
        QLocale::setDefault(QLocale::c());
    }

    // In u'v' units a reading enters as u', v', and the spec keeps the reading's x, y.
    void readingInUvUnits()
    {
        // Graph mode 1 opens the editor with u'v' checked and the tolerance mode set to 1.
        ScriptedMessageSink sink;
        geCurrentCIExy_uv_ab_graph_mode = 1;
        frmCalFileEditMakeWhiteSpec& e = Open();
        QVERIFY(e.optCalView_uv->isChecked());
        QCOMPARE(geToleranceMode, 1L);
        e.btnUnlockWhiteSpecValues->click();
        sim().setXYZ(30, 40, 50);
        e.btnTakeWhiteSpecReadingNow->click();
        QTRY_VERIFY_WITH_TIMEOUT(!gbooWaitingForClmtrReply && CountOf(sim().commands(), "N7") == 1, 5000);
        // Once the Y box is filled, the reading has been taken in.
        QTRY_COMPARE(e.txtWhite_L_spec->text(), QString::number(gsin_cor_L, 'f', 2));
        const double x = gsin_cor_x, y = gsin_cor_y;
        QCOMPARE(e.txtWhite_x_spec->text(), QString::number(Convert_xy_to_u(x, y), 'f', 4));
        const double s = gC_NewCalFile[1] + gC_NewCalFile[2] + gC_NewCalFile[3];
        // The spec stores X, Y, Z whose chromaticity is the reading's x, y, even though the box
        // shows u'.
        QVERIFY(std::fabs(gC_NewCalFile[1] / s - x) < 2e-4);
        QVERIFY(std::fabs(gC_NewCalFile[2] / s - y) < 2e-4);
        QCOMPARE(sink.count(), 0);
    }

    // Factory mode for one display type: default white and Save As at once; the save window
    // offers that type's button in place of Store.
    void factoryModeForOneTypeSavesAtOnce()
    {
        // With factory menus visible and display type 3, ShowModal loads the default white and
        // goes straight to Save As. The waiter checks that the type-3 button replaces Store, then
        // clicks it.
        ScriptedMessageSink sink;
        gbooFactoryMenusVisible = true;
        geOlvanAutoSelectCalDisplayType = 3;
        bool offered = false;
        OnNextModal([&](QWidget* w) {
            auto* save = qobject_cast<frmCalFileSaveAs*>(w);
            if (!save)
                return;
            (void)QTest::qWaitFor([save] { return save->booNamesListFilled && !gbooWaitingForClmtrReply; }, 5000);
            offered = save->btnAutoSaveCalFileXXX[3]->isVisible() && !save->btnStoreOK->isVisible();
            save->btnAutoSaveCalFileXXX[3]->click();
        });
        frmCalFileEditMakeWhiteSpec::ShowModal();
        QVERIFY(offered);
        QVERIFY(!gbooFrmCalFileEditMakeWhiteSpecIsOpen);
        const QByteArray record = sim().userFile(3);
        QCOMPARE(record.left(16), QByteArray("Olvan SMPTE C   "));
        QByteArray spec;
        for (int k = 1; k <= 5; ++k)
            spec += Packed(TellMeFactoryWhitePoint(k));
        // Values 13 to 17 of file 3 must be exactly the packed factory white.
        QCOMPARE(RecordValues(record, 13, 5).toHex(), spec.toHex());
        QCOMPARE(sink.count(), 0);
        WaitLinkIdle();
    }

    // The maker's road: a unit run, typed references, Store, the editor's sources, Save As,
    // the store of the computed matrix, and the QC run that follows.
    void makerPathStoresTheComputedMatrix()
    {
        // During the auto sequence, each N7 sets the simulated XYZ to the current target's kTarget
        // row, so the run measures known values. The handler only changes the XYZ and returns
        // false.
        ScriptedMessageSink sink;
        sim().setCommandHandler([this](const QByteArray& cmd) {
            if (cmd == "N7" && geCalTargetColor >= 1 && geCalTargetColor <= 4 && gbooCalAutoSequenceOn) {
                const XYZ r = kTarget[geCalTargetColor];
                sim().setXYZ(r[0], r[1], r[2]);
            }
            return false;
        });
        // Stored before Form_Load, which is when the maker reads its settings.
        store()["Settings/geColorOrMonoDisplayTypeForCal"] = "1";
        store()["Settings/RefClmtrType"] = "0";
        FormCalFileMakeGeneral& m = FormCalFileMakeGeneralInstance();
        m.Form_Load();
        m.setGeometry(SysInfo::WorkArea());
        m.show();
        m.btnOKWelcomToCal->click();
        m.btnBeginQ_ClmtrMeasAutoSequence->click();
        // The run can take up to 20 s even with the short tick.
        QTRY_COMPARE_WITH_TIMEOUT(m.windowTitle(), QString("Make Q10 Calibration File Measurement Completed."), 20000);
        auto box = [&m](const QString& kind, int c, const QString& e) {
            return m.findChild<QLineEdit*>("txt" + kind + kColours[c - 1] + e);
        };
        // Row 0 is filler; rows 1 to 4 are white, red, green and blue as x, y, Y.
        const double ref[5][3] = {{0, 0, 0}, {0.3127, 0.3290, 100}, {0.64, 0.33, 21}, {0.30, 0.60, 71}, {0.15, 0.06, 7}};
        for (int c = 1; c <= 4; ++c) {
            box("Ref", c, "_x")->setText(QString::number(ref[c][0], 'f', 4));
            box("Ref", c, "_y")->setText(QString::number(ref[c][1], 'f', 4));
            box("Ref", c, "_L")->setText(QString::number(ref[c][2], 'f', 2));
        }
        // What the store must compute, from the run and the typed references (x, y, Y to X, Y, Z).
        const CalTargetXYZSet measured = gMeasured;
        // measured[1..9] holds the X, Y, Z of the three primaries in turn and measured[10..12]
        // holds the white's.
        M3 measPrimaries{}, refPrimaries{};
        for (int c = 0; c < 3; ++c)
            for (int j = 0; j < 3; ++j)
                measPrimaries[c][j] = measured[1 + 3 * c + j];
        // X = xY / y and Z = (1 - x - y)Y / y. Red (0.64, 0.33, 21) gives X = 40.73 and Z = 1.91.
        const auto xyYtoXYZ = [](const double* v) {
            return std::array<double, 3>{v[0] * v[2] / v[1], v[2], (1 - v[0] - v[1]) * v[2] / v[1]};
        };
        for (int c = 0; c < 3; ++c)
            refPrimaries[c] = xyYtoXYZ(ref[c + 2]);
        const std::array<double, 9> expectedAA = CorrectionMatrix(
            measPrimaries, {measured[10], measured[11], measured[12]}, refPrimaries, xyYtoXYZ(ref[1]));
        // With the hook gone, the editor's live reading returns 50, 52, 55 rather than a value
        // from the run.
        sim().setCommandHandler({});
        sim().setXYZ(50, 52, 55);
        QByteArray expectedSpec;
        bool editorShown = false, saveShown = false;
        // Store opens the editor modally. The handler tries each source in turn: the default
        // white, the recent reference white (whose Y is gRef[11]), a live reading, and finally
        // typed values. Only the typed values are expected in the record.
        OnNextModal([&](QWidget* w) {
            auto* e = qobject_cast<frmCalFileEditMakeWhiteSpec*>(w);
            editorShown = e != nullptr;
            if (!e)
                return;
            e->btnUnlockWhiteSpecValues->click();
            e->btnUseOlvanDefaultWhiteSpec->click();
            QCOMPARE(gC_NewCalFile[2], TellMeFactoryWhitePoint(2));
            e->btnEnterRecentRefWhiteValues->click();
            QCOMPARE(gC_NewCalFile[2], gRef[11]);
            e->btnTakeWhiteSpecReadingNow->click();
            (void)QTest::qWaitFor([] { return !gbooWaitingForClmtrReply; }, 5000);
            QCOMPARE(e->txtWhite_x_spec->text(), QString::number(gsin_cor_x, 'f', 4));
            TypeSpec(*e, "0.3000", "0.3200", "150.00", "0.0040", "4.00%");
            // X = 0.3 * 150 / 0.32 = 140.625 and Z = 0.38 * 150 / 0.32 = 178.125.
            for (double v : {0.3 * 150 / 0.32, 150.0, (1 - 0.3 - 0.32) * 150 / 0.32, 0.004, 4.0})
                expectedSpec += Packed(v);
            // Registered before Save is clicked, because the save window is the next modal window
            // to open.
            StoreInNextSaveWindow(20, "Maker File", &saveShown);
            e->btnSaveNewWhiteSpec->click();
        });
        m.btnStoreMatrix->click();
        QVERIFY(editorShown);
        QVERIFY(saveShown);
        QTRY_VERIFY(!gbooFrmCalFileEditMakeWhiteSpecIsOpen);
        QCOMPARE(sink.texts(), QStringList{"Successfully Written to Flash in the Colorimeter Head."});
        const QByteArray record = sim().userFile(20);
        QCOMPARE(record.left(16), QByteArray("Maker File      "));
        QByteArray meas;
        for (int k = 1; k <= 12; ++k)
            meas += Packed(measured[k]);
        for (int k = 0; k < 9; ++k)
            QVERIFY2(std::fabs(RecordValue(record, 27 + k) - expectedAA[k]) <= 1e-4 * std::max(1.0, std::fabs(expectedAA[k])),
                     qPrintable(QString("AA %1: %2, want %3").arg(k + 1).arg(RecordValue(record, 27 + k)).arg(expectedAA[k])));
        // Values 1 to 12 are the run's measurements, stored byte for byte.
        QCOMPARE(RecordValues(record, 1, 12).toHex(), meas.toHex());
        QCOMPARE(RecordValues(record, 13, 5).toHex(), expectedSpec.toHex());
        // After the store the maker stops making a new matrix, marks the next run as QC, and
        // clears the measurement boxes.
        QVERIFY(!gbooMakeNewMatrixFromMeas);
        QVERIFY(gbooCalFileStoredSoNextRunIsQC);
        QVERIFY(!m.frameQCStuff->isVisible());   // the QC report is a factory-mode matter
        for (int c = 1; c <= 4; ++c)
            QVERIFY(box("Meas", c, "_x")->text().isEmpty());
        WaitLinkIdle();
        // The file in use becomes 20 only once the link has gone idle after the store.
        QCOMPARE(gintCalFileNo, 20);

        // The next unit run ends in the QC comparison.
        sink.clear();
        // Unlike the first hook, this one sets the target XYZ for colours 1 to 4 without checking
        // gbooCalAutoSequenceOn.
        sim().setCommandHandler([this](const QByteArray& cmd) {
            if (cmd == "N7" && geCalTargetColor >= 1 && geCalTargetColor <= 4) {
                const XYZ r = kTarget[geCalTargetColor];
                sim().setXYZ(r[0], r[1], r[2]);
            }
            return false;
        });
        m.btnBeginQ_ClmtrMeasAutoSequence->click();
        // This unit run ends in the QC comparison of the stored file, so the title must report QC
        // COMPLETED.
        QTRY_VERIFY_WITH_TIMEOUT(m.windowTitle().startsWith("Q10 Calibration File               QC COMPLETED,  "), 20000);
    }

    void layout_data()
    {
        QTest::addColumn<bool>("fromMaker");
        QTest::newRow("from the recall window") << false;
        QTest::newRow("from the maker") << true;
    }
    // The editor is opened both ways and checked for overlapping or cut captions. Display type 2
    // then switches the frame to "Color Spec", and the layout is checked again. If SPEC_EDITOR_PNG
    // is set, a picture of the editor is saved under that name.
    void layout()
    {
        QFETCH(bool, fromMaker);
        ScriptedMessageSink sink;
        gbooFormCalFileMakeGeneralIsOpen = fromMaker;
        frmCalFileEditMakeWhiteSpec& e = Open();
        gbooFormCalFileMakeGeneralIsOpen = false;
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        QCOMPARE(OverlapsAndCutCaptions(&e, {}), QStringList{});
        geColorOrMonoDisplayTypeForCal = 2;
        frmCalFileEditMakeWhiteSpec::SetWhitePoint_or_ColorSpec_Captions();
        QCOMPARE(e.frmWhiteSpec->title(), QString("Color Spec"));
        QCOMPARE(OverlapsAndCutCaptions(&e, {}), QStringList{});
        if (qEnvironmentVariableIsSet("SPEC_EDITOR_PNG"))
            e.grab().save(qEnvironmentVariable("SPEC_EDITOR_PNG") + (fromMaker ? ".maker.png" : ".png"));
    }
};

// Creates the application object and runs the private slots, calling init and cleanup around each
// test.
QTEST_MAIN(TestWhiteSpecEditor)
#include "tst_whitespeceditor.moc"
