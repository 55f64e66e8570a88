// The factory calibration window against the simulated head: reading the model/serial and
// factory matrix records, storing a model and serial number, storing a new factory matrix
// (correction x old matrix) or the unity matrix, with the checks that stop a store.
#include "calfiles/frmCalFileMakeFactory.h"
#include "calfiles/modFactoryRecords.h"
#include "calfiles/modFlashWriteFrame.h"
#include "calmake/FormCalFileMakeGeneral.h"
#include "calmake/modCommRefClmtr.h"
#include "colour/frmKelvinCalculator.h"
#include "link/FormMyMessageBox.h"
#include "link/modCalibCalculations.h"
#include "link/modCommCode.h"
#include "link/modPublicVariables.h"
#include "link/modQfloat.h"
#include "link/modSN_Recognize.h"
#include "link/modUserCalRecord.h"
#include "mainwindow/afrmMain.h"
#include "platform/MessageSink.h"
#include "sim/SimHead.h"
#include "support/LayoutCheck.h"
#include "support/TestSupport.h"

#include <QDate>
#include <QLocale>
#include <QtTest>
#include <cmath>
#include <memory>

namespace {

const std::array<double, 9> kTypical{129, 3.2, 43, 12, 241, 1.6, -2.5, 10.4, 256};
const QString kStored = QStringLiteral("Stored in flash successfully");
const QString kNotRead = QStringLiteral("Press 'Get Old Factory Matrix' first");

QByteArray Bytes(std::initializer_list<int> v)
{
    QByteArray b;
    for (int x : v)
        b.append(char(x));
    return b;
}

// Red, green, blue, white XYZ of the reference, and the unit's readings of them.
CalTargetXYZSet RefSet()
{
    return {0, 41.2, 21.3, 1.9, 35.8, 71.5, 11.9, 18.0, 7.2, 95.0, 95.0, 100.0, 108.9};
}
CalTargetXYZSet MeasuredSet()
{
    CalTargetXYZSet m = RefSet();
    for (int i = 1; i <= 12; ++i)
        m[i] *= 0.9 + 0.01 * (i % 5);
    return m;
}

} // namespace

