// The maker's QC report against the simulated head: the frame in and out of factory mode,
// the "P0" and "M5" chain, the record byte for byte against hand-made golden files, appending,
// refusals, and the setup files that fill the frame's boxes.
#include "calfiles/frmCalFileMakeFactory.h"
#include "calfiles/frmCalFileSaveAs.h"
#include "calmake/FormCalFileMakeGeneral.h"
#include "calmake/FormCalFileMakeGeneral_qc.h"
#include "calmake/modCommRefClmtr.h"
#include "colour/frmKelvinCalculator.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "link/modSN_Recognize.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/Clock.h"
#include "platform/DataRoot.h"
#include "platform/FileDialog.h"
#include "platform/FileWrites.h"
#include "platform/MessageSink.h"
#include "platform/SysInfo.h"
#include "sim/SimHead.h"
#include "support/FileSizeLimit.h"
#include "support/FullFileSystem.h"
#include "support/LayoutCheck.h"
#include "support/TestSupport.h"

#include <QDir>
#include <cerrno>
#include <memory>
#include <QtTest>

namespace {

// Every test drives this one form instance, so state set through it persists from Open until Close
// in cleanup; the form is not recreated between tests.
FormCalFileMakeGeneral& W() { return FormCalFileMakeGeneralInstance(); }

// Expected only when the chosen record file already exists; appendsToExistingFile expects it with
// display type 12 but not with display type 0.
const QString kAppend = "That file already exists. We will Append to it.";
// Expected when a reference intensity is below what the store routine accepts, as with the white
// values of 0.0003 in refusedColourLeavesFileUntouched; it is always followed by kWriteFailed.
const QString kTooSmall = "at least one of the intensities you are trying to write to Excel is too small.";
// The general failure text; zeroReferenceYIsAFailure expects a reason appended to it after a "\r".
const QString kWriteFailed = "error in StoringTabDelimitedData. If the data is correct, perhaps the excel file is already open.";
// The routine's words when the system said why the file or folder was refused.
const QString kWriteRefused = "error in StoringTabDelimitedData.\r";
// The title box's text after a placeholder fill; it is the first entry of the placeholder list in
// oneDisplayTypeStartsWithPlaceholders.
const QString kPlaceholderTitle = "BlankSetup.txt";

// A station's setup file: twelve lines, CR LF.
const QByteArray kStationSetup = "Station2.txt\r\n23.5\r\n41\r\nLine 2\r\nABC\r\nCS-2000\r\n12345678\r\n2026-01-15\r\n"
                                 "LCD\r\nAcme\r\nM27\r\nSN-778\r\n";

// Both folders are built from gstrBaseFilePath at each call, so they follow the temporary root
// that init assigns before each test.
QString SetupFolder() { return gstrBaseFilePath + "/Setup"; }
// Where the save dialog's proposed path and the records are expected; the tests compare the
// proposed path's folder with this.
QString RecordFolder() { return gstrBaseFilePath + "/__Colormtr_QC files"; }

// Collects the setup boxes' texts in SetupBoxes order; the tests compare the result with
// twelve-entry lists whose first entry is the title line.
QStringList BoxTexts()
{
    QStringList out;
    for (QLineEdit* box : W().SetupBoxes())
        out << box->text();
    return out;
}

} // namespace

