// Recording a unit at the station: the group line, the data list row and the unit's own
// file against small files; the questions and refusals before a record; the serial
// number's "+incr SN"; the choice of the group file and its running number; the group
// file's header written by the setup window's layout and type choices.
#include "support/FileSizeLimit.h"
#include "support/NumberTables.h"
#include "support/StationFixture.h"

#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain_settings.h"
#include "multihead/frmMultiColorimeters.h"
#include "multihead/frmMultiColorimetersSetup.h"
#include "platform/Clock.h"
#include "platform/DataRoot.h"
#include "platform/FileDialog.h"
#include "platform/MessageSink.h"
#include "platform/TextGrid.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <optional>

namespace {
// Each slot builds an frmMultiColorimeters window, often through Open, then ChooseGroupFile, then
// ShowSet or live heads. It clicks the record button and checks the group file, the All_Sets unit
// file, the data list, the saved settings and the messages collected by sink. init empties the
// saved settings and deletes the BrightnessUniformity folder, so every case starts with no group
// file and no unit files. Answers to questions must be queued on sink before the click that raises
// them. Layout numbers map to boxes through BoxesOfLayout, and ShowSet reads the layout from
// geMultiColorimeterTestQty, so that global must be set first.
const QString T = QStringLiteral("\t");
// Header of the five-box layout (3): six identity columns, Y of boxes 1, 3, 5, 7 and 9, an empty
// separator, then x, y and Y of each box, with a trailing tab. The written header lines are
// compared against it.
const QString kHeader3 = QStringLiteral("Date\tTime\t \tS/N\tBr.Unif.\tPass?\tY1\tY3\tY5\tY7\tY9\t\t"
                                        "x1\ty1\tY1\tx3\ty3\tY3\tx5\ty5\tY5\tx7\ty7\tY7\tx9\ty9\tY9\t");

// Boxes used by a layout number: 0 is the centre box 5 alone, 3 is the odd boxes, and any other
// value, such as 6, is all nine boxes.
QList<int> BoxesOfLayout(long layout)
{
    switch (layout) {
    case 0:
        return {5};
    case 3:
        return {1, 3, 5, 7, 9};
    default:
        return {1, 2, 3, 4, 5, 6, 7, 8, 9};
    }
}

QStringList Lines(const QString& path)
{
    // Files are read as Latin-1 and split on CRLF. The final CRLF leaves one empty piece, which is
    // dropped, so the count equals the number of written lines.
    QStringList lines = QString::fromLatin1(ReadFileBytes(path)).split("\r\n");
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString Written(const MemorySettings& s, const QString& key)
{
    // Scans from the newest write back, so the last value written for the key wins. The part after
    // the first '/' is compared, so "Settings/gintMultiColorimeterListCount" matches
    // "gintMultiColorimeterListCount".
    for (qsizetype i = s.writes.size() - 1; i >= 0; --i)
        if (s.writes[i].first.section('/', 1) == key)
            return s.writes[i].second;
    // Sentinel text, so a missing write shows up plainly in a failed QCOMPARE.
    return "(not written)";
}

// Texts of cells 0 to columns-1 of one list row, for comparison with the fields of a group line.
QStringList RowCells(TextGrid* g, int row, int columns)
{
    QStringList cells;
    for (int c = 0; c < columns; ++c)
        cells << g->TextMatrix(row, c);
    return cells;
}
} // namespace

// Test slots run in declaration order, with init and cleanup around each one. The private helpers
// below set up the state that most slots share.
class TestStationRecords : public QObject, StationCase {
    Q_OBJECT

    QString Group() const { return gstrBaseFilePath + "/BrightnessUniformity/Group"; }
    QString AllSets() const { return gstrBaseFilePath + "/BrightnessUniformity/All_Sets"; }

