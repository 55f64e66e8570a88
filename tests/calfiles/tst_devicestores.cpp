// Every store into the head against a simulated head that refuses it or falls silent, at the
// store command or at its data: a message names what was not stored, nothing claims the store,
// the head keeps what it held and the window keeps what the user had. A refused store then
// goes through once the head takes it.
#include "calfiles/formQ_ColorimeterBlackCalibration.h"
#include "calfiles/frmCalFileMakeFactory.h"
#include "calfiles/frmCalFileEditMakeWhiteSpec.h"
#include "calfiles/frmCalFileSaveAs.h"
#include "calfiles/frmFactoryBlackAndRangeCal.h"
#include "calmake/FormCalFileMakeGeneral.h"
#include "calmake/modCommRefClmtr.h"
#include "colour/frmKelvinCalculator.h"
#include "colour/modKelvin_calcs.h"
#include "flicker/frmFFTcal.h"
#include "flicker/modFFTcal.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "link/modSN_Recognize.h"
#include "link/modUserCalRecord.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "platform/MessageSink.h"
#include "sim/SimHead.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <cmath>
#include <functional>
#include <memory>

namespace {

using Fault = SimHead::StoreFault;

// Which store a table row exercises; rows carry it as an int, and refusedStoreChangesNothing
// builds the matching Case from it, with any other value falling to the flicker case.
enum Store { UserBlack, FactoryBlack, Coefficients, ModelSN, FactoryMatrix, UserFile, FlickerRatios };

// The black stores' failure text, which a row expects exactly once; kBlackStored below is their
// success text, which must then not appear at all.
const QString kBlackNotStored = "The new black values were not stored.";
const QString kBlackStored = "The new black values were successfully stored to flash.";

// Builds a 19-entry black reading whose first 18 entries step by 37 from first and whose entry 18
// is set to therm; Counts(600, 1300) gives 600, 637, … 1229 and then 1300.
SimHead::SimBlackCounts Counts(int first, int therm)
{
    SimHead::SimBlackCounts c{};
    for (int i = 0; i < 18; ++i)
        c[i] = quint16(first + 37 * i);
    c[18] = quint16(therm);
    return c;
}

// Renders the counts as decimal text with a space after each, so two black records can be compared
// as plain bytes through Case::held.
QByteArray Bytes(const SimHead::SimBlackCounts& c)
{
    QByteArray b;
    for (quint16 v : c)
        b += QByteArray::number(v) + ' ';
    return b;
}

// Collects the boxes' texts in the order given, so they compare directly with a Case's shownKept
// list.
QStringList Texts(std::initializer_list<QLineEdit*> boxes)
{
    QStringList t;
    for (QLineEdit* b : boxes)
        t << b->text();
    return t;
}

// A flicker group that passes the check: 1.0 at entry 1, rising a little each entry.
FFTCalTable RisingGroup(double step)
{
    FFTCalTable t{};
    // Entry 0 stays zero and entries 1..kFFTCalTop get step^(k-1); with step 1.035 that is 1.0,
    // 1.035, 1.071225 and so on.
    for (int k = 1; k <= kFFTCalTop; ++k)
        t[k] = std::pow(step, k - 1);
    return t;
}

// The start of each message shown, enough to tell them apart in a failure's report.
QString Heads(const QStringList& texts)
{
    // Sixty characters keep each message short, and " | " separates them on the failure line.
    QStringList heads;
    for (const QString& t : texts)
        heads << t.left(60);
    return heads.join(" | ");
}

} // namespace

