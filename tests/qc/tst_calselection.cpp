// The calibration file checked against the unit's serial number (the Calibration
// Selection File, its warning frame, the change through the simulated head) and the
// operator and shift lists of the test window.
#include "calfiles/frmCalFileRecall.h"
#include "link/frmSetupQColorimeter.h"
#include "link/modCommCode.h"
#include "link/modPublicVariables.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/MessageSink.h"
#include "qc/frmMultiPointMeasure.h"
#include "qc/modCalSelection.h"
#include "qc/modMultiPoint.h"
#include "qc/modOprShiftList.h"
#include "sim/SimHead.h"
#include "support/FileSizeLimit.h"
#include "support/LayoutCheck.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>
#include <memory>

namespace {
// Expected word for word after the change button is pressed; the text breaks its line with a bare
// CR, so the message keeps the "\r" inside it.
const QString kRetakeChanged = "Please retake the measurement. The record cannot be added to the database \rbecause "
                               "new cal file has been changed and new measurements need to be taken with the new cal file.";
// Expected when the warning frame is closed instead of continuing with the current file;
// continueRecordsAndCloseDoesNot checks that it is the only message on that path.
const QString kRetakeClosed = "Please retake the measurement. The record cannot be added to the database \rbecause the "
                              "cal file used was not the one matching the one made for the SN designated model.";

// Returns the combo box's item texts in index order, so a list's whole content and order are
// compared in one QCOMPARE; a box with no items gives an empty list.
QStringList Items(const QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}
} // namespace

// One head object lives through the whole run and is reset before each test, while each test
// builds its own window through Open and loses it in cleanup; every file the window reads or
// writes lies under the temporary folder root.
class TestCalSelection : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    // Holds the base path set in init; init deletes and recreates it, so no selection file or
    // operator list survives from one test to the next.
    QTemporaryDir root;
    std::unique_ptr<frmMultiPointMeasure> win;
    // Dereferences without a check: call it only after Open and before the window is reset.
    frmMultiPointMeasure& w() { return *win; }

    // The window is created, loaded and shown in that order; the tests clear the message sink
    // right after this call so that messages from loading are not counted.
    void Open()
    {
        win = std::make_unique<frmMultiPointMeasure>();
        w().Form_Load();
        w().show();
    }
    // Creates the selection folder before writing, since the file's path lies inside it; the bytes
    // are written exactly as given, line ends included.
    void SelectionFile(const QByteArray& bytes)
    {
        QDir().mkpath(CalibrationSelectionFolder());
        QVERIFY(WriteFileBytes(CalibrationSelectionFilePath(), bytes));
    }
    // Sets the serial box first so the window shows the same serial the check is given; the result
    // is true when the file in use is the one the selection file gives for the serial.
    bool Check(const QString& sn)
    {
        w().txtSN->setText(sn);
        return Check_SN_AgainstListAndDisplayMsgIfWrongCalFile(sn);
    }

