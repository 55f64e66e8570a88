// The save window against the simulated head: number and name checks, the record packed
// and stored with "D9" and the user-file frame, the recall of the stored file, the slot
// list from "D7", the factory auto-save buttons, and a head that falls silent mid-store.
#include "calfiles/frmCalFileRecall.h"
#include "calfiles/frmCalFileSaveAs.h"
#include "calfiles/frmCalFileEditMakeWhiteSpec.h"
#include "calfiles/modFlashWriteFrame.h"
#include "calmake/FormCalFileMakeGeneral.h"
#include "colour/frmKelvinCalculator.h"
#include "colour/modKelvin_calcs.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "link/modQfloat.h"
#include "link/modSN_Recognize.h"
#include "link/modUserCalRecord.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "platform/MessageSink.h"
#include "sim/SimHead.h"
#include "support/HeadNumbers.h"
#include "support/LayoutCheck.h"
#include "support/TestSupport.h"

#include <QLocale>
#include <QtTest>
#include <cmath>
#include <memory>

namespace {

// Drives the calibration-file save window against a simulated head and checks the records and
// frames the head receives. In init, the program's globals are set to a file in use (number 4,
// matrices kA and kB, spec kSpec). Each test opens the window, which asks the head for its slot
// names, then fills in a number and name and presses Store or an auto-save button. A store sends
// D9, then the user-file frame holding the packed 128-byte record; on success the program reports
// it, makes the stored file the one in use and recalls it. Other tests cover refusals that send no
// D9, the slot list, silent or late replies, and replies arriving after the window has gone.
const CalMatrix kA = Mat({1.02, 0.011, -0.003, 0.005, 0.98, 0.002, -0.001, 0.017, 1.07});
const CalMatrix kB = Mat({3.2, -1.5, -0.5, -0.97, 1.88, 0.04, 0.056, -0.2, 1.057});
// The leading 0 fills index 0, which RecordOfFileInUse skips; the record takes entries 1 to 5.
const WhiteSpecRecord kSpec{0, 90.5, 95.25, 103.75, 0.004, 4.5};
// The success text of a store; tests expect it once, or not at all for a failed store or a
// single-type auto-save.
const QString kStored = QStringLiteral("Successfully Written to Flash in the Colorimeter Head.");

// The record the head should hold for the file in use stored under a name: its matrices and
// spec, no measured values.
QByteArray RecordOfFileInUse(const QString& name, const QString& multiSpec = QString())
{
    // The record holds kB as its rgb matrix and kA as its correction, both read from index 1, plus
    // kSpec's five values; measured values stay at their defaults.
    UserRecordValues r;
    r.name = name;
    r.multiSpecName = multiSpec;
    for (int k = 0; k < 5; ++k)
        r.spec[k] = kSpec[k + 1];
    for (int k = 0; k < 9; ++k) {
        r.rgb[k] = kB[k + 1];
        r.correction[k] = kA[k + 1];
    }
    return UserRecordBytes(r);
}

int D9Count(SimHead& sim) { return CountOf(sim.commands(), "D9"); }

// A maker run's readings waiting to become a matrix, the reference being them times 1.1.
CalTargetXYZSet HoldNewReadings()
{
    // Index 0 is unused; the twelve readings are indices 1 to 12.
    const CalTargetXYZSet measured{0, 41, 21, 2, 36, 71, 12, 18, 7, 95, 95, 100, 108};
    gMeasured = measured;
    for (int i = 1; i <= 12; ++i)
        gRef[i] = 1.1 * measured[i];
    gbooMakeNewMatrixFromMeas = true;
    return measured;
}

} // namespace