// A single simulated head on the link serves every row: it is created in initTestCase, reset in
// init and deleted in cleanupTestCase, while the window shown for the current case is replaced per
// row.
class TestDeviceStores : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    // Owns the one window the current case shows; Show replaces it and cleanup closes it, so the
    // references the case lambdas capture stay valid only for the row.
    std::unique_ptr<QWidget> window;
    SimHead& sim() { return head->sim(); }

    // One store as the table runs it.
    struct Case {
        std::function<void()> start;            // the user's action that stores
        std::function<QByteArray()> held;       // what the head holds of it
        std::function<QStringList()> shown;     // what the window shows that must stay
        QStringList shownKept;                  // ... and its value at the end
        QString success;                        // the store's own success message, if it has one
    };

    // Waits up to 8 s until the link expects no reply and the simulated head is sending nothing,
    // then calls RunFor(150) before the caller's checks run.
    void WaitIdle()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!gbooWaitingForClmtrReply && !sim().isSending(), 8000);
        RunFor(150);
    }

    template <class W>
    W& Show()
    {
        // Handing the new window to window deletes the previous one, and Form_Load runs before
        // show so the window is filled in before it appears.
        auto* w = new W;
        window.reset(w);
        w->Form_Load();
        w->show();
        return *w;
    }

    // Shows the user black calibration window and sets up the head's next black measurement; the
    // 19 measured counts, as text, are what the window's boxes must still show after a failed
    // store.
    Case UserBlackCase()
    {
        ReadyForColourReadings();
        geXYZ_AveragingType = 2;
        auto& w = Show<formQ_ColorimeterBlackCalibration>();
        const SimHead::SimBlackCounts counts = Counts(600, 1300);
        sim().setBlackMeasurement(counts);
        QStringList kept;
        for (quint16 c : counts)
            kept << QString::number(c);
        // These lambdas capture the window by reference and run later from
        // refusedStoreChangesNothing, after this function returns; window keeps the form alive
        // until cleanup.
        return {[&w] { w.BtnBlackCalibrate_Click(); }, [this] { return Bytes(sim().blackFlash()); },
                [&w] {
                    QStringList t;
                    for (int i = 1; i <= 19; ++i)
                        t << w.BlkCnt[i]->text();
                    return t;
                },
                kept, kBlackStored};
    }

    // Sets the globals the factory black window reads at load: factory menus on, no continuous or
    // count measurement running, both thermal values 120, and a startup string.
    frmFactoryBlackAndRangeCal& FactoryBlackWindow()
    {
        gbooFactoryMenusVisible = true;
        gbooContinuousMeasure = false;
        gbooMeasCountsRunning = false;
        gintTh1 = gintTh2 = 120;
        gstrStartupString = "Q-10   A00012345v01.12aA";
        return Show<frmFactoryBlackAndRangeCal>();
    }

    Case FactoryBlackCase()
    {
        auto& w = FactoryBlackWindow();
        // Different counts from UserBlackCase, so the two black cases hold and show different
        // values.
        const SimHead::SimBlackCounts counts = Counts(650, 1200);
        sim().setBlackMeasurement(counts);
        QStringList kept;
        for (quint16 c : counts)
            kept << QString::number(c);
        return {[&w] { w.btnMeasBlackToRAM->click(); }, [this] { return Bytes(sim().blackFlash()); },
                [&w] {
                    QStringList t;
                    for (int i = 1; i <= 19; ++i)
                        t << w.textBlkCnt[i]->text();
                    return t;
                },
                kept, kBlackStored};
    }

    // Flash black has thermal 1000 and the hot capture 1100; only channel 0 differs, by 100, so
    // the coefficient is 1 for channel 1 and 0 for the other 17.
    Case CoefficientsCase()
    {
        auto& w = FactoryBlackWindow();
        SimHead::SimBlackCounts hot = Counts(600, 1100);
        hot[0] = 700;   // (700 - 600) / (1100 - 1000) = 1
        sim().setBlackFlash(Counts(600, 1000));
        sim().setBlackMeasurement(hot);
        // The hot capture and the recall of flash black both go to the head before the store, and
        // WaitIdle lets each exchange finish before the next click.
        w.btnCaptureHotBlackToRAM->click();
        WaitIdle();
        w.btnRecallFlashBlackMatrix2->click();
        WaitIdle();
        // The boxes show four decimals: "1.0000" for channel 1 and "0.0000" for channels 2 to 18.
        QStringList kept{"1.0000"};
        for (int i = 2; i <= 18; ++i)
            kept << "0.0000";
        return {[&w] { w.btnMakeAndStore40CMatrix->click(); }, [this] { return sim().blackCoeffRecord(); },
                [&w] {
                    QStringList t;
                    for (int i = 1; i <= 18; ++i)
                        t << w.textBlkCnt[i]->text();
                    return t;
                },
                kept, "The Coeff Matrix was stored in the head."};
    }

    // Sets the globals the factory cal-file window reads at load, including the display type and
    // the factory file name.
    frmCalFileMakeFactory& FactoryWindow()
    {
        gbooFactoryMenusVisible = true;
        geOlvanAutoSelectCalDisplayType = 12;
        geColorOrMonoDisplayTypeForCal = 1;
        geRefClmtrType = 0;
        gstrFactoryCalFileName = "Olvan LCD file      ";
        gbooCalFileStoredSoNextRunIsQC = false;
        return Show<frmCalFileMakeFactory>();
    }

    Case ModelSNCase()
    {
        auto& w = FactoryWindow();
        // Clicking the QV-1 button fills the model and serial boxes with "QV-1" and "C001", which
        // a failed store must leave in place; this store has no success text, so that check is
        // skipped.
        w.btnQV1->click();
        return {[&w] { w.btnStoreModel_SN->click(); }, [this] { return sim().modelSNRecord(); },
                [&w] { return Texts({w.textUUT_Model, w.textUUT_SN}); }, {"QV-1", "C001"}, QString()};
    }

    // Fills the setup boxes of the general maker form and marks it open before the factory matrix
    // store; sink is the test function's own, so it outlives the lambda.
    Case FactoryMatrixCase(ScriptedMessageSink& sink)
    {
        auto& w = FactoryWindow();
        FormCalFileMakeGeneral& maker = FormCalFileMakeGeneralInstance();
        maker.textSetupDegC->setText("24.56");
        maker.textSetupCalLocation->setText("LAB");
        maker.textSetupCalInitials->setText("JD");
        maker.textSetupRefClmtrModel->setText("CS-2000");
        maker.textSetupRefClmtrSN->setText("REF123456789");
        maker.textSetupRefClmtrCalDate->setText("240115");
        gbooFormCalFileMakeGeneralIsOpen = true;
        // The OK answer is queued on every start, so the retry after a refusal is confirmed as
        // well.
        return {[&w, &sink] {
                    sink.queue(vbOK);   // "Press 'OK' to wipe out the current factory calibration."
                    w.btnWriteUnityCalMatrixToHead->click();
                },
                [this] { return sim().factoryMatrixRecord(); },
                [&maker] { return Texts({maker.textSetupCalLocation, maker.textSetupRefClmtrSN}); },
                {"LAB", "REF123456789"}, "Stored in flash successfully"};
    }

    // Prepares a loaded user matrix, its A, B and white spec, blank user names and file 4 in use;
    // a failed store of file 31 must leave the form open and file 4 current.
    Case UserFileCase()
    {
        gbooFactoryMenusVisible = false;
        geOlvanAutoSelectCalDisplayType = 12;
        gbooMatrixLoaded = true;
        gbooMakeNewMatrixFromMeas = false;
        gbooNewCalFileSpecFromEditor = false;
        gbooCalFileStoredSoNextRunIsQC = false;
        gstrMakerName = "Olvan";
        gstrFactoryCalFileName = "Olvan LCD file      ";
        gstrStartupString = "Q-10   A00012345v01.12aA";
        gbooStartupStringReceived = true;
        geXYZ_AveragingType = 2;
        gstrTenUserColorMatrixNames = QString(200, ' ');
        gintCalFileNo = 4;
        gstrCalFileName = "Panel In Use    ";
        gintMultiSpecQty = 0;
        gA = Mat({1.02, 0.011, -0.003, 0.005, 0.98, 0.002, -0.001, 0.017, 1.07});
        gB = Mat({3.2, -1.5, -0.5, -0.97, 1.88, 0.04, 0.056, -0.2, 1.057});
        gC = WhiteSpecRecord{0, 90.5, 95.25, 103.75, 0.004, 4.5};
        geToleranceMode = geCalFileToleranceMode = geNewCalFileToleranceMode = 0;
        geColorOrMonoDisplayTypeForCal = 1;
        auto& w = Show<frmCalFileSaveAs>();
        // A name list that does not arrive within 5 s only logs a warning; the row still runs.
        if (!QTest::qWaitFor([&w] { return w.booNamesListFilled && !gbooWaitingForClmtrReply; }, 5000))
            qWarning("no name list");
        // File 31 and the name "Kept" are the values quoted in this store's messages, "Cal file 31
        // (Kept)".
        w.txtStoreFileNo->setText("31");
        w.txtStoreFileName->setText("Kept");
        return {[&w] { w.btnStoreOK->click(); }, [this] { return sim().userFile(31); },
                [&w] {
                    return QStringList{w.txtStoreFileNo->text(), w.txtStoreFileName->text(),
                                       gbooFrmCalFileSaveAsIsOpen ? "open" : "closed", QString::number(gintCalFileNo)};
                },
                {"31", "Kept", "open", "4"}, "Successfully Written to Flash in the Colorimeter Head."};
    }

    // Fills range 0's three groups with slightly different rising tables and marks all three as
    // held; the store is expected to leave the "erased" boxes and the flags, "111", as they were.
    Case FlickerRatiosCase()
    {
        head->resetForFlicker();
        auto& w = Show<frmFFTcal>();
        for (int g = 0; g < 3; ++g)
            gdouFFTCalRangeArray[0][g] = RisingGroup(1.035 + 0.002 * g);
        gbooGotFlickerCalRange2 = gbooGotFlickerCalRange4 = gbooGotFlickerCalRange6 = true;
        // QString::arg takes each bool as an integer, so three true flags read "111".
        const auto flags = [] {
            return QString("%1%2%3").arg(gbooGotFlickerCalRange2).arg(gbooGotFlickerCalRange4).arg(gbooGotFlickerCalRange6);
        };
        return {[&w] { w.btnStoreAllRatios_Click(); }, [this] { return sim().flickerCalBlock(); },
                [&w, flags] { return Texts({w.txtGotRange2, w.txtGotRange4, w.txtGotRange6}) << flags(); },
                {"erased 2", "erased 4", "erased 6", "111"}, QString()};
    }

