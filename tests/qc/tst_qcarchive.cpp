// The QC database archived at the first test of a new month: a checked copy under the
// month's name, the fresh-table question, and a failed copy that loses nothing.
#include "colour/modKelvin_calcs.h"
#include "link/FormMyMessageBox.h"
#include "link/modPublicVariables.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/Clock.h"
#include "platform/FileWrites.h"
#include "platform/MessageSink.h"
#include "qc/QcDataBase.h"
#include "qc/frmMultiPointMeasure.h"
#include "qc/modMultiPoint.h"
#include "sim/SimHead.h"
#include "support/FileSizeLimit.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {
// The first message the new-month check shows; the tests find it by whole-text equality, so its
// wording must match the program's exactly, spaces and backslashes included.
const QString kNewMonth = "This is a   *** NEW MONTH ***   from the previous entry. I am copying the old database "
                          "file to the \\DataBase\\Archive.";
// The question asked after a good copy; its answer decides whether the live table is emptied, and
// the refusal and failure tests check that it is never asked.
const QString kFresh = "I suggest that you clear out the data from the previous month.\rWould you like to begin with a "
                       "fresh database table for the month?";

// Reads Line_No in ascending order through a connection of its own. It returns an empty list when
// the file cannot be attached, so a missing archive compares equal to an empty list.
QList<qint64> LineNumbers(const QString& path)
{
    QList<qint64> out;
    QcDataBase db("test-reader");
    if (!db.Attach(path))
        return out;
    QSqlQuery q(db.Db());
    q.exec("SELECT \"Line_No\" FROM \"Table1\" ORDER BY \"Line_No\"");
    while (q.next())
        out << q.value(0).toLongLong();
    return out;
}
} // namespace

// Each test starts from an emptied root with the clock fixed on 2 April 2017, so March rows belong
// to the previous month. Messages are answered from a scripted sink in the order they are queued.
class TestQcArchive : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    // gstrBaseFilePath points here, and init empties it before every test.
    QTemporaryDir root;
    std::unique_ptr<frmMultiPointMeasure> win;
    frmMultiPointMeasure& w() { return *win; }
    // The live path is asked of the program rather than built here, so the tests follow wherever
    // it keeps the file.
    QString Live() { return QcLiveDataBasePath(); }
    // The name given to the March 2017 archive: an empty suffix for the first copy, then " 01" to
    // " 20" when that name is taken.
    QString Archive(const QString& suffix) { return root.path() + "/DataBase/Archive/Olvan_Q_QC_DataBase201703" + suffix + ".db"; }

    // Two rows of March 2017 in the live table.
    void MarchRows()
    {
        // The table must exist before attaching so that the inserts below have Table1 to write to.
        QVERIFY(QcDataBase::EnsureTable(Live()));
        QcDataBase db("test-writer");
        QVERIFY(db.Attach(Live()));
        // Both dates fall in March 2017, and they get Line_No 1 and 2, which the archive
        // comparisons expect.
        for (const char* day : {"2017-03-03", "2017-03-30"})
            QVERIFY(QSqlQuery(db.Db()).exec(QString("INSERT INTO \"Table1\" (\"Date\", \"SN\") VALUES ('%1', 'OLD')").arg(day)));
    }
    void Open()
    {
        // Any earlier window is destroyed when the new one is assigned.
        win = std::make_unique<frmMultiPointMeasure>();
        w().Form_Load();
        w().show();
    }
    void RecordOneUnit()
    {
        // One spec and one point, stored at index 1 of the global arrays.
        gintMultiSpecQty = 1;
        gintMultiPoints = 1;
        gdouMultiSpec[1] = {0, 95.05, 100, 108.91, 0.01, 10};
        // 303.96 is the sum of the three spec values 95.05, 100 and 108.91, so point 1 comes to
        // about 0.3127 and 0.3290.
        gdouMultiPt_xu[1][1] = 95.05 / 303.96;
        gdouMultiPt_yv[1][1] = 100 / 303.96;
        gdouMultiPt_L[1][1] = 100;
        gintMultiPtStatus[1][1] = 1;
        w().txtSN->setText("NEW");
        w().txtMultiSpec1->setText("OK");
        // Recording the unit runs the month check first, so the archive messages come before
        // anything about the new row.
        w().btnAddTestToRecord_Click();
    }

