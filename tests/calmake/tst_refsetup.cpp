// The reference setup window end to end: a second simulated head on "Comm2" hooked up from
// the window (its ten names, the 96 names on the first scroll, a matrix picked), the port
// list's test opens, the choice of reference and its layout, the echo of the link, the
// PR-650's extra buttons against the simulated PR-650, and the keys saved at closing.
#include "calmake/FormCalFileMakeGeneral.h"
#include "calmake/frmCalFileMakeRefClmtrSetup.h"
#include "calmake/modCommRefClmtr.h"
#include "colour/frmKelvinCalculator.h"
#include "link/FormMyMessageBox.h"
#include "link/modSN_Recognize.h"
#include "mainwindow/afrmMain.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/MessageSink.h"
#include "platform/SerialPort.h"
#include "platform/SysInfo.h"
#include "sim/SimHead.h"
#include "sim/SimPR650.h"
#include "support/LayoutCheck.h"
#include "support/RefClmtrSupport.h"
#include "support/TestSupport.h"

#include <QScrollBar>
#include <QtTest>
#include <memory>

namespace {

using namespace refclmtr;

SerialPort& Port() { return *MainForm().MSCommRefClmtr; }
FormCalFileMakeGeneral& Maker() { return FormCalFileMakeGeneralInstance(); }
frmCalFileMakeRefClmtrSetup& S() { return RefClmtrSetupInstance(); }
// Integer division makes this 33; it is the graph frame's smallest side and the margin below the
// frame for reference types 1 and 2.
constexpr int k500 = 500 / 15;

// Collects every item's text in list order, so tests can compare the exact padding, such as " 0  "
// in the ten-name list against " 0 " in the 96-name list.
QStringList Rows(QListWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text();
    return rows;
}

} // namespace

// Runs each case against the same windows, with a head on Comm1, a simulated head as reference and
// a simulated PR-650, all made once in initTestCase; init and cleanup return settings and globals
// to a known start.
class TestRefSetup : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    // The simulated reference head records every command it receives, so tests can assert exactly
    // what the window sent.
    SimHead* ref = nullptr;
    // Answers only while the RTS forwarding set up in init is in place, since its state follows
    // RTS changes on the reference port.
    SimPR650* pr650 = nullptr;
    // Rebuilt in init and dropped before the maker and port close in cleanup, so line changes made
    // during teardown no longer reach pr650.
    std::unique_ptr<LineRecorder> lines;
    // The head's settings act as the application's key store; init clears them before every test.
    MemorySettings& store() { return head->settings(); }
    // Counts exact matches in the command log; with matrix 5 stored, hooking up gives count("D1")
    // == 1.
    int count(const QByteArray& cmd) const { return int(ref->commands().count(cmd)); }

    // The maker with manual entry (nothing hooked up), then the setup window over it.
    void openBoth(const QString& device)
    {
        // After the link is reset, Comm6 to Comm16 are pointed at paths that do not exist, so the
        // port list's test fails to open them and shows "----".
        ResetLink(store(), device);
        for (int n = 6; n <= 16; ++n)
            store().values[QStringLiteral("Ports/Comm%1").arg(n)] = QStringLiteral("/nonexistent/ref-tty%1").arg(n);
        OpenMaker(store(), 0, 0);
        openSetup();
    }
    // Kept apart from openBoth so that keysAreSavedAtClosing can reopen the window without
    // resetting the link or the maker.
    void openSetup()
    {
        S().Form_Load();
        S().show();
    }
    void choose(int type)
    {
        // setCurrentIndex does not emit activated, so the signal is sent by hand to run the
        // window's handler as a user pick would.
        S().comboRefClmtrChoice->setCurrentIndex(type);
        emit S().comboRefClmtrChoice->activated(type);
    }
    // Only activated is emitted; the handler itself decides the combo's text, for example "select
    // comm" when the port fails to open.
    void choosePort(int port) { emit S().comboRefClmtrCommPortChoice->activated(port); }
    // The matrix number is stored before the hook-up because the hook-up reads it: 0 gives only
    // "P4", while 5 also loads "Ref LCD" with "D1".
    void hookUpHead(int matrixNo)
    {
        store().values["Settings/giRefClmtrMatrixNo"] = QString::number(matrixNo);
        choose(1);
        choosePort(kPort);
        S().btnHookupRefClmtr->click();
    }