private slots:
    // The locale is fixed to US English so the numbers and texts compared below use its formats;
    // the simulated head is made once here and deleted only in cleanupTestCase.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        head = new HeadOnComm1;
    }
    // The window goes before the head it talks through.
    void cleanupTestCase()
    {
        win.reset();
        delete head;
    }
    // Runs before every test: the head is reset and readied first, then the base path is pointed
    // at the temporary folder, and that folder is removed and rebuilt with its DataBase/Template
    // subfolder.
    void init()
    {
        head->reset();
        ReadyForColourReadings();
        gstrBaseFilePath = root.path();
        QDir(root.path()).removeRecursively();
        QDir().mkpath(root.path() + "/DataBase/Template");
        // File 0, operator Op1 and shift Sh1 are the state each test starts from; the lists the
        // window writes at a first start hold these same names.
        gintCalFileNo = 0;
        gvarOperator = "Op1";
        gstrShift = "Sh1";
        gintCalFileNoOnItsWay = -1;
    }
    void cleanup() { win.reset(); }

    // With no selection file, the check writes the new file's bytes and still fails for a serial
    // with no entry, though the file in use is 0, the number on the file's Default line.
    void aMissingFileIsWritten()
    {
        ScriptedMessageSink sink;
        Open();
        sink.clear();
        QVERIFY(!QFile::exists(CalibrationSelectionFilePath()));
        QVERIFY(!Check("12ABC9"));
        const QByteArray bytes = ReadFileBytes(CalibrationSelectionFilePath());
        QCOMPARE(bytes, NewCalibrationSelectionFileBytes());
        // Eighteen lines, each ending in CR LF, split on LF into nineteen pieces, the last one
        // empty.
        const QList<QByteArray> lines = bytes.split('\n');
        QCOMPARE(lines.size(), 19);   // 18 lines, each ending CR LF
        for (int i = 0; i < 18; ++i)
            QVERIFY(lines[i].endsWith('\r'));
        // Lines are indexed from 0: the tenth is an apostrophe and 33 dashes, the twelfth the
        // Default line, the seventeenth an asterisk pattern for file 95 and the eighteenth is
        // empty.
        QCOMPARE(lines[9], "'" + QByteArray(33, '-') + "\r");
        QCOMPARE(lines[11], QByteArray("Default; file 0\r"));
        QCOMPARE(lines[16], QByteArray("**DEFG****; file 95\r"));
        QCOMPARE(lines[17], QByteArray("\r"));
    }

    // Each row gives a serial, the file (empty meaning none is written beforehand), the file
    // number in use, whether the check passes, a part of the warning text, the change button's
    // caption and the exact messages.
    void theCheck_data()
    {
        QTest::addColumn<QString>("sn");
        QTest::addColumn<QByteArray>("file");   // empty: the file as written when missing
        QTest::addColumn<int>("inUse");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<QString>("warning");   // part of the warning label
        QTest::addColumn<QString>("caption");   // of the change button, empty: hidden
        QTest::addColumn<QStringList>("messages");
        // Serial 12ABC9 matches no entry of the new file, so with file 3 in use the warning offers
        // the Default number 0.
        QTest::newRow("no entry: the default") << "12ABC9" << QByteArray() << 3 << false
                                               << "do not match any Model" << "Change Cal File to DEFAULT File #0?"
                                               << QStringList{};
        QTest::newRow("listed and in use") << "1234ABC99" << QByteArray() << 0 << true << "" << "" << QStringList{};
        // The lower-case serial still matches the new file's pattern **DEFG****, which points to
        // file 95; the warning's text has two blanks before "number".
        QTest::newRow("lower case, another file") << "xxdefg1234" << QByteArray() << 3 << false
                                                  << "Please change the cal file to  number 95"
                                                  << "Change Cal File to File #95" << QStringList{};
        // A pattern of blanks before the semicolon matches the serial "anything", and file 7 is
        // the one in use, so the check passes without a warning.
        QTest::newRow("blanks before the semicolon") << "anything" << QByteArray("   ; file 7\r\n") << 7 << true << ""
                                                     << "" << QStringList{};
        // Of two Default lines the later one is taken (6 over 4); the apostrophe line after them
        // changes nothing.
        QTest::newRow("the later default wins")
            << "ZZZ" << QByteArray("Default; 4\r\ndefault; 6\r\n'x\r\n") << 0 << false << "do not match"
            << "Change Cal File to DEFAULT File #6?" << QStringList{};
        // Reading stops at the first matching entry, so ABC is sent to file 9 and the Default line
        // after it is never read.
        QTest::newRow("a default after the match is not read")
            << "ABC" << QByteArray("Default; 4\r\nABC; 9\r\nDEFAULT; 6\r\n") << 1 << false << "number 9"
            << "Change Cal File to File #9" << QStringList{};
        // A listed number of 100 is refused with a message, and the Default number 2 is taken in
        // its place; this file's lines end in LF alone.
        QTest::newRow("a listed 100")
            << "ABC" << QByteArray("Default; 2\r\nABC; 100\n") << 0 << false << "number 2" << "Change Cal File to File #2"
            << QStringList{"The listed cal file number in the Calibration Selection File '100' is not a valid number. "
                           "Changing it to default number '2'."};
        // An entry with no semicolon gives a warning without the change and continue buttons,
        // leaving only Close.
        QTest::newRow("no semicolon: only Close")
            << "ABCD" << QByteArray("ABC\r\n") << 3 << false << "there is no semicolon after it" << ""
            << QStringList{};
        // The comma splits the line into two entries; QRS matches the longer serial QRS1, and file
        // 5 is the one in use.
        QTest::newRow("a comma ends a field") << "QRS1" << QByteArray("QRS; 5,Default; 8\r\n") << 5 << true << "" << ""
                                              << QStringList{};
        // A serial shorter than the pattern does not match it, so the Default number 0 is offered.
        QTest::newRow("shorter serial than the pattern") << "AB" << QByteArray("**C; 1\r\n") << 0 << false
                                                         << "do not match" << "Change Cal File to DEFAULT File #0?"
                                                         << QStringList{};
    }
    // Without a file in the row, none is written and the check writes the new one itself; the file
    // number in use is set only once the window is loaded.
    void theCheck()
    {
        QFETCH(QString, sn);
        QFETCH(QByteArray, file);
        QFETCH(int, inUse);
        QFETCH(bool, passes);
        QFETCH(QString, warning);
        QFETCH(QString, caption);
        QFETCH(QStringList, messages);
        if (!file.isEmpty())
            SelectionFile(file);
        ScriptedMessageSink sink;
        Open();
        sink.clear();
        gintCalFileNo = inUse;
        QCOMPARE(Check(sn), passes);
        QCOMPARE(sink.texts(), messages);
        // The warning frame shows exactly when the check fails.
        QCOMPARE(w().FrameWarningCalFileNotProper->isVisible(), !passes);
        if (!passes) {
            // The label's whole text is printed if the row's part is not found in it.
            QVERIFY2(w().labelWarning->text().contains(warning), qPrintable(w().labelWarning->text()));
            QVERIFY(w().labelWarning->text().startsWith(
                "The 'Automatic Verify Cal File' is selected in the Data Logging Setup Menu. \r\r"));
            QVERIFY(w().labelWarning->text().endsWith("The Selection File is located in:\r" + CalibrationSelectionFolder()));
        }
        // The change and continue buttons show and hide together, and only when a caption is
        // expected.
        QCOMPARE(w().btnChangeCalFileToTheSN_IndicatedCalFile->isVisible(), !caption.isEmpty());
        QCOMPARE(w().btnContinueToUseCurrentCalFile->isVisible(), !caption.isEmpty());
        if (!caption.isEmpty())
            QCOMPARE(w().btnChangeCalFileToTheSN_IndicatedCalFile->text(), caption);
    }

    // A failing check while the warning already shows keeps the label's first text but takes the
    // new entry's number, 95, for the change button and for lngSN_IndicatedCalFileNo.
    void aSecondFailedCheckKeepsTheText()
    {
        ScriptedMessageSink sink;
        Open();
        sink.clear();
        gintCalFileNo = 3;
        QVERIFY(!Check("12ABC9"));
        const QString first = w().labelWarning->text();
        QVERIFY(!Check("xxdefg1234"));
        QCOMPARE(w().labelWarning->text(), first);
        QCOMPARE(w().btnChangeCalFileToTheSN_IndicatedCalFile->text(), QString("Change Cal File to File #95"));
        QCOMPARE(w().lngSN_IndicatedCalFileNo, 95L);
    }

    // Pressing the change button loads file 5 from the head: the window asks for it with D1 and
    // the file number, the name and white spec arrive from the head, and no D7 is sent.
    void changeThroughTheHead()
    {
        SimCalFile five;
        five.name = "Line five";
        five.whiteSpec = {90.5, 95.25, 103.75, 0.004, 4.5};
        // The file's white spec has 95.25 as its second value, which gC[2] is compared with below.
        head->sim().setUserFile(5, five);
        SelectionFile("ABC; 5\r\n");
        ScriptedMessageSink sink;
        Open();
        sink.clear();
        gintCalFileNo = 2;
        head->sim().clearMessages();
        QVERIFY(!Check("ABC"));
        w().btnChangeCalFileToTheSN_IndicatedCalFile->click();
        QCOMPARE(sink.texts(), QStringList{kRetakeChanged});
        QVERIFY(!w().FrameWarningCalFileNotProper->isVisible());
        // The name arrives from the head after the click, so it is awaited; only its first nine
        // characters are compared.
        QTRY_COMPARE(gstrCalFileName.left(9), QString("Line five"));
        const QList<QByteArray> sent = head->sim().messages();
        const qsizetype d1 = sent.indexOf(QByteArray("D1\r"));
        QVERIFY(d1 >= 0);
        // The message right after D1 must be exactly one byte of value 5 and a CR, the number of
        // the file asked for.
        QCOMPARE(sent.value(d1 + 1), QByteArray("\x05\r", 2));
        QVERIFY(!head->sim().commands().contains("D7"));
        QCOMPARE(gintCalFileNo, 5);
        QCOMPARE(gC[2], 95.25);
        // The retake message is the only message of the whole change.
        QCOMPARE(sink.count(), 1);
    }

    // Rows where the change does not reach a new user file: file 0 is taken as the factory
    // default, 94 is refused as outside 1 to 93, file 5 is asked of a silent head, and a Default
    // of 100 is refused as outside 0 to 96.
    void changeRefusedOrToTheDefault_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("file 0: factory default") << QByteArray("ABC; 0\r\n") << false << QStringList{kRetakeChanged};
        QTest::newRow("file 94") << QByteArray("ABC; 94\r\n") << false
                                 << QStringList{kRetakeChanged, "Please Enter a Matrix Number 1 to 93"};
        QTest::newRow("file 5, the head silent") << QByteArray("ABC; 5\r\n") << true << QStringList{kRetakeChanged};
        QTest::newRow("a default of 100") << QByteArray("Default; 100\r\n") << false
                                          << QStringList{kRetakeChanged, "Please Select a Matrix Number 0 to 96"};
    }
    // Each row starts from file 3 in use and serial ABC, which fails the check; the head goes
    // silent only after the check, so the check itself still gets its replies.
    void changeRefusedOrToTheDefault()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, silent);
        QFETCH(QStringList, messages);
        SelectionFile(file);
        ScriptedMessageSink sink;
        Open();
        sink.clear();
        gintCalFileNo = 3;
        geXYZ_AveragingType = 2;
        head->sim().clearMessages();
        QVERIFY(!Check("ABC"));
        head->sim().setSilent(silent);
        w().btnChangeCalFileToTheSN_IndicatedCalFile->click();
        // Half a second for the change to run before the messages and commands are read.
        RunFor(500);
        // The file request waits for the reading the silent head still owes, or its time.
        if (silent)
            QTRY_VERIFY_WITH_TIMEOUT(head->sim().commands().endsWith(QByteArray("D1")), 10000);
        // The head speaks again before the comparisons, so the rest of the test and the next one
        // get replies.
        head->sim().setSilent(false);
        QCOMPARE(sink.texts(), messages);
        QVERIFY(!head->sim().commands().contains("D7"));
        // Only the file-0 row ends in the default file, whose name is kept padded with blanks.
        const bool toDefault = file.startsWith("ABC; 0");
        if (toDefault)
            QCOMPARE(gstrCalFileName, QString("Default LCD file      "));
        // For file 94 and for the silent head, D1 is the last command sent, with nothing after it.
        if (file.contains("94") || silent)
            QVERIFY(head->sim().commands().endsWith(QByteArray("D1")));
        // Only a change that happened counts: otherwise file 3 stays in use and the next
        // check of the unit warns again.
        QCOMPARE(gintCalFileNo, toDefault ? 0 : 3);
        if (!toDefault) {
            sink.clear();
            QVERIFY(!Check("ABC"));
            QVERIFY(w().FrameWarningCalFileNotProper->isVisible());
        }
    }

    // Clicking either the operator box or the shift box opens the setup window modally; the hook
    // sees it as the open setup instance and closes it, and afterwards no instance is left.
    void theOprAndShiftBoxesOpenTheSetUp()
    {
        ScriptedMessageSink sink;
        Open();
        for (QLineEdit* box : {w().txtOpr, w().txtShift}) {
            bool seen = false;
            // Registered for each box before its click, so each click is checked on its own.
            OnNextModal([&](QWidget* top) {
                seen = top == frmSetupQColorimeter::Instance() && gbooFrmSetupQColorimeterIsOpen;
                top->close();
            });
            QTest::mouseClick(box, Qt::LeftButton);
            QVERIFY2(seen, qPrintable(box->objectName()));
            QVERIFY(!frmSetupQColorimeter::Instance());
        }
    }

    // Runs twice with file 5 listed for ABC and file 2 in use, once pressing Continue and once
    // Close, each time with a fresh database file, a fresh window and a completed one-point,
    // one-spec test ready to record.
    void continueRecordsAndCloseDoesNot()
    {
        SelectionFile("ABC; 5\r\n");
        ScriptedMessageSink sink;
        for (const bool proceed : {true, false}) {
            QFile::remove(QcLiveDataBasePath());
            gintMultiSpecQty = 1;
            gintMultiPoints = 1;
            // A row of six from index 0: D65's white X, Y and Z, then an xy tolerance of 0.01 and
            // a Y tolerance of 10.
            gdouMultiSpec[1] = {0, 95.05, 100, 108.91, 0.01, 10};
            // 303.96 is 95.05 + 100 + 108.91, so these are D65's x and y.
            gdouMultiPt_xu[1][1] = 95.05 / 303.96;
            gdouMultiPt_yv[1][1] = 100 / 303.96;
            gdouMultiPt_L[1][1] = 100;
            gintMultiPtStatus[1][1] = 1;
            Open();
            sink.clear();
        sink.clear();
            // Yes turns on the serial check, which the Add button then runs; the No button at the
            // end turns it off again.
            w().btnYesCheckCalFileBasedOnSN->click();
            QVERIFY(w().CheckCalFileBasedOnSN());
            gintCalFileNo = 2;
            w().txtSN->setText("ABC");
            w().txtMultiSpec1->setText("OK");
            sink.clear();
            w().btnAddTestToRecord_Click();
            // The add runs the check, which fails for ABC with file 2 in use and shows the warning
            // before anything is recorded.
            QVERIFY(w().FrameWarningCalFileNotProper->isVisible());
            (proceed ? w().btnContinueToUseCurrentCalFile : w().btnCloseWarning)->click();
            QVERIFY(!w().FrameWarningCalFileNotProper->isVisible());
            QVERIFY(!w().btnChangeCalFileToTheSN_IndicatedCalFile->isVisible());
            // A separate connection counts the rows: Continue records the test, while Close
            // records nothing and asks for a retake.
            QcDataBase db("test-count");
            QVERIFY(db.Attach(QcLiveDataBasePath()));
            QCOMPARE(db.RowCount(), proceed ? 1 : 0);
            db.Park();
            QCOMPARE(sink.texts(), proceed ? QStringList{} : QStringList{kRetakeClosed});
            w().btnNoCheckCalFileBasedOnSN->click();
            QVERIFY(!w().CheckCalFileBasedOnSN());
            win.reset();
        }
    }

    // Fields are split at CR LF, at LF alone and at commas, with leading blanks dropped; a quoted
    // field keeps its comma and loses the text after its closing quote; empty lines stay as empty
    // fields, a last line with no line end is kept, and a final line end adds no empty field.
    void fieldsAndNumbers_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("CR LF and LF alone") << QByteArray("a; 1\r\n  b; 2\nc") << QStringList{"a; 1", "b; 2", "c"};
        QTest::newRow("a comma cuts a line") << QByteArray("x; 1,y; 2\r\n") << QStringList{"x; 1", "y; 2"};
        QTest::newRow("a quoted field") << QByteArray("\"q, r\" tail,s\r\n") << QStringList{"q, r", "s"};
        QTest::newRow("an empty line") << QByteArray("\r\n\r\nz") << QStringList{"", "", "z"};
        QTest::newRow("no line end") << QByteArray("only") << QStringList{"only"};
    }
    void fieldsAndNumbers()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, fields);
        QCOMPARE(CalibrationSelectionFields(bytes), fields);
        // After the semicolon, blanks and letters are skipped and the digits joined ("1 2" gives
        // 12); a fraction is rounded half to even (2.5 to 2, 3.5 to 4); no digits or no semicolon
        // give 0, and an overlong number gives 100000.
        const struct {
            const char* line;
            long number;
        } numbers[] = {{"A; file 95", 95}, {"A;1 2", 12}, {"A; 2.5", 2}, {"A; 3.5", 4}, {"A; none", 0}, {"A", 0},
                       {"A; 99999999999999999999", 100000}};
        for (const auto& n : numbers)
            QCOMPARE(ExtractCalibrationSelectionFileNumber(n.line), n.number);
        // Accepted are Default, default and DEFAULT at the start, and DEFAULT after one other
        // character; refused are mixed case and Default after two characters.
        QVERIFY(IsDefaultLine("Default; file 0") && IsDefaultLine("default") && IsDefaultLine("DEFAULT")
                && IsDefaultLine("xDEFAULT") && !IsDefaultLine("DeFault") && !IsDefaultLine("xxDefault"));
    }

    // Three files far from the expected form are each used as the selection file and as the
    // operator list: 70000 bytes of varied non-text values, 3 MiB of one letter and 2 MiB of line
    // feeds; the test asks only that reading them returns.
    void hostileFilesAreReadWithinBounds()
    {
        ScriptedMessageSink sink;
        Open();
        sink.clear();
        QByteArray binary;
        for (int i = 0; i < 70000; ++i)
            binary += char(i * 7);
        for (const QByteArray& bytes : {binary, QByteArray(3 << 20, 'A'), QByteArray(2 << 20, '\n')}) {
            SelectionFile(bytes);
            Check("ABC");
            // Hides the warning so that each pass's check starts with the frame closed.
            w().HideCalFileWarningFrame();
            QVERIFY(WriteFileBytes(OperatorListPath(), bytes));
            w().LoadOperatorAndShiftLists();
        }
    }

    // --- operator and shift lists ---

    void theListsAtAFirstStart()
    {
        // At a first start both lists are written with a tab after each name and CR LF at the end;
        // the operator file holds Op2 before Op1, while the box shows them sorted with Op1
        // current.
        ScriptedMessageSink sink;
        Open();
        sink.clear();
        QCOMPARE(ReadFileBytes(OperatorListPath()), QByteArray("Op2\tOp1\t\r\n"));
        QCOMPARE(ReadFileBytes(ShiftListPath()), QByteArray("Sh1\tSh2\t\r\n"));
        QCOMPARE(Items(w().cmbOprName), QStringList({"Op1", "Op2"}));
        QCOMPARE(Items(w().cmbShiftName), QStringList({"Sh1", "Sh2"}));
        QCOMPARE(w().cmbOprName->currentText(), QString("Op1"));
        w().cmbOprName->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, so the signal is emitted by hand as a user's
        // choice would emit it; that choice sets the operator and its text box.
        emit w().cmbOprName->activated(1);
        QCOMPARE(gvarOperator, QString("Op2"));
        QCOMPARE(w().txtOpr->text(), QString("Op2"));
        QCOMPARE(sink.count(), 0);
    }

    // Each of the four bad names, pressed on all four buttons, gives the same length message, 16
    // in all; the tab and comma names are three characters long and are still refused.
    void addAndDelete()
    {
        ScriptedMessageSink sink;
        Open();
        sink.clear();
        w().btnEditOprShiftList->click();
        QVERIFY(w().frmAddNew->isVisible());
        QCOMPARE(w().txtAddNewOpr->text(), QString("Op1"));
        const QString tooLong = "The Name Must Be 1 to 3 Letters Long";
        for (const QString& bad : {QString("ABCD"), QString(), QString("A\tB"), QString("A,B")}) {
            w().txtAddNewOpr->setText(bad);
            w().txtAddNewShift->setText(bad);
            for (QPushButton* b : {w().btnAddOpr, w().btnDeleteOpr, w().btnAddShift, w().btnDeleteShift})
                b->click();
        }
        QCOMPARE(sink.count(), 16);
        QCOMPARE(sink.countContaining(tooLong), 16);
        sink.clear();
        // The added AB is kept padded to three characters, and a second add of AB is refused as
        // existing, as is Op2; deleting Zz is refused as absent.
        w().txtAddNewOpr->setText("AB");
        w().btnAddOpr->click();
        w().btnAddOpr->click();
        w().txtAddNewOpr->setText("Op2");
        w().btnAddOpr->click();
        w().txtAddNewOpr->setText("Zz");
        w().btnDeleteOpr->click();
        QCOMPARE(sink.texts(), QStringList({"That name already exists in the Operator List",
                                            "That name already exists in the Operator List",
                                            "That name does not exist in the Operator List"}));
        QCOMPARE(Items(w().cmbOprName), QStringList({"Op1", "Op2", "AB "}));
        sink.clear();
        // Deleting Sh1 puts the remaining Sh2 in the box; deleting that one too is refused because
        // it is the last item, and the current shift stays Sh1.
        w().txtAddNewShift->setText("Sh1");
        w().btnDeleteShift->click();
        QCOMPARE(w().txtAddNewShift->text(), QString("Sh2"));
        w().txtAddNewShift->setText("Sh2");
        w().btnDeleteShift->click();
        QCOMPARE(sink.texts(), QStringList{"The list must have at least one item in it."});
        QCOMPARE(gstrShift, QString("Sh1"));
        // Closing writes both lists in the box's order, with a tab after each name and CR LF at
        // the end.
        w().close();
        QCOMPARE(ReadFileBytes(OperatorListPath()), QByteArray("Op1\tOp2\tAB \t\r\n"));
        QCOMPARE(ReadFileBytes(ShiftListPath()), QByteArray("Sh2\t\r\n"));
    }

    // The entry count is the text's length divided by four, and the names are then taken between
    // tabs: twelve characters give three names, sorted with capitals first.
    void listFilesAsFound()
    {
        ScriptedMessageSink sink;
        QVERIFY(WriteFileBytes(OperatorListPath(), "zz1\tAA2\tqq3\t\r\n"));   // 12 characters, sorted on reading
        QVERIFY(WriteFileBytes(ShiftListPath(), "ab\tcd\te,fgh\t\r\n"));       // the comma ends the field
        Open();
        sink.clear();
        QCOMPARE(Items(w().cmbOprName), QStringList({"AA2", "qq3", "zz1"}));
        QCOMPARE(Items(w().cmbShiftName), QStringList({"ab"}));   // "ab\tcd\te": 7 / 4 = 1
        // "ab\tcd\tefg" is 10 characters, so 10 / 4 = 2 names are taken and efg is dropped.
        QVERIFY(WriteFileBytes(OperatorListPath(), "ab\tcd\tefg\r\n"));   // 10 characters: two entries
        w().LoadOperatorAndShiftLists();
        QCOMPARE(Items(w().cmbOprName), QStringList({"ab", "cd"}));
        // Wrong lengths are still written, each told once.
        w().txtAddNewOpr->setText("X");
        w().btnAddOpr->click();
        // Closing writes the list with X padded to three characters; ab and cd, two characters
        // each, bring one message each.
        w().close();
        QCOMPARE(sink.texts(), QStringList({"wrong length name in Opr list", "wrong length name in Opr list"}));
        QCOMPARE(ReadFileBytes(OperatorListPath()), QByteArray("ab\tcd\tX  \t\r\n"));
    }

    // The operator list and the selection file under a full disk: the earlier file keeps
    // every byte (a new one is not left cut), the message names the file and the system's
    // reason, and with room again the file is written whole.
    void aFullDiskLeavesTheFilesWhole_data()
    {
        // True checks the operator list, false the selection file.
        QTest::addColumn<bool>("list");
        QTest::newRow("operator list") << true;
        QTest::newRow("selection file") << false;
    }
    void aFullDiskLeavesTheFilesWhole()
    {
        QFETCH(bool, list);
        ScriptedMessageSink sink;
        Open();
        sink.clear();
        const QString path = list ? OperatorListPath() : CalibrationSelectionFilePath();
        const QByteArray earlier = ReadFileBytes(path);
        // The operator list exists once the window has opened; the selection file does not.
        QCOMPARE(earlier.isEmpty(), !list);
        // A list write adds the item New and saves; a selection write happens through a check with
        // no file present.
        const auto write = [this, list] {
            if (list) {
                w().cmbOprName->addItem("New");
                w().SaveOperatorListFile();
            } else {
                Check("12ABC9");
            }
        };
        {
            // The limit lets the file grow only two bytes past its earlier size, and it holds only
            // inside this block.
            FileSizeLimit full(earlier.size() + 2);
            write();
        }
        QCOMPARE(ReadFileBytes(path), earlier);
        // The selection file, absent before, is still absent.
        QCOMPARE(QFileInfo::exists(path), list);
        QVERIFY2(sink.texts().join('|').contains(path + ": " + FileSizeLimit::Reason()), qPrintable(sink.texts().join('|')));
        sink.clear();
        // Written again with room: the list now holds New twice, both added items being saved, and
        // the selection file gets the new file's bytes.
        write();
        const QByteArray after = ReadFileBytes(path);
        QCOMPARE(after, list ? QByteArray("Op1\tOp2\tNew\tNew\t\r\n") : NewCalibrationSelectionFileBytes());
        QVERIFY2(sink.texts().join('|').indexOf(FileSizeLimit::Reason()) < 0, qPrintable(sink.texts().join('|')));
    }

    // The main window, the setup frame, the lists frame and the warning frame are each checked for
    // overlapping widgets and cut captions, and screenshots are saved to the temporary folder.
    void theFramesLookRight()
    {
        ScriptedMessageSink sink;
        Open();
        sink.clear();
        RunFor(20);
        QStringList found = OverlapsAndCutCaptions(&w(), {});
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
        w().mnuSetupMultiPoint->trigger();
        found = OverlapsAndCutCaptions(w().frameMultiPointSetup, {});
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
        QVERIFY(w().LabelCalSelectionFolder->text().endsWith("/CalibrationSelectionFile"));
        w().grab().save(QDir::tempPath() + "/multipoint_setup.png");
        w().btnCloseMultiPointSetup->click();
        w().btnEditOprShiftList->click();
        found = OverlapsAndCutCaptions(w().frmAddNew, {});
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
        w().grab().save(QDir::tempPath() + "/multipoint_lists.png");
        // File 3 in use and a serial listed for 95 in the new file bring up the warning with its
        // buttons.
        gintCalFileNo = 3;
        Check("xxdefg1234");
        found = OverlapsAndCutCaptions(w().FrameWarningCalFileNotProper, {});
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
        // The warning frame must lie wholly inside the window.
        QVERIFY(w().rect().contains(w().FrameWarningCalFileNotProper->geometry()));
        w().grab().save(QDir::tempPath() + "/multipoint_calwarning.png");
    }
};

// Provides main(), which runs every test slot of TestCalSelection.
QTEST_MAIN(TestCalSelection)
#include "tst_calselection.moc"