    // The station open in the report mode on the layout, its heads hooked up.
    void Open(frmMultiColorimeters& w, long layout)
    {
        // Hooks up heads for just the boxes of the layout. Layout 3, for example, gets boxes 1, 3,
        // 5, 7 and 9.
        StoreStationPorts(int(layout), BoxesOfLayout(layout));
        // Saved before Form_Load so the window loads with BU report mode on.
        SaveSetting("Settings", "gbooMultiColorimterBU_DataAnd_NG_OK_Visible", "True");
        w.Form_Load();
        // Lets Form_Load's queued work finish before the test continues.
        QVERIFY(RunUntilIdle(w));
        // Messages from loading are dropped so each test counts only its own.
        sink->clear();
    }
    // A group file chosen through the dialog.
    static void ChooseGroupFile(frmMultiColorimeters& w, const QString& path)
    {
        // The dialog returns the queued path when the button asks for a file. With nothing queued
        // it acts as Cancel, as in cancelOrAnUnusablePlaceChangesNothing.
        ScriptedFileDialog dialog;
        dialog.queuePath(path);
        w.btnSelectNewSaveFile->click();
    }
    // A complete set shown in the boxes of the layout, without heads.
    static void ShowSet(frmMultiColorimeters& w, double least = 64)
    {
        // The layout comes from the global and not from a parameter, so Open or a direct
        // assignment to geMultiColorimeterTestQty must come first.
        const QList<int> boxes = BoxesOfLayout(geMultiColorimeterTestQty);
        // The first box gets least and the rest get 100, so Br.Unif. is least percent. For
        // example, 40 gives "40%" and NG, as checked in enterInTheSNBoxRecordsTheConfirmedSet.
        for (int i = 0; i < boxes.size(); ++i)
            w.PrintStringsToIndexed_xyY_Box(0.3, 0.4, i == 0 ? least : 100, boxes[i]);
    }

private slots:
    void initTestCase()
    {
        // Fixes the number, date and time formats so the written files match the golden files byte
        // for byte.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // A fixed clock gives every record the same date and time columns.
        SetFixedClock(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)));
        MakeStation();
        gstrBaseFilePath = DataRoot();
        QVERIFY(!gstrBaseFilePath.isEmpty());
    }
    void cleanupTestCase()
    {
        // An invalid QDateTime is passed to undo the fixed clock before the station ends.
        SetFixedClock(QDateTime());
        EndStation();
    }
    void init()
    {
        // Settings are emptied before StartStationCase, so no count or group path carries over
        // from the previous slot.
        fx->settings().values.clear();
        StartStationCase();
        // Removing the folder deletes every group file and unit file left by earlier slots.
        QDir(gstrBaseFilePath + "/BrightnessUniformity").removeRecursively();
    }
    void cleanup() { EndStationCase(); }

    void clockTexts()
    {
        // An evening hour checks the 12-hour form: PM and an unpadded hour.
        const QDateTime t(QDate(2024, 3, 5), QTime(21, 7, 3));
        QCOMPARE(LocaleDateText(t), QStringLiteral("3/5/24"));
        QCOMPARE(LocaleTimeText(t), QStringLiteral("9:07:03 PM"));
    }

    void recordedUnitAgainstSmallFiles_data()
    {
        QTest::addColumn<long>("layout");
        QTest::addColumn<QString>("name");
        // Each row pairs a layout with the name part of its golden group and unit files.
        QTest::newRow("one box") << 0L << "1_box";
        QTest::newRow("five boxes") << 3L << "5_boxes";
        QTest::newRow("nine boxes") << 6L << "9_boxes";
    }
    void recordedUnitAgainstSmallFiles()
    {
        QFETCH(long, layout);
        QFETCH(QString, name);
        frmMultiColorimeters w;
        Open(w, layout);
        const QString group = Group() + "/batch7.xls";
        ChooseGroupFile(w, group);
        // The label shows the base name without its extension.
        QCOMPARE(w.btnTestBrightnessUniformity->text(), QStringLiteral("Record and Save in 'batch7'"));
        // A new group file starts its running number at 1.
        QCOMPARE(gintMultiColorimeterListCount, 1L);
        w.textSN->setText("A001");
        for (int k : BoxesOfLayout(layout))
            fx->head(k).setXYZ(30, 100 - 4 * k, 30);
        w.btnRunMeas_Click(5);
        // Live measurement runs until a complete set is flagged fresh. Holding then stops the
        // heads, so the recorded values cannot change under the click.
        QVERIFY(TickUntil(w, [&] { return w.booFreshUniformityResult; }));
        w.btnHold_Click(5);
        QVERIFY(RunUntilIdle(w));
        // Row count before the record, so the test can check that exactly one row is added.
        const int rows = w.MSFlexGridMultiColormeterData->Rows();
        // Writes are cleared so Written sees only the writes done by the record.
        fx->settings().writes.clear();
        w.btnTestBrightnessUniformity->click();
        // No question and no error may appear for this set.
        QCOMPARE(sink->texts(), QStringList{});
        const QByteArray golden = ReadFileBytes(QFINDTESTDATA("golden/bu_group_" + name + ".xls"));
        QVERIFY(!golden.isEmpty());
        QCOMPARE(ReadFileBytes(group), golden);
        QCOMPARE(ReadFileBytes(AllSets() + "/A001.txt"), ReadFileBytes(QFINDTESTDATA("golden/bu_unit_" + name + ".txt")));
        // The list row holds the line without its date and time.
        const QStringList fields = QString::fromLatin1(golden).split("\r\n")[1].split(T).mid(2);
        TextGrid* list = w.MSFlexGridMultiColormeterData;
        QCOMPARE(list->Rows(), rows + 1);
        // The last field is the empty text after the line's trailing tab, so it has no cell to
        // compare.
        QCOMPARE(RowCells(list, rows, int(fields.size()) - 1), fields.mid(0, fields.size() - 1));
        // Then the next unit: the SN empty, the number one up and kept, the readings cleared.
        QCOMPARE(w.textSN->text(), QString());
        QCOMPARE(gintMultiColorimeterListCount, 2L);
        // The count is saved as soon as it moves on, not only when the window closes.
        QCOMPARE(Written(fx->settings(), "gintMultiColorimeterListCount"), QStringLiteral("2"));
        // Box 5 is in every layout, so its reading box is checked for clearing.
        QCOMPARE(w.textMultiClmtr_L[5]->text(), QString());
        QVERIFY(!w.booFreshUniformityResult);
        w.close();
    }

    // A unit recorded on any desktop, with luminances of a thousand and more and a serial
    // number outside Latin-1: the group line keeps the header's field count, its numbers read
    // back with the desktop's decimal mark (no group mark of the display in them), and the
    // serial number comes back whole from the group file, the unit file and its name.
    void recordReadsBackOnEveryDesktop_data() { AddDesktopRows(); }
    void recordReadsBackOnEveryDesktop()
    {
        QFETCH(QString, locale);
        const QLocale desktop(locale);
        // The default locale is what the window writes numbers with. It is restored after the
        // record.
        QLocale::setDefault(desktop);
        frmMultiColorimeters w;
        Open(w, 3);
        const QString group = Group() + "/batch" + locale + ".xls";
        ChooseGroupFile(w, group);
        // Characters outside Latin-1 check that the SN survives the group line, the unit file's
        // text and its file name.
        const QString sn = QString::fromUtf8("日本-7");
        w.textSN->setText(sn);
        const QList<int> boxes = BoxesOfLayout(3);
        // Values of a thousand and more would gain a group mark, and so an extra character, if the
        // display format were used.
        const double Ys[] = {1234.5, 1250.25, 1240, 1999.99, 1260.75};
        for (int i = 0; i < boxes.size(); ++i)
            w.PrintStringsToIndexed_xyY_Box(0.3127, 0.329, Ys[i], boxes[i]);
        QVERIFY(w.booFreshUniformityResult);
        sink->queue(vbOK);   // should the set fail, record it anyway
        w.btnTestBrightnessUniformity->click();
        // Restored at once, so a failing check cannot leave the desktop locale on for later slots.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QStringList lines = QString::fromUtf8(ReadFileBytes(group)).split("\r\n");
        QCOMPARE(lines.size(), 3);   // header, record, the end of the last line
        const QStringList header = lines[0].split(T), fields = lines[1].split(T);
        // Equal counts show that no number added or lost a tab.
        QCOMPARE(fields.size(), header.size());
        QCOMPARE(fields[3], sn);
        // A failed parse gives -1, which no expected value equals, so the QCOMPARE fails visibly.
        const auto read = [&desktop](const QString& text) {
            bool ok = false;
            const double v = desktop.toDouble(text, &ok);
            return ok ? v : -1.0;
        };
        for (int i = 0; i < boxes.size(); ++i) {
            // Field 6+i is the Y of box i. The Y block has five fields and one empty separator, so
            // the x, y and Y triples start at field 12. Box i's triple is 12+3i to 14+3i; for
            // example, i=4 gives fields 24 to 26.
            QCOMPARE(read(fields[6 + i]), Ys[i]);
            // x is written to three decimals, so 0.3127 reads back as 0.313.
            QCOMPARE(read(fields[6 + boxes.size() + 1 + 3 * i]), 0.313);
            QCOMPARE(read(fields[6 + boxes.size() + 1 + 3 * i + 1]), 0.329);
            QCOMPARE(read(fields[6 + boxes.size() + 1 + 3 * i + 2]), Ys[i]);
        }
        const QString unitFile = AllSets() + "/" + sn + ".txt";
        QVERIFY(QFileInfo::exists(unitFile));
        const QStringList unit = QString::fromUtf8(ReadFileBytes(unitFile)).split("\r\n");
        QCOMPARE(unit[0], "[Result]-" + sn);
        // The unit file has a section for each of the nine boxes even on a five-box layout. The
        // value sits two lines under the section name.
        for (int k = 1; k <= 9; ++k) {
            const qsizetype at = unit.indexOf(QString("[Y%1]").arg(k));
            QVERIFY(at > 0);
            const int i = int(boxes.indexOf(k));
            // Boxes outside the layout hold an empty line. The others hold two decimals with any
            // group mark removed; for example, 1234.5 becomes "1234.50" with a US locale.
            QCOMPARE(unit[at + 2], i < 0 ? QString() : desktop.toString(Ys[i], 'f', 2).remove(desktop.groupSeparator()));
            if (i >= 0)
                QCOMPARE(read(unit[at + 2]), Ys[i]);
        }
        w.close();
    }

    void refusalsAndQuestions_data()
    {
        QTest::addColumn<bool>("report");
        QTest::addColumn<bool>("fresh");
        // In these rows 80 passes and 40 fails.
        QTest::addColumn<double>("least");   // box 1's Y, the others 100
        QTest::addColumn<bool>("requireSN");
        QTest::addColumn<QString>("sn");
        QTest::addColumn<int>("answer");
        // A fragment that must appear in the single message shown. Empty means no message at all.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        // Whether a group line, a unit file and a number step follow the click.
        QTest::addColumn<bool>("recorded");
        QTest::newRow("report mode off") << false << true << 80.0 << false << "A1" << 0
                                         << "BU report mode is off, so the values are not recorded.\rSwitch it on in the Setup "
                                            "menu: Brightness, \"Show BU Data\"."
                                         << "B.U. Error" << false;
        QTest::newRow("nothing fresh") << true << false << 80.0 << false << "A1" << 0
                                       << "The Brightness Uniformity Test does not have complete or fresh data.   "
                                          "No Data Recorded."
                                       << "B.U. Error" << false;
        QTest::newRow("failed, no SN, Cancel") << true << true << 40.0 << true << "" << int(vbCancel)
                                               << "BU Test Failed.\rNo SN# Entered.\r\rRecord the Data?"
                                               << "B.U. Test Error" << false;
        QTest::newRow("failed, OK") << true << true << 40.0 << true << "A1" << int(vbOK)
                                    << "BU Test Failed.\r\rRecord the Data?" << "B.U. Test Error" << true;
        QTest::newRow("no SN, OK") << true << true << 80.0 << true << "" << int(vbOK)
                                   << "No SN# Entered.\r\rRecord the Data?" << "B.U. Test Error" << true;
        // With no SN required, an empty SN is recorded without a question.
        QTest::newRow("no SN needed") << true << true << 80.0 << false << "" << 0 << "" << "" << true;
        // The last four rows hold characters a file name cannot take. Each one is refused with a
        // message that names the character or its kind.
        QTest::newRow("slash") << true << true << 80.0 << false << "A/1" << 0 << "/" << "B.U. Error" << false;
        QTest::newRow("backslash") << true << true << 80.0 << false << "A\\1" << 0 << "\\" << "B.U. Error" << false;
        QTest::newRow("tab") << true << true << 80.0 << false << "A\t1" << 0 << "tab" << "B.U. Error" << false;
        QTest::newRow("control") << true << true << 80.0 << false << QString("A") + QChar(1) << 0 << "control"
                                 << "B.U. Error" << false;
    }
    void refusalsAndQuestions()
    {
        QFETCH(bool, report);
        QFETCH(bool, fresh);
        QFETCH(double, least);
        QFETCH(bool, requireSN);
        QFETCH(QString, sn);
        QFETCH(int, answer);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(bool, recorded);
        frmMultiColorimeters w;
        Open(w, 3);
        const QString group = Group() + "/batch7.xls";
        ChooseGroupFile(w, group);
        w.textSN->setText(sn);
        // Set after Open, so it overrides whatever the loaded settings held.
        gbooRequireSN_EntryBeforeSave = requireSN;
        if (fresh)
            ShowSet(w, least);
        // Switched only after the set is shown, so the set itself is shown in the report mode that
        // Open turned on.
        gbooMultiColorimterBU_DataAnd_NG_OK_Visible = report;
        sink->clear();
        // A zero answer means no question is expected, so nothing is queued.
        if (answer)
            sink->queue(answer);
        w.btnTestBrightnessUniformity->click();
        if (text.isEmpty()) {
            QCOMPARE(sink->count(), 0);
        } else {
            QCOMPARE(sink->count(), 1);
            QVERIFY2(sink->shown()[0].text.contains(text), qPrintable(sink->shown()[0].text));
            QCOMPARE(sink->shown()[0].title, title.isEmpty() ? sink->shown()[0].text : title);
        }
        // One line is the header written when the file was chosen, and two is the header plus the
        // record.
        QCOMPARE(Lines(group).size(), recorded ? 2 : 1);
        QCOMPARE(gintMultiColorimeterListCount, recorded ? 2L : 1L);
        // Hidden files are counted too, so no file of any kind may appear in All_Sets after a
        // refusal.
        QCOMPARE(QDir(AllSets()).entryList(QDir::Files | QDir::Hidden).size(), recorded ? 1 : 0);
        if (recorded)
            QVERIFY(QFile::exists(AllSets() + "/" + sn + ".txt"));
        else
            QCOMPARE(w.textSN->text(), sn);
        w.close();
    }

    void enterInTheSNBoxRecordsTheConfirmedSet()
    {
        frmMultiColorimeters w;
        Open(w, 3);
        const QString group = Group() + "/batch7.xls";
        ChooseGroupFile(w, group);
        w.textSN->setText("B7");
        ShowSet(w, 40);   // 40%: NG, so a question comes
        // The heads go on while the question is up: a newer, better set is shown under it.
        ScriptedMessageSink::Answer ok;
        ok.code = vbOK;
        // Runs while the question is open, which replaces the shown set with a passing one.
        ok.whileOpen = [&] { ShowSet(w, 90); };
        sink->queue(ok);
        // Return in the SN box records the same way as the button.
        QTest::keyClick(w.textSN, Qt::Key_Return);
        QCOMPARE(sink->count(), 1);
        const QStringList lines = Lines(group);
        QCOMPARE(lines.size(), 2);
        // The recorded fields are number 1, the SN, 40%, NG and 40.00. The set recorded is the one
        // the user answered for, not the 90% set shown later.
        QCOMPARE(lines[1].split(T).mid(2, 5), (QStringList{"1", "B7", "40%", "NG", "40.00"}));
        QCOMPARE(Lines(AllSets() + "/B7.txt").mid(10, 3), (QStringList{"[Y1]", "", "40.00"}));
        // The pass label shows the result of the recorded set.
        QCOMPARE(w.LabelIntensUnifPassNoPass->text(), QStringLiteral("NG"));
        QCOMPARE(w.textSN->text(), QString());
        w.close();
    }

    void aFailedUnitFileStillUsesTheNumber()
    {
        frmMultiColorimeters w;
        Open(w, 3);
        const QString group = Group() + "/batch7.xls";
        ChooseGroupFile(w, group);
        // A folder where the unit's file would go.
        QVERIFY(QDir().mkpath(AllSets() + "/C3.txt"));
        w.textSN->setText("C3");
        ShowSet(w);
        w.btnTestBrightnessUniformity->click();
        QCOMPARE(sink->count(), 1);
        const QString text = sink->shown()[0].text;
        QVERIFY2(text.startsWith("error in subroutine StoreTabDelimitedFile\rThe file could not be written to " + AllSets() +
                                 "/C3.txt: "),
                 qPrintable(text));
        // The message says that the record did land in the group file, under its number.
        QVERIFY2(text.contains("Record 1 is in the group file " + group), qPrintable(text));
        QCOMPARE(Lines(group).size(), 2);
        // The number is used even though the unit file failed, so a retry cannot give two lines
        // the same number.
        QCOMPARE(gintMultiColorimeterListCount, 2L);
        QCOMPARE(GetSetting("Settings", "gintMultiColorimeterListCount"), QStringLiteral("2"));
        // A retry has nothing fresh to record; the next set gets the next number.
        w.textSN->setText("C4");
        ShowSet(w);
        w.btnTestBrightnessUniformity->click();
        // Line index 2 is the second record, and field 2 is its running number.
        QCOMPARE(Lines(group)[2].split(T)[2], QStringLiteral("2"));
        w.close();
    }

    void aGroupFileThatCannotBeWrittenKeepsEverything()
    {
        frmMultiColorimeters w;
        Open(w, 3);
        ChooseGroupFile(w, Group() + "/batch7.xls");
        // The group file's place taken by a folder.
        QVERIFY(QFile::remove(gstrCurrentBrightnessUniformityFileNamePath));
        QVERIFY(QDir().mkpath(gstrCurrentBrightnessUniformityFileNamePath));
        w.textSN->setText("D1");
        ShowSet(w);
        sink->clear();
        w.btnTestBrightnessUniformity->click();
        // The true reason leads, then the routine; no guess at a cause.
        const QString text = sink->texts().last();
        QVERIFY2(text.startsWith("The file could not be written to " + gstrCurrentBrightnessUniformityFileNamePath + ": "),
                 qPrintable(text));
        QVERIFY2(text.contains("\r\rerror in subroutine PrintBrightnessUniformityValuesTo_FlexGrid_and_to_Files"),
                 qPrintable(text));
        // The message gives the system's reason and not a guess that the file is open elsewhere.
        QVERIFY2(!text.contains("Must be Closed"), qPrintable(text));
        // Nothing is spent or cleared: the number, the SN and the fresh set all stay for a retry
        // once the file is writable.
        QCOMPARE(gintMultiColorimeterListCount, 1L);
        QCOMPARE(w.textSN->text(), QStringLiteral("D1"));
        QVERIFY(w.booFreshUniformityResult);
        QVERIFY(!QFile::exists(AllSets() + "/D1.txt"));
        w.close();
    }

    void aFullDiskLeavesEveryGroupLineWhole()
    {
        frmMultiColorimeters w;
        Open(w, 6);
        const QString group = Group() + "/batch9.xls";
        ChooseGroupFile(w, group);
        // Twelve records on the nine-box layout give a header and twelve lines, thirteen in all.
        for (int unit = 1; unit <= 12; ++unit) {
            w.textSN->setText(QString("N%1").arg(unit));
            ShowSet(w);
            w.btnTestBrightnessUniformity->click();
        }
        QCOMPARE(Lines(group).size(), 13);
        sink->clear();
        w.textSN->setText("N13");
        ShowSet(w);
        {
            // Room for part of the line only.
            FileSizeLimit full(QFileInfo(group).size() + 100);
            w.btnTestBrightnessUniformity->click();
        }
        QCOMPARE(sink->count(), 1);
        const QString text = sink->texts()[0];
        // The system's reason first, then the routine.
        QVERIFY2(text.startsWith(FileFailureText(group, FileSizeLimit::Reason()) + "\r\r"
                                 "error in subroutine PrintBrightnessUniformityValuesTo_FlexGrid_and_to_Files"),
                 qPrintable(text));
        QCOMPARE(gintMultiColorimeterListCount, 13L);
        QCOMPARE(w.textSN->text(), QStringLiteral("N13"));
        QCOMPARE(Lines(group).size(), 13);
        // The file still ends on a line end, so no part of the failed line was left behind.
        QVERIFY(ReadFileBytes(group).endsWith("\r\n"));
        QVERIFY(!QFile::exists(AllSets() + "/N13.txt"));
        // With room again the unit is recorded as line 13, whole.
        w.btnTestBrightnessUniformity->click();
        const QByteArray bytes = ReadFileBytes(group);
        const QStringList lines = Lines(group);
        QCOMPARE(lines.size(), 14);
        // Fourteen CRLFs for fourteen lines mean no stray line break inside any line.
        QCOMPARE(bytes.count("\r\n"), 14);
        QVERIFY(bytes.endsWith("\r\n"));
        for (const QString& line : lines)
            QCOMPARE(line.count('\t'), 2 + 4 + 9 + 1 + 27);
        QCOMPARE(lines[13].split(T)[2], QStringLiteral("13"));
        QCOMPARE(lines[13].split(T)[3], QStringLiteral("N13"));
        w.close();
    }

    void aRefusedUnitFileSaysWhy_data()
    {
        QTest::addColumn<QString>("sn");
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("reason");
        QTest::newRow("full disk") << "E1" << true << FileSizeLimit::Reason();
        // Three hundred characters exceed the usual 255-byte limit on a file name, so the system
        // refuses with ENAMETOOLONG.
        QTest::newRow("name too long") << QString(300, 'L') << false << QString::fromLocal8Bit(std::strerror(ENAMETOOLONG));
    }
    void aRefusedUnitFileSaysWhy()
    {
        QFETCH(QString, sn);
        QFETCH(bool, full);
        QFETCH(QString, reason);
        frmMultiColorimeters w;
        Open(w, 0);
        const QString group = Group() + "/batch7.xls";
        ChooseGroupFile(w, group);
        QVERIFY(QDir().mkpath(AllSets()));
        w.textSN->setText(sn);
        ShowSet(w);
        {
            // Room for the group line, not for the unit's file.
            std::optional<FileSizeLimit> limit;
            if (full)
                limit.emplace(200);
            w.btnTestBrightnessUniformity->click();
        }
        const QString unitFile = AllSets() + "/" + sn + ".txt";
        QCOMPARE(Lines(group).size(), 2);
        // The message names the routine, the file and the system's reason. It also says where the
        // record did go.
        QCOMPARE(sink->texts(),
                 QStringList{"error in subroutine StoreTabDelimitedFile\r" + FileFailureText(unitFile, reason) +
                             "\r\rRecord 1 is in the group file " + group + " and the data list; " + unitFile +
                             " was not written."});
        QVERIFY(!QFile::exists(unitFile));
        w.close();
    }

    // The unit files' folder cannot be made: said with the folder and the system's reason,
    // not as a file held open by another program.
    void anAllSetsFolderThatCannotBeMadeIsSaid()
    {
        frmMultiColorimeters w;
        Open(w, 0);
        const QString group = Group() + "/batch7.xls";
        ChooseGroupFile(w, group);
        // A plain file takes the All_Sets path, so the folder cannot be created and the system
        // reports ENOTDIR.
        QVERIFY(WriteFileBytes(AllSets(), "a file of the user's"));
        w.textSN->setText("F1");
        ShowSet(w);
        w.btnTestBrightnessUniformity->click();
        QCOMPARE(Lines(group).size(), 2);
        QCOMPARE(sink->count(), 1);
        const QString text = sink->texts()[0];
        QVERIFY2(text.startsWith("error in subroutine StoreTabDelimitedFile\r" +
                                 FolderFailureText(AllSets(), QString::fromLocal8Bit(std::strerror(ENOTDIR)))),
                 qPrintable(text));
        QVERIFY2(!text.contains("Cannot store to a file that is open."), qPrintable(text));
        // The user's file is left exactly as it was.
        QCOMPARE(ReadFileBytes(AllSets()), QByteArray("a file of the user's"));
        w.close();
    }

    void incrementSN_data()
    {
        QTest::addColumn<QString>("sn");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("message");
        QTest::newRow("A001") << "A001" << "A002" << "";
        // The digit run keeps its width, and a carry moves into the padding zeros: 0999 becomes
        // 1000.
        QTest::newRow("SN-0999") << "SN-0999" << "SN-1000" << "";
        // A carry out of the last digit wraps within the same width and does not add a digit.
        QTest::newRow("A999") << "A999" << "A000" << "";
        QTest::newRow("0099") << "0099" << "0100" << "";
        QTest::newRow("41") << "41" << "42" << "";
        QTest::newRow("X09") << "X09" << "X10" << "";
        QTest::newRow("ABC") << "ABC" << "ABC" << "The SN must end in a number for the +inc function to work.";
        // An empty SN stays empty and shows no message.
        QTest::newRow("empty") << "" << "" << "";
        // The largest 32-bit int cannot step without overflow, so the SN is left unchanged and no
        // message is shown.
        QTest::newRow("A2147483647") << "A2147483647" << "A2147483647" << "";
        // A digit run too long to step is left unchanged, with no message.
        QTest::newRow("a longer run than the padding") << "A00000000000000001" << "A00000000000000001" << "";
    }
    void incrementSN()
    {
        QFETCH(QString, sn);
        QFETCH(QString, next);
        QFETCH(QString, message);
        frmMultiColorimeters w;
        w.textSN->setText(sn);
        // A reading is placed so the test can see whether the click clears it.
        w.textMultiClmtr_L[5]->setText("12.00");
        w.btnIncrementSN->click();
        QCOMPARE(w.textSN->text(), next);
        QCOMPARE(sink->texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        // A change clears the readings, as typing would.
        QCOMPARE(w.textMultiClmtr_L[5]->text(), next == sn ? QStringLiteral("12.00") : QString());
    }

    void anyIdentityChangeClearsTheReadings()
    {
        // Set directly because no Open runs here, and ShowSet needs a layout.
        geMultiColorimeterTestQty = 3;
        gbooMultiColorimterBU_DataAnd_NG_OK_Visible = true;
        frmMultiColorimeters w;
        // Work order, model and SN are each changed in turn, with a fresh set shown before every
        // change.
        for (QLineEdit* identity : {w.TextWorkOrder, w.textModel, w.textSN}) {
            ShowSet(w);
            QVERIFY(w.booFreshUniformityResult);
            identity->setText(identity->text() + "x");
            QCOMPARE(w.textMultiClmtr_L[1]->text(), QString());
            QVERIFY(!w.booFreshUniformityResult);
            // The pass label goes back to its waiting text.
            QCOMPARE(w.Label_xyY_PassNoPass->text(), QStringLiteral(". . ."));
        }
    }

    void choiceOfTheGroupFile_data()
    {
        QTest::addColumn<QByteArray>("contents");   // of batch7.xls before; "-" none
        QTest::addColumn<QString>("typed");
        QTest::addColumn<long>("count");
        QTest::addColumn<int>("headers");   // header lines added
        const QByteArray header = kHeader3.toLatin1() + "\r\n";
        QTest::newRow("new file") << QByteArray("-") << "batch7.xls" << 1L << 1;
        // A file ending with record 17 continues at 18 and gets no new header.
        QTest::newRow("ends with record 17") << header + "3/5/24\t9:07:03 AM\t17\tA1\t67%\tOK\t\r\n" << "batch7.xls"
                                             << 18L << 0;
        // A group mark in a later field does not disturb reading the running number.
        QTest::newRow("Y with a thousands separator")
            << header + "3/5/24\t9:07:03 AM\t17\tA1\t67%\tOK\t1,234.50\t\r\n" << "batch7.xls" << 18L << 0;
        QTest::newRow("header only") << header << "batch7.xls" << 1L << 0;
        // A blank line before the last record stops the count from being taken from that record,
        // so numbering restarts at 1.
        QTest::newRow("blank line last but one") << header + "\r\n3/5/24\t9:07:03 AM\t17\t\r\n" << "batch7.xls" << 1L << 0;
        QTest::newRow("empty file") << QByteArray() << "batch7.xls" << 1L << 1;
        QTest::newRow(".txt typed") << QByteArray("-") << "batch7.txt" << 1L << 1;
        // Whatever extension is typed, or none at all, the file used is batch7.xls.
        QTest::newRow("no extension") << QByteArray("-") << "batch7" << 1L << 1;
    }
    void choiceOfTheGroupFile()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, typed);
        QFETCH(long, count);
        QFETCH(int, headers);
        geMultiColorimeterTestQty = 3;
        frmMultiColorimeters w;
        // The data list is given its columns directly because no Form_Load runs here.
        w.MSFlexGridMultiColormeterData->SetCols(44);
        const QString path = Group() + "/sub/batch7.xls";
        if (contents != "-") {
            QVERIFY(QDir().mkpath(Group() + "/sub"));
            QVERIFY(WriteFileBytes(path, contents));
        }
        // A stale count and list row show that choosing a file resets both.
        gintMultiColorimeterListCount = 5;
        w.AddRowToMultiColorimeterList("emptied with the new file");
        ChooseGroupFile(w, Group() + "/sub/" + typed);
        QCOMPARE(sink->texts(), QStringList{});
        QCOMPARE(gstrCurrentBrightnessUniformityFileNamePath, path);
        QVERIFY(!QFile::exists(Group() + "/sub/batch7.txt"));
        QCOMPARE(gintMultiColorimeterListCount, count);
        QCOMPARE(w.btnTestBrightnessUniformity->text(), QStringLiteral("Record and Save in 'batch7'"));
        const QByteArray before = contents == "-" ? QByteArray() : contents;
        // Existing contents are kept, and a header is appended only to a missing or empty file.
        QCOMPARE(ReadFileBytes(path), before + (kHeader3.toLatin1() + "\r\n").repeated(headers));
        // The list is back to the row count it has right after a new file is chosen, so the stale
        // row is gone.
        QCOMPARE(w.MSFlexGridMultiColormeterData->Rows(), 3);
        // Kept at once, not only when the window closes.
        QCOMPARE(GetSetting("Settings", "gstrCurrentBrightnessUniformityFileNamePath"), path);
        QCOMPARE(GetSetting("Settings", "gintMultiColorimeterListCount"), QString::number(count));
    }

    void cancelOrAnUnusablePlaceChangesNothing()
    {
        frmMultiColorimeters w;
        gstrCurrentBrightnessUniformityFileNamePath = Group() + "/old.xls";
        gintMultiColorimeterListCount = 9;
        w.ShowCurrentBU_FileName();
        {
            ScriptedFileDialog dialog;   // Cancel
            w.btnSelectNewSaveFile->click();
            // Cancel asks once, proposing the current file, and changes nothing.
            QCOMPARE(dialog.asked().size(), 1);
            QCOMPARE(dialog.asked()[0].proposedPath, Group() + "/old.xls");
        }
        // A path with no usable folder is refused before anything is reset.
        ChooseGroupFile(w, "/batch7.xls");   // no folder to it
        QCOMPARE(sink->texts(), QStringList{"Cannot store in that location."});
        QCOMPARE(gstrCurrentBrightnessUniformityFileNamePath, Group() + "/old.xls");
        QCOMPARE(gintMultiColorimeterListCount, 9L);
        QCOMPARE(w.btnTestBrightnessUniformity->text(), QStringLiteral("Record and Save in 'old'"));
        gstrCurrentBrightnessUniformityFileNamePath.clear();
        // With no file chosen, the label shows empty quotes.
        w.ShowCurrentBU_FileName();
        QCOMPARE(w.btnTestBrightnessUniformity->text(), QStringLiteral("Record and Save in ''"));
    }

    void withoutAGroupFileTheSetupSaysSoOnce()
    {
        frmMultiColorimeters w;
        Open(w, 3);
        QCOMPARE(gstrCurrentBrightnessUniformityFileNamePath, QString());
        gintMultiColorimeterListCount = 4;
        frmMultiColorimetersSetup s(&w);
        s.Form_Load();
        // Both layout choices and both type choices are clicked, yet the missing-file message
        // comes only once.
        for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
                 s.btnNineBoxesNineProbes, s.btnFlickerChoice, s.btnColorChoice, s.btnFiveBoxesFiveProbes})
            b->click();
        const QString none =
            "No group record file is chosen.\rUse 'Change Br Uniformity Group Record File' to choose one before recording.";
        // (The new layout's heads not hooked up is said as well.)
        QCOMPARE(sink->texts().filter("group record file"), QStringList{none});
        // With no group file there is nothing to restart, so the count stays as it was.
        QCOMPARE(gintMultiColorimeterListCount, 4L);
        // No to the save question closes without saving, and the missing-file message is not
        // repeated.
        sink->queue(vbNo);
        s.btnCloseSetup->click();
        QCOMPARE(sink->texts().filter("group record file"), QStringList{none});
        QCOMPARE(sink->texts().last(), QStringLiteral("Do you wish to save any changes made?"));
        // A record asks for the file each time.
        w.textSN->setText("F1");
        ShowSet(w);
        w.btnTestBrightnessUniformity->click();
        QCOMPARE(sink->texts().last(), none);
        w.close();
    }

    void aGroupFileThatCannotBeMadeIsReported()
    {
        frmMultiColorimeters w;
        gintMultiColorimeterListCount = 4;
        // A missing folder makes the header file impossible to create.
        gstrCurrentBrightnessUniformityFileNamePath = gstrBaseFilePath + "/no such folder/batch.xls";
        w.CreateFileAndWriteDataHeaderInto_gstrCurrentBrightnessUniformityFileNamePath();
        QCOMPARE(sink->count(), 1);
        QVERIFY(sink->texts()[0].startsWith(
            "error in subroutine CreateFileAndWriteDataHeaderInto_gstrCurrentBrightnessUniformityFileNamePath\rThe file "
            "could not be written to " + gstrCurrentBrightnessUniformityFileNamePath + ": "));
        // The count is left alone when the header could not be written.
        QCOMPARE(gintMultiColorimeterListCount, 4L);
    }

    void setupChoicesAppendAHeader()
    {
        frmMultiColorimeters w;
        Open(w, 3);
        const QString group = Group() + "/batch7.xls";
        ChooseGroupFile(w, group);
        // A count of 12 shows the reset to 1 that a layout change causes.
        gintMultiColorimeterListCount = 12;
        fx->settings().writes.clear();
        frmMultiColorimetersSetup s(&w);
        s.Form_Load();
        s.btnNineBoxesNineProbes->click();
        // A layout change starts numbering over and saves the new count.
        QCOMPARE(gintMultiColorimeterListCount, 1L);
        QCOMPARE(Written(fx->settings(), "gintMultiColorimeterListCount"), QStringLiteral("1"));
        QStringList nine{"Date", "Time", " ", "S/N", "Br.Unif.", "Pass?"};
        for (int k = 1; k <= 9; ++k)
            nine << QString("Y%1").arg(k);
        nine << "";
        for (int k = 1; k <= 9; ++k)
            nine << QString("x%1").arg(k) << QString("y%1").arg(k) << QString("Y%1").arg(k);
        const QString nineHeader = nine.join(T) + T;
        // Choosing the file wrote the five-box header, and the nine-box choice appended its own
        // header.
        QCOMPARE(Lines(group), (QStringList{kHeader3, nineHeader}));
        gintMultiColorimeterListCount = 3;
        s.btnFlickerChoice->click();
        s.btnColorChoice->click();
        // Each type choice appends another header line and resets the count, even with the layout
        // unchanged.
        QCOMPARE(Lines(group), (QStringList{kHeader3, nineHeader, nineHeader, nineHeader}));
        QCOMPARE(gintMultiColorimeterListCount, 1L);
        // Closing after the layout change: a fresh list and one more header.
        sink->queue(vbNo);
        s.btnCloseSetup->click();
        // Closing adds the fifth line, after the layout change.
        QCOMPARE(Lines(group).size(), 5);
        QCOMPARE(w.MSFlexGridMultiColormeterData->Rows(), 3);
        w.close();
    }
};

// Creates the application object and runs every private slot of TestStationRecords.
QTEST_MAIN(TestStationRecords)
#include "tst_stationrecords.moc"