// One simulated head serves the whole run: it is made in initTestCase, reset in init and deleted
// in cleanupTestCase, while the temporary directory holds every setup and record file.
class TestQcRecord : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    // Deleted with its contents when the test object goes away; init points gstrBaseFilePath at it
    // before every test.
    QTemporaryDir root;
    SimHead& sim() { return head->sim(); }
    // The settings map the form reads; init clears it so no value leaks from one test into the
    // next.
    QMap<QString, QString>& store() { return head->settings().values; }

    // Sets the factory flag both in the stored settings and in the global before Form_Load, so the
    // form loads in or out of factory mode, then fills the fixed work area and clicks past the
    // welcome button.
    void Open(bool factory)
    {
        store()["Settings/menuItemSpecialTestFactoryCal_visible"] = factory ? "True" : "False";
        gbooFactoryMenusVisible = factory;
        W().Form_Load();
        W().setGeometry(SysInfo::WorkArea());
        W().show();
        W().btnOKWelcomToCal->click();
    }
    // Does nothing when the form is not loaded, so cleanup and cleanupTestCase can both call it.
    void Close()
    {
        if (W().IsLoaded()) {
            gbooFactoryMenusVisible = false;
            W().FrameData->setVisible(true);
            W().close();
        }
    }
    // Waits up to 15 s until no colorimeter reply is pending and the simulated head has stopped
    // sending, then runs the event loop 100 ms more so steps queued after the last reply still
    // run.
    void WaitIdle()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!gbooWaitingForClmtrReply && !sim().isSending(), 15000);
        RunFor(100);
    }
    // The values of a calibration and of the run before its store, as the golden files hold them.
    void FillCalibration()
    {
        // Number 20 is a user file; factoryPath shows that a nonzero number leads to the reset
        // message in mode 2 rather than the factory window.
        gintCalFileNo = 20;
        // Padded with blanks to 20 characters, the same width as gstrFactoryCalFileName in init,
        // as the golden files hold it.
        gstrCalFileName = "Maker File          ";
        // Mat takes the nine entries of a 3 by 3 matrix; the odd values such as -0.5 and 1.125
        // make each entry's place in the record easy to tell.
        gsinUUTColorMatrix = Mat({1.0, 0.01, -0.02, 0.003, 0.98, 0.0, -0.5, 0.25, 1.125});
        gQQ = Mat({1.1, 0, 0, 0, 1.2, 0, 0, 0, 1.3});
        gA_FormerMatrixFromHead = Mat({1, 0, 0, 0, 1, 0, 0, 0, 1});
        gA = Mat({0.95, 0.02, 0.0, 0.01, 1.05, -0.01, 0.0, 0.0, 0.9});
        // Red, green, blue, white.
        gRef = {0, 64, 33, 3, 30, 60, 10, 15, 6, 79, 31.27, 32.90, 35.83};
        // Same layout as gRef, but x, y, Y per colour: red is 0.6420, 0.3270, 33.66.
        W().douMeas_xyY = {0, 0.6420, 0.3270, 33.66, 0.3000, 0.6021, 61.30, 0.1480, 0.0600, 5.88, 0.3137, 0.3280, 33.50};
        W().douStashRefXYZ = {0, 64, 33, 3, 30, 60, 10, 15, 6, 79, 30, 33, 37};
        // The stash of an earlier run; with every slot nonzero the record matches
        // qc_record_prior.xls, and with index 8 (blue's y) zeroed it matches qc_record_plain.xls
        // instead.
        W().douStashMeas_xyY = {0, 0.65, 0.32, 30, 0.31, 0.59, 58, 0.16, 0.07, 5, 0.31, 0.32, 32};
    }
    // OK of the frame up to the save dialog, which the script answers.
    void RunChain()
    {
        // The save dialog is answered from the script's queue, so each test must queue a path or a
        // cancel before calling this.
        W().btnOK_QCstuff->click();
        WaitIdle();
    }