class TestSaveCalFile : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    std::unique_ptr<frmCalFileSaveAs> win;
    SimHead& sim() { return head->sim(); }

    // The window loaded and shown, with the head's list in it.
    frmCalFileSaveAs& Open()
    {
        win = std::make_unique<frmCalFileSaveAs>();
        win->Form_Load();
        win->show();
        // A missing list only warns; the test goes on and fails on its own checks.
        if (!QTest::qWaitFor([this] { return win->booNamesListFilled && !gbooWaitingForClmtrReply; }, 5000))
            qWarning("no name list");
        // The name-list traffic is cleared so each test sees only its store's commands.
        sim().clearMessages();
        return *win;
    }
    // Waits until the link is idle and nothing more is due (the recall's own list request).
    void WaitLinkIdle()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!gbooWaitingForClmtrReply, 5000);
        // After a store, the recall sends its own list request a little later; 900 ms lets it
        // start before the second wait for idle.
        RunFor(900);
        QTRY_VERIFY_WITH_TIMEOUT(!gbooWaitingForClmtrReply, 5000);
    }

private slots:
    void initTestCase()
    {
        // C locale, so numbers typed into the boxes and shown in the list use a dot and no
        // grouping.
        QLocale::setDefault(QLocale::c());
        head = new HeadOnComm1;
        InitColorimetryTables();
    }
    void cleanupTestCase()
    {
        win.reset();
        delete head;
    }
    void init()
    {
        head->reset();
        gbooFactoryMenusVisible = false;
        geOlvanAutoSelectCalDisplayType = 12;
        gbooContinuousMeasure = false;
        gbooMatrixLoaded = true;
        gbooMakeNewMatrixFromMeas = false;
        gbooNewCalFileSpecFromEditor = false;
        gbooCalFileStoredSoNextRunIsQC = false;
        gstrMakerName = "Olvan";
        // Padded to 20 characters; it shows as row 0 of the slot list.
        gstrFactoryCalFileName = "Olvan LCD file      ";
        gstrStartupString = "Q-10   A00012345v01.12aA";
        geXYZ_AveragingType = 2;
        gstrTenUserColorMatrixNames = QString(200, ' ');
        // File 4 under this 16-character name is the file in use that a plain store copies; the
        // window opens showing " 4" and "Panel In Use".
        gintCalFileNo = 4;
        gstrCalFileName = "Panel In Use    ";
        gintMultiSpecQty = 0;
        // These are the matrices and spec that RecordOfFileInUse expects a store to send.
        gA = kA;
        gB = kB;
        gC = kSpec;
        // Set to 7 so a test can see them cleared after a store.
        gMeasured.fill(7);
        gMeasuredFromHead.fill(7);
        geToleranceMode = geCalFileToleranceMode = geNewCalFileToleranceMode = 0;
        geColorOrMonoDisplayTypeForCal = 1;
    }
    void cleanup()
    {
        if (win && gbooFrmCalFileSaveAsIsOpen)
            win->close();
        win.reset();
        // The recall window is one instance that outlives each test, so it is rejected if a test
        // left it open.
        if (gbooFrmCalFileRecallIsOpen)
            frmCalFileRecallInstance().reject();
        // Silence, pacing and link state set by a test are undone so the next test starts with a
        // prompt head.
        sim().setUserFileStoreSilence(SimHead::StoreSilence::None);
        sim().setPacing(false);
        ResetLinkState();
    }

    // Copy from the recall window: "12.7" stores into file 12, which becomes the file in use.
    void copyFromRecallWindowStoresAndRecalls()
    {
        ScriptedMessageSink sink;
        frmCalFileRecall& recall = frmCalFileRecallInstance();
        // The recall window loads its 96 names first; the log is then cleared so any D9 below is
        // the store's.
        QTRY_VERIFY_WITH_TIMEOUT(gboo96NamesListed && !gbooWaitingForClmtrReply, 5000);
        sim().clearMessages();
        bool shown = false;
        // The save window opens modally from the copy button, so it is handled here while it is
        // up.
        OnNextModal([&](QWidget* w) {
            auto* save = qobject_cast<frmCalFileSaveAs*>(w);
            shown = save != nullptr;
            if (!save)
                return;
            (void)QTest::qWaitFor([save] { return save->booNamesListFilled && !gbooWaitingForClmtrReply; }, 5000);
            QCOMPARE(save->txtStoreFileName->text(), QString("Panel In Use"));
            QCOMPARE(save->txtStoreFileNo->text(), QString(" 4"));
            // 97 rows: slots 0 to 96.
            QCOMPARE(save->lstMatrixCal->count(), 97);
            save->txtStoreFileNo->setText("12.7");
            save->txtStoreFileName->setText("Copy A");
            save->btnStoreOK->click();
        });
        recall.btnCopyCurrentMatrixToNewMatrix->click();
        QVERIFY(shown);
        QVERIFY(!gbooFrmCalFileSaveAsIsOpen);
        QCOMPARE(sink.texts(), QStringList{kStored});
        const QByteArray record = RecordOfFileInUse("Copy A");
        // The head's file 12 holds the file in use's record under the new name.
        QCOMPARE(sim().userFile(12).toHex(), record.toHex());
        WaitLinkIdle();
        const int d9 = int(sim().commands().indexOf("D9"));
        QVERIFY(d9 >= 0);
        QVERIFY(d9 + 1 < sim().messages().size());
        // The frame after D9 is the store prefix, the file number as one byte (0x0c for 12), the
        // record in parentheses and a carriage return.
        QCOMPARE(sim().messages().at(d9 + 1).toHex(), (QByteArray(UserFileStorePrefix) + '\x0c' + '(' + record + ")\r").toHex());
        QCOMPARE(gintCalFileNo, 12);
        QCOMPARE(gstrCalFileName.left(16), QString("Copy A          "));
        // After the recall, gA matches kA only to within 1e-3.
        for (int k = 1; k <= 9; ++k)
            QVERIFY(std::fabs(gA[k] - kA[k]) < 1e-3);
        QCOMPARE(gA_FormerMatrixFromHead, kA);
        // Measured values are cleared and the QC flag is set, so the next run on this file is a
        // check.
        QCOMPARE(gMeasured, CalTargetXYZSet{});
        QCOMPARE(gMeasuredFromHead, CalTargetXYZSet{});
        QVERIFY(gbooCalFileStoredSoNextRunIsQC);
    }

    void refusals_data()
    {
        QTest::addColumn<bool>("factory");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("messages");
        // Each row's messages are the sink's texts in order.
        const QString again = "Please Enter a New File Number.";
        QTest::newRow("5") << false << "5" << "A" << QStringList{"File Number 5 is reserved for TVL LED Backlit display.\r" + again};
        QTest::newRow("1") << false << "1" << "A" << QStringList{again};
        QTest::newRow("91") << false << "91"
                            << "A" << QStringList{"File Numbers 1 and 91 - 96 are reserved for factory calibrations.\r" + again};
        QTest::newRow("junk number") << false << "abc" << "A" << QStringList{again};
        // A number too large for an integer is refused like junk.
        QTest::newRow("huge number") << true << "1e300" << "A" << QStringList{again};
        QTest::newRow("97 in factory mode") << true << "97" << "A" << QStringList{again};
        QTest::newRow("93 in factory mode") << true << "93" << "A"
                                            << QStringList{"Matrix Number is out of range.. exiting routine"};
        QTest::newRow("0 in factory mode") << true << "0" << "A"
                                           << QStringList{"Matrix Number is out of range.. exiting routine"};
        // Outside factory mode "Blank" and "Empty" are refused as names; blankNameInFactoryMode
        // shows factory mode accepts "Blank".
        QTest::newRow("Blank") << false << "20" << "Blank" << QStringList{"Please Enter a Valid Matrix Name"};
        QTest::newRow("Empty") << false << "20" << "Empty" << QStringList{"Please Enter a Valid Matrix Name"};
        QTest::newRow("empty name") << false << "20" << "" << QStringList{"Please Enter a Valid Matrix Name"};
        QTest::newRow("empty name, factory") << true << "20" << "" << QStringList{"Please Enter a Valid Matrix Name"};
        // A name with an accented letter fails the packing and gives both messages in this order.
        QTest::newRow("accented name") << false << "20" << QString::fromUtf8("Caf\u00e9")
                                       << QStringList{"Bad matrix name conversion. Exiting PackUserMatrix",
                                                      "Matrix did not pack to 128 length"};
    }
    void refusals()
    {
        QFETCH(bool, factory);
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QStringList, messages);
        gbooFactoryMenusVisible = factory;
        ScriptedMessageSink sink;
        frmCalFileSaveAs& w = Open();
        w.txtStoreFileNo->setText(number);
        w.txtStoreFileName->setText(name);
        w.btnStoreOK->click();
        // 200 ms gives any stray command time to reach the head before D9 is counted.
        RunFor(200);
        QCOMPARE(sink.texts(), messages);
        QCOMPARE(D9Count(sim()), 0);
        // Every refusal leaves the window open for another try.
        QVERIFY(gbooFrmCalFileSaveAsIsOpen);
    }

    // "Blank" is a name in factory mode; outside it the file number 20 was the only thing wrong.
    void blankNameInFactoryMode()
    {
        gbooFactoryMenusVisible = true;
        ScriptedMessageSink sink;
        frmCalFileSaveAs& w = Open();
        w.txtStoreFileNo->setText("20");
        w.txtStoreFileName->setText("Blank");
        w.btnStoreOK->click();
        QTRY_VERIFY_WITH_TIMEOUT(!gbooFrmCalFileSaveAsIsOpen, 5000);
        // The record is stored under "Blank" and the window closes on success.
        QCOMPARE(sim().userFile(20).toHex(), RecordOfFileInUse("Blank").toHex());
        QCOMPARE(sink.texts(), QStringList{kStored});
        WaitLinkIdle();
    }

    // A store that stops after the matrix was made keeps it a new matrix: the next Store makes
    // it again instead of storing the file in use.
    void stoppedStoreKeepsTheNewMatrix()
    {
        ScriptedMessageSink sink;
        const CalTargetXYZSet measured = HoldNewReadings();
        frmCalFileSaveAs& w = Open();
        w.txtStoreFileNo->setText("20");
        w.txtStoreFileName->setText(QString::fromUtf8("Caf\u00e9"));
        w.btnStoreOK->click();
        // The first store makes the matrix from the readings and then fails on the name; the flag
        // must still mark the matrix as new.
        QCOMPARE(sink.texts().last(), QString("Matrix did not pack to 128 length"));
        QVERIFY(gbooMakeNewMatrixFromMeas);
        w.txtStoreFileName->setText("Cafe");
        w.btnStoreOK->click();
        QTRY_VERIFY_WITH_TIMEOUT(!gbooFrmCalFileSaveAsIsOpen, 5000);
        QVERIFY(!gbooMakeNewMatrixFromMeas);
        const QByteArray stored = sim().userFile(20);
        // Record bytes 23 to 58 hold the twelve readings at three bytes each, in the head's float
        // form.
        QCOMPARE(stored.mid(23, 36).toHex(), [&] {
            QByteArray m;
            for (int i = 1; i <= 12; ++i)
                m += HeadFloat3Bytes(measured[i]);
            return m.toHex();
        }());
        // The computed matrix, the reference being the unit's readings times 1.1.
        for (int k = 1; k <= 9; ++k)
            QVERIFY(std::fabs(UserRecordValue(stored, 26 + k) - (k == 1 || k == 5 || k == 9 ? 1.1 : 0.0)) < 2e-3);
        WaitLinkIdle();
    }

    void slotListRowsAndSelection()
    {
        ScriptedMessageSink sink;
        // Only the first name is set; until the head's list arrives, slots 2 to 12 show only their
        // numbers.
        gstrTenUserColorMatrixNames = QString("First File      ").leftJustified(200, ' ');
        SimCalFile f;
        f.name = "Blanking Test";
        sim().setUserFile(3, f);
        f.name = "Twelve";
        f.multiSpecName = "M2";
        sim().setUserFile(12, f);
        f.name = "Far";
        f.multiSpecName.clear();
        sim().setUserFile(95, f);
        sim().setPacing(true);   // about two seconds for the list
        win = std::make_unique<frmCalFileSaveAs>();
        win->Form_Load();
        win->show();
        frmCalFileSaveAs& w = *win;
        // Before the head answers, the list holds the 13 preliminary rows 0 to 12.
        QCOMPARE(w.lstMatrixCal->count(), 13);
        QCOMPARE(w.lstMatrixCal->item(1)->text(), QString("1  First File      "));
        QCOMPARE(w.lstMatrixCal->item(12)->text(), QString("12"));
        QVERIFY(w.pbrMatrixLoad->isVisible());
        QList<int> seen;
        (void)QTest::qWaitFor([&] {
            seen << w.pbrMatrixLoad->value();
            return w.booNamesListFilled;
        }, 8000);
        QVERIFY(w.booNamesListFilled);
        QVERIFY(std::any_of(seen.begin(), seen.end(), [](int v) { return v > 10 && v < 90; }));
        QVERIFY(!w.pbrMatrixLoad->isVisible());
        QCOMPARE(w.lstMatrixCal->count(), 97);
        QCOMPARE(w.lstMatrixCal->item(0)->text(), QString("0   Olvan LCD file      "));
        // A file with a multi-spec name shows it after a dash, padded to the column.
        QCOMPARE(w.lstMatrixCal->item(12)->text(), QString("12  Twelve          -M2  "));
        QCOMPARE(w.lstMatrixCal->item(95)->text(), QString("95  Far             "));
        // An unset slot reads "Blank".
        QCOMPARE(w.lstMatrixCal->item(96)->text(), QString("96  Blank"));
        w.lstMatrixCal->setCurrentRow(12);
        QCOMPARE(w.txtStoreFileNo->text(), QString("12"));
        // Choosing a row copies its number and the row's text after the number into the boxes.
        QCOMPARE(w.txtStoreFileName->text(), QString(" Twelve          -M2  "));
        w.txtMultSpecName->setText("Q");
        w.lstMatrixCal->setCurrentRow(3);
        QCOMPARE(w.txtStoreFileNo->text(), QString("3"));
        QCOMPARE(w.txtStoreFileName->text(), QString());   // "Blanking Test" holds "Blank"
        w.lstMatrixCal->setCurrentRow(50);
        QCOMPARE(w.txtStoreFileName->text(), QString());
        // Row changes leave the multi-spec box as the user typed it.
        QCOMPARE(w.txtMultSpecName->text(), QString("Q"));
        QCOMPARE(sink.count(), 0);
    }

    void noHeadKeepsThePreliminaryList()
    {
        ScriptedMessageSink sink;
        // With the port closed, the window shows one message and keeps its 13-row preliminary
        // list.
        MainForm().If_MSCommColormtr1_IsOpenThenCloseIt();
        win = std::make_unique<frmCalFileSaveAs>();
        win->Form_Load();
        QCOMPARE(sink.texts(), QStringList{"Not getting cal file names from probe.. Select a port first"});
        QCOMPARE(win->lstMatrixCal->count(), 13);
        head->reset();
    }

    void autoSaveOneDisplayTypeReplacesStore()
    {
        ScriptedMessageSink sink;
        gbooFactoryMenusVisible = true;
        // Display type 3 is the auto-select type, so button 3 stands in for Store.
        geOlvanAutoSelectCalDisplayType = 3;
        frmCalFileSaveAs& w = Open();
        QPushButton* b = w.btnAutoSaveCalFileXXX[3];
        QVERIFY(b->isVisible());
        QVERIFY(!w.btnStoreOK->isVisible());
        QCOMPARE(b->text(), QString("Save 3:  Olvan SMPTE C"));
        // It takes Store's place at the front of the button row.
        QCOMPARE(w.layoutStoreButtons->indexOf(b), 0);
        for (int i = 0; i < frmCalFileSaveAs::kAutoSaveButtons; ++i)
            QCOMPARE(w.btnAutoSaveCalFileXXX[i]->isVisible(), i == 3);
        // The multi-spec text is not carried into an auto-save: the record compared below has
        // none.
        w.txtMultSpecName->setText("MS");
        b->click();
        QTRY_VERIFY_WITH_TIMEOUT(!gbooFrmCalFileSaveAsIsOpen, 5000);
        QCOMPARE(sim().userFile(3).toHex(), RecordOfFileInUse("Olvan SMPTE C").toHex());
        QCOMPARE(sink.count(), 0);   // one display type: no success message
        WaitLinkIdle();
        // After the recall that follows the store, file 3 is in use.
        QCOMPARE(gintCalFileNo, 3);
    }

    void autoSaveButtonsByModelFamily_data()
    {
        QTest::addColumn<bool>("factory");
        QTest::addColumn<long>("family");
        QTest::addColumn<QString>("caption1");
        QTest::addColumn<bool>("shown");
        // Buttons 1 to 8 appear only in factory mode for family 2; the caption of button 1 changes
        // with family and mode.
        QTest::newRow("family 2") << true << 2L << "Q-10: 1 Default CRT File" << true;
        QTest::newRow("family 1") << true << 1L << "Q-10; No second file." << false;
        QTest::newRow("family 3") << true << 3L << "Q-101 Default OLED File" << false;
        QTest::newRow("user mode") << false << 2L << "Save Cal File 1" << false;
    }
    void autoSaveButtonsByModelFamily()
    {
        QFETCH(bool, factory);
        QFETCH(long, family);
        QFETCH(QString, caption1);
        QFETCH(bool, shown);
        ScriptedMessageSink sink;
        gbooFactoryMenusVisible = factory;
        // The family column is written into geXYZ_AveragingType.
        geXYZ_AveragingType = family;
        frmCalFileSaveAs& w = Open();
        QVERIFY(w.btnStoreOK->isVisible());
        QCOMPARE(w.btnAutoSaveCalFileXXX[1]->text(), caption1);
        for (int i = 0; i < frmCalFileSaveAs::kAutoSaveButtons; ++i)
            QCOMPARE(w.btnAutoSaveCalFileXXX[i]->isVisible(), shown && i >= 1 && i <= 8);
    }

    void autoSaveButtonOneOnOtherFamilies_data()
    {
        QTest::addColumn<long>("family");
        QTest::addColumn<QString>("message");
        QTest::newRow("family 1") << 1L << "Q1 Colorimeter Type, No Second Olvan File.";
        QTest::newRow("family 0") << 0L << "Unknown Colorimeter Type, No Auto Save.";
        // Button 4 on family 2 ends in the name check's message.
        QTest::newRow("index 4") << 2L << "Please Enter a Valid Matrix Name";
    }
    void autoSaveButtonOneOnOtherFamilies()
    {
        QFETCH(long, family);
        QFETCH(QString, message);
        ScriptedMessageSink sink;
        gbooFactoryMenusVisible = true;
        geXYZ_AveragingType = family;
        frmCalFileSaveAs& w = Open();
        // The handler is called directly, since button 1 is hidden on family 1.
        w.btnAutoSaveCalFileXXX_Click(family == 2 ? 4 : 1);
        RunFor(100);
        QCOMPARE(sink.texts(), QStringList{message});
        QCOMPARE(D9Count(sim()), 0);
    }

    void silentHeadEndsInTheLinkReport_data()
    {
        QTest::addColumn<int>("silence");
        QTest::newRow("after the echo") << int(SimHead::StoreSilence::AfterEcho);
        QTest::newRow("after the frame") << int(SimHead::StoreSilence::AfterFrame);
    }
    // Cancel pressed every 250 ms is refused all through the link's resends, until its report.
    void silentHeadEndsInTheLinkReport()
    {
        QFETCH(int, silence);
        ScriptedMessageSink sink;
        frmCalFileSaveAs& w = Open();
        // The head stops answering either after echoing D9 or after taking the frame.
        sim().setUserFileStoreSilence(SimHead::StoreSilence(silence));
        w.txtStoreFileNo->setText("30");
        w.txtStoreFileName->setText("Silent");
        bool closedBeforeTheReport = false;
        QTimer cancel;
        cancel.setInterval(250);
        // Cancel is pressed only until the first message; a press that closed the window is
        // recorded.
        connect(&cancel, &QTimer::timeout, this, [&] {
            if (sink.count() == 0 && gbooFrmCalFileSaveAsIsOpen) {
                w.btnCancelStoreMatrix->click();
                closedBeforeTheReport = closedBeforeTheReport || !gbooFrmCalFileSaveAsIsOpen;
            }
        });
        w.btnStoreOK->click();
        // The store counts as on the wire from the click, and that is why Cancel is refused.
        QVERIFY(frmCalFileSaveAs::StoreOnTheWire());
        cancel.start();
        // Twenty seconds cover the link's resends before it reports.
        QTRY_VERIFY_WITH_TIMEOUT(sink.count() >= 1 || closedBeforeTheReport, 20000);
        cancel.stop();
        QVERIFY(!closedBeforeTheReport);
        QVERIFY(!sink.texts().contains(kStored));
        QVERIFY(gbooFrmCalFileSaveAsIsOpen);
        QVERIFY(!frmCalFileSaveAs::StoreOnTheWire());
        // The failed store leaves file 4 in use and sends D9 only once.
        QCOMPARE(gintCalFileNo, 4);
        QCOMPARE(D9Count(sim()), 1);
        // Once the store is over, Cancel closes the window at the first press.
        w.btnCancelStoreMatrix->click();
        QVERIFY(!gbooFrmCalFileSaveAsIsOpen);
    }

    // The head answers late: the link resends while Cancel is pressed every 250 ms. The window
    // stays until the store has ended, so the acknowledged "D9" gets its block.
    void cancelHeldThroughResends()
    {
        ScriptedMessageSink sink;
        frmCalFileSaveAs& w = Open();
        // Replies come 2.6 s late, long enough for the link to resend before the answer arrives.
        sim().setReplyDelay(2600);
        w.txtStoreFileNo->setText("31");
        w.txtStoreFileName->setText("Late");
        QTimer cancel;
        cancel.setInterval(250);
        connect(&cancel, &QTimer::timeout, this, [&] {
            if (gbooFrmCalFileSaveAsIsOpen)
                w.btnCancelStoreMatrix->click();
        });
        w.btnStoreOK->click();
        cancel.start();
        QTRY_VERIFY_WITH_TIMEOUT(!gbooFrmCalFileSaveAsIsOpen, 30000);
        cancel.stop();
        // The store ran to its end with the window there: the frame followed the acknowledged
        // "D9", and the head's answer to it was reported (the resent "D9" went into the block
        // the head was waiting for, so it refuses the frame: reported, not passed off as stored).
        QCOMPARE(sink.count(), 1);
        QVERIFY2(sink.texts()[0] == kStored || sink.texts()[0].startsWith("Cal file 31 (Late) was not stored in flash. Reply was '"),
                 qPrintable(sink.texts()[0]));
        // The frame for file 31 went out with the name padded to 16 characters.
        QVERIFY(sim().messages().join().contains(QByteArray(UserFileStorePrefix) + char(31) + "(Late            "));
        sim().setReplyDelay(0);
        WaitLinkIdle();
    }

    // A frame the head answers with anything but "<0>" is not stored: nothing of the store's
    // after-steps runs, the new matrix and its readings stay, the window stays for another try.
    void refusedFrameKeepsTheRun()
    {
        ScriptedMessageSink sink;
        const CalTargetXYZSet measured = HoldNewReadings();
        // The head answers the frame for file 30 with <1>.
        sim().setStoreAnswer(30, "<1>");
        frmCalFileSaveAs& w = Open();
        w.txtStoreFileNo->setText("30");
        w.txtStoreFileName->setText("Refused");
        w.btnStoreOK->click();
        QTRY_VERIFY_WITH_TIMEOUT(sink.count() >= 1, 10000);
        // 300 ms more shows no second message follows.
        RunFor(300);
        QCOMPARE(sink.texts(), QStringList{"Cal file 30 (Refused) was not stored in flash. Reply was '<1>'."});
        QVERIFY(gbooFrmCalFileSaveAsIsOpen);
        QVERIFY(!frmCalFileSaveAs::StoreOnTheWire());
        QCOMPARE(gintCalFileNo, 4);
        QCOMPARE(gMeasured, measured);
        QVERIFY(gbooMakeNewMatrixFromMeas);
        QVERIFY(!gbooCalFileStoredSoNextRunIsQC);
        QCOMPARE(CountOf(sim().commands(), "D1"), 0);   // nothing recalled
        // Another try, in another file, stores.
        sink.clear();
        w.txtStoreFileNo->setText("32");
        w.btnStoreOK->click();
        QTRY_VERIFY_WITH_TIMEOUT(!gbooFrmCalFileSaveAsIsOpen, 10000);
        QCOMPARE(sink.texts(), QStringList{kStored});
        // The name sits padded to 16 in the record's first bytes.
        QCOMPARE(sim().userFile(32).left(16), QByteArray("Refused         "));
        QVERIFY(!gbooMakeNewMatrixFromMeas);
        WaitLinkIdle();
        QCOMPARE(gintCalFileNo, 32);
    }

    // Closed while the head sends its name list: the rest of the list is dropped, so the next
    // command gets its own reply.
    void closedDuringTheNameListDropsItsRest()
    {
        ScriptedMessageSink sink;
        sim().setPacing(true);   // about two seconds for the list
        win = std::make_unique<frmCalFileSaveAs>();
        win->Form_Load();
        win->show();
        // Step 14 awaits the name list; 600 ms into the paced list it is still pending.
        QTRY_VERIFY_WITH_TIMEOUT(gbooWaitingForClmtrReply && geResponseCascadeStep == 14, 2000);
        RunFor(600);
        QVERIFY(gbooWaitingForClmtrReply && geResponseCascadeStep == 14);
        win->close();
        QVERIFY(!gbooFrmCalFileSaveAsIsOpen);
        sim().setXYZ(30, 40, 50);
        // Its reply must be the N5 reply alone, 15 bytes with "<" three from the end, and N5 must
        // go out once, so no leftover name bytes were taken as its reply.
        SendCmdToColorimeterAndSetResponseCascade("N5", 15, 52);
        QTRY_VERIFY_WITH_TIMEOUT(!gbooWaitingForClmtrReply, 8000);
        const QByteArray reply = gstrAccumCommMsg[0];
        QCOMPARE(reply.left(2), QByteArray("N5"));
        QCOMPARE(reply.size(), 15);
        QCOMPARE(reply.right(3).left(1), QByteArray("<"));
        QCOMPARE(CountOf(sim().commands(), "N5"), 1);
        QCOMPARE(sink.count(), 0);
    }

    // Replies of the window's steps after it has gone.
    void stepsWhileClosed()
    {
        ScriptedMessageSink sink;
        gbooFrmCalFileSaveAsIsOpen = false;
        // The step is set by hand and the handler called directly, as a late reply would reach it.
        geResponseCascadeStep = 30;
        gstrAccumCommMsg[0] = "D9";
        RunAfterGotResponseCascade();
        QCOMPARE(sink.texts(), (QStringList{"you are accessing a nonexistant form7",
                                            "Matrix Number is out of range.. exiting routine"}));
        sink.clear();
        geResponseCascadeStep = 29;
        // A <0> for step 29 with the window gone is dropped without a message.
        gstrAccumCommMsg[0] = "<0>";
        RunAfterGotResponseCascade();
        QCOMPARE(sink.count(), 0);
        geResponseCascadeStep = 14;
        gstrAccumCommMsg[0] = "xx";
        RunAfterGotResponseCascade();
        QCOMPARE(sink.texts(), (QStringList{"you are accessing a nonexistant form FrmCalFileSaveAs",
                                            "error in subroutine Parse96UserNames_for_frmCalFileSaveAs"}));
        RunFor(100);
        // None of these steps sends anything to the head.
        QCOMPARE(sim().commands(), QList<QByteArray>{});
    }

    void layout()
    {
        ScriptedMessageSink sink;
        gbooFactoryMenusVisible = true;
        frmCalFileSaveAs& w = Open();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Factory mode, with its extra buttons shown, must still have no overlap or cut caption.
        QCOMPARE(OverlapsAndCutCaptions(&w, {}), QStringList{});
        // Setting SAVE_AS_PNG saves a picture of the window for inspection.
        if (qEnvironmentVariableIsSet("SAVE_AS_PNG"))
            w.grab().save(qEnvironmentVariable("SAVE_AS_PNG"));
    }
};

QTEST_MAIN(TestSaveCalFile)
#include "tst_savecalfile.moc"