private slots:
    void initTestCase()
    {
        // Formats numbers the same way on any machine, so texts such as "5" and "on comm port#0"
        // compare exactly.
        QLocale::setDefault(QLocale::c());
        head = new HeadOnComm1;
        // A fixed work area keeps the window sizes checked in layoutByType independent of the real
        // screen.
        SysInfo::SetWorkAreaForTest(QRect(0, 0, 1281, 1025));
        ref = new SimHead;
        // start returns false on failure, and errorString becomes the failure text, which stops
        // the whole run.
        QVERIFY2(ref->start(), qPrintable(ref->errorString()));
        pr650 = new SimPR650;
        QVERIFY2(pr650->start(), qPrintable(pr650->errorString()));
    }
    void cleanupTestCase()
    {
        // Teardown runs in reverse of setup: recorder, maker, port, then the simulators, and the
        // head last, because its settings back store().
        lines.reset();
        CloseMaker();
        Port().setPortOpen(false);
        delete pr650;
        delete ref;
        delete head;
    }
    void init()
    {
        store().values.clear();
        head->reset();
        ref->reset();
        pr650->reset();
        // Model and serial come back in the hook-up reply; the serial appears in the maker as "SN#
        // B00054321".
        ref->setModel("Q-10");
        ref->setSerial("B00054321");
        SimCalFile file;
        file.name = "Ref LCD";
        // A non-identity matrix under slot 5, so loading it can be told apart from the factory
        // identity.
        file.correctionMatrix = {1.02, 0.01, -0.02, 0.0, 0.98, 0.01, 0.015, 0.0, 1.05};
        ref->setUserFile(5, file);
        SimCalFile odd;
        odd.name = QString(QChar(200)) + "odd";   // a first byte of 200
        // In the ten-name list slot 2 shows as "2  blank", while the 96-name list shows its name,
        // because there only 255 marks a blank.
        ref->setUserFile(2, odd);
        // Erased slots 7 and 40 appear as "7  blank" and "40 blank".
        ref->eraseUserFile(7);
        ref->eraseUserFile(40);
        gstrStartupString = "Q-10   A00012345v01.12aA";
        geVideoSource = 0;
        gbooFactoryMenusVisible = false;
        // Only RTS on MSCommRefClmtr is forwarded; other ports and lines are ignored.
        lines = std::make_unique<LineRecorder>([this](const SerialLineChange& c) {
            if (c.port == QLatin1String("MSCommRefClmtr") && c.line == QLatin1String("RTS"))
                pr650->rtsChanged(c.on);
        });
    }
    void cleanup()
    {
        // Closes only an open window, because closing saves keys and runs the window's close
        // handling.
        if (gbooFrmCalFileMakeRefClmtrSetupIsOpen)
            S().close();
        lines.reset();
        CloseMaker();
        // Globals are cleared as well, so no test inherits a type, matrix or name list from the
        // one before.
        ResetLinkState();
        Port().setPortOpen(false);
        glngPR650LuxMode = 0;
        geRefClmtrType = 0;
        giRefClmtrMatrixNo = 0;
        gstrRefClmtrTenNames.clear();
        gstrRefClmtr96Names.clear();
        gstrRefClmtrMatrixName.clear();
    }

    void matrixZeroListsTheTenNames()
    {
        ScriptedMessageSink sink;
        openBoth(ref->devicePath());
        hookUpHead(0);
        QTRY_VERIFY_WITH_TIMEOUT(gbooRefClmtrHookupComplete, 5000);
        // Eleven rows: the factory entry 0 plus the ten user slots returned for "P4".
        QTRY_COMPARE(S().lstRefClmtrMatrixList->count(), 11);
        // Matrix 0 is the factory identity, so only the name request goes out and no matrix is
        // downloaded.
        QCOMPARE(ref->commands(), QList<QByteArray>{"P4"});
        const QStringList rows = Rows(S().lstRefClmtrMatrixList);
        QCOMPARE(rows[0], " 0  " + gstrFactoryCalFileName);
        QCOMPARE(rows[2], QString("2  blank"));
        QVERIFY2(rows[5].startsWith("5  Ref LCD"), qPrintable(rows[5]));
        QCOMPARE(rows[7], QString("7  blank"));
        QVERIFY(S().lstRefClmtrMatrixList->isEnabled());
        QCOMPARE(S().lstRefClmtrMatrixList->currentRow(), 0);
        QCOMPARE(S().txt_Matrix_No->text(), QString("0"));
        QCOMPARE(S().txtCurrentCalFileName->text(), gstrFactoryCalFileName);
        QCOMPARE(Maker().textRefModelAndSN->text(), gstrRefClmtrModel + "SN#  B00054321");
        // The hook-up empties the boxes after its "P4"; the reply's echo follows.
        QCOMPARE(S().TextRefClmtrMsgSent->toPlainText(), QString());
        QTRY_VERIFY(S().TextRefClmtrMsgRcvd->toPlainText().startsWith("P4"));
        QCOMPARE(sink.count(), 0);
    }

    void aStoredMatrixShowsInBothWindows()
    {
        ScriptedMessageSink sink;
        openBoth(ref->devicePath());
        hookUpHead(5);
        QTRY_VERIFY_WITH_TIMEOUT(S().txtCurrentCalFileName->text().startsWith("Ref LCD"), 5000);
        QVERIFY(gbooRefClmtrHookupComplete);
        QCOMPARE(count("D1"), 1);
        QCOMPARE(S().txt_Matrix_No->text(), QString("5"));
        QVERIFY(Maker().textRefClmtrMatrixNumberName->text().startsWith("5:  Ref LCD"));
        QVERIFY(S().TextRefClmtrMsgSent->toPlainText().contains("  D1"));
        // The matrix number is sent as a raw character, so the echo holds character 5 after "
        // D1".
        QVERIFY(S().TextRefClmtrMsgSent->toPlainText().contains(QString(QChar(5))));
        // Picking entry 0 stores it and loads the identity without asking the head.
        S().lstRefClmtrMatrixList->setCurrentRow(0);
        QCOMPARE(store().values.value("Settings/giRefClmtrMatrixNo"), QString("0"));
        QCOMPARE(gdouRefClmtrMatrix, kIdentityMatrix);
        QCOMPARE(S().txt_Matrix_No->text(), QString("0"));
        // A blank file: the identity with its message, entry 0 selected.
        S().lstRefClmtrMatrixList->setCurrentRow(7);
        QCOMPARE(store().values.value("Settings/giRefClmtrMatrixNo"), QString("7"));
        // The message arrives through the sink later; afterwards the list is back on row 0 and the
        // global is 0, though the stored key keeps "7".
        QTRY_COMPARE_WITH_TIMEOUT(sink.count(), 1, 5000);
        QCOMPARE(sink.texts()[0], "Using Factory Default Value " + gstrFactoryCalFileName + " for a Blank Matrix");
        QCOMPARE(S().lstRefClmtrMatrixList->currentRow(), 0);
        QCOMPARE(giRefClmtrMatrixNo, 0);
    }

    void scrollingFetchesTheNinetySixNamesOnce()
    {
        ScriptedMessageSink sink;
        openBoth(ref->devicePath());
        hookUpHead(0);
        QTRY_COMPARE_WITH_TIMEOUT(S().lstRefClmtrMatrixList->count(), 11, 5000);
        // Waits until the accumulator timer stops, so the ten-name reply is complete before
        // scrolling starts.
        QTRY_VERIFY(!MainForm().tmrCommRefClmtrMsgAccum->isActive());
        QScrollBar* bar = S().lstRefClmtrMatrixList->verticalScrollBar();
        // The list must overflow its viewport, or a wheel turn would not scroll it and the
        // download would never start.
        QVERIFY(bar->maximum() > 0);
        // The wheel over the list scrolls it, as the user would.
        QWidget* view = S().lstRefClmtrMatrixList->viewport();
        const QPointF at(view->width() / 2.0, view->height() / 2.0);
        // A delta of -120 is one wheel notch downward.
        QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view, &wheel);
        // The rows are replaced by the wait text at once, before any reply, and the list stays
        // disabled until the download finishes.
        QCOMPARE(Rows(S().lstRefClmtrMatrixList),
                 (QStringList{" ", "  Please Wait While", "  Matrix Name List", "  is Downloaded."}));
        QVERIFY(!S().lstRefClmtrMatrixList->isEnabled());
        // 97 rows: entry 0 plus the 96 names.
        QTRY_COMPARE_WITH_TIMEOUT(S().lstRefClmtrMatrixList->count(), 97, 8000);
        QVERIFY(S().lstRefClmtrMatrixList->isEnabled());
        QCOMPARE(gstrRefClmtr96Names.size(), 1921);
        const QStringList rows = Rows(S().lstRefClmtrMatrixList);
        QCOMPARE(rows[0], " 0 " + gstrFactoryCalFileName);
        QVERIFY2(rows[2].startsWith("2 " + QString(QChar(200)) + "odd"), qPrintable(rows[2]));   // only 255 is blank here
        QCOMPARE(rows[40], QString("40 blank"));
        QVERIFY(rows[5].startsWith("5 Ref LCD"));
        // Scrolling to both ends again must not ask again; the D7 count stays 1 and the row count
        // stays 97.
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        RunFor(100);
        QCOMPARE(count("D7"), 1);
        QCOMPARE(S().lstRefClmtrMatrixList->count(), 97);
        QCOMPARE(sink.count(), 0);
    }

    void aNameListWithTheWindowClosedIsDropped()
    {
        ScriptedMessageSink sink;
        // Uses no setup window at all; the port is opened directly to see what happens to a
        // name-list reply with no window to take it.
        ResetLink(store(), ref->devicePath());
        QVERIFY(Port().setCommPort(kPort) && Port().setPortOpen(true));
        // The reply size checked below, 1925, is passed in the second argument.
        SendRefClmtrMsg("D7\r", 1925, 6, 17);
        QTRY_VERIFY_WITH_TIMEOUT(!MainForm().tmrCommRefClmtrMsgAccum->isActive(), 5000);
        QCOMPARE(gstrRefClmtrReply.size(), 1925);
        // The reply is received in full, but without the window it is not kept as the 96 names.
        QVERIFY(gstrRefClmtr96Names.isEmpty());
        QCOMPARE(sink.count(), 0);
    }

    void thePortListTestOpensEachPort()
    {
        ScriptedMessageSink sink;
        openBoth(ref->devicePath());
        choose(1);
        choosePort(kPort);
        // Choosing a port records its number but does not open it; the hook-up click opens it.
        QCOMPARE(giRefClmtrCommPortNumber, kPort);
        QVERIFY(!Port().portOpen());
        S().btnHookupRefClmtr->click();
        QTRY_VERIFY_WITH_TIMEOUT(gbooRefClmtrHookupComplete, 5000);
        QVERIFY(Port().portOpen());
        // The drop-down test tries each port in turn, then restores the port that was open before.
        S().comboRefClmtrCommPortChoice_DropDown();
        QCOMPARE(S().comboRefClmtrCommPortChoice->itemText(0), QString("Disconnect Comm"));
        QCOMPARE(S().comboRefClmtrCommPortChoice->itemText(1), QString("----"));   // the head holds it
        QCOMPARE(S().comboRefClmtrCommPortChoice->itemText(2), QString("comm2"));
        for (int n = 3; n <= 16; ++n)
            QCOMPARE(S().comboRefClmtrCommPortChoice->itemText(n), QString("----"));
        QCOMPARE(S().comboRefClmtrCommPortChoice->currentText(), QString("comm2"));
        QVERIFY(Port().portOpen());   // opened again after the tests
        QCOMPARE(Port().commPort(), kPort);
        // A port that will not open cannot be chosen; nor can "Disconnect Comm".
        choosePort(3);
        // A failed open sets the number back to 0 and leaves the port closed.
        QCOMPARE(giRefClmtrCommPortNumber, 0);
        QCOMPARE(S().comboRefClmtrCommPortChoice->currentText(), QString("select comm"));
        QVERIFY(!Port().portOpen());
        choosePort(kPort);
        QCOMPARE(giRefClmtrCommPortNumber, kPort);
        // Index 0, "Disconnect Comm", is never kept as a choice either.
        choosePort(0);
        QCOMPARE(giRefClmtrCommPortNumber, 0);
        QCOMPARE(S().comboRefClmtrCommPortChoice->currentText(), QString("select comm"));
        QCOMPARE(sink.count(), 0);
    }

    void manualEntryClosesThePortButKeepsItsNumber()
    {
        ScriptedMessageSink sink;
        openBoth(ref->devicePath());
        hookUpHead(0);
        QTRY_COMPARE_WITH_TIMEOUT(S().lstRefClmtrMatrixList->count(), 11, 5000);
        // The same choice again keeps the lists.
        choose(1);
        QCOMPARE(S().lstRefClmtrMatrixList->count(), 11);
        QCOMPARE(gstrRefClmtrTenNames.size(), 200);
        // Type 0 is manual entry: it closes the port and clears the lists, but keeps the port
        // number, so the later hook-up reopens kPort without a new port choice.
        choose(0);
        QCOMPARE(geRefClmtrType, 0L);
        QVERIFY(!Port().portOpen());
        QCOMPARE(giRefClmtrCommPortNumber, kPort);
        QCOMPARE(S().lstRefClmtrMatrixList->count(), 0);
        QVERIFY(gstrRefClmtrTenNames.isEmpty());
        QCOMPARE(Maker().txtRefClmtrCommPort->text(), QString("on comm port#0"));
        choose(1);
        S().btnHookupRefClmtr->click();
        // The port opens as soon as the click runs, while the name list arrives later through the
        // timer.
        QVERIFY(Port().portOpen());
        QCOMPARE(Port().commPort(), kPort);
        QTRY_COMPARE_WITH_TIMEOUT(S().lstRefClmtrMatrixList->count(), 11, 5000);
        QCOMPARE(sink.count(), 0);
    }

    void layoutByType_data()
    {
        QTest::addColumn<int>("type");
        // One row per reference type, 0 to 4.
        for (int type = 0; type <= 4; ++type)
            QTest::addRow("type %d", type) << type;
    }
    void layoutByType()
    {
        QFETCH(int, type);
        ScriptedMessageSink sink;
        openBoth(ref->devicePath());
        choose(type);
        QCOMPARE(geRefClmtrType, long(type));
        // Only types 1, 2 and 4 talk over a port, so only they show the port combo, its label and
        // the hook-up button.
        const bool port = type == 1 || type == 2 || type == 4;
        QCOMPARE(S().comboRefClmtrCommPortChoice->isVisible(), port);
        QCOMPARE(S().labelRefClmtrCommPort->isVisible(), port);
        QCOMPARE(S().btnHookupRefClmtr->isVisible(), port);
        QCOMPARE(S().frameRefClmtrCorrrectionFileChoice->isVisible(), type == 1);
        // The PR-650 is sized for its frames, the CS-2000, which has none, for the echo boxes.
        QWidget* group = type == 1   ? static_cast<QWidget*>(S().frameRefClmtrCorrrectionFileChoice)
                         : type == 2 ? static_cast<QWidget*>(S().FrameGraphScan)
                         : type == 4 ? static_cast<QWidget*>(S().TextRefClmtrMsgRcvd)
                                     : static_cast<QWidget*>(S().btnClose);
        const int left = S().comboRefClmtrChoice->x();
        QWidget* widest = type == 0 || type == 3 ? static_cast<QWidget*>(S().comboRefClmtrChoice) : group;
        // The right margin equals the combo's left offset; for example, with left 12 and a right
        // edge at 499, the width is 512.
        QCOMPARE(S().width(), widest->geometry().right() + 1 + left);
        // Types 1 and 2 leave k500 (33) below their group, the others 12.
        QCOMPARE(S().height(), group->geometry().bottom() + 1 + (type == 1 || type == 2 ? k500 : 12));
        // Without a port the window ends above the echo labels, so they are cut off.
        QVERIFY(port || S().height() <= S().labelMsgSent->y());
        if (type != 2)
            QVERIFY(!S().FramePR650->isVisibleTo(&S()) && !S().FrameGraphScan->isVisibleTo(&S()));
        // Everything shown is inside the window.
        for (QWidget* child : S().findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisibleTo(&S()) && child->objectName() != "menuBar" && child->y() < S().height())
                QVERIFY2(S().rect().contains(child->geometry()), qPrintable(child->objectName()));
        if (type == 2)
            RefClmtrSetupShowPR650Frames();   // as when the PR-650 answers
        QVERIFY(QTest::qWaitForWindowExposed(&S()));
        // When REFSETUP_PNG is set, each type's window is saved as an image for inspection.
        const QString png = qEnvironmentVariable("REFSETUP_PNG");
        if (!png.isEmpty())
            S().grab().save(png + QStringLiteral("_%1.png").arg(type));
        const QStringList faults = OverlapsAndCutCaptions(&S(), {"menuBar"});
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
        QCOMPARE(sink.count(), 0);
    }

    void theSmallestWindowKeepsTheGraph()
    {
        ScriptedMessageSink sink;
        openBoth(ref->devicePath());
        choose(2);
        RefClmtrSetupShowPR650Frames();
        // Shrinking below the minimum clamps the graph frame and picture at k500 (33) on each
        // side.
        S().resize(40, 40);
        QCoreApplication::processEvents();
        QCOMPARE(S().FrameGraphScan->width(), k500);
        QCOMPARE(S().FrameGraphScan->height(), k500);
        QCOMPARE(S().PictureSpectralScan->width(), k500);
        QCOMPARE(S().PictureSpectralScan->height(), k500);
        S().resize(900, 900);
        QCoreApplication::processEvents();
        // At 900 the frame keeps equal side margins and leaves k500 below it; the picture keeps
        // equal margins inside the frame.
        QCOMPARE(S().FrameGraphScan->width(), 900 - 2 * S().FrameGraphScan->x());
        QCOMPARE(S().FrameGraphScan->height(), 900 - S().FrameGraphScan->y() - k500);
        QCOMPARE(S().PictureSpectralScan->width(), S().FrameGraphScan->width() - 2 * S().PictureSpectralScan->x());
    }

    void pr650ButtonsRunTheHookupAndTheStatus()
    {
        ScriptedMessageSink sink;
        openBoth(pr650->devicePath());
        choose(2);
        choosePort(kPort);
        S().btnHookupRefClmtr->click();
        QTRY_VERIFY_WITH_TIMEOUT(gbooRefClmtrHookupComplete, 5000);
        // The serial number arrives after the hook-up flag is set, so it is waited for on its own.
        QTRY_VERIFY(!gstrRefClmtrSN.isEmpty());
        QVERIFY(S().FramePR650->isVisible());
        QVERIFY(S().FrameGraphScan->isVisible());
        // Setup mode 1 is the luminance setup sent at hook-up; Lux switches it to 2 and Nits back
        // to 1.
        QCOMPARE(pr650->setupMode(), 1);
        QVERIFY(S().TextRefClmtrMsgSent->toPlainText().contains("  S01,,,,,,,1"));
        QVERIFY(S().TextRefClmtrMsgSent->toPlainText().contains("  D110"));
        // "Lux" wakes and sets it up again for illuminance.
        S().btnPR650Lux->click();
        QCOMPARE(glngPR650LuxMode, 1L);
        QTRY_COMPARE_WITH_TIMEOUT(pr650->setupMode(), 2, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(S().TextRefClmtrMsgSent->toPlainText().contains("  D110"), 5000);
        // Each step waits for the accumulator to go idle, so the next button's exchange does not
        // overlap the previous reply.
        QTRY_VERIFY(!MainForm().tmrCommRefClmtrMsgAccum->isActive());
        S().btnPR650_Nits->click();
        QCOMPARE(glngPR650LuxMode, 0L);
        QTRY_COMPARE_WITH_TIMEOUT(pr650->setupMode(), 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(S().TextRefClmtrMsgSent->toPlainText().contains("  D110"), 5000);
        QTRY_VERIFY(!MainForm().tmrCommRefClmtrMsgAccum->isActive());
        // "Code 120 (range?)": its reply shows twice.
        pr650->setNextReply("D120", "0123456789ABCDEFGH\r\n");
        S().TextRefClmtrMsgRcvd->clear();
        S().btnPR650Code120->click();
        // The pending flag is set as soon as the click runs, before any reply.
        QVERIFY(gbooPR650MeasPending);
        QTRY_COMPARE_WITH_TIMEOUT(S().TextRefClmtrMsgRcvd->toPlainText().count("0123456789ABCDEFGH"), 2, 5000);
        QCOMPARE(sink.count(), 0);
    }

    void keysAreSavedAtClosing()
    {
        ScriptedMessageSink sink;
        openBoth(ref->devicePath());
        choose(4);
        choosePort(kPort);
        // The keys are removed after choosing, so only the close itself can write them back.
        store().values.remove("Settings/RefClmtrType");
        store().values.remove("Settings/RefClmtrCommPortNumber");
        S().btnClose->click();
        QVERIFY(!gbooFrmCalFileMakeRefClmtrSetupIsOpen);
        QCOMPARE(store().values.value("Settings/RefClmtrType"), QString("4"));
        QCOMPARE(store().values.value("Settings/RefClmtrCommPortNumber"), QString::number(kPort));
        // Reopened, the window shows the choice and the port; a number above the list keeps the design text.
        giRefClmtrCommPortNumber = 40;
        openSetup();
        // Form_Load restores the saved choice; port 40 has no list entry, so the combo keeps its
        // design text.
        QCOMPARE(S().comboRefClmtrChoice->currentIndex(), 4);
        QCOMPARE(S().comboRefClmtrChoice->itemText(1), gstrProductName + " Reference");
        QCOMPARE(S().comboRefClmtrChoice->itemText(3), gstrProductName + " Self Reference");
        QVERIFY(S().windowTitle().startsWith("Calibration Reference Colorimeter Setup  v "));
        S().close();
        // Reset so that cleanup and later tests do not see port 40.
        giRefClmtrCommPortNumber = 0;
    }

    void theMakersMenuShowsTheWindowModally()
    {
        ScriptedMessageSink sink;
        ResetLink(store(), ref->devicePath());
        OpenMaker(store(), 0, 0);
        bool shown = false;
        // The timer fires inside the modal loop that trigger starts; the lambda records whether
        // the window is visible, then closes it, so trigger can return.
        QTimer::singleShot(0, this, [&] {
            shown = gbooFrmCalFileMakeRefClmtrSetupIsOpen && S().isVisible();
            emit S().comboRefClmtrChoice->activated(1);
            S().btnClose->click();
        });
        Maker().mnuRefCormtrSetup->trigger();
        QVERIFY(shown);
        QVERIFY(!gbooFrmCalFileMakeRefClmtrSetupIsOpen);
        QCOMPARE(geRefClmtrType, 1L);
        QVERIFY(Maker().frameRefClmtr->title().contains("Colorimeter"));
        QVERIFY(Maker().findChild<QLineEdit*>("txtRefWhite_x")->isReadOnly());   // typed only for manual entry
        // A click on the reference's model opens it too.
        shown = false;
        QTimer::singleShot(0, this, [&] {
            shown = gbooFrmCalFileMakeRefClmtrSetupIsOpen && S().isVisible();
            S().btnClose->click();
        });
        // Made visible so that the mouse click reaches it before any hook-up has shown it.
        Maker().textRefModelAndSN->setVisible(true);
        QTest::mouseClick(Maker().textRefModelAndSN, Qt::LeftButton);
        QVERIFY(shown);
        QVERIFY(!gbooFrmCalFileMakeRefClmtrSetupIsOpen);
    }
};

// Builds the application and runs every private slot; the moc include is needed because Q_OBJECT
// is declared in this file.
QTEST_MAIN(TestRefSetup)
#include "tst_refsetup.moc"
