// Recording a finished multi-point test into the QC database, the structure check of the
// table, and the rows the test window shows.
#include "colour/modKelvin_calcs.h"
#include "link/modPublicVariables.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/MessageSink.h"
#include "qc/QcDataBase.h"
#include "qc/frmMultiPointMeasure.h"
#include "qc/frmStatisticalControl.h"
#include "qc/modMultiPoint.h"
#include "sim/SimHead.h"
#include "platform/FileWrites.h"
#include "support/FileSizeLimit.h"
#include "support/FullFileSystem.h"
#include "support/LayoutCheck.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QHeaderView>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QtTest>
#include <memory>

namespace {
// Qt Test cases that drive the multi-point window's Add-to-Record press against a QC SQLite file
// and then read Table1 back on a separate connection. Each case sets the shared measurement
// globals through FinishedTest, opens the window, presses the button and checks three things: the
// texts caught by ScriptedMessageSink, the rows on disk and the window's grid. init removes the
// live file and points the base path at a temporary root, so a case sees no database unless it
// builds one with Exec and TableSql. The cases cover checks that stop before any write, write and
// commit failures that must leave none of a unit's rows, a foreign write lock, older layouts, grid
// fetching, the structure check and the grid's column widths. kAbsurdStart is the fixed opening
// that every far-off-reading message is expected to begin with.
const QString kAbsurdStart = "At least one reading is WAY off.\rIt is assumed something is wrong and we are not "
                             "recording to the Database.\r\r";

// Every row of Table1 of the file, by column name.
QList<QVariantMap> Rows(const QString& path)
{
    // Reads through its own connection, so the result is what a reader of the file sees, not what
    // the window's connection holds; a file that cannot be attached gives an empty list rather
    // than a failure.
    QList<QVariantMap> out;
    QcDataBase db("test-reader");
    if (!db.Attach(path))
        return out;
    QSqlQuery q(db.Db());
    // Ordering by Line_No makes list index follow insertion order, which the cases rely on when
    // they compare rows[0], rows[3] and so on.
    q.exec("SELECT * FROM \"Table1\" ORDER BY \"Line_No\"");
    while (q.next()) {
        QVariantMap m;
        // Each field is keyed by its column name, so names with spaces such as "L_tol %" are
        // looked up as they stand.
        for (int i = 0; i < q.record().count(); ++i)
            m[q.record().fieldName(i)] = q.value(i);
        out << m;
    }
    return out;
}

// Runs each statement on a connection named "test-writer"; a failed statement fails the case with
// its SQL as the message. QVERIFY returns only from this helper, so later statements are skipped
// but the caller goes on.
void Exec(const QString& path, const QStringList& statements)
{
    QcDataBase db("test-writer");
    QVERIFY(db.Attach(path));
    for (const QString& s : statements)
        QVERIFY2(QSqlQuery(db.Db()).exec(s), qPrintable(s));
}

// A Table1 of the given column definitions, optionally with one row of values.
QString TableSql(const QStringList& columns)
{
    // Only Line_No is given a type and key; every other column is left untyped, so any value is
    // accepted. For example {"Line_No", "Date"} gives CREATE TABLE "Table1" ("Line_No" INTEGER
    // PRIMARY KEY AUTOINCREMENT, "Date").
    QStringList defs;
    for (const QString& c : columns)
        defs << (c == "Line_No" ? "\"Line_No\" INTEGER PRIMARY KEY AUTOINCREMENT" : '"' + c + '"');
    return "CREATE TABLE \"Table1\" (" + defs.join(", ") + ")";
}
} // namespace