class TestFactoryCal : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    std::unique_ptr<frmCalFileMakeFactory> win;
    SimHead& sim() { return head->sim(); }

    frmCalFileMakeFactory& Open()
    {
        win = std::make_unique<frmCalFileMakeFactory>();
        win->Form_Load();
        win->show();
        return *win;
    }
    // No exchange with the head on its way, due or held back.
    static bool LinkAtRest()
    {
        return !gbooWaitingForClmtrReply && !IsClmtrSendDeferred() && !MainForm().tmrAccumCommMsg->isActive();
    }
    void WaitIdle() { QTRY_VERIFY_WITH_TIMEOUT(!gbooWaitingForClmtrReply, 8000); RunFor(50); }
    // The maker's setup texts that go into the matrix record.
    void MakerTexts(const QString& location = "LAB")
    {
        FormCalFileMakeGeneral& m = FormCalFileMakeGeneralInstance();
        m.textSetupDegC->setText("24.56");
        m.textSetupCalLocation->setText(location);
        m.textSetupCalInitials->setText("JD");
        m.textSetupRefClmtrModel->setText("CS-2000");
        m.textSetupRefClmtrSN->setText("REF123456789");
        m.textSetupRefClmtrCalDate->setText("240115");
        gbooFormCalFileMakeGeneralIsOpen = true;
    }
    // Reads both records with the window's button.
    void ReadRecords()
    {
        win->btnGetClmtrMatrixDataFromClmtr->click();
        WaitIdle();
    }
    void StoreComputed()
    {
        win->btnCalcMatrixWriteMatrixAndDataToClmtr->click();
        WaitIdle();
    }

    // A computed store with the matrix of another head kept: refused before anything is
    // stored, only "P4" and "P1" asked.
    void StoreComputedIsRefusedAsUnread(ScriptedMessageSink& sink)
    {
        gMeasured = RefSet();
        gRef = RefSet();
        sim().clearMessages();
        sink.clear();
        StoreComputed();
        QCOMPARE(sink.count(), 1);
        QVERIFY2(sink.texts().at(0).contains(kNotRead), qPrintable(sink.texts().join('|')));
        QCOMPARE(sim().commands(), (QList<QByteArray>{"P4", "P1"}));
        QCOMPARE(sim().factoryRecordsStored(), 0);
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        head = new HeadOnComm1;
    }
    void cleanupTestCase()
    {
        win.reset();
        delete head;
    }
    void init()
    {
        head->reset();
        sim().setFactoryMatrix(kTypical);
        gbooFactoryMenusVisible = true;
        geOlvanAutoSelectCalDisplayType = 12;
        geColorOrMonoDisplayTypeForCal = 1;
        geRefClmtrType = 0;
        giRefClmtrMatrixNo = 0;
        gstrRefClmtrModel.clear();
        gstrFactoryCalFileName = "Olvan LCD file      ";
        gbooFormCalFileMakeGeneralIsOpen = false;
        gbooCalFileStoredSoNextRunIsQC = false;
        gsinUUTColorMatrix = {};
        gbooUUTColorMatrixReadFromHead = false;
        gRef = RefSet();
        gMeasured = MeasuredSet();
        gdouRawMeasBlackX = gdouRawMeasBlackY = gdouRawMeasBlackZ = 0;
    }
    void cleanup()
    {
        // Whatever a test leaves behind is heard here, not by the next test's sink; no run of
        // the maker's goes on into the next test.
        ScriptedMessageSink late;
        QVERIFY2(!FormCalFileMakeGeneralInstance().CalRunIsUnderWay(), "the maker's run goes on after the test");
        if (win && gbooFrmCalFileMakeFactoryIsOpen)
            win->close();
        win.reset();
        gbooFormCalFileMakeGeneralIsOpen = false;
        ResetLinkState();
        RunFor(20);
        QVERIFY2(late.texts().isEmpty(), qPrintable("said after the test: " + late.texts().join(" | ")));
    }

    void headFloat4_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("10") << 10.0 << Bytes({0, 4, 160, 0});
        QTest::newRow("1") << 1.0 << Bytes({0, 1, 128, 0});
        QTest::newRow("8") << 8.0 << Bytes({0, 4, 128, 0});
        QTest::newRow("-2.5") << -2.5 << Bytes({1, 2, 160, 0});
        QTest::newRow("0.001") << 0.001 << Bytes({0, 247, 131, 18});
        QTest::newRow("0") << 0.0 << Bytes({0, 0, 0, 0});
        QTest::newRow("tiny") << -1e-40 << Bytes({0, 0, 0, 0});
        QTest::newRow("rounds up") << 0.99999999 << Bytes({0, 1, 128, 0});
    }
    void headFloat4()
    {
        QFETCH(double, x);
        QFETCH(QByteArray, bytes);
        ScriptedMessageSink sink;
        bool ok = false;
        QCOMPARE(ConvertReal2_qfloatString(x, &ok), bytes);
        QVERIFY(ok);
        QCOMPARE(sink.count(), 0);
        QVERIFY(std::fabs(Convert_qfloat_String2Real(bytes) - x) <= std::fabs(x) * 1e-4 + 1e-30);
    }
    // A value the writer cannot hold is refused, not packed as zero.
    void headFloat4Refused_data()
    {
        QTest::addColumn<double>("x");
        QTest::newRow("2^127") << std::ldexp(1.0, 127);
        QTest::newRow("inf") << HUGE_VAL;
        QTest::newRow("nan") << std::nan("");
    }
    void headFloat4Refused()
    {
        QFETCH(double, x);
        ScriptedMessageSink sink;
        bool ok = true;
        QVERIFY(ConvertReal2_qfloatString(x, &ok).isEmpty());
        QVERIFY(!ok);
        QCOMPARE(sink.texts(), QStringList{"error in function ConvertReal2_qfloatString"});
    }

    void temperatureField_data()
    {
        QTest::addColumn<double>("degC");
        QTest::addColumn<QByteArray>("field");
        QTest::newRow("24.56") << 24.56 << QByteArray(" 24");
        QTest::newRow("24.5") << 24.5 << QByteArray(" 24");
        QTest::newRow("9") << 9.0 << QByteArray("  9");
        QTest::newRow("-5.5") << -5.5 << QByteArray(" -5");
        QTest::newRow("100") << 100.0 << QByteArray("100");
    }
    void temperatureField()
    {
        QFETCH(double, degC);
        QFETCH(QByteArray, field);
        QCOMPARE(CalTemperatureField(degC).value_or("none"), field);
    }
    void temperatureOutOfField()
    {
        QVERIFY(!CalTemperatureField(1000));
        QVERIFY(!CalTemperatureField(-100));
        QVERIFY(!CalTemperatureField(std::nan("")));
    }

    // "Get Old Factory Matrix" fills every box and compares with the typical matrix.
    void readFillsEveryBox()
    {
        ScriptedMessageSink sink;
        std::array<double, 9> m = kTypical;
        m[8] = 258;
        sim().setFactoryMatrix(m);
        frmCalFileMakeFactory& w = Open();
        ReadRecords();
        QCOMPARE(sim().commands(), (QList<QByteArray>{"P4", "P1", "Q0"}));
        QCOMPARE(w.textUUT_Model->text(), QString("Q-10   "));
        QCOMPARE(w.textUUT_SN->text(), QString("C001     "));
        QCOMPARE(w.textThermGainFactor[0]->text() + w.textThermGainFactor[1]->text() + w.textThermGainFactor[2]->text(),
                 QString("13460137"));
        QCOMPARE(w.textClmrMatrixFromHead[1]->text(), QString("129.000000"));
        QCOMPARE(w.textClmrMatrixFromHead[9]->text(), QString("258.000000"));
        QCOMPARE(w.textClmrMatrixTypical[109]->text(), QString("2.00"));
        QCOMPARE(w.textClmrMatrixTypical[209]->text(), QString("1"));
        QCOMPARE(w.textClmrMatrixTypical[101]->text(), QString("0.00"));
        QCOMPARE(w.textUUT_MatrixName->text().trimmed(), QString("factory cal matrix"));
        QCOMPARE(w.textUUT_CalDate->text(), QString("250101"));
        QCOMPARE(w.textUUT_DegC->text(), QString(" 24"));
        QCOMPARE(w.textUUT_TempCnt->text(), QString("0"));
        QCOMPARE(w.textUUT_CalLocation->text(), QString("FAC"));
        QCOMPARE(w.textUUT_CalInitials->text(), QString("OPR"));
        QCOMPARE(w.textCalRefModel->text(), QString("CS-2000"));
        QCOMPARE(w.textCalRefSN->text(), QString("123456789"));
        QCOMPARE(w.textCalRefCalDate->text(), QString("241201"));
        QCOMPARE(w.textHighTemperatureDegC->text(), QString("   "));
        QCOMPARE(w.textHighTemperatureCnt->text(), QString("32"));
        QCOMPARE(gsinUUTColorMatrix[9], 258.0);
        QVERIFY(gbooUUTColorMatrixReadFromHead);
        QCOMPARE(sink.count(), 0);
    }

    void coloursShown()
    {
        gMeasured[1] = 0.002;
        gMeasured[2] = 0.002;
        gMeasured[3] = 0.001;
        frmCalFileMakeFactory& w = Open();
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(w.textMeasuredColorValues[i]->text(), QString("0"));
        const double s = gRef[10] + gRef[11] + gRef[12];
        QCOMPARE(w.textReferenceMatrix[10]->text(), QLocale().toString(gRef[10] / s, 'f', 4));
        QCOMPARE(w.textReferenceMatrix[12]->text(), QString("100.00"));
        QCOMPARE(w.textClmrMatrixTypical[5]->text(), QString("241"));
        QCOMPARE(w.textClmrMatrixTypical[8]->text(), QString("10.4"));
        QCOMPARE(w.textClmrMatrixTypical[15]->text(), QString("0"));
    }

    void outsideFactoryModeOnlyReadAndClose()
    {
        gbooFactoryMenusVisible = false;
        frmCalFileMakeFactory& w = Open();
        for (QPushButton* b : {w.btnQ1, w.btnQV1, w.btnModelQ10, w.btnStoreModel_SN,
                               w.btnCalcMatrixWriteMatrixAndDataToClmtr, w.btnWriteUnityCalMatrixToHead})
            QVERIFY(!b->isEnabled());
        QVERIFY(w.btnGetClmtrMatrixDataFromClmtr->isEnabled());
        QVERIFY(w.btnClose->isEnabled());
        w.btnClose->click();
        QVERIFY(!gbooFrmCalFileMakeFactoryIsOpen);
    }

    void storeModelAndSerial_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("thermal");
        QTest::addColumn<QByteArray>("head");   // the record's first 16 bytes
        QTest::addColumn<QByteArray>("gain");
        QTest::newRow("QV1") << QString() << true << QByteArray("QV-1   C001     ") << Bytes({134, 60, 137});
        QTest::newRow("thermal 0") << QString() << false << QByteArray("QV-1   C001     ") << Bytes({0, 0, 0});
        QTest::newRow("long model") << QString("QV-1000X") << true << QByteArray("QV-1000C001     ")
                                    << Bytes({134, 60, 137});
    }
    void storeModelAndSerial()
    {
        QFETCH(QString, model);
        QFETCH(bool, thermal);
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, gain);
        ScriptedMessageSink sink;
        sim().setModelSNRecord("Q-1    A12      ");
        frmCalFileMakeFactory& w = Open();
        w.btnQV1->click();
        QCOMPARE(w.textUUT_Model->text(), QString("QV-1"));
        QCOMPARE(w.textUUT_SN->text(), QString("C001"));
        QCOMPARE(w.textThermGainFactor[0]->text() + "," + w.textThermGainFactor[1]->text() + ","
                     + w.textThermGainFactor[2]->text(),
                 QString("134,60,137"));
        if (!model.isEmpty())
            w.textUUT_Model->setText(model);
        (thermal ? w.btnYesThermal : w.btnZeroThermal)->click();
        w.btnStoreModel_SN->click();
        QTRY_COMPARE_WITH_TIMEOUT(CountOf(sim().commands(), "Q0"), 1, 8000);
        WaitIdle();
        const QByteArray expected = head + QByteArray(14, 'x') + gain + QByteArray(95, 'x');
        QCOMPARE(sim().modelSNRecord(), expected);
        QCOMPARE(sim().commands().at(1), FrameRecordForFlashWrite(expected));
        QCOMPARE(sim().commands().mid(2), (QList<QByteArray>{"P4", "P1", "Q0"}));
        QCOMPARE(w.textUUT_Model->text(), QString::fromLatin1(head.left(7)));
        QCOMPARE(w.textUUT_SN->text(), QString("C001     "));
        QCOMPARE(w.textThermGainFactor[0]->text(), QString::number(quint8(gain[0])));
        QCOMPARE(sink.count(), 0);
    }

    // gQQ = gAA x old matrix, shown with 3 decimals and written as HeadFloat4. References
    // twice the unit's readings make gAA twice the identity, so the new matrix is twice the
    // old one, whose elements the head's number holds exactly.
    void computedStore()
    {
        ScriptedMessageSink sink;
        sim().setFactoryMatrix({128, 2.5, 40, 12, 240, 1.5, -2.5, 10, 256});
        MakerTexts();
        frmCalFileMakeFactory& w = Open();
        ReadRecords();
        gMeasured = RefSet();
        for (int i = 1; i <= 12; ++i)
            gRef[i] = 2 * RefSet()[i];
        sim().clearMessages();
        StoreComputed();
        QCOMPARE(sink.texts(), QStringList{kStored});
        QCOMPARE(sim().commands().mid(0, 3), (QList<QByteArray>{"P4", "P1", "Q5"}));
        QCOMPARE(sim().factoryRecordsStored(), 1);
        // By hand: sign; e with 2^(e-1) <= |x| < 2^e; |x| / 2^e in 1/65536 steps, high byte first.
        const QByteArray bytes[9] = {Bytes({0, 9, 128, 0}), Bytes({0, 3, 160, 0}),  Bytes({0, 7, 160, 0}),
                                     Bytes({0, 5, 192, 0}), Bytes({0, 9, 240, 0}),  Bytes({0, 2, 192, 0}),
                                     Bytes({1, 3, 160, 0}), Bytes({0, 5, 160, 0}),  Bytes({0, 10, 128, 0})};
        const QStringList shown = {"256.000", "5.000", "80.000", "24.000", "480.000", "3.000", "-5.000", "20.000", "512.000"};
        const QByteArray record = sim().factoryMatrixRecord();
        for (int i = 1; i <= 9; ++i) {
            QCOMPARE(record.mid(4 * i - 4, 4), bytes[i - 1]);
            QCOMPARE(w.textNewColorMatrix[i]->text(), shown[i - 1]);
        }
        const QByteArray tail = QByteArray(14, ' ') + QByteArray("factory cal matrix").leftJustified(30, ' ')
            + QDate::currentDate().toString("yyMMdd").toLatin1() + " 24" + '\0' + "LABJD CS-2000REF123456240115"
            + QByteArray(10, ' ');
        QCOMPARE(record.mid(36), tail);
        QVERIFY(gbooCalFileStoredSoNextRunIsQC);
        QVERIFY(gbooFrmCalFileMakeFactoryIsOpen);
    }

    // Unit A's matrix is read; unit B (another serial) then hangs on the port. A computed
    // store must not write A's matrix into B: the matrix is forgotten when the unit may have
    // changed, and a serial number other than the one read with "Q0" refuses the store.
    void anotherUnitNeedsItsOwnMatrix_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("new hook-up") << "hookup";
        QTest::newRow("head port chosen") << "port";
        QTest::newRow("restart") << "restart";
        QTest::newRow("unnoticed swap") << "none";
    }
    void anotherUnitNeedsItsOwnMatrix()
    {
        QFETCH(QString, change);
        ScriptedMessageSink sink;
        MakerTexts();
        Open();
        ReadRecords();
        QVERIFY(gbooUUTColorMatrixReadFromHead);
        sim().setModelSNRecord("Q-10   C00099999");
        sim().setFactoryMatrix({100, 0, 0, 0, 200, 0, 0, 0, 300});
        FormCalFileMakeGeneral& maker = FormCalFileMakeGeneralInstance();
        if (change == "hookup") {
            maker.btnFreshQClmtrHookup_Click();
            QTRY_VERIFY_WITH_TIMEOUT(sim().commands().contains("S0"), 8000);
        } else if (change == "port") {
            maker.mnuQComm_Click(1);
        } else if (change == "restart") {
            MainForm().RestartProgram();
        }
        WaitIdle();
        MainForm().timWaitThenRun->stop();   // the start-up reads are not part of this
        StoreComputedIsRefusedAsUnread(sink);
        // Read from unit B, its own matrix is the one kept (gAA the identity).
        sink.clear();
        ReadRecords();
        StoreComputed();
        QCOMPARE(sink.texts(), QStringList{kStored});
        const QByteArray record = sim().factoryMatrixRecord();
        const QByteArray diagonal[3] = {Bytes({0, 7, 200, 0}), Bytes({0, 8, 200, 0}), Bytes({0, 9, 150, 0})};
        for (int i = 1; i <= 9; ++i) {
            if (i == 1 || i == 5 || i == 9)
                QCOMPARE(record.mid(4 * i - 4, 4), diagonal[(i - 1) / 4]);
            else
                QVERIFY(std::fabs(Convert_qfloat_String2Real(record.mid(4 * i - 4, 4))) < 1e-9);
        }
    }

    // Heads fresh from assembly can carry the same model/serial record: the head that
    // answers the start-up string must be the one whose matrix was read, too.
    void anotherHeadWithTheSameRecordNeedsItsOwnMatrix()
    {
        ScriptedMessageSink sink;
        MakerTexts();
        Open();
        auto hookUpFromTheMainWindow = [this] {
            sim().clearMessages();
            MainForm().mnuMainComm_Click(1);
            QTRY_VERIFY_WITH_TIMEOUT(sim().commands().contains("P4"), 8000);
            WaitIdle();
            MainForm().timWaitThenRun->stop();
        };
        hookUpFromTheMainWindow();
        const QString serialA = gstrStartupString.mid(7, 9);
        QVERIFY(!serialA.trimmed().isEmpty());
        ReadRecords();
        QVERIFY(gbooUUTColorMatrixReadFromHead);
        // Another head on the port, its record as blank as the first one's.
        sim().setSerial("B00077777");
        sim().setFactoryMatrix({100, 0, 0, 0, 200, 0, 0, 0, 300});
        hookUpFromTheMainWindow();
        QCOMPARE(gstrStartupString.mid(7, 9), QStringLiteral("B00077777"));
        StoreComputedIsRefusedAsUnread(sink);
        // Read from this head, the store goes on.
        sink.clear();
        ReadRecords();
        StoreComputed();
        QCOMPARE(sink.texts(), QStringList{kStored});
    }

    // A head exchanged on the port without a new hook-up, its "P1" record the same as the
    // earlier head's: the start-up string held is still the earlier head's, so only the
    // serial number the head on the port gives now tells them apart.
    void exchangedHeadWithTheSameRecord_data()
    {
        QTest::addColumn<bool>("beforeRead");   // exchanged before "Get Old Factory Matrix"
        QTest::newRow("after the read") << false;
        QTest::newRow("before the read") << true;
    }
    void exchangedHeadWithTheSameRecord()
    {
        QFETCH(bool, beforeRead);
        ScriptedMessageSink sink;
        MakerTexts();
        Open();
        sim().clearMessages();
        MainForm().mnuMainComm_Click(1);
        QTRY_VERIFY_WITH_TIMEOUT(sim().commands().contains("P4"), 8000);
        WaitIdle();
        MainForm().timWaitThenRun->stop();
        const QString held = gstrStartupString;
        QCOMPARE(held.mid(7, 9), QStringLiteral("A00012345"));
        const auto exchange = [this] {
            sim().setSerial("B00077777");
            sim().setFactoryMatrix({100, 0, 0, 0, 200, 0, 0, 0, 300});
        };
        if (beforeRead)
            exchange();
        ReadRecords();
        if (!beforeRead)
            exchange();
        gMeasured = RefSet();
        gRef = RefSet();
        sim().clearMessages();
        sink.clear();
        StoreComputed();
        QCOMPARE(gstrStartupString, held);   // no hook-up happened
        if (beforeRead) {
            // The matrix read is the one of the head on the port: stored.
            QCOMPARE(sink.texts(), QStringList{kStored});
            QCOMPARE(Convert_qfloat_String2Real(sim().factoryMatrixRecord().mid(16, 4)), 200.0);
            return;
        }
        QCOMPARE(sink.texts(),
                 QStringList{"The head on the port now (SN# B00077777) is not the one whose factory matrix was read "
                             "(SN# A00012345). Press 'Get Old Factory Matrix' first. No matrix will be stored."});
        QCOMPARE(sim().commands(), (QList<QByteArray>{"P4", "P1"}));
        QCOMPARE(sim().factoryRecordsStored(), 0);
        // Read from the head on the port, the store goes on with its own matrix.
        sink.clear();
        ReadRecords();
        StoreComputed();
        QCOMPARE(sink.texts(), QStringList{kStored});
        QCOMPARE(Convert_qfloat_String2Real(sim().factoryMatrixRecord().mid(16, 4)), 200.0);
    }

    // A garbled start-up reply stops a read and a store before anything else is asked.
    void garbledSerialStops()
    {
        ScriptedMessageSink sink;
        MakerTexts();
        Open();
        sim().setReply("P4", "P4" + QByteArray(608, ' ') + "<0]");
        for (QPushButton* b : {win->btnGetClmtrMatrixDataFromClmtr, win->btnCalcMatrixWriteMatrixAndDataToClmtr}) {
            sim().clearMessages();
            sink.clear();
            b->click();
            QTRY_VERIFY_WITH_TIMEOUT(sink.count() > 0 && !gbooWaitingForClmtrReply, 20000);
            QCOMPARE(sim().commands(), QList<QByteArray>{"P4"});
            QVERIFY(sink.texts().last().contains("did not give its serial number"));
        }
        sim().clearReplyOverrides();
        QCOMPARE(sim().factoryRecordsStored(), 0);
        QVERIFY(!gbooUUTColorMatrixReadFromHead);
    }

    // Each check stops the store with its messages before "Q5".
    void storeStops_data()
    {
        QTest::addColumn<QString>("case_");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("serial without 0") << "sn"
            << QStringList{"The stored SN must have at least one zero in it. No matrix will be stored."};
        QTest::newRow("matrix not read") << "unread" << QStringList{};
        QTest::newRow("short location") << "location"
            << QStringList{"Text in FormCalFileMakeGeneral.textSetupCalLocation is too short.",
                           "Data does not pack to 128 bytes.. not sending to head."};
        QTest::newRow("maker closed") << "maker"
            << QStringList{"you are accessing a nonexistant form",
                           "Text in FormCalFileMakeGeneral.textSetupCalLocation is too short.",
                           "Data does not pack to 128 bytes.. not sending to head."};
        QTest::newRow("golden refused") << "golden"
            << QStringList{"The Olvan Reference Model Name does not contain the letter 'G' for 'Golden'\r"
                           "The Olvan Reference Colorimeter is not using the '0' Olvan LCD file       Matrix.\r"
                           "Do you still wish to store?  (I suggest that you Cancel)."};
        QTest::newRow("temperature out of field") << "temperature"
            << QStringList{"The calibration temperature does not fit in three characters.",
                           "Data does not pack to 128 bytes.. not sending to head."};
        // Typed with a group mark: no temperature, not the digits before the mark.
        QTest::newRow("temperature typed grouped") << "typed temperature"
            << QStringList{"\"1 024\" in the temperature deg C is not a number (type it without group separators). "
                           "The temperature deg C keeps its last value.",
                           "Data does not pack to 128 bytes.. not sending to head."};
        QTest::newRow("huge matrix") << "huge"
            << QStringList{"error in function ConvertReal2_qfloatString",
                           "Data does not pack to 128 bytes.. not sending to head."};
    }
    void storeStops()
    {
        QFETCH(QString, case_);
        QFETCH(QStringList, messages);
        ScriptedMessageSink sink;
        MakerTexts(case_ == "location" ? "L" : "LAB");
        if (case_ == "maker")
            gbooFormCalFileMakeGeneralIsOpen = false;
        if (case_ == "sn")
            sim().setModelSNRecord("Q-10   C123     ");
        if (case_ == "temperature")
            FormCalFileMakeGeneralInstance().textSetupDegC->setText("1000");
        if (case_ == "typed temperature") {
            QLineEdit* degC = FormCalFileMakeGeneralInstance().textSetupDegC;
            degC->setText("24");
            degC->selectAll();
            QTest::keyClicks(degC, "1 024");
        }
        if (case_ == "golden") {
            geRefClmtrType = 1;
            gstrRefClmtrModel = "Q-10";
            giRefClmtrMatrixNo = 2;
        }
        if (case_ == "huge") {
            // Just below 2^127 in the head: the product with the correction cannot be written.
            QByteArray record = Bytes({0, 127, 255, 255});
            for (int i = 1; i < 9; ++i)
                record += SimHead::makeHeadFloat4(kTypical[i]);
            sim().setFactoryMatrixRecord(record);
        }
        Open();
        if (case_ != "unread")
            ReadRecords();
        sim().clearMessages();
        sink.clear();
        if (case_ == "golden")
            sink.queue(vbCancel);
        StoreComputed();
        if (case_ == "unread")
            QVERIFY(sink.count() == 1 && sink.texts().at(0).contains(kNotRead));
        else
            QCOMPARE(sink.texts(), messages);
        if (case_ == "typed temperature")
            QCOMPARE(FormCalFileMakeGeneralInstance().textSetupDegC->text(), QString("24"));
        QCOMPARE(sim().commands(), (QList<QByteArray>{"P4", "P1"}));
        QCOMPARE(sim().factoryRecordsStored(), 0);
    }

    // The golden check lets the store go on when OK is pressed.
    void goldenConfirmed()
    {
        ScriptedMessageSink sink;
        MakerTexts();
        geRefClmtrType = 1;
        gstrRefClmtrModel = "Q-10G";
        giRefClmtrMatrixNo = 0;
        Open();
        ReadRecords();
        StoreComputed();
        QCOMPARE(sink.texts(), QStringList{kStored});
        QCOMPARE(sim().factoryRecordsStored(), 1);
    }

    void headRefusesOrGarbles_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("<1>") << QByteArray("<1>");
        QTest::newRow("garbled") << QByteArray("<0x");
    }
    void headRefusesOrGarbles()
    {
        QFETCH(QByteArray, reply);
        ScriptedMessageSink sink;
        MakerTexts();
        Open();
        ReadRecords();
        sim().setFactoryStoreRefused(true);
        sim().setCommandHandler([this, reply](const QByteArray& cmd) {
            if (cmd != "Q5" || reply == "<1>")
                return false;
            sim().expectBinary(SimHead::RecordLength + 5, [this, reply](const QByteArray&) { sim().sendReply(reply); });
            sim().sendReply("Q5");
            return true;
        });
        StoreComputed();
        sim().setCommandHandler({});
        QCOMPARE(sim().factoryRecordsStored(), 0);
        QCOMPARE(sink.texts(),
                 QStringList{"The factory matrix was not stored. Reply was '" + QString::fromLatin1(reply) + "'."});
        QVERIFY(!gbooCalFileStoredSoNextRunIsQC);
    }

    void unityMatrix_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Cancel") << int(vbCancel);
        QTest::newRow("OK") << int(vbOK);
    }
    void unityMatrix()
    {
        QFETCH(int, answer);
        ScriptedMessageSink sink;
        sink.queue(answer);
        MakerTexts();
        frmCalFileMakeFactory& w = Open();
        w.btnWriteUnityCalMatrixToHead->click();
        WaitIdle();
        if (answer == vbCancel) {
            QCOMPARE(sink.texts(), (QStringList{"Press 'OK' to wipe out the current factory calibration.",
                                                "No Write to Flash Occured."}));
            QVERIFY(sim().commands().isEmpty());
            return;
        }
        QCOMPARE(sink.texts().last(), kStored);
        const QByteArray record = sim().factoryMatrixRecord();
        for (int i = 1; i <= 9; ++i)
            QCOMPARE(record.mid(4 * i - 4, 4), (i == 1 || i == 5 || i == 9) ? Bytes({0, 4, 160, 0}) : QByteArray(4, '\0'));
        QCOMPARE(w.textNewColorMatrix[5]->text(), QString("10.000"));
    }

    // Factory mode for one display type: the maker's run starts and the window closes.
    void factoryOneTypeClosesAfterStore()
    {
        ScriptedMessageSink sink;
        geOlvanAutoSelectCalDisplayType = 3;
        sink.queue(vbOK);
        MakerTexts();
        frmCalFileMakeFactory& w = Open();
        w.btnWriteUnityCalMatrixToHead->click();
        QTRY_VERIFY_WITH_TIMEOUT(!gbooFrmCalFileMakeFactoryIsOpen, 8000);
        QVERIFY(!w.isVisible());
        QCOMPARE(sink.countContaining(kStored), 0);
        QCOMPARE(sim().factoryRecordsStored(), 1);
        QVERIFY(gbooCalFileStoredSoNextRunIsQC);
        // The maker's run this started ends here, as Stop ends it, its reading in flight dropped.
        FormCalFileMakeGeneral& maker = FormCalFileMakeGeneralInstance();
        QVERIFY(maker.CalRunIsUnderWay());
        maker.StopCalRunDroppingTheReadingInFlight();
        QTRY_VERIFY_WITH_TIMEOUT(LinkAtRest(), 10000);
        RunFor(300);
        QVERIFY(!maker.CalRunIsUnderWay() && LinkAtRest());
    }

    // A silent head ends the read with the link's report; nothing claims success.
    void silentHead()
    {
        ScriptedMessageSink sink;
        sim().setSilent(true);
        frmCalFileMakeFactory& w = Open();
        w.btnGetClmtrMatrixDataFromClmtr->click();
        QTRY_VERIFY_WITH_TIMEOUT(sink.count() > 0 && !gbooWaitingForClmtrReply, 20000);
        QCOMPARE(sink.countContaining(kStored), 0);
        QVERIFY(!gbooUUTColorMatrixReadFromHead);
        QVERIFY(w.textClmrMatrixFromHead[1]->text().isEmpty());
        // What this test started ends here, while its own sink still hears it: the window
        // closes, the link's timers and sends come to rest, then the head speaks again.
        w.close();
        QTRY_VERIFY_WITH_TIMEOUT(LinkAtRest(), 10000);
        RunFor(300);
        QVERIFY(LinkAtRest());
        sim().setSilent(false);
    }

    // Store steps are dropped while the window is closed.
    void storeStepsDroppedWhileClosed()
    {
        ScriptedMessageSink sink;
        for (long step : {82L, 83L, 87L, 88L, 89L}) {
            gstrAccumCommMsg[0] = "<0>";
            geResponseCascadeStep = step;
            RunAfterGotResponseCascade();
        }
        QCOMPARE(sink.texts(), QStringList{});
        QVERIFY(sim().commands().isEmpty());
        QVERIFY(!gbooCalFileStoredSoNextRunIsQC);
    }

    void layout()
    {
        ScriptedMessageSink sink;
        frmCalFileMakeFactory& w = Open();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(OverlapsAndCutCaptions(&w, {}), QStringList{});
        if (qEnvironmentVariableIsSet("SAVE_AS_PNG"))
            w.grab().save(qEnvironmentVariable("SAVE_AS_PNG"));
    }
};

QTEST_MAIN(TestFactoryCal)
#include "tst_factorycal.moc"
