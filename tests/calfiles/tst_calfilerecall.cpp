// The recall window: the head's file name list ("D7") and its repair, the recall of a
// file ("D1" and the file byte, files 0 and 100 without an exchange), the inspection
// displays, and the opening from the main window's file name box.
#include "calfiles/frmCalFileEditMakeWhiteSpec.h"
#include "calfiles/frmCalFileRecall.h"
#include "calfiles/modUserCalFileNames.h"
#include "calmake/FormCalFileMakeGeneral.h"
#include "colour/frmKelvinCalculator.h"
#include "colour/modKelvin_calcs.h"
#include "link/FormMyMessageBox.h"
#include "link/modCalibCalculations.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "link/modQfloat.h"
#include "link/modSN_Recognize.h"
#include "link/modUserCalRecord.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/MessageSink.h"
#include "platform/PictureBox.h"
#include "sim/SimHead.h"
#include "support/LayoutCheck.h"
#include "support/TestSupport.h"

#include <QLocale>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>
#include <cmath>

namespace {

// Stands in for a name field the repair had to add; each is 20 characters, the width of one name
// field, and checkAndRepair expects one copy per missing field after the bytes received.
const QString kFiller = QStringLiteral("Missed Name_________");
// The message expected when a clicked row holds no recallable file, as rows 94 to 99 do.
const QString kSelectRange = QStringLiteral("Please Select a Matrix Number 0 to 93, or 100");

// Relative tolerance of 1e-4 once |b| exceeds 1, absolute 1e-4 below that; for b = 62 the allowed
// gap is 0.0062, for b = 0.004 it is 0.0001.
bool Near(double a, double b) { return std::fabs(a - b) <= 1e-4 * std::max(1.0, std::fabs(b)); }

// Builds a head file whose readings, white spec and matrices are fixed; only the name and the
// multispec tag vary. The recall tests expect gA[1..9] to equal correctionMatrix after a recall,
// and the inspection tests read measured as four columns of three values.
SimCalFile Sample(const QString& name, const QString& multiSpec = QString())
{
    SimCalFile f;
    f.name = name;
    f.multiSpecName = multiSpec;
    f.measured = {40.1, 21.2, 1.9, 35.7, 71.5, 11.9, 18.1, 7.2, 95.0, 93.9, 99.9, 108.8};
    f.whiteSpec = {90.5, 95.25, 103.75, 0.004, 4.5};
    f.rgbMatrix = {3.2, -1.5, -0.5, -0.97, 1.88, 0.04, 0.056, -0.2, 1.057};
    f.correctionMatrix = {1.02, 0.011, -0.003, 0.005, 0.98, 0.002, -0.001, 0.017, 1.07};
    return f;
}

// 96 distinct name fields of 20 characters, as the head sends them after the echo.
QByteArray NameFields()
{
    QByteArray body;
    // Each field is "File NN" padded to 16 and then "MS  ", so 20 bytes. The 96 fields make 1920
    // bytes, and with the two-byte "D7" echo and the three-byte "<0>" the whole reply is 1925, the
    // size checked for gstr96UserNames.
    for (int n = 1; n <= 96; ++n)
        body += QStringLiteral("File %1").arg(n, 2, 10, QLatin1Char('0')).leftJustified(16).toLatin1() + "MS  ";
    return body;
}

// Every use goes through frmCalFileRecallInstance. The tests call it alone to load the window
// hidden when it is not open, and the window then asks the head for its names.
frmCalFileRecall& W() { return frmCalFileRecallInstance(); }
QString Row(int n) { return W().lstMatrixCal->item(n) ? W().lstMatrixCal->item(n)->text() : QStringLiteral("<none>"); }

} // namespace

// Drives the recall window against the simulated head on the first link. init resets the head, the
// stored settings and the globals before each test. cleanup closes the window and resets the link
// state, so an exchange left pending by one test cannot reach the next.
class TestCalFileRecall : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    // The simulated head behind the link; tests load files into it, script or silence its replies,
    // and read back the commands it got.
    SimHead& sim() { return head->sim(); }
    // The settings map the code writes to, for example Settings/CalFileNo and Settings/CalFileName
    // after a recall.
    QMap<QString, QString>& store() { return head->settings().values; }

    void Unload()
    {
        // Rejects only when the open flag is set, so cleanup is harmless when a test already
        // closed the window; closingAbandonsANameListOnItsWay shows that this reject also clears
        // the wait for a reply.
        if (gbooFrmCalFileRecallIsOpen)
            W().reject();
    }
    // The window loaded hidden, with the head's full list in it.
    void LoadWithFullList()
    {
        W();
        // The window sends "D7" only after a pause, so the flag can take a while; five seconds
        // covers the pause and the paced reply.
        QTRY_VERIFY_WITH_TIMEOUT(gboo96NamesListed, 5000);
        // Clears the head's record of commands, so later checks see only the commands the test
        // itself causes.
        sim().clearMessages();
    }
    // Recalls a file as a click on its row does, and waits for the exchange to end.
    void ClickRow(int n)
    {
        // Setting the row alone sends nothing, as arrowKeysRecallTheSelectedFile shows. The click
        // handler called next recalls the file of the current row.
        W().lstMatrixCal->setCurrentRow(n);
        W().lstMatrixCal_Click();
    }