// One simulated head lives for the whole run and is reset before each case; the window is rebuilt
// by each Open and destroyed in cleanup, so no window state carries from one case to the next.
class TestQcRecord : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    // Temporary root that init makes the base path, so every live file and folder a case creates
    // is under it.
    QTemporaryDir root;
    std::unique_ptr<frmMultiPointMeasure> win;
    frmMultiPointMeasure& w() { return *win; }
    // The live file's path is asked for each time because it follows gstrBaseFilePath, which some
    // cases change.
    QString Live() { return QcLiveDataBasePath(); }

    void Open()
    {
        // Replacing the unique_ptr destroys any earlier window before the new one loads.
        win = std::make_unique<frmMultiPointMeasure>();
        // Form_Load runs before show, so the loaded state is in place before the window is first
        // drawn.
        w().Form_Load();
        w().show();
    }
    // Three slots: "A1" xy, "B2" u'v', "C3" xy with a blank name; 5 points all measured on
    // the spec, slot results OK, NoPass, NotUnf.
    void FinishedTest(int slotCount = 3)
    {
        // Only gintMultiSpecQty changes with slotCount; specs and readings are filled for all
        // three slots, so FinishedTest(1) or FinishedTest(0) leaves slots 2 and 3 set but unused.
        gintMultiSpecQty = slotCount;
        gintMultiPoints = 5;
        // The spec's three middle values sum to 303.96, so the chromaticity used below, x =
        // 95.05/303.96 and y = 100/303.96, sits exactly on the spec point, and L 100 with a 10 %
        // tolerance admits 100 + p for every p up to 9.
        const WhiteSpecRecord spec{0, 95.05, 100, 108.91, 0.01, 10};
        for (int s = 1; s <= 3; ++s)
            gdouMultiSpec[s] = spec;
        geMultiSpecToleranceMode1 = 0;
        // Slot 2 alone is in mode 1; the cases expect its row to carry "u" in xyuv and its spec
        // converted to u'.
        geMultiSpecToleranceMode2 = 1;
        geMultiSpecToleranceMode3 = 0;
        // The cases expect ModelExt "A1", "B2" and a single blank for these three names.
        gstrCalFileName = "Line 7 matrix   A1  ";
        gstrMultiSpecName2 = "Line 7 matrix   B2  ";
        gstrMultiSpecName3 = "Line 7 matrix       ";
        const double x = 95.05 / 303.96, y = 100 / 303.96;
        for (int s = 1; s <= 3; ++s) {
            const bool uv = s == 2;
            // With five points the readings go to positions 1, 3, 5, 7 and 9; the even positions
            // stay zero, which is why the row's L2 is 0.
            for (int p : {1, 3, 5, 7, 9}) {
                gdouMultiPt_xu[s][p] = uv ? Convert_xy_to_u(x, y) : x;
                gdouMultiPt_yv[s][p] = uv ? Convert_xy_to_v(x, y) : y;
                gdouMultiPt_L[s][p] = 100 + p;
                // Status 1 marks a position as measured; the check cases set it to 0 to show a
                // missing reading.
                gintMultiPtStatus[s][p] = 1;
            }
        }
        // Two small offsets that show the stored scaling: values are kept as value × 10000 rounded
        // half up, so 0.31234 becomes 3123 and 0.31236 becomes 3124.
        gdouMultiPt_xu[1][1] = 0.31234;
        gdouMultiPt_xu[1][3] = 0.31236;
        Open();
        w().txtSN->setText("A123");
        // The cases expect "OK" to be stored as "+" and any other text, here "NoPass" and
        // "NotUnf", as "-".
        w().txtMultiSpec1->setText("OK");
        w().txtMultiSpec2->setText("NoPass");
        w().txtMultiSpec3->setText("NotUnf");
    }

