// The head's start-up string and the stored calibration file, end to end against the
// simulated head: model families, serial checks, the caption, the file request and its
// fallbacks, and the start of measuring.
#include "colour/frmKelvinCalculator.h"
#include "flicker/modFFT_run.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "link/modSN_Recognize.h"
#include "link/modUserCalRecord.h"
#include "link/modWhiteSpec.h"
#include "platform/MessageSink.h"
#include "sim/SimHead.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <cmath>

namespace {

// The correction matrix every fallback must leave in gA; VerifyFactoryDefault compares against it.
const CalMatrix kIdentity = kIdentityMatrix;
// Expected message when the head's stored file is not the one named in the settings. The
// blank-record row expects it too, followed by kBlank.
const QString kDifferent = QStringLiteral(
    "Different Colorimeter detected.\rDownloading Default factory File\rPlease Click in the 'Calibration File' Box to "
    "use a Custom File");
// Expected second message when user file 5 holds no record at all.
const QString kBlank = QStringLiteral("Blank File Encountered, loading factory default Olvan LCD file       Cal File");
// Expected when the downloaded correction matrix is taken as null. The test row builds one with
// only two nonzero entries.
const QString kNullMatrix = QStringLiteral(
    "The correction matrix is the null matrix.. it should have been detected when downloaded and the factory values "
    "substituted.");

// Relative tolerance with a floor. For b = 100 the allowed gap is 0.01, while for b = 0.004 it
// stays 1e-4, because max(1, |b|) never drops below 1.
bool Near(double a, double b) { return std::fabs(a - b) <= 1e-4 * std::max(1.0, std::fabs(b)); }

// A user calibration file for the simulated head; count becomes its multi-spec count.
// storedUserFile checks gA against correctionMatrix, gB against rgbMatrix and gC against
// whiteSpec, and the second row of correctionMatrix gives the expected corrected Y.
SimCalFile PanelFile(int count = 0)
{
    SimCalFile f;
    f.name = "Panel A";
    f.multiSpecCount = count;
    f.whiteSpec = {90, 95, 100, 0.004, 4};
    f.rgbMatrix = {3.2, -1.5, -0.5, -0.97, 1.88, 0.04, 0.056, -0.2, 1.057};
    f.correctionMatrix = {1.02, 0.011, -0.003, 0.005, 0.98, 0.002, -0.001, 0.017, 1.07};
    return f;
}

// model7 is the model padded to 7 characters and serial9 the 9-character serial. Tests match this
// against the end of the main window title with endsWith.
QString CaptionTail(const QString& model7, const QString& serial9)
{
    return "          The Attached Colorimeter is " + model7 + " SN: " + serial9;
}

} // namespace

// Each slot drives the real main form against one shared simulated head on port 1. init puts the
// head, the stored settings and the program's globals back to a known state before every row.
class TestStartupString : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    SimHead& sim() { return head->sim(); }
    afrmMain& f() { return MainForm(); }
    // The head's settings map, keyed like "Settings/CalFileName". It is cleared in init, so each
    // test sets only the keys it needs.
    QMap<QString, QString>& store() { return head->settings().values; }

    void RequestStartupString() { f().GetStartupStringAndColorMatrix(); }
    // The exchange has ended: nothing outstanding and nothing more on its way.
    void WaitUntilQuiet()
    {
        // Waits until at least one command has gone out; otherwise the quiet check below could
        // pass before the exchange has even started.
        QTRY_VERIFY(!sim().commands().isEmpty());
        QTRY_VERIFY(!gbooWaitingForClmtrReply && !f().TimerPauseBeforeSending_P4cmdBecauseUSBneedsIt->isActive());
        // Gives any late reply or follow-up command time to arrive, so tests that compare the
        // whole command list also catch extra commands.
        RunFor(300);
    }
    // The state after falling back to the factory file: file 0, identity correction, default RGB
    // matrix, one spec, and the factory name. Measuring must not have started, which means no "N5"
    // was ever sent.
    void VerifyFactoryDefault()
    {
        QCOMPARE(gintCalFileNo, 0);
        QCOMPARE(gA, kIdentity);
        QCOMPARE(gB, DefaultRGBMatrix);
        QCOMPARE(gintMultiSpecQty, 1);
        QCOMPARE(gstrCalFileName, gstrFactoryCalFileName);
        QVERIFY(gbooMatrixLoaded);
        QVERIFY(gbooStartupStringReceived);
        QVERIFY(!gbooContinuousMeasure);
        QVERIFY(!sim().commands().contains("N5"));
    }