private slots:
    void initTestCase()
    {
        // Fixes the locale, so the number texts compared here do not depend on the machine running
        // the tests.
        QLocale::setDefault(QLocale::c());
        // One simulated head serves the whole run; init resets it instead of making a new one.
        head = new HeadOnComm1;
        // Done once, before any test reaches the colour conversions.
        InitColorimetryTables();
    }
    void cleanupTestCase()
    {
        Unload();
        delete head;
    }
    void init()
    {
        head->reset();
        store().clear();
        // Cleared so that each new window builds its name list again instead of taking one from an
        // earlier test.
        gboo96NamesListed = false;
        gbooFirstStartupMatrixPending = false;
        gbooTempWhiteSpecActive = false;
        gbooFactoryMenusVisible = false;
        gbooContinuousMeasure = false;
        gbooMatrixLoaded = true;
        gstrMakerName = "Olvan";
        // The factory file's name, padded to 20; row 0 shows it in both the preliminary and the
        // full list.
        gstrFactoryCalFileName = "Olvan LCD file      ";
        // The startup string; builtInFilesLoadWithoutAnExchange replaces it to get a factory name
        // chosen by serial.
        gstrStartupString = "Q-10   A00012345v01.12aA";
        geXYZ_AveragingType = 2;
        // Ten 20-character names, 200 in all, the source of rows 1 to 10 of the preliminary list;
        // all spaces here, so those rows show as blank.
        gstrTenUserColorMatrixNames = QString(200, ' ');
        gstrCalMatrixBytes.clear();
        gintCalFileNo = 0;
        gintMultiSpecQty = 0;
        // gA and gC are indexed from 1: gA holds nine matrix values after an unused slot 0, and gC
        // holds the five white spec values after it.
        gA = kIdentityMatrix;
        gC = {0, 95, 100, 109, 0.005, 5};
        gMeasuredFromHead = {};
        geToleranceMode = geCalFileToleranceMode = geCalFileType = 0;
        geColorOrMonoDisplayTypeForCal = 1;
    }
    void cleanup()
    {
        // The window is unloaded before the link is reset, so its close handling still sees the
        // link as this test left it.
        Unload();
        ResetLinkState();
    }

    // ---- the name list ----

    void preliminaryListThenFullListWithProgress()
    {
        // Records the message boxes instead of showing them; a count of 0 means no message was
        // raised.
        ScriptedMessageSink sink;
        sim().setUserFile(7, Sample("Panel A", "M2"));
        sim().setUserFile(12, Sample("Panel B"));
        // An erased record, all 0xFF, that still carries a multispec tag in its last four bytes;
        // rows 4 of both lists expect it to show as "Blank".
        QByteArray erasedWithSpec(20, char(0xFF));
        erasedWithSpec.replace(16, 4, "M3  ");
        sim().setUserFile(4, erasedWithSpec);
        // File 95 has a record, yet row 95 must still read "Reserved": rows 94 to 99 never show a
        // head name.
        sim().setUserFile(95, Sample("Kept by factory"));
        // The preliminary list comes from the first ten names of the head's block, taken before
        // any exchange.
        gstrTenUserColorMatrixNames = QString::fromLatin1(sim().userFileNamesBlock());
        // Pacing slows the reply, so the progress bar can be sampled while the bytes arrive.
        sim().setPacing(true);

        QList<int> progress;
        QTimer sampler;
        // Samples the bar every 20 ms while the window is open and the bar visible; the values are
        // checked after the list is built.
        connect(&sampler, &QTimer::timeout, [&] {
            if (gbooFrmCalFileRecallIsOpen && !W().pbrMatrixLoad->isHidden())
                progress << W().pbrMatrixLoad->value();
        });
        sampler.start(20);

        frmCalFileRecall& w = W();
        // Before "D7" there are 13 rows: row 0 the factory file, rows 1 to 10 from the ten names,
        // and rows 11 and 12 with only their numbers. Here the number is padded to three
        // characters; in the full list it is padded to four.
        QCOMPARE(w.lstMatrixCal->count(), 13);
        QCOMPARE(Row(0), QString("0  Olvan LCD file      "));
        QCOMPARE(Row(4), QString("4  Blank"));
        QCOMPARE(Row(7), QString("7  Panel A         -M2  "));
        QCOMPARE(Row(10), QString("10 Blank"));
        QCOMPARE(Row(11), QString("11"));
        QCOMPARE(Row(12), QString("12"));
        QVERIFY(!w.pbrMatrixLoad->isHidden());
        // Nothing has been sent yet: the window pauses before it asks for the names.
        QVERIFY(sim().commands().isEmpty());

        QTRY_VERIFY_WITH_TIMEOUT(gboo96NamesListed, 6000);
        QCOMPARE(sim().commands(), QList<QByteArray>{"D7"});
        // 1925 = 2 for the echo + 96 × 20 for the names + 3 for "<0>", so the whole reply was
        // kept.
        QCOMPARE(gstr96UserNames.size(), 1925);
        QVERIFY(gstr96UserNames.endsWith("<0>"));
        // The full list has rows 0 to 100, row 100 being the built-in gamut file in the LCD family
        // set by init.
        QCOMPARE(w.lstMatrixCal->count(), 101);
        QCOMPARE(Row(0), QString("0   Olvan LCD file      "));
        QCOMPARE(Row(4), QString("4   Blank"));
        QCOMPARE(Row(7), QString("7   Panel A         -M2  "));
        QCOMPARE(Row(12), QString("12  Panel B         "));
        // 93 is the last user file; from 94 on the rows are reserved.
        QCOMPARE(Row(93), QString("93  Blank"));
        for (int n = 94; n <= 99; ++n)
            QCOMPARE(Row(n), QString::number(n) + "   Reserved");
        QCOMPARE(Row(100), QString("100   102 Gamut LCD"));
        QVERIFY(w.pbrMatrixLoad->isHidden());
        QCOMPARE(sink.count(), 0);

        // The bar moved while the reply came in.
        QVERIFY(progress.size() >= 3);
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
        QVERIFY(std::any_of(progress.begin(), progress.end(), [](int v) { return v > 10 && v < 90; }));
    }

    // Scrolling asks again only while the full list has never been built.
    void scrollingAsksAgainUntilListed()
    {
        ScriptedMessageSink sink;
        LoadWithFullList();
        QScrollBar* bar = W().lstMatrixCal->verticalScrollBar();
        // With the list already built, a page of scrolling sends nothing during a whole second.
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        RunFor(1000);
        QCOMPARE(sim().commands(), QList<QByteArray>{});
        // Clearing the flag makes the next scroll show the bar and send "D7" again, once only.
        gboo96NamesListed = false;
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QVERIFY(!W().pbrMatrixLoad->isHidden());
        QTRY_COMPARE_WITH_TIMEOUT(sim().commands(), QList<QByteArray>{"D7"}, 3000);
        QTRY_VERIFY(gboo96NamesListed);
        QCOMPARE(sink.count(), 0);
    }

    // While the names come in, a click on the list on view recalls nothing: the link is
    // busy and the rows are about to change.
    void clicksWaitForTheNameList()
    {
        ScriptedMessageSink sink;
        sim().setUserFile(3, Sample("Third"));
        sim().setPacing(true);
        W();
        // A file number no click here should reach; it must still be 7 after both early clicks.
        gintCalFileNo = 7;
        ClickRow(3);  // during the pause before "D7"
        // Waits until "D7" is out and the link is waiting, so the second click lands during the
        // reply.
        QTRY_VERIFY_WITH_TIMEOUT(gbooWaitingForClmtrReply, 2000);
        ClickRow(3);  // while the reply comes in
        QCOMPARE(gintCalFileNo, 7);
        QTRY_VERIFY_WITH_TIMEOUT(gboo96NamesListed, 5000);
        // Only "D7" was sent: neither early click produced a "D1".
        QCOMPARE(sim().commands(), QList<QByteArray>{"D7"});
        // Once the list is built, the same row recalls its file normally.
        ClickRow(3);
        QTRY_COMPARE(W().txt_Matrix_No->text(), QString("3"));
        QCOMPARE(sink.count(), 0);
    }

    // family goes into geXYZ_AveragingType. Only family 2 adds the gamut row 100, giving 101 rows
    // instead of 100. With another maker's name set, the stored name shows with its leading maker
    // name replaced, as row2 of the last case expects.
    void listEndsByFamilyAndConvertsOemNames_data()
    {
        QTest::addColumn<long>("family");
        QTest::addColumn<QString>("maker");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("row2");
        QTest::newRow("LCD family, own name") << 2L << "Olvan" << 101 << "2   Olvan Panel     ";
        QTest::newRow("CRT family") << 1L << "Olvan" << 100 << "2   Olvan Panel     ";
        QTest::newRow("other maker") << 3L << "Brimholt" << 100 << "2   B Panel         ";
    }
    void listEndsByFamilyAndConvertsOemNames()
    {
        QFETCH(long, family);
        QFETCH(QString, maker);
        ScriptedMessageSink sink;
        geXYZ_AveragingType = family;
        gstrMakerName = maker;
        sim().setUserFile(2, Sample("Olvan Panel"));
        LoadWithFullList();
        QTEST(W().lstMatrixCal->count(), "rows");
        QTEST(Row(2), "row2");
        // Row 0 is the same in every case: it comes from gstrFactoryCalFileName and not from the
        // head.
        QCOMPARE(Row(0), QString("0   Olvan LCD file      "));
    }

    void checkAndRepair_data()
    {
        QTest::addColumn<int>("junk");       // bytes before the echo
        QTest::addColumn<int>("received");   // bytes from the echo on
        QTest::addColumn<int>("result");     // NameListCheck
        QTest::addColumn<int>("fillers");
        // The rows trace the rule. The echo may stand at byte 1 to 42 (junk 0 to 41), but at 43
        // the reply is garbled. After a cut, 1922 bytes hold all 96 fields; 1902 to 1921 bytes
        // hold 95 whole fields and get one filler; 1882 to 1901 bytes hold 94 whole fields and get
        // two; at 1881 even two fillers are not enough and the list is refused. With no junk, a
        // short list of 100 bytes passes unchanged.
        const int ok = int(NameListCheck::Accepted), garbled = int(NameListCheck::Garbled);
        QTest::newRow("echo first") << 0 << 1925 << ok << 0;
        QTest::newRow("echo first, short, unchanged") << 0 << 100 << ok << 0;
        QTest::newRow("one junk byte (p = 2)") << 1 << 1924 << ok << 0;
        // 41 junk bytes leave 1884 bytes from the echo on: 2 + 94 × 20 + 2, so 94 whole fields and
        // two fillers.
        QTest::newRow("41 junk bytes (p = 42)") << 41 << 1884 << ok << 2;
        QTest::newRow("echo at 43") << 42 << 1925 << garbled << 0;
        QTest::newRow("1881 after the cut") << 1 << 1881 << garbled << 0;
        QTest::newRow("1882 after the cut") << 1 << 1882 << ok << 2;
        QTest::newRow("1901 after the cut") << 1 << 1901 << ok << 2;
        QTest::newRow("1902 after the cut") << 1 << 1902 << ok << 1;
        QTest::newRow("1921 after the cut") << 1 << 1921 << ok << 1;
        QTest::newRow("1922 after the cut") << 1 << 1922 << ok << 0;
    }
    void checkAndRepair()
    {
        QFETCH(int, junk);
        QFETCH(int, received);
        QFETCH(int, result);
        QFETCH(int, fillers);
        // The list as the head would send it, cut after received bytes; the junk is then put in
        // front of the echo.
        const QByteArray list = ("D7" + NameFields() + "<0>").left(received);
        const QByteArray reply = QByteArray(junk, 'x') + list;
        // A marker value: a refused reply must leave gstr96UserNames as it was.
        gstr96UserNames = "before";
        QCOMPARE(int(CheckAndRepairUserCalFileNames(reply)), result);
        if (result != int(NameListCheck::Accepted)) {
            QCOMPARE(gstr96UserNames, QString("before"));
            return;
        }
        // The bytes from the echo on are kept as they are, including any part of a field, and the
        // fillers are appended after them.
        const QString expected = QString::fromLatin1(list) + kFiller.repeated(fillers);
        QCOMPARE(gstr96UserNames, expected);
        // From 1922 bytes on, the 96th field arrived whole and reads back unchanged.
        if (received >= 1922)
            QCOMPARE(NameFieldOfFile(96), QString("File 96         MS  "));
    }

    void checkAndRepairWithoutEcho()
    {
        gstr96UserNames = "before";
        // No "D7" anywhere in the reply gives NoEcho and leaves the stored list as it was.
        QCOMPARE(CheckAndRepairUserCalFileNames(QByteArray(1925, 'x')), NameListCheck::NoEcho);
        QCOMPARE(gstr96UserNames, QString("before"));
    }

    // A reply the window cannot use leaves it with what it showed, and says so.
    void badRepliesLeaveTheWindowUsable_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("listed");
        const QByteArray good = "D7" + NameFields() + "<0>";
        // 42 bytes of junk put the echo at byte 43, and the whole is cut to 1925, so the list is
        // refused with the garbled-names message.
        QTest::newRow("echo too late") << (QByteArray(42, 'j') + good).left(1925) << QString(kNamesGarbledMessage) << false;
        QTest::newRow("no echo") << QByteArray(1925, 'j') << "error in sub RunAfterGotResponseCascade\rno echo in the name list" << false;
        // Bytes after the terminator do not stop the list: it is built with no message.
        QTest::newRow("longer than the list") << good + QByteArray(300, 'j') << QString() << true;
    }
    void badRepliesLeaveTheWindowUsable()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        QFETCH(bool, listed);
        ScriptedMessageSink sink;
        sim().setReply("D7", reply);
        // Ten non-blank names, so a preliminary list left in place is told apart from one rebuilt.
        gstrTenUserColorMatrixNames = QString(200, 'n');
        W();
        QTRY_VERIFY_WITH_TIMEOUT(sim().commands().contains("D7"), 3000);
        // Gives the window time to handle the reply after "D7" went out.
        RunFor(300);
        QCOMPARE(sink.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(gboo96NamesListed, listed);
        // A refused reply leaves the 13 preliminary rows; an accepted one gives 101.
        QCOMPARE(W().lstMatrixCal->count(), listed ? 101 : 13);
        // The link must be free again, or the recall below could not start.
        QVERIFY(!gbooWaitingForClmtrReply);
        // Still usable: a row recalls its file.
        sim().setUserFile(3, Sample("Third"));
        ClickRow(3);
        QTRY_COMPARE(W().txt_Matrix_No->text(), QString("3"));
        QVERIFY(W().txtCurrentCalFileName->text().startsWith("Third"));
    }

    // A list for a window that is not loaded: the dispatcher warns, then loads it hidden.
    void nameListForAClosedWindowLoadsIt()
    {
        ScriptedMessageSink sink;
        QVERIFY(!gbooFrmCalFileRecallIsOpen);
        // The reply is placed in the first message buffer, and the cascade step is set to the one
        // whose handler takes a name list, as a finished exchange would leave them.
        gstrAccumCommMsg[0] = "D7" + NameFields() + "<0>";
        geResponseCascadeStep = 13;
        RunAfterGotResponseCascade();
        // The dispatcher warns first, then loads the window and fills its list.
        QCOMPARE(sink.texts(), QStringList{"you are accessing a nonexistant form 4"});
        QVERIFY(gbooFrmCalFileRecallIsOpen);
        QVERIFY(gboo96NamesListed);
        QCOMPARE(W().lstMatrixCal->count(), 101);
        QCOMPARE(Row(1), QString("1   File 01         -MS  "));
        // The list is built in a window that stays hidden.
        QVERIFY(W().isHidden());
    }

    void incompleteReplyTimesOutWithTheLinkReport()
    {
        ScriptedMessageSink sink;
        // A reply cut to 900 bytes never reaches its end, so each request times out.
        sim().setReply("D7", ("D7" + NameFields()).left(900));
        W();
        QTRY_VERIFY_WITH_TIMEOUT(sink.count() >= 1, 15000);
        QVERIFY(sink.texts().first().contains("not responding"));
        // Four requests in all, after which the link report is shown.
        QCOMPARE(sim().commands().count("D7"), 4);
        // The bar stays on and the preliminary rows stay in place, since no list was accepted.
        QVERIFY(!W().pbrMatrixLoad->isHidden());
        QCOMPARE(W().lstMatrixCal->count(), 13);
        QVERIFY(!gboo96NamesListed);
    }

    void closingAbandonsANameListOnItsWay()
    {
        ScriptedMessageSink sink;
        // A silent head never answers, so the request stays pending until the window closes.
        sim().setSilent(true);
        W();
        QTRY_VERIFY_WITH_TIMEOUT(sim().commands().contains("D7"), 3000);
        QVERIFY(gbooWaitingForClmtrReply);
        Unload();
        // Closing clears the wait for a reply and stops the timer that gathers incoming bytes.
        QVERIFY(!gbooWaitingForClmtrReply);
        QVERIFY(!MainForm().tmrAccumCommMsg->isActive());
        // Longer than the window's own pause, yet no timeout message comes and "D7" is not sent
        // again.
        RunFor(2500);
        QCOMPARE(sink.count(), 0);
        QCOMPARE(sim().commands().count("D7"), 1);
    }

    // ---- recall ----

    void recallHeadFileThroughD1AndTheFileByte()
    {
        ScriptedMessageSink sink;
        const SimCalFile file = Sample("Panel A", "M2");
        sim().setUserFile(5, file);
        LoadWithFullList();
        ClickRow(5);
        QTRY_COMPARE(W().txt_Matrix_No->text(), QString("5"));
        QTRY_VERIFY(!gbooWaitingForClmtrReply);
        // The recall is "D1" followed by the file number as a single raw byte, here 0x05.
        QCOMPARE(sim().commands(), (QList<QByteArray>{"D1", QByteArray(1, '\x05')}));
        QCOMPARE(sink.count(), 0);
        QCOMPARE(gintCalFileNo, 5);
        for (int k = 1; k <= 9; ++k)
            QVERIFY(Near(gA[k], file.correctionMatrix[k - 1]));
        // The name box shows the whole 20-character field: 16 characters of name, then the
        // multispec tag.
        QCOMPARE(W().txtCurrentCalFileName->text(), QString("Panel A         M2  "));
        QCOMPARE(gstrCalFileMultiSpecName, QString("M2"));
        QCOMPARE(Row(5), QString("5   Panel A         -M2"));
        // File n's slot in the ten-name string starts at (n − 1) × 20, so file 5 is at 80; the
        // recalled name is written there, and the string keeps its 200 characters.
        QCOMPARE(gstrTenUserColorMatrixNames.mid(80, 20), QString("Panel A         M2  "));
        QCOMPARE(gstrTenUserColorMatrixNames.size(), 200);
        QCOMPARE(store().value("Settings/CalFileNo"), QString("5"));
        // The stored name is the 16-character name only, without the multispec tag.
        QCOMPARE(store().value("Settings/CalFileName"), QString("Panel A         "));
        QCOMPARE(MainForm().txtCurrentMainFormCalFileNo->text(), QString("5"));
        QVERIFY(MainForm().txtCurrentMainFormCalFileName->text().startsWith("Panel A"));
        // The inspection displays follow the recalled file.
        QCOMPARE(W().text_A_matrix[2]->text(), Regional(gA[2], 4));
    }

    void builtInFilesLoadWithoutAnExchange_data()
    {
        // a1 is the expected gA[1] after the load: 1.0 for the identity matrix of file 0, and a
        // fixed value for the gamut file.
        QTest::addColumn<int>("file");
        QTest::addColumn<long>("family");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("row");
        QTest::addColumn<double>("a1");
        QTest::newRow("gamut file") << 100 << 2L << "102% Gamut LCD" << "100  102% Gamut LCD" << 1.0084292;
        QTest::newRow("factory, LCD family") << 0 << 2L << "Default LCD file" << "0   Default LCD file" << 1.0;
        QTest::newRow("factory, CRT family") << 0 << 1L << "Default CRT file" << "0   Default CRT file" << 1.0;
        QTest::newRow("factory, no family") << 0 << 0L << "Default ??? file" << "0   Default ??? file" << 1.0;
        // With family 3 and the startup string set below, the factory name is chosen by the serial
        // in that string.
        QTest::newRow("factory, Q-8 by serial") << 0 << 3L << "Olvan OLED file " << "0   Olvan OLED file " << 1.0;
    }
    void builtInFilesLoadWithoutAnExchange()
    {
        QFETCH(int, file);
        QFETCH(long, family);
        QFETCH(QString, name);
        QFETCH(QString, row);
        QFETCH(double, a1);
        ScriptedMessageSink sink;
        gstrStartupString = "Q-8    A00001200v01.12aA";
        LoadWithFullList();
        geXYZ_AveragingType = family;
        // All nine values are set to 2, so a load is seen in gA[1], and gintCalFileNo = 7 shows
        // that the number changed.
        gA = {0, 2, 2, 2, 2, 2, 2, 2, 2, 2};
        gintCalFileNo = 7;
        ClickRow(file);
        QCOMPARE(gintCalFileNo, file);
        QVERIFY(Near(gA[1], a1));
        QCOMPARE(Row(file), row);
        QCOMPARE(W().txt_Matrix_No->text(), QString::number(file));
        QCOMPARE(store().value("Settings/CalFileNo"), QString::number(file));
        QCOMPARE(store().value("Settings/CalFileName"), name);
        QCOMPARE(MainForm().txtCurrentMainFormCalFileNo->text(), QString::number(file));
        RunFor(200);
        // Files 0 and 100 are built in: no command reaches the head.
        QCOMPARE(sim().commands(), QList<QByteArray>{});
        QCOMPARE(sink.count(), 0);
    }

    void blankRecordGivesFileZero()
    {
        ScriptedMessageSink sink;
        LoadWithFullList();
        gA = {0, 2, 2, 2, 2, 2, 2, 2, 2, 2};
        // Row 8 holds no file, so the window falls back to the factory file: it says so, moves the
        // selection to row 0, stores file 0 and puts back the identity matrix.
        ClickRow(8);
        QTRY_COMPARE(sink.texts(), QStringList{"Using Factory Default Olvan LCD file       for a Blank Matrix"});
        QCOMPARE(gintCalFileNo, 0);
        QCOMPARE(W().lstMatrixCal->currentRow(), 0);
        QCOMPARE(W().txt_Matrix_No->text(), QString("0"));
        QCOMPARE(store().value("Settings/CalFileNo"), QString("0"));
        QCOMPARE(gA, kIdentityMatrix);
    }

    void rowsThatHoldNoFileLoadNothing_data()
    {
        QTest::addColumn<int>("row");
        // Three rows of the reserved range 94 to 99.
        for (int n : {94, 97, 99})
            QTest::newRow(qPrintable(QString::number(n))) << n;
    }
    void rowsThatHoldNoFileLoadNothing()
    {
        QFETCH(int, row);
        ScriptedMessageSink sink;
        LoadWithFullList();
        gA = {0, 2, 2, 2, 2, 2, 2, 2, 2, 2};
        gintCalFileNo = 7;
        ClickRow(row);
        RunFor(100);
        QCOMPARE(sink.texts(), QStringList{kSelectRange});
        QCOMPARE(gintCalFileNo, 7);   // nothing was recalled
        // gA stays at the value set above, and no command is sent: the click is refused before any
        // exchange.
        QCOMPARE(gA[1], 2.0);
        QCOMPARE(sim().commands(), QList<QByteArray>{});
    }

    // The number in use is the loaded file's: it changes when the file has come, not before.
    void fileNumberChangesOnlyWithTheFile()
    {
        ScriptedMessageSink sink;
        sim().setUserFile(5, Sample("Panel A"));
        LoadWithFullList();
        gintCalFileNo = 3;
        gstrCalFileName = "Three";
        // An empty scripted reply means the head never answers "D1".
        sim().setReply("D1", QByteArray());   // the head does not answer
        ClickRow(5);
        QTRY_VERIFY(sim().commands().contains("D1"));
        RunFor(300);
        // After 300 ms without the file, the number and name in use are still the old ones, and no
        // setting was stored.
        QCOMPARE(gintCalFileNo, 3);
        QCOMPARE(gstrCalFileName, QString("Three"));
        QVERIFY(!store().contains("Settings/CalFileNo"));
        // Drops the pending exchange, so the next click can start one.
        ResetLinkState();
        // Answered, the same click makes file 5 the one in use.
        head->reset();
        sim().setUserFile(5, Sample("Panel A"));
        ClickRow(5);
        QTRY_COMPARE(gintCalFileNo, 5);
        QTRY_VERIFY(!gbooWaitingForClmtrReply);
        QCOMPARE(store().value("Settings/CalFileNo"), QString("5"));
        QCOMPARE(sink.count(), 0);
    }

    // The list's click follows the selection moved by the arrow keys too.
    void arrowKeysRecallTheSelectedFile()
    {
        ScriptedMessageSink sink;
        sim().setUserFile(5, Sample("Panel A"));
        sim().setUserFile(6, Sample("Panel B"));
        LoadWithFullList();
        // Setting the row from code sends nothing; only the key press below recalls a file.
        W().lstMatrixCal->setCurrentRow(4);
        QCOMPARE(sim().commands(), QList<QByteArray>{});
        QTest::keyClick(W().lstMatrixCal, Qt::Key_Down);
        QCOMPARE(W().lstMatrixCal->currentRow(), 5);
        QTRY_COMPARE(gintCalFileNo, 5);
        QTRY_VERIFY(!gbooWaitingForClmtrReply);
        QTest::keyClick(W().lstMatrixCal, Qt::Key_Down);
        QTRY_COMPARE(gintCalFileNo, 6);
        QTRY_VERIFY(!gbooWaitingForClmtrReply);
        // One exchange for each move: "D1" and then the file byte.
        QCOMPARE(sim().commands(), (QList<QByteArray>{"D1", QByteArray(1, '\x05'), "D1", QByteArray(1, '\x06')}));
        // A key that does not move the selection recalls nothing.
        QTest::keyClick(W().lstMatrixCal, Qt::Key_Shift);
        RunFor(100);
        QCOMPARE(sim().commands().size(), 4);
        // Keys faster than the head: no "D1" while a file is on its way, and the file
        // selected last is the one in use.
        for (int n = 7; n <= 9; ++n)
            sim().setUserFile(n, Sample(QStringLiteral("Panel %1").arg(n)));
        sim().clearMessages();
        // Three presses faster than the head answers; at least the first and the last selected
        // file are asked for.
        for (int k = 0; k < 3; ++k)
            QTest::keyClick(W().lstMatrixCal, Qt::Key_Down);
        QTRY_COMPARE(gintCalFileNo, 9);
        QTRY_VERIFY(!gbooWaitingForClmtrReply);
        const QList<QByteArray> sent = sim().commands();
        // Each exchange is a "D1" followed by one byte, so the count is even and at least four.
        QVERIFY(sent.size() >= 4 && sent.size() % 2 == 0);
        for (int i = 0; i < sent.size(); i += 2) {
            QCOMPARE(sent[i], QByteArray("D1"));
            QCOMPARE(sent[i + 1].size(), 1);
        }
        QCOMPARE(sent.last(), QByteArray(1, '\x09'));
        QCOMPARE(W().txt_Matrix_No->text(), QString("9"));
        QCOMPARE(sink.count(), 0);
    }

    // A "D1" answer that comes when the window is gone does not bring it back.
    void aLateFileAnswerDoesNotReloadAClosedWindow()
    {
        ScriptedMessageSink sink;
        Unload();
        QVERIFY(!gbooFrmCalFileRecallIsOpen);
        // Starts a "D1" exchange with cascade values as the test passes them, while the window is
        // closed.
        SendCmdToColorimeterAndSetResponseCascade("D1", 2, 19);
        QTRY_VERIFY(!gbooWaitingForClmtrReply);
        RunFor(1000);   // past the window's pause before its name request
        QVERIFY(!gbooFrmCalFileRecallIsOpen);
        // Only the "D1": the answer neither reopened the window nor led to a name request.
        QCOMPARE(sim().commands(), QList<QByteArray>{"D1"});
        QCOMPARE(sink.count(), 0);
    }

    void fileByteOnlyForHeadFiles()
    {
        ScriptedMessageSink sink;
        LoadWithFullList();
        // 94 lies outside the head's user files 1 to 93, so the next step refuses to send its byte
        // and says so.
        gintCalFileNoOnItsWay = 94;
        NextSendUserMatrixNo();
        QCOMPARE(sink.texts(), QStringList{"Please Enter a Matrix Number 1 to 93"});
        RunFor(100);
        QCOMPARE(sim().commands(), QList<QByteArray>{});
    }

    void multiSpecDownloadFollowsTheRecall()
    {
        ScriptedMessageSink sink;
        SimCalFile base = Sample("Base", "W1");
        // The base file says two specs follow from it, so the window also fetches file 21 after
        // file 20.
        base.multiSpecCount = 2;
        SimCalFile second = Sample("Second", "W2");
        second.whiteSpec = {60, 62, 70, 0.006, 6};
        sim().setUserFile(20, base);
        sim().setUserFile(21, second);
        LoadWithFullList();
        ClickRow(20);
        // Four commands: "D1" with byte 20, then "D1" with byte 21.
        QTRY_COMPARE(sim().commands().size(), 4);
        QTRY_VERIFY(!gbooWaitingForClmtrReply);
        QCOMPARE(sim().commands(), (QList<QByteArray>{"D1", QByteArray(1, char(20)), "D1", QByteArray(1, char(21))}));
        QCOMPARE(gintCalFileNo, 20);
        QCOMPARE(gintMultiSpecQty, 2);
        // gdouMultiSpec[2] holds the second file's white spec indexed from 1; its value 2 is 62.
        QVERIFY(Near(gdouMultiSpec[2][2], 62));
        QCOMPARE(W().txtMultiSpec->text(), QString("2"));
        QCOMPARE(sink.count(), 0);
    }

    // A recalled file's row is replaced only where it exists; a shorter list grows to it.
    void recalledRowBeyondTheListIsAdded()
    {
        ScriptedMessageSink sink;
        // A silent head keeps the 13 preliminary rows for this test.
        sim().setSilent(true);
        gstrTenUserColorMatrixNames = QString(200, 'n');
        frmCalFileRecall& w = W();
        QCOMPARE(w.lstMatrixCal->count(), 13);
        gintCalFileNo = 13;
        w.PrintOneCalFileNameToScreen("Thirteen");
        // File 13 is one past the last row, so one row is added: 14 rows.
        QCOMPARE(w.lstMatrixCal->count(), 14);
        QCOMPARE(Row(12), QString("12"));
        QCOMPARE(Row(13), QString("13  Thirteen"));
        gintCalFileNo = 20;
        w.PrintOneCalFileNameToScreen("Twenty          Tw");
        // File 20 lies further out: rows 14 to 19 are added with only their numbers, then row 20
        // with its name, so 21 rows.
        QCOMPARE(w.lstMatrixCal->count(), 21);
        QCOMPARE(Row(16), QString("16"));
        QCOMPARE(Row(20), QString("20  Twenty          -Tw"));
        gintCalFileNo = 2;
        w.PrintOneCalFileNameToScreen("Two");
        QCOMPARE(w.lstMatrixCal->count(), 21);
        QCOMPARE(Row(2), QString("2   Two"));
        // File 2's slot, characters 20 to 39 of the ten names, gets the name padded to 20; file
        // 3's slot next to it is untouched.
        QCOMPARE(gstrTenUserColorMatrixNames.mid(20, 20), QString("Two").leftJustified(20));
        QCOMPARE(gstrTenUserColorMatrixNames.mid(40, 20), QString(20, 'n'));
        gintCalFileNo = 102;
        // File 102 is past every row: the message comes, the number in use falls back to 0, and
        // the list keeps its 21 rows.
        w.PrintOneCalFileNameToScreen("Far away");
        QCOMPARE(sink.texts(), QStringList{"That File Number is off the bottom of our List."});
        QCOMPARE(gintCalFileNo, 0);
        // The stored setting still holds 102.
        QCOMPARE(store().value("Settings/CalFileNo"), QString("102"));
        QCOMPARE(w.lstMatrixCal->count(), 21);
    }

    // ---- inspection displays ----

    void specFrame_data()
    {
        QTest::addColumn<QList<double>>("spec");
        QTest::addColumn<long>("mode");
        QTest::addColumn<QString>("L");
        QTest::addColumn<QString>("tolerance");
        QTest::addColumn<QString>("Ltolerance");
        // spec is gC[1..5]: two values of the point, the L value, the xy tolerance and the L
        // tolerance in percent. Mode 0 shows L with one decimal and the tolerance with four; mode
        // 1 shows L with three decimals and the tolerance with three.
        QTest::newRow("Y 100, xy") << QList<double>{95, 100, 109, 0.005, 5} << 0L << "100.0" << "0.0050" << "5.0%";
        QTest::newRow("Y 80.25, u'v'") << QList<double>{76, 80.25, 87, 0.0, 2.5} << 1L << "80.250" << "0.000" << "2.5%";
        QTest::newRow("green") << QList<double>{20, 70, 10, 0.01, 10} << 0L << "70.0" << "0.0100" << "10.0%";
    }
    void specFrame()
    {
        QFETCH(QList<double>, spec);
        QFETCH(long, mode);
        ScriptedMessageSink sink;
        sim().setSilent(true);
        frmCalFileRecall& w = W();
        for (int i = 1; i <= 5; ++i)
            gC[i] = spec[i - 1];
        geToleranceMode = mode;
        gA = {0, 1.02, 0.011, -0.003, 0.005, 0.98, 0.002, -0.001, 0.017, 1.07};
        gintMultiSpecQty = 1;
        w.InitializeFrameExamineWhiteSpec();
        QCOMPARE(sink.count(), 0);
        // For the first row, s = 95 + 100 + 109 = 304, so x = 0.3125 and y ≈ 0.3289.
        const double s = spec[0] + spec[1] + spec[2], x = spec[0] / s, y = spec[1] / s;
        QTEST(w.txtWhite_L_spec->text(), "L");
        QTEST(w.txtWhite_xy_tolerance->text(), "tolerance");
        QTEST(w.txtWhite_L_tolerance->text(), "Ltolerance");
        // Mode 1 shows u'v' from the same x and y, to four decimals.
        QCOMPARE(w.txtWhite_x_spec->text(), Regional(mode ? Convert_xy_to_u(x, y) : x, 4));
        QCOMPARE(w.txtWhite_y_spec->text(), Regional(mode ? Convert_xy_to_v(x, y) : y, 4));
        QCOMPARE(w.lblWhiteSpec_x->text(), QString(mode ? "u'" : "x"));
        QCOMPARE(w.lblWhiteSpec_y->text(), QString(mode ? "v'" : "y"));
        QCOMPARE(w.label_xy_tolerance->text(), QString(mode ? "+/- u'v'" : "+/- x y"));
        // Computes CCT and duv into the globals that the boxes are compared with.
        Convert_xy_to_CCT_duv(x, y);
        QCOMPARE(w.txt_K->text(), QString::number(gvarCCT_DegK, 'f', 0));
        QCOMPARE(w.txt_duv->text(), DuvText(gdou_duv));
        // A single spec shows as "none".
        QCOMPARE(w.txtMultiSpec->text(), QString("none"));
        QCOMPARE(w.text_A_matrix[1]->text(), QString("1.0200"));
        QCOMPARE(w.text_A_matrix[7]->text(), QString("-0.0010"));
    }

    void duvOffTheChart_data()
    {
        QTest::addColumn<double>("duv");
        QTest::addColumn<QString>("text");
        QTest::newRow("on the chart") << 0.0123 << "0.0123";
        // As these rows show, -1 is displayed, while 1, anything below -1 and the 999 case give
        // "--".
        QTest::newRow("-1") << -1.0 << "-1.0000";
        QTest::newRow("below -1") << -1.5 << "--";
        QTest::newRow("1") << 1.0 << "--";
        QTest::newRow("parallel isotherms") << 999.0 << "--";
    }
    void duvOffTheChart()
    {
        QFETCH(double, duv);
        QTEST(DuvText(duv), "text");
    }

    void specOfZeroKeepsTheBoxes()
    {
        ScriptedMessageSink sink;
        sim().setSilent(true);
        frmCalFileRecall& w = W();
        const QString before = w.txtWhite_x_spec->text();
        QVERIFY(!before.isEmpty());
        // An all-zero spec is refused with a message, and the spec boxes keep their earlier text.
        gC = {};
        gA[5] = 0.5;
        w.InitializeFrameExamineWhiteSpec();
        QCOMPARE(sink.texts(), QStringList{"white spec values not loaded 2"});
        QCOMPARE(w.txtWhite_x_spec->text(), before);
        // The matrix boxes are still filled from gA.
        QCOMPARE(w.text_A_matrix[5]->text(), QString("0.5000"));
    }

    void captionsByDisplayKind()
    {
        sim().setSilent(true);
        frmCalFileRecall& w = W();
        geColorOrMonoDisplayTypeForCal = 2;
        // Display kind 2 gives the colour spec captions; kind 1 gives the white spec ones.
        w.SetWhitePoint_or_ColorSpec_Captions();
        QCOMPARE(w.frmWhiteSpec->title(), QString("Color Spec of File"));
        QCOMPARE(w.btnEditWhiteSpec->text(), QString("Change Color Spec for the Cal File"));
        QCOMPARE(w.LabelExplainWhitePoint->text(),
                 QString("The Color Spec in the file sets the Pass/NoPass criteria for various tests."));
        geColorOrMonoDisplayTypeForCal = 1;
        w.SetWhitePoint_or_ColorSpec_Captions();
        QCOMPARE(w.frmWhiteSpec->title(), QString("White Spec of File"));
        QCOMPARE(w.btnEditWhiteSpec->text(), QString("Change White Spec for the Cal File"));
    }

    void sourceReadingsAndBinaryValuesOfAKnownFile()
    {
        ScriptedMessageSink sink;
        const SimCalFile file = Sample("Panel A", "M2");
        sim().setUserFile(5, file);
        LoadWithFullList();
        frmCalFileRecall& w = W();
        // Before any head file: the factory values.
        w.btnShowBinaryValues_Click();
        // Before any head file is recalled, the binary list has two items, and item 1 says the
        // factory values are in use.
        QCOMPARE(w.ListCorrectionMatrix->count(), 2);
        QCOMPARE(w.ListCorrectionMatrix->item(1)->text(), QString("Using default factory values rather than downloaded matrix"));
        // A second click hides the frame again.
        w.btnShowBinaryValues_Click();
        QVERIFY(w.FrameShowBinaryMatrix->isHidden());

        ClickRow(5);
        QTRY_VERIFY(!gbooWaitingForClmtrReply);
        QTRY_COMPARE(gintCalFileNo, 5);
        w.btnExamineMatrix_Click();
        // The title joins the file number and its 20-character name.
        QCOMPARE(w.frameCalSourceReadings->title(),
                 QString("Correction Matrix Values for File:   #5 Panel A         M2  "));
        QVERIFY(!w.frameCalSourceReadings->isHidden());
        // Red column: boxes 1-3; white column: boxes 10-12.
        const double* m = file.measured.data();
        // The red column uses the first three readings: box 1 is x = m0 / sum, box 2 is y = m1 /
        // sum, and box 3 is Y to two decimals.
        const double sR = m[0] + m[1] + m[2];
        QCOMPARE(w.text_gsinUserMeasuredColors[1]->text(), Regional(m[0] / sR, 4));
        QCOMPARE(w.text_gsinUserMeasuredColors[2]->text(), Regional(m[1] / sR, 4));
        QCOMPARE(w.text_gsinUserMeasuredColors[3]->text(), Regional(m[1], 2));
        double Xr, Yr, Zr;
        // The corrected white is gA applied to readings 10 to 12; its x and Y fill true-colour
        // boxes 10 and 12.
        ApplyCalMatrix(gA, gMeasuredFromHead[10], gMeasuredFromHead[11], gMeasuredFromHead[12], Xr, Yr, Zr);
        QCOMPARE(w.text_TrueColors[10]->text(), Regional(Xr / (Xr + Yr + Zr), 4));
        QCOMPARE(w.text_TrueColors[12]->text(), Regional(Yr, 2));
        QVERIFY(w.labelCalSourceExplain->text().startsWith("These are the Measured values"));

        w.btnShowBinaryValues_Click();
        QCOMPARE(w.ListCorrectionMatrix->count(), 10);
        // Bytes 101 to 127 of the record are the nine three-byte values of the matrix. Each line
        // shows a value's three bytes and the number they unpack to, to eight decimals.
        const QByteArray bytes = SimHead::makeUserCalRecord(file).mid(101, 27);
        QCOMPARE(w.ListCorrectionMatrix->item(1)->text(),
                 QStringLiteral("gA(1) = %1, %2, %3:        ").arg(quint8(bytes[0])).arg(quint8(bytes[1])).arg(quint8(bytes[2]))
                     + Regional(UnpackQ_float(bytes.left(3)), 8));
        QVERIFY(w.ListCorrectionMatrix->item(9)->text().startsWith(
            QStringLiteral("gA(9) = %1, %2, %3:").arg(quint8(bytes[24])).arg(quint8(bytes[25])).arg(quint8(bytes[26]))));
        // Both frames close with the one button.
        w.btnHideCalSourceReadings_Click();
        QVERIFY(w.FrameShowBinaryMatrix->isHidden());
        QVERIFY(w.frameCalSourceReadings->isHidden());
        QCOMPARE(sink.count(), 0);
    }

    void gamutFileShowsNoReadings()
    {
        ScriptedMessageSink sink;
        LoadWithFullList();
        ClickRow(100);
        W().btnExamineMatrix_Click();
        for (int k = 1; k <= 12; ++k) {
            // The gamut file has no readings, so all 24 boxes show "--".
            QCOMPARE(W().text_gsinUserMeasuredColors[k]->text(), QString("--"));
            QCOMPARE(W().text_TrueColors[k]->text(), QString("--"));
        }
        // A cal file type other than 0 gets the format message instead of the binary values.
        geCalFileType = 1;
        W().btnShowBinaryValues_Click();
        QCOMPARE(W().ListCorrectionMatrix->item(1)->text(),
                 QString("Cal File Type is not a Olvan Cal file, perhaps it is a CalMan format."));
    }

    void converter_data()
    {
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("result");   // empty: the error, result box unchanged
        // Each box is read for its leading number, rounded, and the text after it ignored: " 63.6
        // x" gives 64 and "0abc" gives 0. A box with no number gives 0, and -0.4 rounds to 0.
        QTest::newRow("one") << QStringList{"64", "0", "1"} << Regional(UnpackQ_float(QByteArray("\x40\x00\x01", 3)), 8);
        QTest::newRow("rounded, junk after") << QStringList{" 63.6 x", "0abc", "1.2"}
                                             << Regional(UnpackQ_float(QByteArray("\x40\x00\x01", 3)), 8);
        QTest::newRow("no number is 0") << QStringList{"abc", "", "-0.4"} << Regional(UnpackQ_float(QByteArray(3, '\0')), 8);
        QTest::newRow("negative sign bit") << QStringList{"200", "17", "254"}
                                           << Regional(UnpackQ_float(QByteArray("\xc8\x11\xfe", 3)), 8);
        // A byte outside 0 to 255 gives the error, and the result box keeps its text.
        QTest::newRow("above 255") << QStringList{"300", "0", "1"} << QString();
        QTest::newRow("below 0") << QStringList{"1", "-1", "1"} << QString();
    }
    void converter()
    {
        QFETCH(QStringList, boxes);
        QFETCH(QString, result);
        ScriptedMessageSink sink;
        sim().setSilent(true);
        frmCalFileRecall& w = W();
        w.TextConvertedQfloat->setText("kept");
        w.textByte1->setText(boxes[0]);
        w.TextByte2->setText(boxes[1]);
        w.TextByte3->setText(boxes[2]);
        w.btnConvert_Click();
        if (result.isEmpty()) {
            QCOMPARE(sink.texts(), QStringList{"error in subroutine btnConvert"});
            QCOMPARE(w.TextConvertedQfloat->text(), QString("kept"));
        } else {
            QCOMPARE(sink.count(), 0);
            QCOMPARE(w.TextConvertedQfloat->text(), result);
        }
    }

    void windowShowsItsListPartThenGrows()
    {
        sim().setSilent(true);
        frmCalFileRecall& w = W();
        // The narrow window is the list frame plus equal margins on both sides.
        const int narrow = 2 * w.frmCalFiles->x() + w.frmCalFiles->width();
        QCOMPARE(w.width(), narrow);
        QVERIFY(w.windowTitle().startsWith("Cal File from Colorimeter  v "));
        w.move(400, 100);
        w.btnShowWhiteSpecAndMatrixForThisFile_Click();
        const int wide = w.frmWhiteSpec->x() + w.frmWhiteSpec->width() + w.frmCalFiles->x();
        QCOMPARE(w.width(), wide);
        // The window widens about its centre: it moves left by half the growth.
        QCOMPARE(w.x(), 400 - (wide - narrow) / 2);
        QVERIFY(w.btnShowWhiteSpecAndMatrixForThisFile->isHidden());
    }

    // As a person sees it: the wide window at rest, then each frame shown over it.
    void nothingOverlapsNoCaptionCut()
    {
        ScriptedMessageSink sink;
        sim().setUserFile(5, Sample("Panel A", "M2"));
        LoadWithFullList();
        frmCalFileRecall& w = W();
        ClickRow(5);
        QTRY_VERIFY(!gbooWaitingForClmtrReply);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // OverlapsAndCutCaptions lists every overlap or clipped caption it finds, so an empty list
        // is a clean pass.
        QCOMPARE(OverlapsAndCutCaptions(&w, {}), QStringList{});
        w.btnShowWhiteSpecAndMatrixForThisFile_Click();
        QCOMPARE(OverlapsAndCutCaptions(&w, {}), QStringList{});
        w.btnExamineMatrix_Click();
        QCOMPARE(OverlapsAndCutCaptions(w.frameCalSourceReadings, {}), QStringList{});
        w.btnHideCalSourceReadings_Click();
        w.btnShowBinaryValues_Click();
        QCOMPARE(OverlapsAndCutCaptions(w.FrameShowBinaryMatrix, {}), QStringList{});
        w.hide();
        QCOMPARE(sink.count(), 0);
    }

    void buttonsOpenTheirWindows()
    {
        ScriptedMessageSink sink;
        sim().setSilent(true);
        frmCalFileRecall& w = W();
        geCalFileToleranceMode = 1;
        geNewCalFileToleranceMode = 0;
        gbooNewCalFileSpecFromEditor = true;
        // OnNextModal runs the given function on the next modal window shown; here it records the
        // window's object name and closes it, so each click returns.
        auto closeNext = [](QString* name) {
            OnNextModal([name](QWidget* shown) {
                *name = shown->objectName();
                shown->close();
            });
        };
        QString save, editor, maker, help;
        closeNext(&save);
        w.btnCopyCurrentMatrixToNewMatrix->click();
        QCOMPARE(save, QString("frmCalFileSaveAs"));
        // Opening the save window copies the file's tolerance mode into the new file's and clears
        // the flag that the spec came from the editor.
        QCOMPARE(geNewCalFileToleranceMode, 1L);
        QVERIFY(!gbooNewCalFileSpecFromEditor);
        closeNext(&editor);
        w.btnEditWhiteSpec->click();
        QCOMPARE(editor, QString("frmCalFileEditMakeWhiteSpec"));
        closeNext(&maker);
        w.btnCreateNewColorMatrix->click();
        QCOMPARE(maker, QString("FormCalFileMakeGeneral"));
        // The maker window clears its open flag when it closes.
        QVERIFY(!gbooFormCalFileMakeGeneralIsOpen);
        QString factory;
        closeNext(&factory);
        w.Examine_Factory_Cal->click();
        QCOMPARE(factory, QString("frmCalFileMakeFactory"));
        closeNext(&help);
        w.mnuCalInstrucions->trigger();
        QCOMPARE(help, QString("frmCalHelp"));
        // The save window's list request found a silent head; every window exists.
        QCOMPARE(sink.texts().filter("not available"), QStringList{});
        sim().setSilent(false);
    }

    void saveAsRedrawsTheChart()
    {
        ScriptedMessageSink sink;
        sim().setSilent(true);
        frmCalFileRecall& w = W();
        geGraphMode = 1;
        // Draws the chart, keeps a copy, then clears it, so the comparison below proves the save
        // window redrew it.
        MainForm().RedrawCIE_big_or_magnified_graph();
        PictureImage& chart = MainForm().picCIE->Pic();
        const QImage drawn = chart.Image().copy();
        chart.ClearBackground();
        chart.Cls();
        QVERIFY(chart.Image() != drawn);
        OnNextModal([](QWidget* shown) { shown->close(); });
        w.btnCopyCurrentMatrixToNewMatrix->click();
        // After the save window closes, the chart matches the first drawing.
        QCOMPARE(chart.Image(), drawn);
        geGraphMode = 0;
    }

    // Closing while a file is on its way finishes that exchange; measuring then resumes.
    void closingWhileAFileIsOnItsWayResumesMeasuring()
    {
        ScriptedMessageSink sink;
        const SimCalFile file = Sample("Panel A");
        sim().setUserFile(5, file);
        MainForm().ReRunMeasure();
        // Two "N5" commands show that continuous measuring is running.
        QTRY_VERIFY(sim().commands().count("N5") >= 2);
        OnNextModal([&](QWidget* shown) {
            auto* w = qobject_cast<frmCalFileRecall*>(shown);
            if (!w)
                return;
            QTRY_VERIFY_WITH_TIMEOUT(gboo96NamesListed, 5000);
            w->lstMatrixCal->setCurrentRow(5);
            w->lstMatrixCal_Click();
            QTimer::singleShot(0, w, [w] { w->reject(); });   // closed again while it waits
            w->btnClose2->click();   // at once, "D1" just sent
        });
        // The click opens the recall window modally and returns only after it has closed.
        QTest::mouseClick(MainForm().txtCurrentMainFormCalFileName, Qt::LeftButton);
        QVERIFY(!gbooFrmCalFileRecallIsOpen);
        // Although the window closed right after "D1", the file arrived and file 5 is in use.
        QCOMPARE(gintCalFileNo, 5);
        sim().clearMessages();
        QTRY_VERIFY(sim().commands().count("N5") >= 3);
        QVERIFY(gbooContinuousMeasure);
        // Measuring resumes with "N5" and no "C" commands.
        QCOMPARE(sim().commands().count("C"), 0);
        MainForm().TurnOffMeasurementProcess();
        QCOMPARE(sink.count(), 0);
    }

    // ---- opening from the main window ----

    void fileNameBoxOpensTheWindowWithMeasuringPaused_data()
    {
        QTest::addColumn<bool>("measuring");
        QTest::newRow("measuring on") << true;
        QTest::newRow("measuring off") << false;
    }
    void fileNameBoxOpensTheWindowWithMeasuringPaused()
    {
        QFETCH(bool, measuring);
        ScriptedMessageSink sink;
        const SimCalFile file = Sample("Panel A");
        sim().setUserFile(5, file);
        // The head's reading for "N5", used below to check the corrected values.
        sim().setXYZ(10, 20, 30);
        if (measuring) {
            MainForm().ReRunMeasure();
            QTRY_VERIFY(sim().commands().count("N5") >= 2);
        }
        // Starts true, so the check fails unless the window's handler ran and saw measuring off.
        bool measuringWhileOpen = true;
        bool modal = false;
        OnNextModal([&](QWidget* shown) {
            auto* w = qobject_cast<frmCalFileRecall*>(shown);
            if (!w)
                return;
            modal = w->isModal();
            measuringWhileOpen = gbooContinuousMeasure;
            QTRY_VERIFY_WITH_TIMEOUT(gboo96NamesListed, 5000);
            const QRect r = w->lstMatrixCal->visualItemRect(w->lstMatrixCal->item(5));
            // A real mouse click on the centre of row 5, so the recall goes through the list's own
            // click handling.
            QTest::mouseClick(w->lstMatrixCal->viewport(), Qt::LeftButton, {}, r.center());
            QTRY_COMPARE(w->txt_Matrix_No->text(), QString("5"));
            QTRY_VERIFY(!gbooWaitingForClmtrReply);
            w->btnClose2->click();
        });
        QTest::mouseClick(MainForm().txtCurrentMainFormCalFileName, Qt::LeftButton);
        QVERIFY(modal);
        QVERIFY(!measuringWhileOpen);
        QVERIFY(!gbooFrmCalFileRecallIsOpen);
        QCOMPARE(gintCalFileNo, 5);
        // Closing puts measuring back as it was before the window opened.
        QCOMPARE(gbooContinuousMeasure, measuring);
        sim().clearMessages();
        RunFor(300);
        QCOMPARE(sim().commands().contains("N5"), measuring);
        if (measuring) {
            // The next reading goes through the recalled file's matrix.
            const auto& a = file.correctionMatrix;
            // Corrected X is the first matrix row applied to the reading: 1.02 × 10 + 0.011 × 20 −
            // 0.003 × 30 = 10.33; Z is −0.001 × 10 + 0.017 × 20 + 1.07 × 30 = 32.43.
            QVERIFY(Near(gdou_cor_X, a[0] * 10 + a[1] * 20 + a[2] * 30));
            QVERIFY(Near(gdou_cor_Z, a[6] * 10 + a[7] * 20 + a[8] * 30));
            MainForm().TurnOffMeasurementProcess();
        }
        QCOMPARE(sink.count(), 0);
    }
};

// Supplies main, runs every private slot with init and cleanup around it, and takes its
// meta-object code from the moc include below.
QTEST_MAIN(TestCalFileRecall)
#include "tst_calfilerecall.moc"