private slots:
    void initTestCase()
    {
        // The C locale makes numbers text use '.', as the expected "1.0000" and "24.56" need.
        QLocale::setDefault(QLocale::c());
        head = new HeadOnComm1;
        InitColorimetryTables();
    }
    void cleanupTestCase()
    {
        // The window goes before the head, since a window may still be using the link.
        window.reset();
        delete head;
    }
    void init() { head->reset(); }
    // Closes and drops the row's window and clears the flags the cases set, so no row inherits
    // another's state.
    void cleanup()
    {
        if (window)
            window->close();
        window.reset();
        gbooFormCalFileMakeGeneralIsOpen = false;
        gbooFactoryMenusVisible = false;
        ResetLinkState();
    }

    // Each row names a store, the command whose reply is faulted, the fault, the one message
    // expected, and how many 128-byte flicker groups the head took before the fault.
    void refusedStoreChangesNothing_data()
    {
        QTest::addColumn<int>("store");
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("groupsStored");   // flicker groups the head took before the fault
        const QString model = "The model and serial number were not stored.";
        const QString matrix = "The factory matrix was not stored.";
        const QString coeff = "The Coeff Matrix was not stored.";
        const QString file = "Cal file 31 (Kept) was not stored in flash.";
        // ratios("2", "6", "4") gives "The flicker ratio store stopped. Ranges stored in the head:
        // 2. Range 4 may not have been stored: the colorimeter did not confirm it. Ranges not
        // stored: 6."
        const auto ratios = [](const QString& stored, const QString& notStored, const QString& mayNot = {}) {
            return "The flicker ratio store stopped. Ranges stored in the head: " + stored
                + (mayNot.isEmpty() ? QString() : ". Range " + mayNot + " may not have been stored: the colorimeter did not confirm it")
                + ". Ranges not stored: " + notStored + ".";
        };
        const int refuseCmd = int(Fault::RefuseCommand), refuseFrame = int(Fault::RefuseFrame);
        QTest::newRow("black: B7 refused") << int(UserBlack) << QByteArray("B7") << refuseCmd << kBlackNotStored << 0;
        QTest::newRow("black: frame refused") << int(UserBlack) << QByteArray("B7") << refuseFrame << kBlackNotStored << 0;
        QTest::newRow("factory black: B7 refused") << int(FactoryBlack) << QByteArray("B7") << refuseCmd << kBlackNotStored << 0;
        QTest::newRow("factory black: frame refused") << int(FactoryBlack) << QByteArray("B7") << refuseFrame << kBlackNotStored << 0;
        QTest::newRow("coefficients: S5 refused") << int(Coefficients) << QByteArray("S5") << refuseCmd << coeff << 0;
        QTest::newRow("coefficients: frame refused") << int(Coefficients) << QByteArray("S5") << refuseFrame << coeff << 0;
        QTest::newRow("model and serial: P8 refused") << int(ModelSN) << QByteArray("P8") << refuseCmd << model << 0;
        QTest::newRow("model and serial: frame refused") << int(ModelSN) << QByteArray("P8") << refuseFrame << model << 0;
        QTest::newRow("factory matrix: Q5 refused") << int(FactoryMatrix) << QByteArray("Q5") << refuseCmd << matrix << 0;
        QTest::newRow("factory matrix: frame refused") << int(FactoryMatrix) << QByteArray("Q5") << refuseFrame << matrix << 0;
        QTest::newRow("user file: D9 refused") << int(UserFile) << QByteArray("D9") << refuseCmd << file << 0;
        QTest::newRow("user file: frame refused") << int(UserFile) << QByteArray("D9") << refuseFrame << file << 0;
        // Each flicker group goes with its own command (T7, T8, T9), so refusing T8's frame leaves
        // one group taken and the message names range 2 as stored.
        QTest::newRow("flicker: T7 refused") << int(FlickerRatios) << QByteArray("T7") << refuseFrame
                                             << ratios("none", "2, 4, 6") << 0;
        QTest::newRow("flicker: T8 refused") << int(FlickerRatios) << QByteArray("T8") << refuseFrame
                                             << ratios("2", "4, 6") << 1;
        QTest::newRow("flicker: T9 refused") << int(FlickerRatios) << QByteArray("T9") << refuseFrame
                                             << ratios("2, 4", "6") << 2;
        // Unanswered: the link gives up on the store, and the store's own text follows its message.
        const int silentCmd = int(Fault::SilentCommand), silentFrame = int(Fault::SilentFrame);
        QTest::newRow("black: B7 unanswered") << int(UserBlack) << QByteArray("B7") << silentCmd << kBlackNotStored << 0;
        // The frame went out unanswered: the head may hold it, and the text says so.
        const QString unconfirmed = " The colorimeter did not confirm the store.";
        const QString blackMayNot = "The new black values may not have been stored." + unconfirmed;
        QTest::newRow("black: frame unanswered") << int(UserBlack) << QByteArray("B7") << silentFrame << blackMayNot << 0;
        QTest::newRow("factory black: frame unanswered") << int(FactoryBlack) << QByteArray("B7") << silentFrame
                                                         << blackMayNot << 0;
        QTest::newRow("coefficients: S5 unanswered") << int(Coefficients) << QByteArray("S5") << silentCmd << coeff << 0;
        QTest::newRow("model and serial: frame unanswered") << int(ModelSN) << QByteArray("P8") << silentFrame
                                                            << "The model and serial number may not have been stored." + unconfirmed << 0;
        QTest::newRow("factory matrix: Q5 unanswered") << int(FactoryMatrix) << QByteArray("Q5") << silentCmd << matrix << 0;
        QTest::newRow("user file: frame unanswered") << int(UserFile) << QByteArray("D9") << silentFrame
                                                     << "Cal file 31 (Kept) may not have been stored in flash." + unconfirmed << 0;
        QTest::newRow("flicker: T8 unanswered") << int(FlickerRatios) << QByteArray("T8") << silentFrame
                                                << ratios("2", "6", "4") << 1;
        // The data taken and its answer garbled on the way: the head holds it, unconfirmed.
        const int garbledFrame = int(Fault::GarbleFrame);
        QTest::newRow("black: frame answered with garbage") << int(UserBlack) << QByteArray("B7") << garbledFrame
                                                            << blackMayNot << 0;
        QTest::newRow("factory black: frame answered with garbage") << int(FactoryBlack) << QByteArray("B7")
                                                                    << garbledFrame << blackMayNot << 0;
        QTest::newRow("flicker: T8 answered with garbage") << int(FlickerRatios) << QByteArray("T8") << garbledFrame
                                                           << ratios("2", "6", "4") << 2;
    }
    void refusedStoreChangesNothing()
    {
        QFETCH(int, store);
        QFETCH(QByteArray, command);
        QFETCH(int, fault);
        QFETCH(QString, message);
        QFETCH(int, groupsStored);
        ScriptedMessageSink sink;
        Case c;
        switch (store) {
        case UserBlack: c = UserBlackCase(); break;
        case FactoryBlack: c = FactoryBlackCase(); break;
        case Coefficients: c = CoefficientsCase(); break;
        case ModelSN: c = ModelSNCase(); break;
        case FactoryMatrix: c = FactoryMatrixCase(sink); break;
        case UserFile: c = UserFileCase(); break;
        default: c = FlickerRatiosCase(); break;
        }
        // Messages and commands from setting up the case are cleared, so only those of the store
        // itself are counted.
        sink.clear();
        sim().clearMessages();
        const QByteArray before = c.held();
        sim().setStoreFault(command, Fault(fault));
        c.start();
        // Waits up to 40 s for the expected message; on a timeout the report lists the start of
        // each message that was shown.
        QTRY_VERIFY2_WITH_TIMEOUT(sink.countContaining(message) > 0, qPrintable(Heads(sink.texts())), 40000);
        WaitIdle();
        // The faulted command must have gone out, or the row would pass without testing the fault.
        QVERIFY2(sim().commands().contains(command), qPrintable(sim().commands().join(' ')));
        // Said once, nothing claimed.
        QCOMPARE(sink.countContaining(message), 1);
        if (!c.success.isEmpty())
            QCOMPARE(sink.countContaining(c.success), 0);
        // The head holds what it held (a flicker store keeps the groups taken before the fault,
        // and the message names exactly those).
        QCOMPARE(sim().flickerGroupsStored(), groupsStored);
        // With a garbled answer the head did take the data, so what it holds must have changed.
        if (fault == int(Fault::GarbleFrame) && store != FlickerRatios)
            QVERIFY(c.held() != before);   // taken: only the answer was spoiled
        else
            QCOMPARE(c.held().mid(128 * groupsStored).toHex(), before.mid(128 * groupsStored).toHex());
        if (store == ModelSN)
            QCOMPARE(CountOf(sim().commands(), "P1"), 0);   // no read-back of a store that did not happen
        // The window keeps what the user had.
        QCOMPARE(c.shown(), c.shownKept);
        // Text8 must still report what was stored.
        if (store == FlickerRatios)
            QVERIFY(window && static_cast<frmFFTcal*>(window.get())->Text8->text().startsWith("stored: "));

        // A refused store goes through once the head takes it.
        if (fault != int(Fault::RefuseCommand) && fault != int(Fault::RefuseFrame))
            return;
        // With the fault cleared the same action must reach the head within 15 s, show its success
        // text once, and not repeat the failure message.
        sim().setStoreFault(command, Fault::None);
        sink.clear();
        c.start();
        QTRY_VERIFY_WITH_TIMEOUT(c.held() != before, 15000);
        if (!c.success.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(sink.countContaining(c.success), 1, 5000);
        WaitIdle();
        QCOMPARE(sink.countContaining(message), 0);
    }
};

// Runs every private slot, with each row of refusedStoreChangesNothing_data wrapped in init and
// cleanup.
QTEST_MAIN(TestDeviceStores)
#include "tst_devicestores.moc"
