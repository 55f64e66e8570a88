// Replies the head closes with an error code ("<E>" in place of "<0>"), end to end against the
// simulated head: each kind of reply that carries data is refused with one message naming the
// request, the code and the port, and nothing of it is taken.
#include "calfiles/formQ_ColorimeterBlackCalibration.h"
#include "calfiles/frmCalFileRecall.h"
#include "calmake/FormCalFileMakeGeneral.h"
#include "colour/frmKelvinCalculator.h"
#include "flicker/modFFTcal.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "link/modUserCalRecord.h"
#include "mainwindow/afrmMain.h"
#include "platform/MessageSink.h"
#include "sim/SimHead.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QtTest>
#include <memory>

namespace {

// Each kind of data-carrying reply the test refuses; the data rows pick one, and the test's two
// switches use it, first to send the request and then to check what stayed as it was.
enum class Reply { StartupString, FileAtHookUp, FileRecalled, NameList, FlickerRatios, Range, RangeSecond, BlackCounts,
                   BlackCoefficients, BlackMeasurement, RangeRecord };

// The file the simulated head holds in user slot 5; its name is checked against the form's name
// boxes afterwards, and its matrix would alter gA if it were taken.
SimCalFile PanelFile()
{
    SimCalFile f;
    f.name = "Panel A";
    f.correctionMatrix = {1.02, 0.011, -0.003, 0.005, 0.98, 0.002, -0.001, 0.017, 1.07};
    return f;
}

} // namespace

// Lets Reply be used as a QTest data column.
Q_DECLARE_METATYPE(Reply)

class TestHeadErrorCodes : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    // The black-calibration window, made per test by OpenBlackWindow and freed in cleanup.
    std::unique_ptr<formQ_ColorimeterBlackCalibration> black;
    SimHead& sim() { return head->sim(); }
    afrmMain& f() { return MainForm(); }
    QMap<QString, QString>& store() { return head->settings().values; }

    // Texts of the window's count boxes at indices 1 to 19; index 0 is not read.
    QStringList BlackBoxes()
    {
        QStringList t;
        for (int i = 1; i <= 19; ++i)
            t << black->BlkCnt[i]->text();
        return t;
    }
    void OpenBlackWindow()
    {
        black = std::make_unique<formQ_ColorimeterBlackCalibration>();
        black->Form_Load();
        black->show();
    }
    // The recall window loaded with the head's list, nothing more on its way.
    void LoadRecallWindow()
    {
        // Getting the instance opens the window, which asks the head for its file names; the test
        // waits up to five seconds for the list and for the link to go idle, then clears the
        // simulator's record so only the refused request's traffic is checked.
        frmCalFileRecallInstance();
        QTRY_VERIFY_WITH_TIMEOUT(gboo96NamesListed, 5000);
        QTRY_VERIFY(!gbooWaitingForClmtrReply);
        sim().clearMessages();
    }