private slots:
    // One simulated head serves the whole run; init resets it rather than recreating it.
    void initTestCase() { head = new HeadOnComm1; }
    void cleanupTestCase() { delete head; }
    // Clears everything the start-up path reads or sets. The maker and product names feed the
    // factory file names and the warning texts, gintCalFileNo 0 means no user file is requested,
    // and emptied gA and gB show whether matrices were loaded.
    void init()
    {
        head->reset();
        store().clear();
        gstrMakerName = "Olvan";
        gstrProductName = "Q Colorimeter";
        geOEM = 3;
        gstrStartupString.clear();
        gbooStartupStringReceived = gbooMatrixLoaded = false;
        gbooFirstStartupMatrixPending = false;
        gbooDefaultWhiteSpecSettingRead = false;
        gbooTempWhiteSpecActive = false;
        gbooFactoryMenusVisible = false;
        gbooSpecialColorFeatureShow_xy_when_Y_is_point_one = false;
        gbooShow_xy_when_Y_is_above_point_zero_one = false;
        gbooCalSignalInput = false;
        gintCalFileNo = 0;
        gintMultiSpecQty = 0;
        gA = gB = {};
    }
    // Stops measuring so repeated "N5" commands from one test cannot spill into the next.
    void cleanup() { f().TurnOffMeasurementProcess(); }

    // One row per model text the head may send. Each row gives the expected averaging family,
    // factory file, minimum Y for showing xy, whether the head has flicker, and the model as
    // padded in the start-up string. For Q-8 the factory file also depends on the serial number.
    void modelFamilies_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<long>("family");
        QTest::addColumn<QString>("factoryFile");
        QTest::addColumn<double>("minY");
        QTest::addColumn<bool>("flicker");
        QTest::addColumn<QString>("shownModel");
        QTest::newRow("Q-10") << "Q-10" << "A00012345" << 2L << "Olvan LCD file      " << 0.2 << true << "Q-10   ";
        // "Q10" without the dash lands in family 2, not in the Q-1 family 1.
        QTest::newRow("Q10 is no Q1") << "Q10" << "A00012345" << 2L << "Olvan LCD file      " << 0.2 << true << "Q10    ";
        QTest::newRow("QV-10") << "QV-10" << "A00012345" << 2L << "Olvan LCD file      " << 0.2 << false << "QV-10  ";
        QTest::newRow("Q-1") << "Q-1" << "B00000007" << 1L << "Olvan CRT file      " << 0.004 << true << "Q-1    ";
        QTest::newRow("QV-1") << "QV-1" << "B00000007" << 1L << "Olvan CRT file      " << 0.004 << false << "QV-1   ";
        QTest::newRow("Q-8, OLED serial") << "Q-8" << "A1338    " << 3L << "Olvan OLED file     " << 0.095 << true
                                          << "Q-8    ";
        QTest::newRow("Q-8, 1339") << "Q-8" << "A1339    " << 3L << "Olvan LCD file      " << 0.095 << true << "Q-8    ";
        QTest::newRow("QV-8, 1377") << "QV-8" << "A1377    " << 3L << "Olvan LCD file      " << 0.095 << false
                                    << "QV-8   ";
        // The family comes from the text as sent; the caption shows it with the product's letter.
        QTest::newRow("unknown") << "X-10" << "C00000001" << 0L << "Olvan ??? file      " << 0.2 << true << "Q-10   ";
    }
    // Runs the full exchange with file 0 and checks the family settings, the caption, the stored
    // start-up string, the user file names and the factory default.
    void modelFamilies()
    {
        QFETCH(QString, model);
        QFETCH(QString, serial);
        QFETCH(long, family);
        QFETCH(QString, factoryFile);
        QFETCH(double, minY);
        QFETCH(bool, flicker);
        QFETCH(QString, shownModel);
        ScriptedMessageSink sink;
        sim().setModel(model);
        sim().setSerial(serial);
        // Sets the flicker button to the opposite of the expected value, so the later check proves
        // the start-up code set it.
        f().btnFlicker->setEnabled(!flicker);
        RequestStartupString();
        WaitUntilQuiet();
        QCOMPARE(sim().commands(), QList<QByteArray>{"P4"});  // file 0 is not asked for
        QCOMPARE(geXYZ_AveragingType, family);
        QCOMPARE(gstrFactoryCalFileName, factoryFile);
        QCOMPARE(gdouMinY_ForShowing_xy, minY);
        QCOMPARE(gbooHeadHasFlicker, flicker);
        QCOMPARE(f().btnFlicker->isEnabled(), flicker);
        // The stored string is the 7-character model, the 9-character serial and the simulator's
        // firmware text, in that order.
        QCOMPARE(gstrStartupString, shownModel + serial + "v01.12aA");
        QVERIFY2(f().windowTitle().endsWith(CaptionTail(shownModel, serial)), qPrintable(f().windowTitle()));
        // The ten user file names come back with the start-up exchange, matching the simulator's
        // block byte for byte.
        QCOMPARE(gstrTenUserColorMatrixNames, QString::fromLatin1(sim().userFileNamesBlock()));
        QVERIFY(gbooFFT_CalArraysLoaded);
        VerifyFactoryDefault();
        // The main form's box shows only the first 16 characters of the 20-character factory name.
        QCOMPARE(f().txtCurrentMainFormCalFileName->text(), factoryFile.left(16));
        QCOMPARE(sink.count(), 0);
    }

    // Feature switches only lower the threshold for families that allow it. The 0.1 switch gives
    // 0.095, the 0.01 switch gives 0.0095 and wins when both are on, and Q-1 keeps 0.004 either
    // way.
    void featureSwitchesLowerTheThreshold_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("pointOne");
        QTest::addColumn<bool>("pointZeroOne");
        QTest::addColumn<double>("minY");
        QTest::newRow("Q-10, 0.1 feature") << "Q-10" << true << false << 0.095;
        QTest::newRow("Q-10, 0.01 feature") << "Q-10" << false << true << 0.0095;
        QTest::newRow("Q-10, both: the later wins") << "Q-10" << true << true << 0.0095;
        QTest::newRow("Q-8, 0.1 feature") << "Q-8" << true << false << 0.095;
        QTest::newRow("Q-8, 0.01 feature") << "Q-8" << false << true << 0.0095;
        QTest::newRow("Q-1, both") << "Q-1" << true << true << 0.004;
        QTest::newRow("unknown, 0.1 feature") << "Z" << true << false << 0.095;
    }
    void featureSwitchesLowerTheThreshold()
    {
        QFETCH(QString, model);
        QFETCH(bool, pointOne);
        QFETCH(bool, pointZeroOne);
        QFETCH(double, minY);
        gbooSpecialColorFeatureShow_xy_when_Y_is_point_one = pointOne;
        gbooShow_xy_when_Y_is_above_point_zero_one = pointZeroOne;
        // No exchange is run here: the start-up string is written directly in the head's layout,
        // e.g. "Q-8" padded to "Q-8    ", and SetXYZ_AveragingType reads it.
        gstrStartupString = model.leftJustified(7) + "A00012345v01.12aA";
        SetXYZ_AveragingType();
        QCOMPARE(gdouMinY_ForShowing_xy, minY);
    }

    // In these rows, serial numbers 1338 and 1200 give the OLED file and 1339, 1377 and 12345 give
    // the LCD file. Blank or too-short serials read as N = 0 and also give LCD.
    void q8FactoryFile_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("file");
        QTest::newRow("letter, 1338") << "A1338    " << "Olvan OLED file     ";
        QTest::newRow("letter, 1339") << "A1339    " << "Olvan LCD file      ";
        QTest::newRow("letter, 1377") << "A1377    " << "Olvan LCD file      ";
        QTest::newRow("two letters, 1200") << "AB1200   " << "Olvan OLED file     ";
        QTest::newRow("blanks: N = 0") << "         " << "Olvan LCD file      ";
        QTest::newRow("too short: N = 0") << "A1" << "Olvan LCD file      ";
        QTest::newRow("large number") << "A00012345" << "Olvan LCD file      ";
    }
    void q8FactoryFile()
    {
        QFETCH(QString, serial);
        QFETCH(QString, file);
        QCOMPARE(TellMeQ_8_FactoryFileName(serial), file);
    }

    // Blank or one-character serials warn and two characters do not. With the flicker calibration
    // window open (gbooCalSignalInput), even a blank serial passes silently.
    void serialNumberCheck_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<bool>("flickerCalWindow");
        QTest::addColumn<bool>("warned");
        QTest::newRow("nine blanks") << "         " << false << true;
        QTest::newRow("one character") << "A" << false << true;
        QTest::newRow("two characters") << "A1" << false << false;
        QTest::newRow("a serial number") << "A00012345" << false << false;
        QTest::newRow("blanks, flicker calibration open") << "         " << true << false;
    }
    void serialNumberCheck()
    {
        QFETCH(QString, serial);
        QFETCH(bool, flickerCalWindow);
        QFETCH(bool, warned);
        ScriptedMessageSink sink;
        gbooCalSignalInput = flickerCalWindow;
        LoadDistributorOfThisSNto_geDistributor(serial);
        // The warning names the product from gstrProductName and quotes the serial exactly as
        // given.
        QCOMPARE(sink.texts(), warned ? QStringList{"A  Q Colorimeter  is communicating,\rbut its serial number  " + serial
                                                    + "  is not valid."}
                                      : QStringList{});
    }

    // The stored file whose name matches: its matrices, and measuring starts by itself
    // unless the file carries a multi-spec set, whose further files come down instead.
    void storedUserFile_data()
    {
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<QByteArray>>("fileBytes");
        // Both stored-name lengths must match the head's "Panel A", whether padded to 16 or to 20
        // characters.
        QTest::newRow("16-character name") << "Panel A         " << 0 << QList<QByteArray>{"\x05"};
        QTest::newRow("20-character name") << "Panel A             " << 0 << QList<QByteArray>{"\x05"};
        // A set of 3 in file 5 pulls files 5, 6 and 7 in turn, each as "D1" followed by the file
        // number byte.
        QTest::newRow("set of 3") << "Panel A         " << 3 << QList<QByteArray>{"\x05", "\x06", "\x07"};
    }
    // Files 6 and 7 carry the same matrices as file 5, so the matrix checks at the end hold
    // whichever file of a set was loaded last.
    void storedUserFile()
    {
        QFETCH(QString, storedName);
        QFETCH(int, count);
        QFETCH(QList<QByteArray>, fileBytes);
        ScriptedMessageSink sink;
        sim().setUserFile(5, PanelFile(count));
        sim().setUserFile(6, PanelFile());
        sim().setUserFile(7, PanelFile());
        store()["Settings/CalFileName"] = storedName;
        gintCalFileNo = 5;
        RequestStartupString();
        QList<QByteArray> expected{"P4"};
        for (const QByteArray& b : fileBytes)
            expected << "D1" << b;
        if (count == 0) {
            // At least three "N5" commands show that measuring started and keeps repeating. Only
            // the prefix of the command list is compared because more "N5" commands keep arriving.
            QTRY_VERIFY(sim().commands().count("N5") >= 3);
            QCOMPARE(sim().commands().mid(0, expected.size()), expected);
            QVERIFY(gbooContinuousMeasure);
            // The head's reading through the file's correction matrix.
            QTRY_VERIFY(gdou_cor_Y != 0);
            // The expression takes the head's reading as X 95, Y 100, Z 109: 0.475 + 98 + 0.218 =
            // 98.693.
            QVERIFY(Near(gdou_cor_Y, 0.005 * 95 + 0.98 * 100 + 0.002 * 109));
        } else {
            // For a set, the list must be exactly the downloads, and must still be so 500 ms
            // later, proving measuring did not start by itself.
            QTRY_COMPARE(sim().commands(), expected);
            RunFor(500);
            QCOMPARE(sim().commands(), expected);
            QVERIFY(!gbooContinuousMeasure);
        }
        const SimCalFile file = PanelFile(count);
        // gA, gB and gC are indexed from 1, while the file's arrays are indexed from 0.
        for (int i = 1; i <= 9; ++i) {
            QVERIFY(Near(gA[i], file.correctionMatrix[i - 1]));
            QVERIFY(Near(gB[i], file.rgbMatrix[i - 1]));
        }
        for (int i = 1; i <= 5; ++i)
            QVERIFY(Near(gC[i], file.whiteSpec[i - 1]));
        QCOMPARE(gintCalFileNo, 5);
        QCOMPARE(gintMultiSpecQty, count);
        // The program keeps the file name padded to 20 characters, and the box shows its first 16.
        QCOMPARE(gstrCalFileName, QString("Panel A             "));
        QCOMPARE(f().txtCurrentMainFormCalFileName->text(), QString("Panel A         "));
        QCOMPARE(f().txtCurrentMainFormCalFileNo->text(), QString("5"));
        QVERIFY(gbooMatrixLoaded && gbooStartupStringReceived);
        QVERIFY(f().windowTitle().endsWith(CaptionTail("Q-10   ", "A00012345")));
        QCOMPARE(sink.count(), 0);
    }

    void fallbacksToTheFactoryDefault_data()
    {
        QTest::addColumn<QByteArray>("record");   // empty: the file is erased
        QTest::addColumn<QStringList>("messages");
        // A correction matrix with only two nonzero entries, which the test expects to be treated
        // as the null matrix.
        QByteArray nullMatrix = SimHead::makeUserCalRecord([] {
            SimCalFile f = PanelFile();
            f.correctionMatrix = {0, 0.1, 0, 0, 0, 0, 0.2, 0, 0};
            return f;
        }());
        // A valid record altered at byte 21 and with bytes 101 to 127 cleared; the expected result
        // is the unknown-type message.
        QByteArray unknown = SimHead::makeUserCalRecord(PanelFile());
        unknown[21] = '?';
        for (int i = 101; i < 128; ++i)
            unknown[i] = 0;
        // The same matrices under another name, so only the name check can reject it.
        SimCalFile other = PanelFile();
        other.name = "Panel B";
        QTest::newRow("blank record") << QByteArray() << QStringList{kDifferent, kBlank};
        QTest::newRow("different name") << SimHead::makeUserCalRecord(other) << QStringList{kDifferent};
        QTest::newRow("null matrix") << nullMatrix << QStringList{kNullMatrix};
        QTest::newRow("unknown record kind") << unknown << QStringList{"Unknown CalFileType encountered."};
    }
    // Every row downloads file 5, shows exactly its messages in order, and ends on the factory
    // default with the file number box at 0.
    void fallbacksToTheFactoryDefault()
    {
        QFETCH(QByteArray, record);
        QFETCH(QStringList, messages);
        ScriptedMessageSink sink;
        // The empty row leaves file 5 unset, since init reset the head.
        if (!record.isEmpty())
            sim().setUserFile(5, record);
        store()["Settings/CalFileName"] = "Panel A         ";
        gintCalFileNo = 5;
        RequestStartupString();
        WaitUntilQuiet();
        QCOMPARE(sim().commands(), (QList<QByteArray>{"P4", "D1", "\x05"}));
        QCOMPARE(sink.texts(), messages);
        VerifyFactoryDefault();
        QCOMPARE(f().txtCurrentMainFormCalFileNo->text(), QString("0"));
    }

    // File number 128 gets "D1" but no file number byte after it. The out-of-range message appears
    // and no matrix is marked loaded.
    void fileNumberOutOfRange()
    {
        ScriptedMessageSink sink;
        gintCalFileNo = 128;
        RequestStartupString();
        WaitUntilQuiet();
        QCOMPARE(sim().commands(), (QList<QByteArray>{"P4", "D1"}));
        QCOMPARE(sink.texts(), QStringList{"Matrix number is out of range. Exiting subroutine."});
        QVERIFY(!gbooMatrixLoaded);
    }

    // File 100 is loaded even though the stored name differs. Its request is "D1" followed by "d"
    // instead of a file number byte, and measuring starts afterwards.
    void file100IsLoadedWhateverItsName()
    {
        ScriptedMessageSink sink;
        gintCalFileNo = 100;
        store()["Settings/CalFileName"] = "something else";
        RequestStartupString();
        QTRY_VERIFY(sim().commands().count("N5") >= 2);
        QCOMPARE(sim().commands().mid(0, 3), (QList<QByteArray>{"P4", "D1", "d"}));
        QCOMPARE(gstrCalFileName, QString("102% Gamut LCD"));
        // An exact compare: this is the value the program holds for file 100, not one read from
        // the head.
        QCOMPARE(gA[1], 1.0084292);
        QCOMPARE(gintCalFileNo, 100);
        QCOMPARE(sink.count(), 0);
    }

    // A reply that fails the checks: only an identity held from this port lets the
    // exchange go on; a newly chosen port holds none, and the failed hook-up is said.
    void garbledStartupString_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<bool>("portChosenSince");
        QTest::addColumn<QList<QByteArray>>("commands");
        QTest::addColumn<long>("family");
        QTest::newRow("nothing held") << QString() << false << QList<QByteArray>{"P4"} << 0L;
        // A held Q-1 identity lets the exchange carry on to download file 5 and keeps family 1.
        QTest::newRow("restart on the same port") << "Q-1     B00000007v01.09fB" << false
                                                  << QList<QByteArray>{"P4", "D1", "\x05"} << 1L;
        QTest::newRow("newly chosen port") << "Q-1     B00000007v01.09fB" << true << QList<QByteArray>{"P4"} << 0L;
    }
    // The held string sets the family before the exchange. For a newly chosen port, the held
    // identity is then forgotten.
    void garbledStartupString()
    {
        QFETCH(QString, held);
        QFETCH(bool, portChosenSince);
        QFETCH(QList<QByteArray>, commands);
        QFETCH(long, family);
        ScriptedMessageSink sink;
        gstrStartupString = held;
        SetXYZ_AveragingType();
        if (portChosenSince)
            ForgetHeldHeadIdentity();
        sim().setUserFile(5, PanelFile(1));  // a set of one: the exchange ends with the file
        store()["Settings/CalFileName"] = "Panel A         ";
        gintCalFileNo = 5;
        // Spoils the next reply, the answer to "P4", so it fails the start-up checks.
        sim().corruptNextReply(613, '?');
        RequestStartupString();
        WaitUntilQuiet();
        QCOMPARE(sim().commands(), commands);
        QCOMPARE(geXYZ_AveragingType, family);
        // Every row puts the need-start-up-string text in the caption, whatever happens next.
        QVERIFY(f().windowTitle().contains("     Need Startup String  v "));
        // The matrix counts as loaded only in the row where file 5 was downloaded.
        QCOMPARE(gbooMatrixLoaded, commands.size() > 1);
        if (held.isEmpty() || portChosenSince) {
            QVERIFY(gstrStartupString.isEmpty());
            QVERIFY(!gbooStartupStringReceived);
        } else {
            QCOMPARE(gstrStartupString, held);
            QCOMPARE(gstrFactoryCalFileName, QString("Olvan CRT file      "));
        }
        // With no identity held the hook-up has failed, and says so once.
        const QStringList said = held.isEmpty() || portChosenSince
            ? QStringList{"The colorimeter answered the start-up request with garbage (on Comm Port 1).\r"
                          "Choose its port again in the menu '" + f().mnuHeadingMainComm->title() + "' to hook it up."}
            : QStringList{};
        QCOMPARE(sink.texts(), said);
        // The file name box must not be left showing a seeking text after the exchange ends.
        QVERIFY(!f().txtCurrentMainFormCalFileName->text().contains("seeking"));
    }

    // The user's file asked for at a hook-up and answered with garbage (the echo of "D1", or
    // a record without its closing): said as garbage, never as another head's file; nothing of
    // it is loaded and the user's file number stays for the next hook-up.
    void garbledFileReply_data()
    {
        QTest::addColumn<bool>("echoGarbled");
        QTest::addColumn<QList<QByteArray>>("commands");
        QTest::newRow("echo of D1") << true << QList<QByteArray>{"P4", "D1"};
        QTest::newRow("record without its closing") << false << QList<QByteArray>{"P4", "D1", "\x05"};
    }
    // Replaces the simulator's handling of "D1" only. Returning false for any other command leaves
    // it to the simulator.
    void garbledFileReply()
    {
        QFETCH(bool, echoGarbled);
        QFETCH(QList<QByteArray>, commands);
        ScriptedMessageSink sink;
        gstrStartupString = "Q-1     B00000007v01.09fB";   // a re-hook-up: the head was known
        sim().setUserFile(5, PanelFile());
        store()["Settings/CalFileName"] = "Panel A         ";
        store()["Settings/CalFileNo"] = "5";
        gintCalFileNo = 5;
        sim().setCommandHandler([this, echoGarbled](const QByteArray& command) {
            if (command != "D1")
                return false;
            if (echoGarbled) {
                // A garbled echo that does not read "D1"; no file number is sent after it.
                sim().sendReply("D\xb1");
                return true;
            }
            sim().sendReply("D1");
            // Waits for the one-byte file number, then sends that file with a closing appended.
            sim().expectBinary(1, [this](const QByteArray& block) {
                QByteArray record = sim().userFile(quint8(block.at(0))) + "<0>";
                // XOR with 0x40 turns '>' into '~', so the closing no longer reads "<0>".
                record[130] = '\x3e' ^ 0x40;   // the closing's ">" garbled
                sim().sendReply(record);
            });
            return true;
        });
        RequestStartupString();
        WaitUntilQuiet();
        // Removes the handler so later tests get the simulator's normal replies.
        sim().setCommandHandler({});
        QCOMPARE(sim().commands(), commands);
        QCOMPARE(sink.texts(), QStringList{"The colorimeter answered the request for cal file 5 with garbage (on Comm Port 1).\r"
                                           "Choose its port again in the menu '" + f().mnuHeadingMainComm->title()
                                           + "' to hook it up."});
        // The user's file number survives in memory and in the settings, so the next hook-up asks
        // for file 5 again.
        QCOMPARE(gintCalFileNo, 5);
        QCOMPARE(store()["Settings/CalFileNo"], QString("5"));
        QVERIFY(!gbooMatrixLoaded);
        QVERIFY(!f().txtCurrentMainFormCalFileName->text().contains("seeking"));
    }

    // The number of decimals follows the size of the value and gintDispPrecisionVal. For example,
    // 50 at precision 1 gives "50.00", 2 gives "2.000", and 100.4 at precision 0 gives "100".
    // Every text ends in two spaces.
    void luminanceText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("precision");
        QTest::addColumn<QString>("text");
        QTest::newRow("50") << 50.0 << 1 << "50.00  ";
        QTest::newRow("50.0001") << 50.0001 << 1 << "50.0  ";
        QTest::newRow("2") << 2.0 << 1 << "2.000  ";
        QTest::newRow("2.5, precision 0") << 2.5 << 0 << "2.5  ";
        QTest::newRow("0.123, precision 2") << 0.123 << 2 << "0.1230  ";
        QTest::newRow("100, precision 0") << 100.4 << 0 << "100  ";
        // The NaN row expects whatever QLocale prints for NaN with two decimals, followed by the
        // same two spaces.
        QTest::newRow("not a number") << std::nan("") << 0 << QLocale().toString(std::nan(""), 'f', 2) + "  ";
    }
    void luminanceText()
    {
        QFETCH(double, value);
        QFETCH(int, precision);
        QFETCH(QString, text);
        gintDispPrecisionVal = precision;
        QCOMPARE(f().AdjustStringBasedOnMagnitude(value), text);
        // Puts back precision 1 after the compare, for tests that format readings.
        gintDispPrecisionVal = 1;
    }

    // Another maker's edition replaces "Olvan" with its own first letter and drops any text before
    // that word. The name keeps its original length: "My Olvan file" (13) becomes "V file       "
    // (13).
    void fileNamesOfOtherEditions_data()
    {
        QTest::addColumn<QString>("maker");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("converted");
        QTest::newRow("our own edition") << "Olvan" << "Olvan LCD file      " << "Olvan LCD file      ";
        QTest::newRow("maker word replaced") << "Brimholt" << "Olvan LCD file      " << "B LCD file          ";
        QTest::newRow("text before it dropped") << "Veltra" << "My Olvan file" << "V file       ";
        QTest::newRow("no maker word") << "Veltra" << "Panel A         " << "Panel A         ";
    }
    void fileNamesOfOtherEditions()
    {
        QFETCH(QString, maker);
        QFETCH(QString, name);
        QFETCH(QString, converted);
        gstrMakerName = maker;
        QCOMPARE(f().ConvertFileNameBasedOnOEM(name), converted);
    }

    // Another edition compares the stored name with the converted name of the head's file.
    void otherEditionMatchesTheConvertedName()
    {
        ScriptedMessageSink sink;
        gstrMakerName = "Brimholt";
        SimCalFile file = PanelFile();
        file.name = "Olvan Panel";
        sim().setUserFile(5, file);
        store()["Settings/CalFileName"] = "B Panel         ";
        gintCalFileNo = 5;
        RequestStartupString();
        QTRY_VERIFY(sim().commands().count("N5") >= 1);
        QCOMPARE(gintCalFileNo, 5);
        QCOMPARE(gstrCalFileName, QString("B Panel             "));
        QCOMPARE(sink.count(), 0);
    }
};

// Creates the application and runs each slot, feeding it every row of its _data function.
QTEST_MAIN(TestStartupString)
#include "tst_startupstring.moc"