private slots:
    void initTestCase()
    {
        // Dates in a short form with digits, as a user's regional settings give them.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        head = new HeadOnComm1;
        QVERIFY(root.isValid());
        // The work area Open gives the form; the layout check in loadSetupFile depends on this
        // size.
        SysInfo::SetWorkAreaForTest(QRect(0, 0, 1281, 1025));
    }
    void cleanupTestCase()
    {
        Close();
        SetFixedClock({});
        delete head;
    }
    void init()
    {
        // Each test starts from empty settings, a reset head and empty setup and record folders,
        // so a file left by one test cannot turn another's new file into an append.
        store().clear();
        head->reset();
        gstrBaseFilePath = root.path();
        QDir(SetupFolder()).removeRecursively();
        QDir(RecordFolder()).removeRecursively();
        // A fixed clock so any time the record holds matches the golden files byte for byte.
        SetFixedClock(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 41)));
        store()["Settings/RefClmtrType"] = "0";
        geRefClmtrType = 0;
        gstrRefClmtrModel.clear();
        gstrRefClmtrSN.clear();
        geVideoSource = 0;
        geToleranceMode = 0;
        // 12 is the "all display types" case: the QC frame waits for OK; other values, as 0 or 3,
        // run the chain at once.
        geOlvanAutoSelectCalDisplayType = 12;
        // Model and serial here agree with the simulated head set below.
        gstrStartupString = "Q-10   A00012345v01.12aA";
        // Padded to 20 characters; factoryPath builds the expected reset message from this value.
        gstrFactoryCalFileName = "Factory Default     ";
        gbooContinuousMeasure = false;
        geQCReportMode = 0;
        sim().setModel("Q-10");
        sim().setSerial("A00012345");
        // The thermistor readings the record holds; recordMatchesGolden expects them shown as "
        // 87" and " 203", with a leading blank.
        sim().setThermistors(87, 203);
    }
    void cleanup()
    {
        Close();
        ResetLinkState();
    }

    // Outside factory mode no frame and no record, from the button or after a store.
    void outsideFactoryModeNothing()
    {
        ScriptedMessageSink sink;
        ScriptedFileDialog dialogs;
        Open(false);
        sim().clearMessages();
        // Enabled by hand so the click reaches the handler even outside factory mode; the next
        // line makes the call that follows a store.
        W().btnStoreQCreport->setEnabled(true);
        W().btnStoreQCreport->click();
        W().QCreportSetupForm(1);
        RunFor(300);
        QVERIFY(!W().frameQCStuff->isVisible());
        // Outside factory mode no command reaches the head, no dialog is asked, no folder is made
        // and no message appears.
        QVERIFY(sim().commands().isEmpty());
        QVERIFY(dialogs.asked().isEmpty());
        QVERIFY(!QDir(RecordFolder()).exists());
        QCOMPARE(sink.count(), 0);
    }

    void recordMatchesGolden_data()
    {
        QTest::addColumn<bool>("fullStash");
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<QString>("golden");
        // Tolerance modes 0 and 1 share one golden file, so the tolerance mode must not change the
        // record's bytes.
        QTest::newRow("stash full, xy") << true << 0 << "qc_record_prior.xls";
        QTest::newRow("stash full, u'v'") << true << 1 << "qc_record_prior.xls";
        QTest::newRow("one zero in the stash") << false << 0 << "qc_record_plain.xls";
    }
    // OK after a store: "P0", "M5", the proposed file, the thermistors, the record.
    void recordMatchesGolden()
    {
        QFETCH(bool, fullStash);
        QFETCH(int, tolerance);
        QFETCH(QString, golden);
        ScriptedMessageSink sink;
        ScriptedFileDialog dialogs;
        QDir().mkpath(SetupFolder());
        // The startup setup file fills the boxes when the frame opens: its first line becomes the
        // title box and its sixth the reference model.
        QVERIFY(WriteFileBytes(SetupFolder() + "/StartupQCSetup.txt", kStationSetup));
        geToleranceMode = tolerance;
        Open(true);
        FillCalibration();
        if (!fullStash)
            W().douStashMeas_xyY[8] = 0;
        // Mode 1 is the call after a store; with display type 12 it shows the frame and waits for
        // OK.
        W().QCreportSetupForm(1);
        QVERIFY(W().frameQCStuff->isVisible());
        // geQCReportMode is a long, hence the 1L.
        QCOMPARE(geQCReportMode, 1L);
        QCOMPARE(BoxTexts().first(), QString("Station2.txt"));
        QCOMPARE(gstrRefClmtrModel, QString("CS-2000"));
        const QString path = RecordFolder() + "/A00012345.xls";
        // Queued before the chain; the dialog must propose a name made of the head's serial inside
        // the record folder.
        dialogs.queuePath(path);
        sim().clearMessages();
        RunChain();
        QVERIFY(!W().frameQCStuff->isVisible());
        // Exactly two commands, "P0" then "M5", in this order.
        QCOMPARE(sim().commands(), (QList<QByteArray>{"P0", "M5"}));
        QCOMPARE(dialogs.asked().size(), 1);
        QCOMPARE(dialogs.asked()[0].proposedPath, path);
        QCOMPARE(dialogs.asked()[0].filter, QString("Tab Delimited Excel Text Files (*.xls*);;Text Files (*.txt*);;All Files (*.*)"));
        QCOMPARE(W().txtModelSN->text(), QString("P0Q-10   A00012345<0>"));
        QCOMPARE(W().txtTherm1->text(), QString(" 87"));
        QCOMPARE(W().txtTherm2->text(), QString(" 203"));
        QCOMPARE(sink.count(), 0);
        // The whole file is compared with the golden file found next to the test, so any change of
        // a byte or of a line ending breaks this.
        QCOMPARE(ReadFileBytes(path), ReadFileBytes(QFINDTESTDATA("golden/" + golden)));
    }

    // An existing file is told about and the record follows its last asterisk line.
    void appendsToExistingFile_data()
    {
        QTest::addColumn<long>("displayType");
        QTest::addColumn<QStringList>("messages");
        // With all display types the append notice is shown; with one display type the chain runs
        // without it.
        QTest::newRow("all display types") << 12L << QStringList{kAppend};
        QTest::newRow("one display type") << 0L << QStringList{};
    }
    void appendsToExistingFile()
    {
        QFETCH(long, displayType);
        QFETCH(QStringList, messages);
        ScriptedMessageSink sink;
        ScriptedFileDialog dialogs;
        QDir().mkpath(SetupFolder());
        QVERIFY(WriteFileBytes(SetupFolder() + "/StartupQCSetup.txt", kStationSetup));
        QDir().mkpath(RecordFolder());
        const QString path = RecordFolder() + "/unit.xls";
        // An older record ending in a line of 71 asterisks; the new record must follow it
        // directly.
        const QByteArray before = "an older record\r\n" + QByteArray(71, '*') + "\r\n";
        QVERIFY(WriteFileBytes(path, before));
        Open(true);
        geOlvanAutoSelectCalDisplayType = displayType;
        FillCalibration();
        dialogs.queuePath(path);
        sim().clearMessages();
        // With display type 0 this call already runs OK, so the click below is needed only for
        // display type 12.
        W().QCreportSetupForm(0);   // one display type: OK runs at once
        if (displayType == 12)
            W().btnOK_QCstuff->click();
        WaitIdle();
        QCOMPARE(sim().commands(), (QList<QByteArray>{"P0", "M5"}));
        QCOMPARE(sink.texts(), messages);
        // The file must be the old bytes followed by exactly the golden record, with nothing added
        // between them.
        QCOMPARE(ReadFileBytes(path), before + ReadFileBytes(QFINDTESTDATA("golden/qc_record_prior.xls")));
    }

    void cancelWritesNothing()
    {
        ScriptedMessageSink sink;
        ScriptedFileDialog dialogs;
        Open(true);
        FillCalibration();
        W().QCreportSetupForm(0);
        dialogs.queueCancel();
        RunChain();
        QCOMPARE(dialogs.asked().size(), 1);
        // entryList of a folder that does not exist is also empty, so this passes whether or not
        // the folder was made.
        QCOMPARE(QDir(RecordFolder()).entryList(QDir::Files), QStringList());
        QCOMPARE(sink.count(), 0);
    }

    // A refused colour shows both messages and leaves the file as it was.
    void refusedColourLeavesFileUntouched_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("new file") << false << QStringList{kTooSmall, kWriteFailed};
        QTest::newRow("existing file") << true << QStringList{kAppend, kTooSmall, kWriteFailed};
    }
    void refusedColourLeavesFileUntouched()
    {
        QFETCH(bool, existing);
        QFETCH(QStringList, messages);
        ScriptedMessageSink sink;
        ScriptedFileDialog dialogs;
        Open(true);
        FillCalibration();
        // White's X, Y and Z all set to 0.0003, below what the routine writes, so both messages
        // appear and nothing is stored.
        gRef[10] = 0.0003;
        gRef[11] = 0.0003;
        gRef[12] = 0.0003;
        QDir().mkpath(RecordFolder());
        const QString path = RecordFolder() + "/unit.xls";
        if (existing)
            QVERIFY(WriteFileBytes(path, "kept\r\n"));
        W().QCreportSetupForm(0);
        dialogs.queuePath(path);
        RunChain();
        QCOMPARE(sink.texts(), messages);
        // A new file must not be created and an existing one must keep its bytes, so no partial
        // record is left.
        QCOMPARE(QFileInfo::exists(path), existing);
        if (existing)
            QCOMPARE(ReadFileBytes(path), QByteArray("kept\r\n"));
    }

    // A reference Y of 0 cannot give a percentage: nothing is written.
    void zeroReferenceYIsAFailure()
    {
        ScriptedMessageSink sink;
        ScriptedFileDialog dialogs;
        Open(true);
        FillCalibration();
        // Blue's reference Y; a percentage of 0 cannot be taken, so the routine writes nothing.
        gRef[8] = 0;
        W().QCreportSetupForm(0);
        dialogs.queuePath(RecordFolder() + "/unit.xls");
        RunChain();
        QCOMPARE(sink.texts(), QStringList{kWriteFailed + "\rno reference Y to compare with"});
        QVERIFY(!QFileInfo::exists(RecordFolder() + "/unit.xls"));
    }

    void unopenableFileIsReported()
    {
        ScriptedMessageSink sink;
        ScriptedFileDialog dialogs;
        Open(true);
        FillCalibration();
        W().QCreportSetupForm(0);
        // A path inside a folder that does not exist; the routine must not make that folder.
        const QString path = root.path() + "/no such folder/unit.xls";
        dialogs.queuePath(path);
        RunChain();
        // Nothing is written; the message says where and why.
        QCOMPARE(sink.texts(), QStringList{kWriteRefused + WriteFailureText("The QC record", path, qt_error_string(ENOENT))});
        QVERIFY(!QFileInfo::exists(root.path() + "/no such folder"));
    }

    // The record folder's name taken by a file: its path and the system's reason are said
    // (not only the dispatcher's routine name), and nothing else is asked or written.
    void recordFolderThatCannotBeMade()
    {
        ScriptedMessageSink sink;
        ScriptedFileDialog dialogs;
        Open(true);
        FillCalibration();
        // A plain file takes the record folder's path, so making the folder fails with ENOTDIR
        // before any dialog is asked.
        QVERIFY(WriteFileBytes(RecordFolder(), "a file"));
        W().QCreportSetupForm(0);
        RunChain();
        QCOMPARE(sink.texts(), QStringList{kWriteRefused + FolderFailureText(RecordFolder(), qt_error_string(ENOTDIR))});
        QVERIFY(dialogs.asked().isEmpty());
        QCOMPARE(ReadFileBytes(RecordFolder()), QByteArray("a file"));
        // Removed here because init clears the record folder with removeRecursively, which does
        // not remove a plain file of that name.
        QFile::remove(RecordFolder());
    }

    // A disk that refuses the record (a file-size limit, a nearly full file system): the
    // earlier records stay whole, the message gives the path and the system's reason (not
    // the guess that the file is open), and the same record goes in whole with room again.
    void aFullDiskKeepsTheEarlierRecords_data()
    {
        QTest::addColumn<bool>("fileSystem");   // a full file system, else a file-size limit
        QTest::newRow("file-size limit") << false;
        QTest::newRow("full file system") << true;
    }
    void aFullDiskKeepsTheEarlierRecords()
    {
        QFETCH(bool, fileSystem);
        ScriptedMessageSink sink;
        ScriptedFileDialog dialogs;
        Open(true);
        FillCalibration();
        // Wraps the record folder so its file system can be filled and freed on demand.
        FullFileSystem disk(RecordFolder());
        const QString path = RecordFolder() + "/unit.xls";
        // Near the end of a block of the disk, so the record needs another one.
        const QByteArray earlier = QByteArray(4000, 'r') + "\r\n";
        // 4000 bytes plus CR LF gives 4002 bytes.
        QVERIFY(WriteFileBytes(path, earlier));
        W().QCreportSetupForm(0);
        dialogs.queuePath(path);
        {
            std::unique_ptr<FileSizeLimit> limit;
            if (fileSystem)
                disk.Fill(0);
            else
                limit = std::make_unique<FileSizeLimit>(earlier.size() + 10);
            RunChain();
            // Room comes back here; the size limit ends at the closing brace, when the unique_ptr
            // is destroyed.
            disk.Free();
        }
        const QString reason = fileSystem ? FullFileSystem::Reason() : FileSizeLimit::Reason();
        // The file exists, so the append notice comes first, then the refusal with the path and
        // the system's reason.
        QCOMPARE(sink.texts(), (QStringList{kAppend, kWriteRefused + WriteFailureText("The QC record", path, reason)}));
        // Byte for byte the earlier content, so a refused write leaves no part of the new record
        // behind.
        QCOMPARE(ReadFileBytes(path), earlier);
        sink.clear();
        dialogs.queuePath(path);
        RunChain();
        QCOMPARE(sink.texts(), QStringList{kAppend});
        const QByteArray now = ReadFileBytes(path);
        // With room again the same record goes in whole: more than 100 new bytes after the old
        // ones, ending in CR LF.
        QVERIFY(now.startsWith(earlier) && now.size() > earlier.size() + 100 && now.endsWith("\r\n"));
    }

    // The head answers late, once not at all, or with a serial unfit for a file name.
    void headFaults_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("proposedName");
        // Fault 0 delays replies by 400 ms, 1 drops the next reply, 2 puts a '/' into the serial
        // of the next reply.
        QTest::newRow("late") << 0 << "A00012345.xls";
        QTest::newRow("silent once") << 1 << "A00012345.xls";
        // The '/' cannot appear in a file name, so the proposed name has '_' in its place.
        QTest::newRow("garbled serial") << 2 << "A00_12345.xls";
    }
    void headFaults()
    {
        QFETCH(int, fault);
        QFETCH(QString, proposedName);
        ScriptedMessageSink sink;
        ScriptedFileDialog dialogs;
        Open(true);
        FillCalibration();
        W().QCreportSetupForm(0);
        if (fault == 0)
            sim().setReplyDelay(400);
        else if (fault == 1)
            sim().silenceNextReplies(1);
        else
            sim().corruptNextReply(6 + 7, '/');   // the serial's fourth character
        dialogs.queueCancel();
        RunChain();
        // Up to 10 s, since a late or missing reply delays the dialog.
        QTRY_COMPARE_WITH_TIMEOUT(dialogs.asked().size(), 1, 10000);
        QCOMPARE(QFileInfo(dialogs.asked()[0].proposedPath).fileName(), proposedName);
        // Whatever the fault, the proposed file stays in the record folder.
        QCOMPARE(QFileInfo(dialogs.asked()[0].proposedPath).absolutePath(), RecordFolder());
        QCOMPARE(sink.count(), 0);
    }

    // Steps 0 and 1 with the maker closed: each is told, the chain goes on.
    void stepsWithMakerClosed()
    {
        ScriptedMessageSink sink;
        ScriptedFileDialog dialogs;
        // The form is not loaded; only the factory flag is set, so steps 0 and 1 find no form.
        gbooFactoryMenusVisible = true;
        dialogs.queueCancel();
        SendCmdToColorimeterAndSetResponseCascade("P0", 21, 0);
        WaitIdle();
        QTRY_COMPARE(dialogs.asked().size(), 1);
        // One message for each of the two steps, and the chain still sends both commands and
        // reaches the dialog.
        QCOMPARE(sink.texts(), (QStringList{"you are accessing a nonexistant form 10", "you are accessing a nonexistant form 11"}));
        QCOMPARE(sim().commands(), (QList<QByteArray>{"P0", "M5"}));
    }

    // One display type with no startup file: placeholders, and the chain starts by itself.
    void oneDisplayTypeStartsWithPlaceholders()
    {
        ScriptedMessageSink sink;
        ScriptedFileDialog dialogs;
        Open(true);
        // One display type, so mode 1 does not show the frame and starts the chain by itself.
        geOlvanAutoSelectCalDisplayType = 3;
        dialogs.queueCancel();
        sim().clearMessages();
        W().QCreportSetupForm(1);
        // Without a startup file each box gets its placeholder text.
        QCOMPARE(BoxTexts(), (QStringList{kPlaceholderTitle, "00", "AA", "AAA", "AAA", "AA-AAA", "00000000", "AAAAAA",
                                          "AAA", "AAAAAAAA", "AAAA", "AAAAAAAAAA"}));
        QVERIFY(!W().frameQCStuff->isVisible());
        WaitIdle();
        QTRY_COMPARE(dialogs.asked().size(), 1);
        QCOMPARE(sim().commands(), (QList<QByteArray>{"P0", "M5"}));
        // The setup folder exists afterwards even though no startup file was there.
        QVERIFY(QDir(SetupFolder()).exists());
    }

    void factoryPath_data()
    {
        QTest::addColumn<int>("fileNo");
        QTest::addColumn<bool>("factoryWindow");
        QTest::newRow("file 5") << 5 << false;
        QTest::newRow("file 0") << 0 << true;
    }
    // Mode 2: with a user file in use the reset message; with file 0 the factory window.
    void factoryPath()
    {
        QFETCH(int, fileNo);
        QFETCH(bool, factoryWindow);
        ScriptedMessageSink sink;
        Open(true);
        gintCalFileNo = fileNo;
        sim().clearMessages();
        // This button opens the frame in mode 2 without sending anything to the head.
        W().btnWriteUnityCalMatrixToHead->click();
        QVERIFY(W().frameQCStuff->isVisible());
        QCOMPARE(geQCReportMode, 2L);
        bool opened = false;
        // Registered before the click, since the factory window is modal and would block the click
        // until closed.
        if (factoryWindow)
            OnNextModal([&opened](QWidget* w) {
                opened = w->objectName() == "frmCalFileMakeFactory";
                w->close();
            });
        W().btnOK_QCstuff->click();
        QVERIFY(!W().frameQCStuff->isVisible());
        QCOMPARE(opened, factoryWindow);
        const QString reset = "In order to test the unit after factory calibration and record proper values,\r"
                              "Please reset the colorimeter calibration file to factory default "
            + gstrFactoryCalFileName
            + " and re-acquire the measured values.  In order to do that, you may need to select All Cal Types, quit "
              "the screen, select Cal File 0, and reselect the Cal file type.";
        // The reset message, which holds the padded factory name, appears only when a user file is
        // in use.
        QCOMPARE(sink.texts().contains(reset), !factoryWindow);
        // Mode 2 never starts the "P0" chain.
        QVERIFY(!sim().commands().contains("P0"));
    }

    void cancelAndInnerOkHide()
    {
        Open(true);
        W().QCreportSetupForm(0);
        W().frameLackingRefModelOrSN->setVisible(true);
        // The inner OK hides only the request frame and leaves the QC frame shown.
        W().btnOK2->click();
        QVERIFY(!W().frameLackingRefModelOrSN->isVisible());
        QVERIFY(W().frameQCStuff->isVisible());
        W().btnCancelQCstuff->click();
        QVERIFY(!W().frameQCStuff->isVisible());
        // The blank-fill button sets the placeholders, starting with the placeholder title.
        W().btnFillWithBlanks->click();
        QCOMPARE(BoxTexts().first(), kPlaceholderTitle);
    }

    // "Save Cal Info": a dotless name gets ".txt", the title line is the name.
    void saveSetupFile_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("dotless") << "Station3" << "Station3.txt";
        QTest::newRow("own extension") << "Station3.cfg" << "Station3.cfg";
    }
    void saveSetupFile()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        ScriptedMessageSink sink;
        ScriptedFileDialog dialogs;
        Open(true);
        // The first text is ignored: on save the title line becomes the chosen file name; "Bay, 3"
        // checks that a comma survives the round trip.
        const QStringList texts{"ignored", "22", "40", "Bay, 3", "XY", "CS-2000", "777", "2026-02-01", "OLED", "Acme",
                                "M1", "S9"};
        for (int i = 0; i < 12; ++i)
            W().SetupBoxes()[i]->setText(texts[i]);
        dialogs.queuePath(SetupFolder() + "/" + chosen);
        W().btnRememberSetupData->click();
        // The save dialog proposes the startup file in the setup folder with a text-file filter.
        QCOMPARE(dialogs.asked()[0].proposedPath, SetupFolder() + "/StartupQCSetup.txt");
        QCOMPARE(dialogs.asked()[0].filter, QString("Text File (*.txt*)"));
        // The expected file is the written name and then the other eleven box texts, each line
        // ending in CR LF.
        QByteArray expected = written.toLatin1() + "\r\n";
        for (int i = 1; i < 12; ++i)
            expected += texts[i].toLatin1() + "\r\n";
        QCOMPARE(ReadFileBytes(SetupFolder() + "/" + written), expected);
        QCOMPARE(sink.count(), 0);

        // Read back whole: the comma stays inside its value.
        for (QLineEdit* box : W().SetupBoxes())
            box->clear();
        dialogs.queuePath(SetupFolder() + "/" + written);
        W().btnRecallSetupData->click();
        // Recall proposes a different default name and accepts all files.
        QCOMPARE(dialogs.asked()[1].proposedPath, SetupFolder() + "/DefaultQCSetup.txt");
        QCOMPARE(dialogs.asked()[1].filter, QString("All Files (*.*)"));
        QStringList back = texts;
        back[0] = written;
        QCOMPARE(BoxTexts(), back);
    }

    void saveOutsideSetupFolderFails()
    {
        ScriptedMessageSink sink;
        ScriptedFileDialog dialogs;
        Open(true);
        // A path outside the setup folder gives the "no title" error and nothing else.
        dialogs.queuePath("/x.txt");
        W().btnRememberSetupData->click();
        QCOMPARE(sink.texts(), QStringList{"error in StoreSetupFile\rno title"});
        dialogs.queueCancel();
        W().btnRememberSetupData->click();
        dialogs.queueCancel();
        W().btnRecallSetupData->click();
        // Cancelling the save or the recall adds no message, so the count stays at one.
        QCOMPARE(sink.count(), 1);
    }

    // Loading: quotes and leading blanks go, trailing blanks of the reference go, the
    // reference in use wins over the file's, a typed one takes it.
    void loadSetupFile_data()
    {
        QTest::addColumn<long>("refType");
        QTest::addColumn<QString>("refModel");
        QTest::addColumn<QString>("shownModel");
        QTest::addColumn<QString>("shownDate");
        QTest::addColumn<bool>("lacking");
        QTest::addColumn<QString>("globalModel");
        // Typed reference (type 0): the file's model is shown and replaces the global, trailing
        // blanks removed.
        QTest::newRow("typed") << 0L << "PR-650" << "CS-2000" << "2026-01-15" << false << "CS-2000";
        // An instrument whose model matches after trimming: the box shows it trimmed and the
        // global keeps its trailing blanks.
        QTest::newRow("instrument, same") << 4L << "CS-2000   " << "CS-2000" << "2026-01-15" << false << "CS-2000   ";
        // An instrument with another model: its model is shown, the date box is emptied and the
        // request frame appears, while the global stays as it was.
        QTest::newRow("instrument, other") << 2L << "PR-650   " << "PR-650" << "" << true << "PR-650   ";
    }
    void loadSetupFile()
    {
        QFETCH(long, refType);
        QFETCH(QString, refModel);
        QFETCH(QString, shownModel);
        QFETCH(QString, shownDate);
        QFETCH(bool, lacking);
        QFETCH(QString, globalModel);
        ScriptedMessageSink sink;
        ScriptedFileDialog dialogs;
        Open(true);
        geRefClmtrType = refType;
        gstrRefClmtrModel = refModel;
        gstrRefClmtrSN = "12345678";
        QDir().mkpath(SetupFolder());
        // Leading blanks, a quoted value holding a comma and a model with trailing blanks test
        // each cleaning rule at once.
        const QByteArray file = "Station2.txt\r\n  23.5\r\n\"41, dry\"\r\nLine 2\r\nABC\r\nCS-2000   \r\n12345678\r\n"
                                "2026-01-15\r\nLCD\r\nAcme\r\nM27\r\nSN-778\r\n";
        QVERIFY(WriteFileBytes(SetupFolder() + "/mine.txt", file));
        dialogs.queuePath(SetupFolder() + "/mine.txt");
        W().btnRecallSetupData->click();
        QCOMPARE(BoxTexts(), (QStringList{"Station2.txt", "23.5", "41, dry", "Line 2", "ABC", shownModel, "12345678",
                                          shownDate, "LCD", "Acme", "M27", "SN-778"}));
        // isVisibleTo relative to the QC frame, so the answer does not depend on whether the
        // window is shown.
        QCOMPARE(W().frameLackingRefModelOrSN->isVisibleTo(W().frameQCStuff), lacking);
        if (lacking) {
            // Shown, the request covers none of the boxes it asks to fill, nor any other.
            W().frameQCStuff->setVisible(true);
            QVERIFY(QTest::qWaitForWindowExposed(&W()));
            // Any overlap or cut-off caption is listed and reported in the failure message.
            const QStringList faults = OverlapsAndCutCaptions(W().frameQCStuff, {});
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
            QVERIFY(W().frameQCStuff->rect().contains(W().frameLackingRefModelOrSN->geometry()));
        }
        // When this environment variable names a file, the window is saved there as an image for a
        // person to look at.
        const QString png = qEnvironmentVariable("QCRECORD_PNG");
        if (lacking && !png.isEmpty())
            W().grab().save(png);
        QCOMPARE(gstrRefClmtrModel, globalModel);
        QCOMPARE(sink.count(), 0);
    }

    void shortSetupFileIsReported()
    {
        ScriptedMessageSink sink;
        Open(true);
        QDir().mkpath(SetupFolder());
        // The file is cut before its last line, leaving eleven lines.
        QVERIFY(WriteFileBytes(SetupFolder() + "/short.txt", kStationSetup.left(kStationSetup.indexOf("SN-778"))));
        for (QLineEdit* box : W().SetupBoxes())
            box->setText("old");
        W().GetSetupDataFromFile(SetupFolder() + "/short.txt");
        QCOMPARE(sink.texts(), QStringList{"error in GetSetupDataFromFile\rtoo few lines"});
        // The eleven lines present fill the first eleven boxes; the twelfth keeps its old text.
        QCOMPARE(BoxTexts(), (QStringList{"Station2.txt", "23.5", "41", "Line 2", "ABC", "CS-2000", "12345678",
                                          "2026-01-15", "LCD", "Acme", "M27", "old"}));
        sink.clear();
        W().GetSetupDataFromFile(SetupFolder() + "/none.txt");
        // A file that does not exist is passed over without a message.
        QCOMPARE(sink.count(), 0);
    }

    void helpers()
    {
        // Only trailing blanks go; leading ones stay, and a text of blanks only becomes empty.
        QCOMPARE(TrimTrailingBlanks("  a b  "), QString("  a b"));
        QCOMPARE(TrimTrailingBlanks("   "), QString());
        QCOMPARE(TrimTrailingBlanks(""), QString());
        // Each byte becomes one character, the zero byte included, so converting back to Latin-1
        // gives the same four bytes.
        const QString text = ConvertBinaryStringToUnicode(QByteArray("\x50\x30\x00\xff", 4));
        QCOMPARE(text.size(), 4);
        QCOMPARE(text.toLatin1(), QByteArray("\x50\x30\x00\xff", 4));
        QCOMPARE(ConvertBinaryStringToUnicode({}), QString());
        // Lines split on CR LF or LF, blanks and quotes around a value go, a comma inside quotes
        // stays, and a quote left open ends at its line's end.
        QCOMPARE(ReadQCSetupFields("a\r\n \"b, c\" \r\n\"d\nlast"), (QStringList{"a", "b, c", "d", "last"}));
    }
};

// Runs the test object with its own application.
QTEST_MAIN(TestQcRecord)
#include "tst_qcrecord.moc"
