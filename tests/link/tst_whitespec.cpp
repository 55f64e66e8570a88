// White spec sources: the factory white point and file 0, the main window's white-spec
// panel, the small entry routines, and the multi-spec download against the simulated head.
#include "colour/modKelvin_calcs.h"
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
#include <QtTest>
#include <cmath>

// Registers WhiteSpecRecord so it can be a QTest data column in panelDisplayModes_data.
Q_DECLARE_METATYPE(WhiteSpecRecord)

namespace {

const CalMatrix kIdentity = kIdentityMatrix;
// The exact text the multi-spec download shows when one file reply is bad.
const QString kMultiSpecError = QStringLiteral("There was an error in one of the MultiSpec Matrices");

// Relative tolerance of 1e-4, or absolute for values below 1.
bool Near(double a, double b) { return std::fabs(a - b) <= 1e-4 * std::max(1.0, std::fabs(b)); }

// The multi-spec name is the name's last character, so "Second spec" gives "c". The fixed
// correction matrix has non-zero off-diagonal entries, so loading it raises no matrix message.
SimCalFile FileWithSpec(const QString& name, std::array<double, 5> spec, int count = 0, bool uv = false)
{
    SimCalFile f;
    f.name = name;
    f.multiSpecName = name.right(1);
    f.whiteSpec = spec;
    f.multiSpecCount = count;
    f.uvTolerance = uv;
    f.correctionMatrix = {1.05, 0.01, 0, 0, 0.97, 0.02, 0, 0, 1.1};
    return f;
}

// Returns a copy without any element equal to drop; used to strip the repeated "N5" commands that
// measuring sends.
QList<QByteArray> Without(const QList<QByteArray>& list, const QByteArray& drop)
{
    QList<QByteArray> out;
    for (const QByteArray& b : list)
        if (b != drop)
            out << b;
    return out;
}

} // namespace

class TestWhiteSpec : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    SimHead& sim() { return head->sim(); }
    afrmMain& f() { return MainForm(); }
    // The stored settings, keyed as "Settings/<name>", which the code under test reads.
    QMap<QString, QString>& store() { return head->settings().values; }

    // File 10 holds a set of `count` specs; files 11 and 12 follow it.
    void StoreSet(int count)
    {
        // The base file's spec Y is 95, which the tests later look for in gC and
        // gdouCurrentlyUsedWhiteSpec.
        sim().setUserFile(10, FileWithSpec("Base file", {90, 95, 100, 0.004, 4}, count));
        // The second file has u'v' tolerance and the third has box tolerance, so the two tolerance
        // modes can be told apart in the set.
        sim().setUserFile(11, FileWithSpec("Second spec", {60, 62, 70, 0.006, 6}, 0, true));
        sim().setUserFile(12, FileWithSpec("Third spec", {30, 31, 35, 0.008, 8}));
        // The stored name is the base file's name padded to 16 characters.
        store()["Settings/CalFileName"] = QString("Base file").leftJustified(16);
        gintCalFileNo = 10;
    }
    // Requests the stored matrix with purpose 0, passed as a variable because the call takes it by
    // reference.
    void RequestStoredFile()
    {
        long purpose = 0;
        GetColorMatrixFromHead(purpose);
    }