private slots:
    void initTestCase()
    {
        // The expected messages use US number formatting, for example "5,000,000.0", so the
        // default locale is fixed before any window formats a number.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        InitColorimetryTables();
        head = new HeadOnComm1;
    }
    void cleanupTestCase()
    {
        win.reset();
        delete head;
    }
    void init()
    {
        // The head is reset and the reading globals readied before the globals below are set, so
        // these values are the ones each case starts from.
        head->reset();
        ReadyForColourReadings();
        gstrBaseFilePath = root.path();
        QDir().mkpath(root.path() + "/DataBase/Template");
        // Each case starts with no live file; cases that need a particular table build it
        // themselves before they press.
        QFile::remove(Live());
        gstrStartupString = "Q-10    A00012345v01.12aA";
        gvarOperator = "Op1";
        gstrShift = "Sh1";
        // The cases expect these two specs stored as ten times their value: 20 becomes 200 in
        // Y_unif_spec and 12.5 becomes 125 in xyuv_unif_spec.
        gdouY_UniformitySpec = 20;
        gdou_xyuv_UniformitySpec = 12.5;
        // The threshold is set high, so the near-spec readings of FinishedTest never trip the
        // far-off check unless a case lowers it.
        gdouTestWarningThreshold = 1000;
        gbooMultiPtMeasShowYonly = false;
        gintMultiSpecCurrentSlot = 1;
        NumberMultiPointMeasureButtons();
    }
    void cleanup() { win.reset(); }

    // The Model box is cleared, so Model is stored as a single blank.
    void aFinishedTestGivesOneRowPerSlot()
    {
        ScriptedMessageSink sink;
        FinishedTest();
        w().txtMultiSpecModel->clear();
        w().btnAddTestToRecord_Click();
        // An empty sink shows the press raised no message of any kind.
        QCOMPARE(sink.texts(), QStringList{});
        const QList<QVariantMap> rows = Rows(Live());
        QCOMPARE(rows.size(), 3);
        struct Case {
            QString ext, ok, xyuv;
        };
        const Case cases[] = {{"A1", "+", "x"}, {"B2", "-", "u"}, {" ", "-", "x"}};
        const double x = 95.05 / 303.96, y = 100 / 303.96;
        for (int s = 0; s < 3; ++s) {
            const QVariantMap& r = rows[s];
            QCOMPARE(r["Date"].toString(), QDate::currentDate().toString(Qt::ISODate));
            QCOMPARE(r["Model"].toString(), QString(" "));
            QCOMPARE(r["SN"].toString(), QString("A123"));
            QCOMPARE(r["ModelExt"].toString(), cases[s].ext);
            QCOMPARE(r["OK"].toString(), cases[s].ok);
            QCOMPARE(r["xyuv"].toString(), cases[s].xyuv);
            const double xs = s == 1 ? Convert_xy_to_u(x, y) : x;
            QVERIFY(qAbs(r["xu_spec"].toDouble() - xs) < 1e-9);
            QCOMPARE(r["xyuv_tol"].toDouble(), 0.01);
            QCOMPARE(r["L_spec"].toDouble(), 100.0);
            QCOMPARE(r["L_tol %"].toDouble(), 10.0);
            QCOMPARE(r["Opr"].toString(), QString("Op1"));
            QCOMPARE(r["Shift"].toString(), QString("Sh1"));
            // The expected Q_SN is the one the window takes from gstrStartupString.
            QCOMPARE(r["Q_SN"].toString(), QString("00012"));
            QCOMPARE(r["Deletion_Note"].toString(), QString("ok"));
            QCOMPARE(r["No_Points"].toInt(), 5);
            QCOMPARE(r["L5"].toDouble(), 105.0);
            QCOMPARE(r["L2"].toDouble(), 0.0);
            QCOMPARE(r["Y_unif_spec"].toDouble(), 200.0);
            QCOMPARE(r["xyuv_unif_spec"].toDouble(), 125.0);
            QCOMPARE(r["Work_Order"].toString(), QString("0"));
        }
        QCOMPARE(rows[0]["xu1"].toDouble(), 3123.0);
        QCOMPARE(rows[0]["xu3"].toDouble(), 3124.0);
        // The same rounding traced on slot 2's u' reading at point 5, which FinishedTest stores as
        // the converted spec value.
        QCOMPARE(rows[1]["xu5"].toDouble(), std::floor(Convert_xy_to_u(x, y) * 10000 + 0.5));

        // The unit is cleared and the grid shows exactly the new rows.
        QCOMPARE(w().txtPriorSNWritten->text(), QString("Data for SN# 'A123' added to DB"));
        // A recorded unit is cleared from the form, and the head is expected to receive an "X"
        // command; QTRY_VERIFY waits for it.
        QCOMPARE(w().txtSN->text(), QString());
        QTRY_VERIFY(head->sim().commands().contains("X"));
        QVERIFY(w().MSFlexGrid1->isVisible());
        QCOMPARE(w().GridModel()->rowCount(), 3);
        QCOMPARE(w().GridModel()->record(0).value("Line_No").toLongLong(), rows[0]["Line_No"].toLongLong());
        // The button is disabled after a record, so the same unit cannot be pressed in twice.
        QVERIFY(!w().btnAddTestToRecord->isEnabled());
        // Events are let run before the layout check, so widgets shown by the record have settled.
        RunFor(20);
        const QStringList found = OverlapsAndCutCaptions(&w(), {});
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
        w().grab().save(QDir::tempPath() + "/multipoint_recorded.png");

        // The next unit's rows alone are shown.
        FinishedTest(1);
        // With one slot the second unit adds a single row, 3 + 1 = 4 on disk, yet the grid holds
        // only that row: it shows the latest unit, not the whole table.
        w().btnAddTestToRecord_Click();
        QCOMPARE(Rows(Live()).size(), 4);
        QCOMPARE(w().GridModel()->rowCount(), 1);
    }

    void checksStopBeforeWriting_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("messages");
        // After the press the case compares gintMultiPtCurrentPoint with this value, so the window
        // is shown to move to the reading that stopped it.
        QTest::addColumn<int>("point");   // current point afterwards; 0 not looked at
        QTest::newRow("no SN") << "sn" << QStringList{"Please Enter a Serial Number"} << 0;
        // Slot 2 is in u'v' mode; 0.2 added to a 0.01 tolerance is 20 times the tolerance, over
        // the threshold of 10 this case sets.
        QTest::newRow("far-off point 3 of slot 2")
            << "far" << QStringList{kAbsurdStart + "The 'B2  ' 'duv' error of measured (0.200) minus spec (0.000)\ris more "
                                                   "than 10 times away from tolerance of 0.010\r\r(The Sensitivity for "
                                                   "this Test Warning is set in 'Set Standard')."}
            << 3;
        // L of 5e6 against 100 with a 10 % tolerance is far more than the 1000 times that init's
        // threshold allows.
        QTest::newRow("Y far off")
            << "farY" << QStringList{kAbsurdStart + "The 'A1  ' 'Y' error of measured (5,000,000.0) minus spec (100.0)\ris "
                                                    "more than 1,000 times away from tolerance of 10.0%\r\r(The Sensitivity "
                                                    "for this Test Warning is set in 'Set Standard')."}
            << 1;
        // Exactly at the threshold does not stop the record: 120 against 100 is 20 %, twice the 10
        // % tolerance, and the threshold is 2, so all 3 rows are written.
        QTest::newRow("exactly T tolerances") << "exact" << QStringList{} << 0;
        QTest::newRow("4-letter operator") << "opr" << QStringList{"Opr and Shift each must be 3 letters or less"} << 1;
        QTest::newRow("unmeasured point")
            << "unmeasured" << QStringList{"Please get a display color test reading for MultiSpec Value # 1"} << 7;
        // Its zeros are no reading: whatever the threshold, it is asked for, not judged.
        QTest::newRow("unmeasured point, threshold 1")
            << "unmeasured, 1" << QStringList{"Please get a display color test reading for MultiSpec Value # 1"} << 7;
        // A zeroed spec field is expected to end in a division-by-zero error rather than a record.
        QTest::newRow("zero tolerance") << "zero" << QStringList{"error 4"} << 0;
    }
    void checksStopBeforeWriting()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, messages);
        QFETCH(int, point);
        FinishedTest();
        if (change == "sn")
            w().txtSN->clear();
        if (change == "far") {
            gdouTestWarningThreshold = 10;
            gdouMultiPt_xu[2][3] += 0.2;
        }
        if (change == "farY")
            gdouMultiPt_L[1][1] = 5e6;
        if (change == "exact") {
            gdouTestWarningThreshold = 2;
            gdouMultiPt_L[1][1] = 120;   // 20 % off a 10 % tolerance
        }
        if (change == "opr")
            gvarOperator = "Oper";
        if (change.startsWith("unmeasured")) {
            gintMultiPtStatus[1][7] = 0;
            gdouMultiPt_xu[1][7] = gdouMultiPt_yv[1][7] = gdouMultiPt_L[1][7] = 0;
        }
        if (change == "unmeasured, 1")
            gdouTestWarningThreshold = 1;
        // Zeroes one field of slot 2's spec, the cause of the "error 4" message.
        if (change == "zero")
            gdouMultiSpec[2][4] = 0;
        ScriptedMessageSink sink;
        w().btnAddTestToRecord_Click();
        if (change == "zero") {
            QCOMPARE(sink.count(), 1);
            // The reason first, where it happened after it.
            QVERIFY2(sink.texts().first().startsWith("division by zero\r"), qPrintable(sink.texts().first()));
            QVERIFY(sink.texts().first().endsWith("There was an error in btnAddTestToRecord_Click module. Error#4"));
        } else {
            QCOMPARE(sink.texts(), messages);
        }
        // Any message means nothing was written; a clean press writes one row per slot.
        QCOMPARE(Rows(Live()).size(), messages.isEmpty() ? 3 : 0);
        if (point)
            QCOMPARE(gintMultiPtCurrentPoint, point);
    }

    void aRowFailingInTheWriterRecordsNothing()
    {
        FinishedTest();
        // The window's connection is parked so the live file can be removed and rebuilt under it.
        w().Data1().Park();
        QFile::remove(Live());
        QStringList columns = QcDataBase::Columns();
        QStringList defs;
        for (const QString& c : columns)
            defs << (c == "Line_No" ? "\"Line_No\" INTEGER PRIMARY KEY AUTOINCREMENT"
                     : c == "ModelExt" ? "\"ModelExt\" TEXT CHECK (\"ModelExt\" <> 'B2')"
                                       : '"' + c + '"');
        Exec(Live(), {"CREATE TABLE \"Table1\" (" + defs.join(", ") + ")"});
        // Reattaching makes the window's later writes go to the rebuilt table.
        w().TurnOn_Data1_DataBaseConnections();
        ScriptedMessageSink sink;
        w().btnAddTestToRecord_Click();
        QCOMPARE(sink.count(), 1);
        QVERIFY(sink.texts().first().contains("WriteRecordToQC_DataBase module. Error#5"));
        // Slot 1's row went back with the unit; the unit stays for another press.
        QCOMPARE(Rows(Live()).size(), 0);
        QCOMPARE(w().txtSN->text(), QString("A123"));
        QCOMPARE(w().txtPriorSNWritten->text(), QString());
        // The reading status stays 1, so the same unit can be pressed again without new readings.
        QCOMPARE(gintMultiPtStatus[1][1], 1);
    }

    // A unit's rows reach the disk at the commit: refused there (a file-size limit, a nearly
    // full file system), the commit says why, and the rows go back whole.
    void aCommitRefusedByAFullDiskSaysWhy_data()
    {
        // True fills the file system, false puts a file-size limit on the process.
        QTest::addColumn<bool>("fileSystem");   // a full file system, else a file-size limit
        QTest::newRow("file-size limit") << false;
        QTest::newRow("full file system") << true;
    }
    void aCommitRefusedByAFullDiskSaysWhy()
    {
        QFETCH(bool, fileSystem);
        const QString folder = root.path() + "/Full";
        FullFileSystem disk(folder);
        const QString path = folder + "/commit.db";
        // The table is made while the disk still has room, so only the commit meets the refusal.
        QVERIFY(QcDataBase::EnsureTable(path));
        QcDataBase db("commit-test");
        QVERIFY(db.Attach(path));
        QString reason;
        QVERIFY(db.Begin(&reason));
        // A short row of three values; the insert is expected to succeed and be held until the
        // commit.
        QVariantList row{"2026-03-05", "M", "SN1"};
        QVERIFY2(db.InsertRow(row, &reason), qPrintable(reason));
        {
            // The limit and the fill last only for this block; Free and the end of the scope lift
            // them before the file is read back.
            std::unique_ptr<FileSizeLimit> limit;
            if (fileSystem)
                disk.Fill(0);
            else
                limit = std::make_unique<FileSizeLimit>(20);
            QVERIFY(!db.Commit(&reason));
            // Rollback after the failed commit leaves the connection out of its transaction before
            // it is parked.
            db.Rollback();
            disk.Free();
        }
        // SQLite keeps no system error for a full disk: its own words stand.
        QCOMPARE(reason, fileSystem ? QString("database or disk is full") : FileSizeLimit::Reason());
        // Parking releases the test connection before Rows attaches its own.
        db.Park();
        QCOMPARE(Rows(path).size(), 0);
    }

    // A Record the disk refuses says why first, then where for a report; the unit stays.
    void aRefusedRecordSaysTheReasonFirst()
    {
        Exec(Live(), {TableSql(QcDataBase::Columns())});
        FinishedTest(2);
        w().txtSN->setText("FULL1");
        ScriptedMessageSink sink;
        {
            // The limit covers only the press, so the file-size refusal meets the window's write
            // and not the setup.
            FileSizeLimit limit(20);
            w().btnAddTestToRecord_Click();
        }
        QCOMPARE(sink.count(), 1);
        const QString said = sink.texts().first();
        const QString reason = "The test could not be written to " + Live() + ": " + FileSizeLimit::Reason();
        // The reason with the file's path comes first, before the module and error number.
        QVERIFY2(said.startsWith(reason + "\r"), qPrintable(said));
        QVERIFY2(said.contains(QRegularExpression("There was an error in [A-Za-z_]+ module. Error#[0-9]+$")), qPrintable(said));
        // The serial number stays, so the unit can still be recorded once the disk allows it.
        QCOMPARE(w().txtSN->text(), QString("FULL1"));
        QCOMPARE(Rows(Live()).size(), 0);
    }

    // The first start under a small file-size limit: a QC file left without its table is
    // said with its path and the reason, not left silently.
    void aFirstStartThatCannotMakeTheTablesSaysSo()
    {
        QTemporaryDir fresh;
        gstrBaseFilePath = fresh.path();
        ScriptedMessageSink sink;
        {
            // The limit covers only the first start's arranging of files and folders, where the
            // template file is written.
            FileSizeLimit limit(6000);
            MainForm().CheckOrArrangeFilesAndFolders();
        }
        const QString templateFile = fresh.path() + "/DataBase/Template/" + gstrOEM_FilePrefix + "_QC_DataBaseTemplate.db";
        QVERIFY2(sink.countContaining("The file could not be written to " + templateFile + ": " + FileSizeLimit::Reason())
                     == 1,
                 qPrintable(sink.texts().join(" | ")));
        // Exactly one message: the template failure is reported once and raises nothing else.
        QCOMPARE(sink.count(), 1);
        // The base path is set back here; init sets it again for the next case as well.
        gstrBaseFilePath = root.path();
    }

    // Another program holds the write lock: the unit is not recorded and not thrown away;
    // once the lock is gone the next press records it once.
    void aLockedFileKeepsTheUnit()
    {
        Exec(Live(), {TableSql(QcDataBase::Columns())});
        FinishedTest(2);
        w().txtSN->setText("LOCK1");
        QcDataBase other("test-other-program");
        QVERIFY(other.Attach(Live()));
        // BEGIN IMMEDIATE takes the write lock on the other connection and holds it until the
        // ROLLBACK below, so the window's press cannot write.
        QVERIFY(QSqlQuery(other.Db()).exec("BEGIN IMMEDIATE"));
        ScriptedMessageSink sink;
        w().btnAddTestToRecord_Click();
        QCOMPARE(sink.count(), 1);
        QVERIFY(sink.texts().first().contains("WriteRecordToQC_DataBase module. Error#5"));
        QCOMPARE(w().txtPriorSNWritten->text(), QString());
        QCOMPARE(w().txtSN->text(), QString("LOCK1"));
        // Slot 2's point 9 still reads 100 + 9, so the readings were not cleared by the refused
        // press.
        QCOMPARE(gdouMultiPt_L[2][9], 109.0);
        QVERIFY(QSqlQuery(other.Db()).exec("ROLLBACK"));
        // The other connection is rolled back and parked before the next press, so the lock is
        // gone.
        other.Park();
        QCOMPARE(Rows(Live()).size(), 0);
        sink.clear();
        w().btnAddTestToRecord_Click();
        QCOMPARE(sink.texts(), QStringList{});
        QCOMPARE(w().txtPriorSNWritten->text(), QString("Data for SN# 'LOCK1' added to DB"));
        const QList<QVariantMap> rows = Rows(Live());
        // The retry writes the unit once: two rows, in slot order.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0]["SN"].toString(), QString("LOCK1"));
        QCOMPARE(rows[1]["ModelExt"].toString(), QString("B2"));
    }

    // A live table of an older layout takes no row: each press says so, and no month
    // archive is made of it.
    void anOlderLayoutIsNotArchivedOnEveryPress()
    {
        // A four-column table that already holds one row; the window's row cannot fit it.
        Exec(Live(), {TableSql({"Line_No", "Date", "Model", "SN"}),
                      "INSERT INTO \"Table1\" (\"Date\", \"Model\", \"SN\") VALUES ('2024-03-15', 'M', 'OLD')"});
        ScriptedMessageSink sink;
        FinishedTest(2);
        // The same refusal is expected on each of two presses, with the unit kept both times.
        for (int press = 1; press <= 2; ++press) {
            sink.clear();
            w().btnAddTestToRecord_Click();
            QCOMPARE(sink.count(), 1);
            QVERIFY2(sink.texts().first().contains("WriteRecordToQC_DataBase module. Error#5"),
                     qPrintable(sink.texts().join("|")));
            QCOMPARE(w().txtSN->text(), QString("A123"));
        }
        // Either no Archive folder or an empty one: no press made an archive copy of the old
        // table.
        QVERIFY(!QDir(root.path() + "/DataBase/Archive").exists()
                || QDir(root.path() + "/DataBase/Archive").entryList(QDir::Files).isEmpty());
        // The one earlier row is still there and no new row was added.
        QCOMPARE(Rows(Live()).size(), 1);
    }

    // Whatever grid shows part of a long table, each test recorded is in a copy of the .db
    // alone: no grid holds the file between its fetches.
    void theFileAloneHoldsTestsWithEachGridOpen()
    {
        QVERIFY(QcDataBase::EnsureTable(Live()));
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // The recursive CTE inserts 600 rows, numbered S1 to S600, so a grid on the whole table
        // has more rows than it loads at first.
        Exec(Live(), {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
                      "INSERT INTO \"Table1\" (\"Date\", \"Model\", \"SN\", \"Deletion_Note\", \"No_Points\") "
                      "SELECT '" + today + "', 'M', 'S' || i, 'ok', 1 FROM n"});
        ScriptedMessageSink sink;
        const QString copy = root.path() + "/copy-alone.db";
        // Each call adds one three-slot unit: 600 + 3 = 603, then 603 + 3 = 606.
        const auto recordAndCopy = [&](int expected) {
            FinishedTest();
            // The statistics window's grid on the whole table, fetched in part.
            frmStatisticalControl stats;
            stats.Form_Load();
            // The statistics grid is known to be only partly fetched before the press.
            QVERIFY(stats.GridModel()->rowCount() < 600);
            QVERIFY(stats.GridModel()->canFetchMore({}));
            // And the test window's own grid on the whole table.
            w().btnViewMainDataBase->click();
            QVERIFY(w().GridModel()->canFetchMore({}));
            w().btnAddTestToRecord_Click();
            QCOMPARE(sink.texts(), QStringList{});
            QFile::remove(copy);
            // Only the .db file is copied, so the count shows the rows are in that file by itself
            // while both grids are open.
            QVERIFY(QFile::copy(Live(), copy));
            QCOMPARE(Rows(copy).size(), expected);
            // The grids fetch on afterwards, from the file as it is.
            while (stats.GridModel()->canFetchMore({}))
                stats.GridModel()->fetchMore({});
            // Fetching to the end after the record gives the stats grid the new total, read from
            // the file as it now is.
            QCOMPARE(stats.GridModel()->rowCount(), expected);
            stats.Form_Unload();
        };
        recordAndCopy(603);
        recordAndCopy(606);
    }

    // While the window is open a copy of the .db alone, as a user makes one, holds the
    // test just recorded.
    void theFileAloneHoldsEachRecordedTest()
    {
        ScriptedMessageSink sink;
        FinishedTest();
        w().btnAddTestToRecord_Click();
        QCOMPARE(sink.texts(), QStringList{});
        // The window still holds its connection when the copy is made.
        QVERIFY(w().Data1().IsAttached());
        const QString copy = root.path() + "/copy-of-live.db";
        QFile::remove(copy);
        QVERIFY(QFile::copy(Live(), copy));
        QCOMPARE(Rows(copy).size(), 3);
    }

    // "Show DataBase" on a large table reads the rows the grid comes to, not all at once.
    void theWholeTableIsFetchedAsScrolled()
    {
        // 5000 rows with only Date and SN set, enough that the first fetch cannot hold them all.
        Exec(Live(), {TableSql(QcDataBase::Columns()),
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                      "INSERT INTO \"Table1\" (\"Date\", \"SN\") SELECT '2017-03-01', 'S' || i FROM n"});
        ScriptedMessageSink sink;
        Open();
        w().btnViewMainDataBase->click();
        QCOMPARE(sink.texts(), QStringList{});
        QVERIFY(w().GridModel()->rowCount() > 0);
        QVERIFY(w().GridModel()->rowCount() < 5000);
        // Each scroll to the bottom lets the view fetch the next block; at most 100 rounds are
        // tried, so a grid that never finishes fails the count below rather than hanging.
        for (int i = 0; i < 100 && w().GridModel()->canFetchMore(); ++i) {
            w().MSFlexGrid1->scrollToBottom();
            QCoreApplication::processEvents();
        }
        QCOMPARE(w().GridModel()->rowCount(), 5000);
        // The last row fetched is the last one inserted, so the blocks came in order with none
        // skipped.
        QCOMPARE(w().GridModel()->record(4999).value("SN").toString(), QString("S5000"));
    }

    void rowsGoToTheLiveFileWhateverDataOneWasLeftOn()
    {
        // Last month's row: the month hook runs; a parked Data1 (as a failed re-attach
        // after an archive leaves it) cannot send the rows anywhere but the live file.
        Exec(Live(), {TableSql(QcDataBase::Columns()),
                      "INSERT INTO \"Table1\" (\"Date\", \"SN\") VALUES ('2001-01-15', 'OLD')"});
        ScriptedMessageSink sink;
        FinishedTest();
        // Turning the connections off leaves Data1 parked and the grid empty before the press.
        w().TurnOff_Data1_DataBaseConnections();
        QVERIFY(!w().Data1().IsAttached());
        QCOMPARE(w().GridModel()->rowCount(), 0);
        w().btnAddTestToRecord_Click();
        const QList<QVariantMap> rows = Rows(Live());
        QCOMPARE(rows.size(), 4);
        // The old row stays first and the new unit's rows follow it in the live file.
        QCOMPARE(rows[0]["SN"].toString(), QString("OLD"));
        QCOMPARE(rows[3]["SN"].toString(), QString("A123"));
        // The grid again shows just the unit's three rows.
        QCOMPARE(w().GridModel()->rowCount(), 3);
    }

    void aFileWithoutSlotsIsCheckedAndWritten()
    {
        // With no slots the cases still expect slot 1 to be checked and one row written.
        FinishedTest(0);
        gintMultiPtStatus[1][9] = 0;
        ScriptedMessageSink sink;
        w().btnAddTestToRecord_Click();
        QCOMPARE(sink.texts(), QStringList{"Please get a display color test reading for MultiSpec Value # 1"});
        // With point 9 measured again the same press writes one row.
        gintMultiPtStatus[1][9] = 1;
        w().btnAddTestToRecord_Click();
        QCOMPARE(Rows(Live()).size(), 1);
        QCOMPARE(w().GridModel()->rowCount(), 1);
    }

    void structureCheck_data()
    {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<bool>("withRow");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("message");
        QStringList right = QcDataBase::Columns();
        QStringList extra = right;
        extra << "Spare";
        QStringList swapped = right;
        // Positions 3 and 12 hold SN and Opr in the right order.
        swapped.swapItemsAt(3, 12);   // SN and Opr
        QStringList noWorkOrder = right;
        noWorkOrder.removeLast();
        // An extra column is expected to pass the check yet show the required-column message.
        QTest::newRow("48 columns") << extra << true << true << "This program version requires  47columns";
        QTest::newRow("swapped, a row") << swapped << true << false << "report Error# 18VerifyMainFormsDataBase";
        // With an empty table the swapped order passes silently; the order is found wrong only
        // once a row exists.
        QTest::newRow("swapped, no row") << swapped << false << true << "";
        // Dropping the last column removes Work_Order.
        QTest::newRow("no Work_Order") << noWorkOrder << true << false << "report Error# 18VerifyMainFormsDataBase";
    }
    void structureCheck()
    {
        QFETCH(QStringList, columns);
        QFETCH(bool, withRow);
        QFETCH(bool, result);
        QFETCH(QString, message);
        QStringList statements{TableSql(columns)};
        if (withRow) {
            QStringList values;
            // One text value for each column after Line_No, which the table numbers itself.
            for (int i = 1; i < columns.size(); ++i)
                values << QString("'v%1'").arg(i);
            QStringList names = columns.mid(1);
            for (QString& n : names)
                n = '"' + n + '"';
            statements << "INSERT INTO \"Table1\" (" + names.join(", ") + ") VALUES (" + values.join(", ") + ")";
        }
        Exec(Live(), statements);
        ScriptedMessageSink sink;
        Open();
        // Messages from loading the window are dropped, so only the check's own messages are
        // counted.
        sink.clear();
        QCOMPARE(VerifyMainFormsDataBase(), result);
        if (message.isEmpty())
            QCOMPARE(sink.count(), 0);
        else
            QVERIFY2(sink.countContaining(message) == 1, qPrintable(sink.texts().join("|")));
    }

    void aFileThatIsNotADatabase()
    {
        QFile f(Live());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 3000 bytes that are not a database, at the live path.
        f.write(QByteArray(3000, 'Z'));
        f.close();
        ScriptedMessageSink sink;
        Open();
        // Only a count is checked: opening and pressing each report at least one problem, whatever
        // the words.
        QVERIFY(sink.count() >= 1);
        FinishedTest();
        sink.clear();
        w().btnAddTestToRecord_Click();
        QVERIFY(sink.count() >= 1);
    }

    void views()
    {
        ScriptedMessageSink sink;
        Open();
        sink.clear();
        w().btnViewMainDataBase->click();
        // With no live file left by init, the view reports an empty table and still shows a grid
        // of 47 columns.
        QCOMPARE(sink.texts(), QStringList{"Empty DataBase"});
        QVERIFY(w().MSFlexGrid1->isVisible());
        QCOMPARE(w().GridModel()->columnCount(), 47);
    }

    void columnWidths_data()
    {
        QTest::addColumn<bool>("yOnly");
        QTest::addColumn<int>("points");
        QTest::addColumn<QList<int>>("visiblePoints");
        // Five points use positions 1, 3, 5, 7 and 9; four points and nine points show all nine
        // positions; a single point shows position 1 alone.
        QTest::newRow("Y, 5") << true << 5 << QList<int>{1, 3, 5, 7, 9};
        QTest::newRow("xyY, 5") << false << 5 << QList<int>{1, 3, 5, 7, 9};
        QTest::newRow("xyY, 4") << false << 4 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9};
        QTest::newRow("Y, 9") << true << 9 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9};
        QTest::newRow("xyY, 1") << false << 1 << QList<int>{1};
    }
    void columnWidths()
    {
        QFETCH(bool, yOnly);
        QFETCH(int, points);
        QFETCH(QList<int>, visiblePoints);
        ScriptedMessageSink sink;
        gintMultiPoints = points;
        Open();
        w().btnViewMainDataBase->click();
        (yOnly ? w().btnYonly : w().btnYxy)->click();
        QTableView* g = w().MSFlexGrid1;
        // Date is column 1; the widths set below follow its width of 120.
        g->setColumnWidth(1, 120);   // a wider Date widens the rest
        w().SetRecordGridColumns();
        QCOMPARE(g->columnWidth(0), 72);
        QCOMPARE(g->columnWidth(2), 120);
        QCOMPARE(g->columnWidth(5), 40);
        // Column 7 is hidden in Y-only mode and 60 wide otherwise.
        QCOMPARE(g->columnWidth(7), yOnly ? 0 : 60);
        // A quarter of Date's width, but never narrower than its heading.
        const int deletionNote = QFontMetrics(g->horizontalHeader()->font()).horizontalAdvance("Deletion_Note");
        if (yOnly)
            QCOMPARE(g->columnWidth(15), 0);
        else
            QVERIFY(g->columnWidth(15) >= std::max(30, deletionNote));
        QCOMPARE(g->columnWidth(46), 120);
        for (int p = 1; p <= 9; ++p) {
            const bool shown = visiblePoints.contains(p);
            // Each point takes three columns from 17: for point 1, xu is column 17 and L is 19;
            // for point 9, xu is 41 and L is 43. Hidden points are 0 wide.
            QCOMPARE(g->columnWidth(3 * p + 16), shown ? 120 : 0);            // L
            QCOMPARE(g->columnWidth(3 * p + 14), shown && !yOnly ? 120 : 0);  // xu
        }
        QCOMPARE(w().btnAdjustColumnWidths->text(), QString(yOnly ? "Show xyY" : "Show Y"));
        // Each click flips between Y and xyY: point 1's xu column changes width, and two clicks
        // bring it and gbooMultiPtMeasShowYonly back to the starting mode.
        w().btnAdjustColumnWidths->click();
        QCOMPARE(g->columnWidth(3 * 1 + 14), yOnly ? 120 : 0);
        w().btnAdjustColumnWidths->click();
        QCOMPARE(g->columnWidth(3 * 1 + 14), yOnly ? 0 : 120);
        QCOMPARE(gbooMultiPtMeasShowYonly, yOnly);
    }
};

QTEST_MAIN(TestQcRecord)
#include "tst_qcrecord.moc"