private slots:
    void initTestCase()
    {
        // The C locale fixes number formatting in the texts the form builds.
        QLocale::setDefault(QLocale::c());
        head = new HeadOnComm1;
    }
    void cleanupTestCase() { delete head; }
    void init()
    {
        // Head, settings and globals are reset for each row so no state is carried from the row
        // before.
        head->reset();
        store().clear();
        gstrMakerName = "Olvan";
        gstrProductName = "Q Colorimeter";
        gbooFactoryMenusVisible = false;
        gbooFirstStartupMatrixPending = false;
        gboo96NamesListed = false;
        gintCalFileNo = 0;
        ReadyForColourReadings();
    }
    void cleanup()
    {
        if (black)
            black->close();
        black.reset();
        if (gbooFrmCalFileRecallIsOpen)
            frmCalFileRecallInstance().reject();
        if (gbooFormCalFileMakeGeneralIsOpen) {
            FormCalFileMakeGeneralInstance().FrameData->setVisible(true);
            FormCalFileMakeGeneralInstance().close();
        }
        // Measuring is stopped and the link reset so the next row starts with no request
        // outstanding.
        f().TurnOffMeasurementProcess();
        ResetLinkState();
    }

    // One row a kind of reply, refused with "E": the one message, the commands the head saw (the
    // chain goes no further) and the state the reply would have changed, unchanged.
    void aReplyWithAnErrorCodeIsSaidAndNothingIsTaken_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QByteArray>("refused");       // the command from which the head answers "E"
        QTest::addColumn<QList<QByteArray>>("sent");   // what the head saw, from the request on
        QTest::addColumn<QString>("request");          // as the message names it
        QTest::addColumn<bool>("hookUp");
        // The single byte 5 that follows D1 to choose the file, matching slot 5 filled by
        // PanelFile.
        const QByteArray file5(1, '\x05');
        // The start-up request is the first command, so refusing P4 leaves nothing else sent.
        QTest::newRow("start-up string") << Reply::StartupString << QByteArray("P4") << QList<QByteArray>{"P4"}
                                         << "the start-up request" << true;
        // At hook-up P4 is answered, then D1 and its file byte go out before the head answers E.
        QTest::newRow("cal file at hook-up") << Reply::FileAtHookUp << QByteArray("D1")
                                             << QList<QByteArray>{"P4", "D1", file5} << "the request for cal file 5" << true;
        QTest::newRow("cal file recalled") << Reply::FileRecalled << QByteArray("D1") << QList<QByteArray>{"D1", file5}
                                           << "the request for cal file 5" << false;
        QTest::newRow("file names") << Reply::NameList << QByteArray("D7") << QList<QByteArray>{"D7"}
                                    << "the command 'D7'" << false;
        QTest::newRow("flicker ratios") << Reply::FlickerRatios << QByteArray("T4") << QList<QByteArray>{"T4"}
                                        << "the command 'T4'" << false;
        // The range selection first sends X; refusing J7 stops it there, while the next row lets
        // J7 through and refuses J3.
        QTest::newRow("range") << Reply::Range << QByteArray("J7") << QList<QByteArray>{"X", "J7"} << "the command 'J7'"
                               << false;
        QTest::newRow("range, its second command") << Reply::RangeSecond << QByteArray("J3")
                                                   << QList<QByteArray>{"X", "J7", "J3"} << "the command 'J3'" << false;
        QTest::newRow("black counts") << Reply::BlackCounts << QByteArray("B4") << QList<QByteArray>{"B4"}
                                      << "the command 'B4'" << false;
        QTest::newRow("black coefficients") << Reply::BlackCoefficients << QByteArray("S0") << QList<QByteArray>{"S0"}
                                            << "the command 'S0'" << false;
        QTest::newRow("black measurement") << Reply::BlackMeasurement << QByteArray("B9") << QList<QByteArray>{"B9"}
                                           << "the command 'B9'" << false;
        QTest::newRow("range record") << Reply::RangeRecord << QByteArray("Q1") << QList<QByteArray>{"Q1"}
                                      << "the command 'Q1'" << false;
    }
    void aReplyWithAnErrorCodeIsSaidAndNothingIsTaken()
    {
        QFETCH(Reply, reply);
        QFETCH(QByteArray, refused);
        QFETCH(QList<QByteArray>, sent);
        QFETCH(QString, request);
        QFETCH(bool, hookUp);
        ScriptedMessageSink sink;
        // Slot 5 is filled in every row, though only the file rows ask for it.
        sim().setUserFile(5, PanelFile());
        // Kept to show afterwards that the refused reply left the matrix unchanged.
        const CalMatrix matrixBefore = gA;
        QStringList said;
        switch (reply) {
        case Reply::StartupString:
        case Reply::FileAtHookUp:
            gstrStartupString.clear();
            // Cleared so the checks afterwards can show that the refused reply set none of them.
            gbooStartupStringReceived = gbooMatrixLoaded = false;
            store()["Settings/CalFileName"] = "Panel A         ";
            gintCalFileNo = 5;
            // The refusal is armed after set-up, so only the request under test meets it.
            sim().failAtCommand(refused, 1, SimHead::FailAt::Refuse);
            f().GetStartupStringAndColorMatrix();
            break;
        case Reply::FileRecalled:
            LoadRecallWindow();
            sim().failAtCommand(refused, 1, SimHead::FailAt::Refuse);
            frmCalFileRecallInstance().RecallFile(5);
            break;
        case Reply::NameList:
            sim().failAtCommand(refused, 1, SimHead::FailAt::Refuse);
            // Opening the window is what asks for the names, so the refusal is armed first.
            frmCalFileRecallInstance();
            break;
        case Reply::FlickerRatios:
            // Set true so the check afterwards shows that the refusal clears it.
            gbooFFT_CalArraysLoaded = true;
            // The form shows this text before asking, so it is expected first and the wait below
            // counts past it.
            said << "why do this, when you can get all three fft strings from the startup string?";
            sim().failAtCommand(refused, 1, SimHead::FailAt::Refuse);
            RequestFFTRatiosFromHead();
            break;
        case Reply::Range:
        case Reply::RangeSecond:
            sim().failAtCommand(refused, 1, SimHead::FailAt::Refuse);
            f().btnRangeSelect_Click(3);
            break;
        case Reply::BlackCounts:
        case Reply::BlackCoefficients:
        case Reply::BlackMeasurement:
            OpenBlackWindow();
            // Counts are given for the flash and the measurement, so a taken reply would put
            // numbers in the boxes.
            sim().setBlackFlash(SimHead::SimBlackCounts{1000, 1001, 1002});
            sim().setBlackMeasurement(SimHead::SimBlackCounts{1100, 1101, 1102});
            sim().failAtCommand(refused, 1, SimHead::FailAt::Refuse);
            if (reply == Reply::BlackCounts)
                black->btnShowBlackROM_Values_Click();
            else if (reply == Reply::BlackCoefficients)
                black->btnShowBlackCoeff_Values_Click();
            else
                black->BtnBlackCalibrate_Click();
            break;
        case Reply::RangeRecord: {
            FormCalFileMakeGeneral& maker = FormCalFileMakeGeneralInstance();
            maker.Form_Load();
            maker.show();
            maker.btnOKWelcomToCal->click();
            // Armed only after the welcome step, so only the fresh hook-up meets the refusal.
            sim().failAtCommand(refused, 1, SimHead::FailAt::Refuse);
            maker.btnFreshQClmtrHookup->click();
            break;
        }
        }
        // Waits up to ten seconds for one message beyond those expected beforehand, then for the
        // link to go idle.
        QTRY_VERIFY_WITH_TIMEOUT(sink.count() > said.size(), 10000);
        QTRY_VERIFY(!gbooWaitingForClmtrReply);
        RunFor(500);   // nothing more is said, nothing more is asked
        // Hook-up rows add a line pointing to the port menu, with its title read from the form so
        // the text follows the menu.
        said << "The colorimeter answered " + request + " with error code 'E' (on Comm Port 1)."
                    + (hookUp ? "\rChoose its port again in the menu '" + f().mnuHeadingMainComm->title()
                                    + "' to hook it up."
                              : QString());
        // On failure the joined messages are printed, and below the joined commands, so the
        // mismatch can be seen.
        QVERIFY2(sink.texts() == said, qPrintable(sink.texts().join(" | ")));
        QVERIFY2(sim().commands() == sent, sim().commands().join(" | ").constData());

        // Nothing of the reply is taken.
        if (reply != Reply::RangeRecord)   // a fresh hook-up empties the matrices itself
            QCOMPARE(gA, matrixBefore);
        switch (reply) {
        case Reply::StartupString:
            QVERIFY(gstrStartupString.isEmpty());
            // The start-up row also runs every hook-up check.
            [[fallthrough]];
        case Reply::FileAtHookUp:
            QVERIFY(!gbooStartupStringReceived);
            QVERIFY(!gbooMatrixLoaded);
            QCOMPARE(gintCalFileNo, 5);   // the user's file stays for the next hook-up
            QVERIFY(!f().txtCurrentMainFormCalFileName->text().contains("Panel A"));
            QVERIFY(!f().txtCurrentMainFormCalFileName->text().contains("seeking"));
            QVERIFY(!gbooContinuousMeasure);
            break;
        case Reply::FileRecalled:
            QCOMPARE(gintCalFileNo, 0);
            QVERIFY(!frmCalFileRecallInstance().txtCurrentCalFileName->text().startsWith("Panel A"));
            break;
        case Reply::NameList:
            QVERIFY(!gboo96NamesListed);
            break;
        case Reply::FlickerRatios:
            QVERIFY(!gbooFFT_CalArraysLoaded);
            break;
        case Reply::Range:
            break;   // the range's second command never went out
        case Reply::RangeSecond:
            break;   // an answer with nothing to take: the one message is what matters
        case Reply::BlackCounts:
        case Reply::BlackCoefficients:
        case Reply::BlackMeasurement:
            // All 19 count boxes and the wait message stay empty.
            QCOMPARE(BlackBoxes(), QStringList(19, QString()));
            QVERIFY(black->editWaitMsg->text().isEmpty());
            break;
        case Reply::RangeRecord:
            // The hook-up ended with it: the maker is usable again, and nothing was hooked up.
            QVERIFY(FormCalFileMakeGeneralInstance().btnFreshQClmtrHookup->isEnabled());
            QVERIFY(!gbooMatrixLoaded);
            break;
        }
    }
};

QTEST_MAIN(TestHeadErrorCodes)
#include "tst_headerrorcodes.moc"