private slots:
    void initTestCase()
    {
        head = new HeadOnComm1;
        InitColorimetryTables();  // as every start of the program does
    }
    void cleanupTestCase() { delete head; }
    // Resets the settings store and every white-spec global so each test starts from mode 1 with
    // no set loaded.
    void init()
    {
        head->reset();
        store().clear();
        gbooFirstStartupMatrixPending = false;
        gbooTempWhiteSpecActive = false;
        gbooDefaultWhiteSpecSettingRead = false;
        gbooStartupPauseOver = false;
        geDefaultWhiteSpec = 1;
        geWhiteSpecDisplayMode = 0;
        gdouLuminanceUnitFactor = 1.0;
        gstrFactoryCalFileName = "Olvan LCD file      ";
        gintMultiSpecQty = 0;
        gdouMultiSpec = {};
        gstrMultiSpecName2.clear();
        gstrMultiSpecName3.clear();
    }

    // Each row gives the white-spec mode, the custom values to store (X, Y, Z, xy tolerance, Y%
    // tolerance) and the five values expected back.
    void factoryWhitePoint_data()
    {
        QTest::addColumn<long>("mode");
        QTest::addColumn<QStringList>("stored");  // X, Y, Z, xy tol, Y% tol; empty: none
        QTest::addColumn<QList<double>>("values");
        // Mode 0 gives Y 80.
        QTest::newRow("D65 CRT") << 0L << QStringList{} << QList<double>{76.01337, 80, 87.07384, 0.005, 5};
        // Mode 1 is mode 0 scaled so that Y is 119.9190685 instead of 80.
        QTest::newRow("US Broadcast") << 1L << QStringList{}
                                      << QList<double>{113.94316, 119.9190685, 130.52267, 0.005, 5};
        // Custom mode with nothing stored falls back to the mode 0 values.
        QTest::newRow("custom, nothing stored") << 2L << QStringList{}
                                                << QList<double>{76.01337, 80, 87.07384, 0.005, 5};
        // "38,117" uses a comma as the decimal separator and still reads as 38.117.
        QTest::newRow("custom, stored with either separator")
            << 2L << QStringList{"33.266", "35", "38,117", "0.004", "2.5"} << QList<double>{33.266, 35, 38.117, 0.004, 2.5};
        // Modes outside 0 to 2 give zeros.
        QTest::newRow("another mode") << 3L << QStringList{} << QList<double>{0, 0, 0, 0, 0};
    }
    void factoryWhitePoint()
    {
        QFETCH(long, mode);
        QFETCH(QStringList, stored);
        QFETCH(QList<double>, values);
        ScriptedMessageSink sink;
        const char* keys[] = {"CustomXspec", "CustomYspec", "CustomZspec", "Custom_xy_tolerance",
                              "Custom_Ypercent_tolerance"};
        // Writes only as many keys as strings are given, in key order.
        for (int i = 0; i < stored.size(); ++i)
            store()[QStringLiteral("Settings/") + keys[i]] = stored[i];
        geDefaultWhiteSpec = mode;
        for (int i = 1; i <= 5; ++i)
            QCOMPARE(TellMeFactoryWhitePoint(i), values[i - 1]);
        // Indices 0 and 6 lie outside 1 to 5 and give 0.
        QCOMPARE(TellMeFactoryWhitePoint(0), 0.0);
        QCOMPARE(TellMeFactoryWhitePoint(6), 0.0);
        QCOMPARE(sink.count(), 0);
        // The built-in points share the D65 chromaticity; 35 fL is 119.9190685 cd/m2.
        if (mode == 1) {
            // The chromaticity is x = X / (X + Y + Z) and y = Y / (X + Y + Z).
            const double s = values[0] + values[1] + values[2];
            QVERIFY(std::fabs(values[0] / s - 0.3127) < 1e-6 && std::fabs(values[1] / s - 0.3291) < 1e-6);
        }
    }

    // A stored custom value that is not a number gives 0 and a message naming the function and the
    // key.
    void storedCustomValueThatIsNoNumber()
    {
        ScriptedMessageSink sink;
        store()["Settings/CustomYspec"] = "eighty";
        geDefaultWhiteSpec = 2;
        QCOMPARE(TellMeFactoryWhitePoint(2), 0.0);
        QCOMPARE(sink.texts(), QStringList{"error in function TellMeFactoryWhitePoint\rCustomYspec"});
    }

    void factoryDefaultState()
    {
        ScriptedMessageSink sink;
        // Index 0 is 0 and the rest are 2, so the reset to identity and to the default RGB matrix
        // is visible.
        gA = {0, 2, 2, 2, 2, 2, 2, 2, 2, 2};
        gB = gA;
        gintCalFileNo = 12;
        geToleranceMode = 1;
        geCalFileType = 1;
        // Stored mode 0 selects the Y 80 white point seen in gC below.
        store()["Settings/geDefaultWhiteSpec"] = "0";
        // Set without padding, so the 16-character padded form seen afterwards comes from the
        // load.
        f().txtCurrentMainFormCalFileName->setText("Olvan LCD file");
        LoadFactoryDefaultCalState();
        QCOMPARE(gA, kIdentity);
        QCOMPARE(gB, DefaultRGBMatrix);
        QCOMPARE(gintCalFileNo, 0);
        QCOMPARE(gintMultiSpecQty, 1);
        QCOMPARE(geToleranceMode, 0L);
        QCOMPARE(geCalFileToleranceMode, 0L);
        QCOMPARE(geCalFileType, 0L);
        QCOMPARE(gstrCalFileName, gstrFactoryCalFileName);
        QCOMPARE(gC, (WhiteSpecRecord{0, 76.01337, 80, 87.07384, 0.005, 5}));
        QCOMPARE(gdouCurrentlyUsedWhiteSpec, gC);
        QVERIFY(gbooMatrixLoaded);
        for (int r = 1; r <= 3; ++r)
            QVERIFY(Near(gD[MatIdx(r, 1)] * gC[1] + gD[MatIdx(r, 2)] * gC[2] + gD[MatIdx(r, 3)] * gC[3], 100));
        // 76.01337 / (76.01337 + 80 + 87.07384) rounds to 0.3127; the panel shows x, y and Y in
        // mode 0.
        QCOMPARE(f().TextWhiteSpec1->text(), QString("0.3127"));
        QCOMPARE(f().TextWhiteSpec2->text(), QString("0.3291"));
        QCOMPARE(f().TextWhiteSpec3->text(), QString("80.00"));
        QCOMPARE(f().TextWhiteSpecTolerance1->text(), QString("0.0050"));
        QCOMPARE(f().TextWhiteSpecTolerance2->text(), QString("5.00%"));
        QCOMPARE(f().txtCurrentMainFormCalFileNo->text(), QString("0"));
        QCOMPARE(f().txtCurrentMainFormCalFileName->text(), QString("Olvan LCD file  "));
        // Gives any timers a chance to fire before the head's command list is checked.
        RunFor(200);
        QVERIFY(sim().commands().isEmpty());  // no multi-spec download, no measuring
        QCOMPARE(sink.count(), 0);
    }

    // Each row gives the stored mode text (null for none) and the mode the load is expected to
    // take.
    void storedDefaultWhiteSpec_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<long>("taken");
        QTest::newRow("nothing stored") << QString() << 1L;
        QTest::newRow("0") << "0" << 0L;
        QTest::newRow("2") << "2" << 2L;
        // Values outside 0 to 2 are taken as 1.
        QTest::newRow("3 counts as 1") << "3" << 1L;
        QTest::newRow("-1 counts as 1") << "-1" << 1L;
    }
    void storedDefaultWhiteSpec()
    {
        QFETCH(QString, stored);
        QFETCH(long, taken);
        ScriptedMessageSink sink;
        // A null QString means the key is not written at all.
        if (!stored.isNull())
            store()["Settings/geDefaultWhiteSpec"] = stored;
        // The 7 set beforehand shows the value is replaced by the load.
        geDefaultWhiteSpec = 7;
        LoadFactoryDefaultCalState();
        QCOMPARE(geDefaultWhiteSpec, taken);
        // TellMeFactoryWhitePoint reads the mode, so the mode is set before comparing its Y with
        // gC[2].
        geDefaultWhiteSpec = taken;
        QCOMPARE(gC[2], TellMeFactoryWhitePoint(2));
        QCOMPARE(sink.count(), 0);
    }

    // A choice made during the run (the first-run window) is what later loads of file 0
    // use; the stored value of the previous run does not come back over it.
    void laterLoadsOfFileZeroKeepTheChoiceOfThisRun()
    {
        ScriptedMessageSink sink;
        // The stored mode 0 gives Y 80 on the first load.
        store()["Settings/geDefaultWhiteSpec"] = "0";
        LoadFactoryDefaultCalState();
        QCOMPARE(gC[2], 80.0);
        // A choice made during the run, without touching the stored value.
        geDefaultWhiteSpec = 1;
        LoadFactoryDefaultCalState();
        QCOMPARE(geDefaultWhiteSpec, 1L);
        // The second load keeps mode 1 and its Y rather than going back to the stored "0".
        QCOMPARE(gC[2], 119.9190685);
    }

    // Each row gives the display mode, whether Y is shown in fL, the three expected panel texts
    // and the spec.
    void panelDisplayModes_data()
    {
        QTest::addColumn<long>("mode");
        QTest::addColumn<bool>("fL");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<WhiteSpecRecord>("spec");
        const WhiteSpecRecord plain{0, 90, 95, 100, 0.004, 2.5};
        // D65 (x 0.3127, y 0.3290) is 6504 K with duv 0.0032.
        const WhiteSpecRecord d65{0, 0.3127 * 95 / 0.3290, 95, (1 - 0.3127 - 0.3290) * 95 / 0.3290, 0.004, 2.5};
        // x = 90 / 285 rounds to 0.3158 and y = 95 / 285 to 0.3333.
        QTest::newRow("x, y, Y") << 0L << false << QStringList{"0.3158", "0.3333", "95.00"} << plain;
        // 95 / 3.4262591 is 27.727, shown as 27.73.
        QTest::newRow("x, y, Y in fL") << 0L << true << QStringList{"0.3158", "0.3333", "27.73"} << plain;
        QTest::newRow("Tc, duv, Y") << 1L << false << QStringList{"6504", "0.0032", "95.00"} << d65;
        // Mode 2 shows X, Y and Z with two decimals.
        QTest::newRow("X, Y, Z") << 2L << false << QStringList{"90.00", "95.00", "100.00"} << plain;
    }
    void panelDisplayModes()
    {
        QFETCH(long, mode);
        QFETCH(bool, fL);
        QFETCH(QStringList, texts);
        QFETCH(WhiteSpecRecord, spec);
        geWhiteSpecDisplayMode = mode;
        gdouLuminanceUnitFactor = fL ? 1.0 / 3.4262591 : 1.0;
        gdouCurrentlyUsedWhiteSpec = spec;
        // Unlocks the panel and marks fields as edited so the test can see the refresh lock it
        // again and clear every flag.
        gbooWhiteSpecUnlockedForEdit = true;
        gbooWhiteSpecFieldEdited = {false, true, true, true, true, true};
        RefreshWhiteSpecDisplay();
        QCOMPARE((QStringList{f().TextWhiteSpec1->text(), f().TextWhiteSpec2->text(), f().TextWhiteSpec3->text()}), texts);
        QCOMPARE(f().TextWhiteSpecTolerance1->text(), QString("0.0040"));
        QCOMPARE(f().TextWhiteSpecTolerance2->text(), QString("2.50%"));
        QVERIFY(!gbooWhiteSpecUnlockedForEdit);
        QCOMPARE(gbooWhiteSpecFieldEdited, (std::array<bool, 6>{}));
    }

    void emptySpecIsReportedOnlyAfterTheStartupPause_data()
    {
        QTest::addColumn<bool>("pauseOver");
        QTest::newRow("during the pause") << false;
        QTest::newRow("after the pause") << true;
    }
    void emptySpecIsReportedOnlyAfterTheStartupPause()
    {
        QFETCH(bool, pauseOver);
        ScriptedMessageSink sink;
        gbooStartupPauseOver = pauseOver;
        // "kept" shows that an empty spec leaves the panel untouched.
        f().TextWhiteSpec1->setText("kept");
        // An all-zero spec counts as not yet downloaded.
        gdouCurrentlyUsedWhiteSpec = {};
        PrintWhiteSpecValuesToMainForm();
        QCOMPARE(f().TextWhiteSpec1->text(), QString("kept"));
        QCOMPARE(sink.texts(), pauseOver ? QStringList{"The colorimeter has not yet downloaded its White Spec."}
                                         : QStringList{});
    }

    void temporarySpecIsLeftInUse()
    {
        // While a temporary spec is active, applying leaves the spec in use as it is.
        gbooTempWhiteSpecActive = true;
        gdouCurrentlyUsedWhiteSpec = {0, 50, 52, 60, 0.01, 3};
        gC = {0, 95, 100, 109, 0.005, 5};
        ApplyWhiteSpecToMainForm();
        QCOMPARE(gdouCurrentlyUsedWhiteSpec, (WhiteSpecRecord{0, 50, 52, 60, 0.01, 3}));
        gbooTempWhiteSpecActive = false;
        // Once the temporary spec is off, applying copies gC into the spec in use.
        ApplyWhiteSpecToMainForm();
        QCOMPARE(gdouCurrentlyUsedWhiteSpec, gC);
    }

    void trimSpacesOrBlank_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("two blanks each side") << "  ab  " << "ab";
        QTest::newRow("inner blank stays") << " a b " << "a b";
        // A text of only blanks, or an empty one, becomes a single space.
        QTest::newRow("three blanks") << "   " << " ";
        QTest::newRow("empty") << "" << " ";
    }
    // The argument is changed in place and also returned.
    void trimSpacesOrBlank()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QString text = in;
        QCOMPARE(TrimSpacesOrBlank(text), out);
        QCOMPARE(text, out);
    }

    // Each row gives x, y, Y and whether the entry is accepted.
    void whiteSpecEntryCheck_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("Y");
        QTest::addColumn<bool>("ok");
        // Y 0.01 is below the 0.02 minimum.
        QTest::newRow("Y 0.01") << 0.3127 << 0.3291 << 0.01 << false;
        QTest::newRow("Y 9999") << 0.3127 << 0.3291 << 9999.0 << true;
        // 9999 itself is accepted, but 9999.5 is not.
        QTest::newRow("Y above 9999") << 0.3127 << 0.3291 << 9999.5 << false;
        QTest::newRow("x 0.995") << 0.995 << 0.3291 << 80.0 << false;
        // Both lower and upper edges are inclusive.
        QTest::newRow("edges") << 0.02 << 0.99 << 0.02 << true;
        QTest::newRow("y 0") << 0.3127 << 0.0 << 80.0 << false;
    }
    // Every rejection shows the same combined message, prefixed with the label passed in.
    void whiteSpecEntryCheck()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, Y);
        QFETCH(bool, ok);
        ScriptedMessageSink sink;
        QCOMPARE(CheckWhiteSpecEntry_xyY(x, y, Y, "Red"), ok);
        QCOMPARE(sink.texts(), ok ? QStringList{}
                                  : QStringList{"Red x,y must be between .02 and .99.\rRed Y must be between .02 and 9999 cd/m2"});
    }

    // A set of n specs fetches the n - 1 files after the loaded one; measuring starts by
    // itself only without a set.
    void multiSpecDownload_data()
    {
        // Each row gives the spec count in the base file and the file-number bytes expected after
        // each "D1".
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<QByteArray>>("fileBytes");
        // Each fetch is "D1" followed by the one-byte file number; count 3 fetches files 10, 11
        // and 12.
        QTest::newRow("3") << 3 << QList<QByteArray>{"\x0a", "\x0b", "\x0c"};
        QTest::newRow("2") << 2 << QList<QByteArray>{"\x0a", "\x0b"};
        QTest::newRow("1") << 1 << QList<QByteArray>{"\x0a"};
        // Count 0 fetches only the base file, as count 1 does.
        QTest::newRow("0") << 0 << QList<QByteArray>{"\x0a"};
    }
    void multiSpecDownload()
    {
        QFETCH(int, count);
        QFETCH(QList<QByteArray>, fileBytes);
        ScriptedMessageSink sink;
        StoreSet(count);
        QList<int> fileNoSeen;
        // Records the file number in use each time the head receives a message, to show it never
        // leaves 10 during the download.
        auto watch = connect(&sim(), &SimHead::messageReceived, this, [&] { fileNoSeen << gintCalFileNo; });
        RequestStoredFile();
        QList<QByteArray> expected;
        for (const QByteArray& b : fileBytes)
            expected << "D1" << b;
        if (count == 0) {
            // Without a set, measuring starts by itself, seen here as repeated "N5" commands.
            QTRY_VERIFY(sim().commands().count("N5") >= 3);
        } else {
            QTRY_COMPARE(sim().commands(), expected);
            // Lets any further requests arrive before the final comparison.
            RunFor(300);
        }
        disconnect(watch);
        QCOMPARE(Without(sim().commands(), "N5"), expected);
        QCOMPARE(sink.count(), 0);
        QCOMPARE(gintCalFileNo, 10);
        QCOMPARE(fileNoSeen, QList<int>(fileNoSeen.size(), 10));
        QCOMPARE(gintMultiSpecQty, count);
        QCOMPARE(f().txtCurrentMainFormCalFileNo->text(), QString("10"));
        if (count >= 1) {
            QCOMPARE(gintMultiSpecBaseFileNo, 10);
            QVERIFY(Near(gdouMultiSpec[1][2], 95));
        }
        if (count >= 2) {
            QVERIFY(Near(gdouMultiSpec[2][1], 60) && Near(gdouMultiSpec[2][5], 6));
            // The shown name is the 16-character name followed by the multi-spec name padded to 4.
            QCOMPARE(gstrMultiSpecName2, QString("Second spec     c   "));
            // File 11 was stored with u'v' tolerance.
            QCOMPARE(geMultiSpecToleranceMode2, 1L);
        }
        if (count == 3) {
            QVERIFY(Near(gdouMultiSpec[3][2], 31) && Near(gdouMultiSpec[3][4], 0.008));
            QCOMPARE(gstrMultiSpecName3, QString("Third spec      c   "));
            QCOMPARE(geMultiSpecToleranceMode3, 0L);
        }
        // The spec in use is the loaded file's own.
        QVERIFY(Near(gdouCurrentlyUsedWhiteSpec[2], 95));
        // Stops measuring so it does not carry over into the next test.
        f().TurnOffMeasurementProcess();
    }

    void erasedFileInASetGetsTheFactoryWhitePoint()
    {
        ScriptedMessageSink sink;
        StoreSet(2);
        // The erased file sits inside the set of two.
        sim().eraseUserFile(11);
        geDefaultWhiteSpec = 0;
        gbooDefaultWhiteSpecSettingRead = true;
        RequestStoredFile();
        // Two fetches, for file 10 and file 11, each made of "D1" and a file byte.
        QTRY_COMPARE(sim().commands().size(), 4);
        RunFor(300);
        QCOMPARE(gstrMultiSpecName2, gstrFactoryCalFileName);
        // The factory entry uses tolerance mode 1.
        QCOMPARE(geMultiSpecToleranceMode2, 1L);
        QCOMPARE(gdouMultiSpec[2], (std::array<double, 6>{0, 76.01337, 80, 87.07384, 0.005, 5}));
        // gC still holds the base file's spec.
        QVERIFY(Near(gC[2], 95));
        QCOMPARE(sink.count(), 0);
    }

    void badFileReplyStopsTheDownloadOnTheBaseFile()
    {
        ScriptedMessageSink sink;
        StoreSet(3);
        // A marker in slot 3 shows that the third file is never written.
        gdouMultiSpec[3] = {0, 1, 2, 3, 4, 5};
        int d1 = 0;
        // Handles only the second "D1". It acknowledges it and answers the file byte with the
        // stored record, with the '<' at byte 128 replaced. Returning false passes every other
        // command to the sim's normal handling.
        sim().setCommandHandler([this, &d1](const QByteArray& cmd) {
            if (cmd != "D1" || ++d1 != 2)
                return false;
            sim().sendReply("D1");
            sim().expectBinary(1, [this](const QByteArray& block) {
                QByteArray reply = sim().userFile(quint8(block.at(0))) + "<0>";
                reply[128] = 'x';
                sim().sendReply(reply);
            });
            return true;
        });
        RequestStoredFile();
        QTRY_COMPARE(sink.texts(), QStringList{kMultiSpecError});
        RunFor(300);
        sim().setCommandHandler({});
        // No request for file 12 follows the bad reply.
        QCOMPARE(sim().commands().size(), 4);
        QCOMPARE(gintCalFileNo, 10);
        QCOMPARE(gdouMultiSpec[3], (std::array<double, 6>{0, 1, 2, 3, 4, 5}));
    }

    // A head that stops answering in the middle of the set: the file number in use (and so
    // the "CalFileNo" the exit stores) stays on the base file.
    void timedOutDownloadLeavesTheBaseFileInUse()
    {
        ScriptedMessageSink sink;
        StoreSet(3);
        int d1 = 0;
        // From the second "D1" on, the head acknowledges but never sends the file.
        sim().setCommandHandler([this, &d1](const QByteArray& cmd) {
            if (cmd != "D1" || ++d1 < 2)
                return false;
            sim().sendReply("D1");
            sim().expectBinary(1, [](const QByteArray&) {});  // the file never comes
            return true;
        });
        QList<int> fileNoSeen;
        // Removed by sim().disconnect(this) once the message has appeared.
        connect(&sim(), &SimHead::messageReceived, this, [&] { fileNoSeen << gintCalFileNo; });
        RequestStoredFile();
        // Allows up to 15 seconds for the timeout message.
        QTRY_VERIFY_WITH_TIMEOUT(sink.count() >= 1, 15000);
        sim().disconnect(this);
        sim().setCommandHandler({});
        QVERIFY(sink.texts().at(0).startsWith("This program attempted to auto hookup with the colorimeter."));
        QCOMPARE(gintCalFileNo, 10);
        // At least six messages reached the head, and each time the file number in use was 10.
        QVERIFY(fileNoSeen.size() >= 6);
        QCOMPARE(fileNoSeen, QList<int>(fileNoSeen.size(), 10));
        QCOMPARE(f().txtCurrentMainFormCalFileNo->text(), QString("10"));
    }
};

QTEST_MAIN(TestWhiteSpec)
#include "tst_whitespec.moc"