private slots:
    void initTestCase()
    {
        // A fixed locale keeps numbers and dates in one format, whatever the machine's own
        // settings.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        InitColorimetryTables();
        // One simulated head serves the whole run and is reset in init.
        head = new HeadOnComm1;
    }
    void cleanupTestCase()
    {
        win.reset();
        delete head;
        SetFixedClock(QDateTime());
    }
    void init()
    {
        head->reset();
        ReadyForColourReadings();
        gstrBaseFilePath = root.path();
        // removeRecursively takes the root folder too, and mkpath then rebuilds it together with
        // the Template folder the program expects.
        QDir(root.path()).removeRecursively();
        QDir().mkpath(root.path() + "/DataBase/Template");
        // 2 April 2017, one month after the rows that MarchRows writes.
        SetFixedClock(QDateTime(QDate(2017, 4, 2), QTime(9, 0)));
        gvarOperator = "Op1";
        gstrShift = "Sh1";
    }
    void cleanup() { win.reset(); }

    void aNewMonthIsArchived_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QList<qint64>>("liveAfter");
        // Yes leaves only the new unit, numbered 1. No keeps rows 1 and 2 and adds the unit as 3.
        QTest::newRow("Yes: a fresh table") << int(vbYes) << QList<qint64>{1};
        QTest::newRow("No: every row kept") << int(vbNo) << QList<qint64>{1, 2, 3};
    }
    void aNewMonthIsArchived()
    {
        QFETCH(int, answer);
        QFETCH(QList<qint64>, liveAfter);
        MarchRows();
        ScriptedMessageSink sink;
        Open();
        // Messages from Form_Load are dropped, so index 0 is the first archive message.
        sink.clear();
        // The OK answers the new-month notice, and the answer from the data row goes to the
        // fresh-table question.
        sink.queue(vbOK);
        sink.queue(answer);
        RecordOneUnit();
        const qsizetype at = sink.texts().indexOf(kNewMonth);
        QVERIFY2(at == 0 && sink.texts().value(1) == kFresh, qPrintable(sink.texts().join("|")));
        // The archive holds both March rows whatever the answer.
        QCOMPARE(LineNumbers(Archive("")), QList<qint64>({1, 2}));
        QCOMPARE(LineNumbers(Live()), liveAfter);
        QCOMPARE(w().GridModel()->rowCount(), 1);
        // No partial copy is left beside the archive.
        QCOMPARE(QDir(root.path() + "/DataBase/Archive").entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void numberedNamesAndTheRefusal()
    {
        MarchRows();
        // The plain archive name is taken by a file, so the copy must go under " 01".
        QDir().mkpath(root.path() + "/DataBase/Archive");
        QVERIFY(WriteFileBytes(Archive(""), "taken"));
        ScriptedMessageSink sink;
        Open();
        sink.clear();
        sink.queue(vbOK);
        sink.queue(vbNo);
        RecordOneUnit();
        QCOMPARE(LineNumbers(Archive(" 01")), QList<qint64>({1, 2}));
        // Fills " 02" to " 20". For example, n = 7 gives " 07".
        for (int n = 2; n <= 20; ++n)
            QVERIFY(WriteFileBytes(Archive(QString(" %1").arg(n, 2, 10, QChar('0'))), "taken"));
        // A table whose last row is of March again meets 01 to 20 taken.
        w().TurnOff_Data1_DataBaseConnections();
        // The connections are turned off first so that the live file can be removed. MarchRows
        // then rebuilds it with rows 1 and 2.
        QVERIFY(QFile::remove(Live()));
        MarchRows();
        w().TurnOn_Data1_DataBaseConnections();
        // Nothing is queued, because the refusal must come without asking the fresh-table
        // question.
        sink.clear();
        RecordOneUnit();
        QCOMPARE(sink.texts().mid(0, 2), QStringList({kNewMonth, "There are 20 instances of the previous month archived.. I "
                                                       "will not do another until they are moved out of the archive "
                                                       "folder."}));
        // Two old rows plus the unit: nothing was copied or emptied.
        QCOMPARE(LineNumbers(Live()).size(), 3);
    }

    void aFailedCopyLosesNothing()
    {
        MarchRows();
        // The archive folder's place is taken by a file: no copy can be written there.
        QVERIFY(WriteFileBytes(root.path() + "/DataBase/Archive", "in the way"));
        ScriptedMessageSink sink;
        Open();
        sink.clear();
        // Only the new-month notice is answered. The fresh-table question must not appear after a
        // failed copy.
        sink.queue(vbOK);
        RecordOneUnit();
        QVERIFY(sink.countContaining("There was an error in ArchiveTheMonthsQCDataFile module. Error#1") == 1);
        QCOMPARE(sink.countContaining(kFresh), 0);
        // The live table is whole, the unit went to it, and the window shows its rows.
        QCOMPARE(LineNumbers(Live()), QList<qint64>({1, 2, 3}));
        // After the failure the window is attached to the live file again.
        QVERIFY(w().Data1().IsAttached());
        QCOMPARE(w().Data1().Path(), Live());
        QCOMPARE(w().GridModel()->rowCount(), 1);
    }

    // The fresh table asked for and refused by the disk: the message names the file and the
    // system's reason; the archive stands, the old rows stay, and the unit is recorded.
    void aFreshTableRefusedSaysWhereAndWhy()
    {
        MarchRows();
        ScriptedMessageSink sink;
        Open();
        sink.clear();
        std::unique_ptr<FileSizeLimit> limit;
        sink.queue(vbOK);
        // Answering Yes also sets a FileSizeLimit of 20, so emptying the table fails. The OK that
        // follows lifts the limit again.
        sink.queue({vbYes, 0, [&] { limit = std::make_unique<FileSizeLimit>(20); }});
        sink.queue({vbOK, 0, [&] { limit.reset(); }});
        RecordOneUnit();
        // The limit is released here as well, in case a callback never ran.
        limit.reset();
        QCOMPARE(sink.texts().mid(0, 2), QStringList({kNewMonth, kFresh}));
        const QString said = sink.texts().value(2);
        QVERIFY2(said.contains("There was an error in ArchiveTheMonthsQCDataFile module. Error#1"), qPrintable(said));
        // The message ends with the live path and the reason FileSizeLimit reports.
        QVERIFY2(said.endsWith("\rThe table in " + Live() + " was not emptied: " + FileSizeLimit::Reason()),
                 qPrintable(said));
        QCOMPARE(LineNumbers(Archive("")), QList<qint64>({1, 2}));
        QCOMPARE(LineNumbers(Live()), QList<qint64>({1, 2, 3}));
    }

    void theSameMonthArchivesNothing()
    {
        // 31 March is the same month as the rows, so no archive is due.
        SetFixedClock(QDateTime(QDate(2017, 3, 31), QTime(9, 0)));
        MarchRows();
        ScriptedMessageSink sink;
        Open();
        RecordOneUnit();
        QCOMPARE(sink.countContaining(kNewMonth), 0);
        QVERIFY(!QFile::exists(Archive("")));
        QCOMPARE(LineNumbers(Live()).size(), 3);
    }

    // An archive onto a folder that cannot be written says where and why in the system's
    // words, not the database's text with its hidden working name, and leaves nothing.
    void anArchiveThatCannotBeWrittenSaysWhere()
    {
        MarchRows();
        ScriptedMessageSink sink;
        Open();
        sink.clear();
        // A file named like a folder makes every path beneath it unwritable, so the expected
        // reason is the ENOTDIR text.
        const QString folder = root.path() + "/Chosen";
        QVERIFY(WriteFileBytes(folder, "a file of the user's"));
        const QString path = folder + "/march.db";
        // Called directly with clearing asked for, it must return false.
        QVERIFY(!w().ArchiveAndClearDataBase(path, true));
        QCOMPARE(sink.texts(), QStringList{"error in ArchiveAndClearDataBase\r"
                                           + WriteFailureText("The archive", path,
                                                              QString::fromLocal8Bit(std::strerror(ENOTDIR)))});
        // The user's file is untouched, and both live rows survive even though clearing was asked
        // for.
        QCOMPARE(ReadFileBytes(folder), QByteArray("a file of the user's"));
        QCOMPARE(LineNumbers(Live()), QList<qint64>({1, 2}));
    }
};

// QTEST_MAIN creates the application object the widgets need.
QTEST_MAIN(TestQcArchive)
#include "tst_qcarchive.moc"
