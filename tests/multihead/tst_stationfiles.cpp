// The station's colour and flicker result files against simulated heads: header lines
// by layout, data lines, append or save as, the remembered file and captions, the marks
// beside saved values, and a file that cannot be opened.
#include "support/FileSizeLimit.h"
#include "support/NumberTables.h"
#include "support/StationFixture.h"

#include "flicker/modFFT_run.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "multihead/frmMultiColorimeters.h"
#include "platform/Clock.h"
#include "platform/DataRoot.h"
#include "platform/FileDialog.h"
#include "platform/MessageSink.h"
#include "platform/SerialPort.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

namespace {
// A single TAB, repeated to build the expected lines of the result files.
const QString T = QStringLiteral("\t");

// Maps a layout number to the boxes that get a port in Open. Layouts 0, 1 and 4 give box 5 only,
// layout 3 gives the corners and centre, and any other value gives all nine. So the six-box layout
// stores a port for box 5 alone.
QList<int> BoxesOfLayout(long layout)
{
    switch (layout) {
    case 0:
    case 1:
    case 4:
        return {5};
    case 3:
        return {1, 3, 5, 7, 9};
    default:
        return {1, 2, 3, 4, 5, 6, 7, 8, 9};
    }
}

// Reads the file as Latin-1 and splits it on CR LF. The empty piece after a final CR LF is
// dropped, so a file of n whole lines gives n entries. A last line without CR LF stays in as a
// partial entry.
QStringList Lines(const QString& path)
{
    QStringList lines = QString::fromLatin1(ReadFileBytes(path)).split("\r\n");
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
} // namespace

// Each slot starts from cleared settings and emptied result folders (see init). The shared clock
// and locale are fixed once for the whole run.
class TestStationFiles : public QObject, StationCase {
    Q_OBJECT

    QString ColourFolder() const { return gstrBaseFilePath + "/Multi Unit Color"; }
    // The station open on the layout, its heads hooked up, every box of the layout showing
    // a reading of its own.
    void Open(frmMultiColorimeters& w, long layout, const QString& sn = "U\t12\r\n3")
    {
        // Each box's port setting is its own number, e.g. box 7 gets port 7.
        for (int k : BoxesOfLayout(layout))
            SaveSetting("Settings", QString("gintMultiColorPortNoPanel%1").arg(k), QString::number(k));
        // The layout is stored as the probe quantity before Form_Load, which reads the settings.
        SaveSetting("Settings", "MultiColorimeterTestProbeQty", QString::number(layout));
        w.Form_Load();
        QVERIFY(RunUntilIdle(w));
        // The identity first: a change of it clears the readings.
        w.textModel->setText("LCD-7");
        // The default serial holds TAB, CR and LF. The files show each of them as a space, so
        // "U\t12\r\n3" is expected as "U 12  3".
        w.textSN->setText(sn);
        // Each box shown through the window's own routines: the files take the values they keep.
        for (int k = 1; k <= 9; ++k) {
            // Box k shows x (30 + k) / 100, y (40 + k) / 100 and Y 1000.5 + k. Box 5, for example,
            // gets 0.35, 0.45 and 1005.5, with flicker " 5.5%" at " 50 Hz".
            w.PrintStringsToIndexed_xyY_Box((30 + k) / 100.0, (40 + k) / 100.0, 1000.5 + k, k);
            w.ShowFlickerInBox(0, QString(" %1.5%").arg(k), QString(" %1 Hz").arg(10 * k), k);
        }
        // A complete set that passed.
        for (int k = 1; k <= 9; ++k)
            w.BoxTestState[k] = frmMultiColorimeters::IsThisBoxInThisLayout(k, w.HowManyBoxesAreThere()) ? 2 : 0;
        // The verdict is computed from BoxTestState: 2 for each box in the layout, 0 for the rest.
        w.TestFor_xyY_and_BUniformity_PassFail();
        QCOMPARE(w.Label_xyY_PassNoPass->text(), QStringLiteral("Pass"));
        // Messages from opening are dropped, so each case sees only those of its own saves.
        sink->clear();
    }
    // Every line of the file has the TABs given and ends in CR LF.
    static void CheckWholeLines(const QString& path, int lineCount, int tabs)
    {
        const QByteArray bytes = ReadFileBytes(path);
        // Without a final CR LF a partial last line would still pass the line count.
        QVERIFY(bytes.endsWith("\r\n"));
        // Counting CR LF in the raw bytes catches a stray break that the split would also count.
        QCOMPARE(bytes.count("\r\n"), lineCount);
        const QStringList lines = Lines(path);
        QCOMPARE(lines.size(), lineCount);
        for (const QString& line : lines)
            QCOMPARE(line.count('\t'), tabs);
    }

private slots:
    void initTestCase()
    {
        MakeStation();
        // Every result file of the run goes below this folder.
        gstrBaseFilePath = DataRoot();
        QVERIFY(!gstrBaseFilePath.isEmpty());
        // The date format of the data lines depends on the default locale, "3/5/24" here.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The fixed clock gives every data line "3/5/24\t9:07": the seconds are not written.
        SetFixedClock(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 41)));
    }
    void cleanupTestCase()
    {
        // An invalid date-time hands the clock back before the station ends.
        SetFixedClock(QDateTime());
        EndStation();
    }
    void init()
    {
        // With no remembered file, the first save of each case asks for a path.
        fx->settings().values.clear();
        StartStationCase();
        // The folders are removed so the first save must create its file and header.
        QDir(gstrBaseFilePath + "/Multi Unit Color").removeRecursively();
        QDir(gstrBaseFilePath + "/Multi Unit Flicker").removeRecursively();
        // Rolloff is off unless a case sets it.
        gbooFFT_Rolloff_On = false;
    }
    void cleanup() { EndStationCase(); }

    void newColourFileByLayout_data()
    {
        QTest::addColumn<long>("layout");
        // The groups are the file's column groups in order. 0 marks a group with no box number.
        QTest::addColumn<QList<int>>("groups");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("one box") << 0L << QList<int>{5} << QStringList{"Center"};
        QTest::newRow("five boxes") << 3L << QList<int>{1, 3, 5, 7, 9}
                                    << QStringList{"U.Left", "U.Rt.", "Center", "L.Left", "L.Rt."};
        // The sixth group, C.Mid, has no box, so its three fields stay empty.
        QTest::newRow("six boxes") << 4L << QList<int>{1, 3, 5, 7, 9, 0}
                                   << QStringList{"U.Left", "U.Rt.", "Center", "L.Left", "L.Rt.", "C.Mid"};
        QTest::newRow("nine boxes") << 6L << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}
                                    << QStringList{"U.Left", "U.Mid.", "U.Rt.", "C.Left", "C.Mid", "C.Rt.", "L.Left",
                                                   "L.Mid", "L.Rt."};
    }
    void newColourFileByLayout()
    {
        QFETCH(long, layout);
        QFETCH(QList<int>, groups);
        QFETCH(QStringList, names);
        frmMultiColorimeters w;
        Open(w, layout);
        const QString path = ColourFolder() + "/Initial.xls";
        ScriptedFileDialog dialog;   // its empty script answers Cancel
        // With nothing remembered, the click first reports the missing file and then asks for a
        // path.
        w.btnSave_xyY_ColorToExcel_Click();
        QCOMPARE(sink->texts(), QStringList{"File does not exist, need to create it."});
        // Cancel writes and remembers nothing.
        QVERIFY(!QFile::exists(path));
        QVERIFY(!fx->settings().values.contains("Settings/PreviousMultiColorFile"));
        dialog.queuePath(path);
        w.btnSave_xyY_ColorToExcel_Click();
        // Two dialogs in all. The second proposes Initial.xls in the colour folder, which is the
        // path then chosen.
        QCOMPARE(dialog.asked().size(), 2);
        QCOMPARE(dialog.asked()[1].proposedPath, path);
        // Both header lines hold five leading fields and then three per box, 1 to 9. A box without
        // a head leaves its three fields empty.
        QString sn = "xyY Color Data" + T.repeated(5), cal = "data file: " + T.repeated(5);
        for (int b = 1; b <= 9; ++b) {
            const bool head = BoxesOfLayout(layout).contains(b);
            sn += (head ? "Olvan SN#: " + SimStation::SerialOf(b) : QString()) + T.repeated(3);
            cal += (head ? "Cal File: " + gstrBoxCalFileName[b] : QString()) + T.repeated(3);
        }
        QString l3 = path + T.repeated(5), l4 = T.repeated(5), l5 = "Date\tTime\tUUT Model\tUUT SN#\tPass/No\t";
        QString data = "3/5/24\t9:07\tLCD-7\tU 12  3\tPass\t";
        for (int g = 0; g < groups.size(); ++g) {
            const int b = groups[g];
            // A group without a box gives three empty fields.
            l3 += (b ? QString("Box %1\tBox %1\tBox %1\t").arg(b) : T.repeated(3));
            l4 += (names[g] + T).repeated(3);
            l5 += "x\ty\tY\t";
            // x and y with three decimals, Y with two, ungrouped: as the box shows them but for grouping.
            data += b ? "0.3" + QString::number(b) + "0\t0.4" + QString::number(b) + "0\t100" + QString::number(b) + ".50\t"
                      : T.repeated(3);
        }
        QCOMPARE(Lines(path), (QStringList{sn, cal, l3, l4, l5, data}));
        // And byte for byte, against the small file of the group count (its path a placeholder).
        QByteArray golden = ReadFileBytes(QFINDTESTDATA(QString("golden/station_colour_%1_groups.xls").arg(groups.size())));
        // An unreadable golden file would read as empty, so it must fail here.
        QVERIFY(!golden.isEmpty());
        QCOMPARE(ReadFileBytes(path), golden.replace("@PATH@", path.toLatin1()));
        // Every line, the last included, ends in a TAB before its CR LF.
        QVERIFY(ReadFileBytes(path).endsWith("\t\r\n"));
        QCOMPARE(GetSetting("Settings", "PreviousMultiColorFile"), path);
        // The caption names the file relative to the data root.
        const QString caption = "Append xyY Data to File 'Multi Unit Color/Initial.xls'";
        QCOMPARE(w.btnSave_xyY_ColorToExcel->text(), caption);
        QCOMPARE(w.mnuAppendToExistingExcelFile->text(), caption);
        // Marks beside the saved values, the verdict back to ". . .".
        for (int b : groups)
            if (b)
                for (QLineEdit* t : {w.textMultiClmtr_x[b], w.textMultiClmtr_y[b], w.textMultiClmtr_L[b]})
                    QVERIFY(IsMarkedSaved(t) && !t->text().contains('x'));
        QCOMPARE(w.Label_xyY_PassNoPass->text(), QStringLiteral(". . ."));
        // The next save appends its line only, with the value texts.
        w.mnuAppendToExistingExcelFile->trigger();
        const QStringList lines = Lines(path);
        QCOMPARE(lines.size(), 7);
        // The appended line matches the first one except for its verdict. The first save used up
        // "Pass", so it now reads ". . .".
        QCOMPARE(lines[6], QString(data).replace("\tPass\t", "\t. . .\t"));
        w.close();
    }

    void flickerFileHeaderAndEmptyBoxes_data()
    {
        QTest::addColumn<bool>("rolloff");
        QTest::addColumn<QString>("discount");
        // The rolloff flag picks the discount text of the header's first line.
        QTest::newRow("discount on") << true << "Yes EIAJ Rolloff";
        QTest::newRow("discount off") << false << "NO EIAJ Discount";
    }
    void flickerFileHeaderAndEmptyBoxes()
    {
        QFETCH(bool, rolloff);
        QFETCH(QString, discount);
        // Choice 1 makes the save write the flicker file.
        geMultiColorimeterColorChoice = 1;
        geFFT_Rolloff_Array_Choice = 0;
        gbooFFT_Rolloff_On = rolloff;
        frmMultiColorimeters w;
        Open(w, 3);
        // Box 7 is blanked, so its two fields in the data line stay empty.
        w.ShowFlickerInBox(0, QString(), QString(), 7);
        ScriptedFileDialog dialog;
        const QString chosen = gstrBaseFilePath + "/Multi Unit Flicker/batch 7";
        dialog.queuePath(chosen);
        w.mnuSaveToNewExcelFile->trigger();
        // The chosen name has no extension, so the save adds ".xls".
        const QString path = chosen + ".xls";
        const QStringList lines = Lines(path);
        QCOMPARE(lines.size(), 6);
        QVERIFY(lines[0].startsWith("Flicker Data\t\t" + discount + "\t\t\tOlvan SN#: " + SimStation::SerialOf(1) + "\t\t\t\t"));
        // 5 leading fields and then two per box for nine boxes: 23 TABs.
        QCOMPARE(lines[0].count('\t'), 5 + 18);
        QCOMPARE(lines[1].count('\t'), 5 + 18);
        QCOMPARE(lines[2], path + T.repeated(5) + "Box 1\tBox 1\tBox 3\tBox 3\tBox 5\tBox 5\tBox 7\tBox 7\tBox 9\tBox 9\t");
        QCOMPARE(lines[3], T.repeated(5) + "U.Left\tU.Left\tU.Rt.\tU.Rt.\tCenter\tCenter\tL.Left\tL.Left\tL.Rt.\tL.Rt.\t");
        QCOMPARE(lines[4], "Date\tTime\tModel\tSN#\tPass/No\t" + QString("freq\tflicker\t").repeated(5));
        // Frequency comes before flicker in each group, and the blanked box 7 leaves "\t\t".
        QCOMPARE(lines[5], QStringLiteral("3/5/24\t9:07\tLCD-7\tU 12  3\tPass\t 10 Hz\t 1.5%\t 30 Hz\t 3.5%\t 50 Hz\t 5.5%\t\t\t 90 Hz\t 9.5%\t"));
        QCOMPARE(GetSetting("Settings", "PreviousMultiFlickerFile"), path);
        // The button keeps its xyY wording even for the flicker file.
        QCOMPARE(w.btnSave_xyY_ColorToExcel->text(), QStringLiteral("Append xyY Data to File 'Multi Unit Flicker/batch 7.xls'"));
        QVERIFY(IsMarkedSaved(w.TextFFTval[5]) && IsMarkedSaved(w.textFreq[5]));
        // Box 7 was empty, so nothing was saved there and it has no mark.
        QVERIFY(!IsMarkedSaved(w.TextFFTval[7]) && !IsMarkedSaved(w.textFreq[7]));
        // A new value takes the mark away.
        w.TextFFTval[5]->setText(" 6.0%");
        QVERIFY(!IsMarkedSaved(w.TextFFTval[5]));
        w.close();
    }

    void aSaveStopsTheStreamsFirst()
    {
        geMultiColorimeterColorChoice = 1;
        frmMultiColorimeters w;
        Open(w, 0);
        // The simulated head is given a flicker waveform to stream.
        fx->head(5).setFlickerWaveform(40000, {{50.0, 0.3}});
        w.TextFFTval[5]->clear();
        // The run starts the head's flicker stream.
        w.btnRunMeas_Click(5);
        QVERIFY(TickUntil(w, [&] { return !w.TextFFTval[5]->text().isEmpty(); }));
        // The stream is still running when the save is asked for.
        QVERIFY(fx->head(5).isStreamingFlicker());
        ScriptedFileDialog dialog;
        dialog.queuePath(gstrBaseFilePath + "/Multi Unit Flicker/run.xls");
        w.mnuSaveToNewExcelFile->trigger();
        // The save stops the stream first: the head's last command is "X" and the box is no longer
        // active.
        QVERIFY(HoldPollUntil(w, [&] { return !fx->head(5).isStreamingFlicker(); }));
        QCOMPARE(fx->head(5).commands().last(), QByteArray("X"));
        QVERIFY(!gbooFFT_is_Active[5]);
        const QStringList lines = Lines(gstrBaseFilePath + "/Multi Unit Flicker/run.xls");
        QCOMPARE(lines.size(), 6);
        // The line holds exactly the texts the box shows once the stream has stopped.
        QVERIFY(lines[5].endsWith("\t" + w.textFreq[5]->text() + "\t" + w.TextFFTval[5]->text() + "\t"));
        QVERIFY(IsMarkedSaved(w.TextFFTval[5]));
        w.close();
    }

    void anExistingFileChosenGetsNoSecondHeader()
    {
        frmMultiColorimeters w;
        Open(w, 0);
        QDir().mkpath(gstrBaseFilePath + "/elsewhere.d");
        const QString path = gstrBaseFilePath + "/elsewhere.d/old";   // the folder's dot does not count
        QFile f(path + ".xls");
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Earlier content that the save must keep.
        f.write("kept\r\n");
        f.close();
        ScriptedFileDialog dialog;
        dialog.queuePath(path);
        w.mnuSaveToNewExcelFile->trigger();
        const QStringList lines = Lines(path + ".xls");
        // The file already existed, so only the data line is added after "kept".
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("kept"));
        QVERIFY(lines[1].startsWith("3/5/24\t9:07\t"));
        QCOMPARE(w.btnSave_xyY_ColorToExcel->text(), QStringLiteral("Append xyY Data to File 'elsewhere.d/old.xls'"));
        w.close();
    }

    // The colour result file on any desktop, with luminances above a thousand and a serial
    // number outside Latin-1: the data line has the header's fields, its numbers read back
    // with the desktop's decimal mark (no group mark among the digits) and the serial number
    // comes back whole.
    void resultFileReadsBackOnEveryDesktop_data() { AddDesktopRows(); }
    void resultFileReadsBackOnEveryDesktop()
    {
        QFETCH(QString, locale);
        // The guard restores the locale even when a failing QCOMPARE returns early.
        const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); });
        const QLocale desktop(locale);
        QLocale::setDefault(desktop);
        geMultiColorimeterColorChoice = 0;
        // A serial number outside Latin-1, so the file is read back as UTF-8 below.
        const QString sn = QString::fromUtf8("日本-7");
        frmMultiColorimeters w;
        Open(w, 3, sn);
        const QString path = gstrBaseFilePath + "/desktop " + locale + ".xls";
        ScriptedFileDialog dialog;
        dialog.queuePath(path);
        w.mnuSaveToNewExcelFile->trigger();
        QCOMPARE(sink->count(), 0);
        QStringList lines = QString::fromUtf8(ReadFileBytes(path)).split("\r\n");
        QCOMPARE(lines.size(), 7);   // five header lines, the data, the end of the last line
        const QStringList header = lines[4].split(T), fields = lines[5].split(T);
        QCOMPARE(fields.size(), header.size());
        // 5 leading fields, three for each of five boxes, and one empty field after the final TAB:
        // 21 in all.
        QCOMPARE(fields.size(), 5 + 3 * 5 + 1);
        QCOMPARE(fields[2], QString("LCD-7"));
        QCOMPARE(fields[3], sn);
        // The group separator is rejected, so "1,005.50" fails to parse and reads as -1. That
        // fails the compare.
        const auto read = [&desktop](const QString& text) {
            QLocale l = desktop;
            l.setNumberOptions(QLocale::RejectGroupSeparator);
            bool ok = false;
            const double v = l.toDouble(text, &ok);
            return ok ? v : -1.0;
        };
        // Box k shows x (30 + k) / 100, y (40 + k) / 100, Y 1000.5 + k.
        const QList<int> boxes{1, 3, 5, 7, 9};
        for (int g = 0; g < boxes.size(); ++g) {
            const int k = boxes[g];
            // Box 1, for example, must read back 0.31, 0.41 and 1001.5.
            QCOMPARE(read(fields[5 + 3 * g]), (30 + k) / 100.0);
            QCOMPARE(read(fields[6 + 3 * g]), (40 + k) / 100.0);
            QCOMPARE(read(fields[7 + 3 * g]), 1000.5 + k);
        }
        w.close();
    }

    void aFullDiskLeavesEveryLineWhole_data()
    {
        QTest::addColumn<long>("choice");
        QTest::addColumn<int>("tabs");
        QTest::addColumn<QString>("routine");
        // Colour lines carry three fields per box and flicker lines two, for all nine boxes.
        QTest::newRow("colour") << 0L << 5 + 27 << "StoreTabDelimitedColorFile";
        QTest::newRow("flicker") << 1L << 5 + 18 << "StoreTabDelimitedFlickerFile";
    }
    void aFullDiskLeavesEveryLineWhole()
    {
        QFETCH(long, choice);
        QFETCH(int, tabs);
        QFETCH(QString, routine);
        geMultiColorimeterColorChoice = choice;
        frmMultiColorimeters w;
        // Layout 6 puts a head on each of the nine boxes.
        Open(w, 6);
        const QString path = gstrBaseFilePath + QString("/batch 15 %1.xls").arg(choice);
        ScriptedFileDialog dialog;
        dialog.queuePath(path);
        w.mnuSaveToNewExcelFile->trigger();
        // Thirteen appends after the first save: 14 data lines below the 5 header lines.
        for (int save = 2; save <= 14; ++save)
            w.mnuAppendToExistingExcelFile->trigger();
        CheckWholeLines(path, 5 + 14, tabs);
        QCOMPARE(sink->count(), 0);
        {
            // Save 15 finds room for part of its line only.
            FileSizeLimit full(QFileInfo(path).size() + 101);
            w.mnuAppendToExistingExcelFile->trigger();
        }
        // The system's reason, without the guess that the file is open elsewhere.
        QCOMPARE(sink->texts(), QStringList{"error in " + routine + "\r" + FileFailureText(path, FileSizeLimit::Reason())});
        // Still 19 whole lines: the refused line left no partial bytes behind.
        CheckWholeLines(path, 5 + 14, tabs);
        w.mnuAppendToExistingExcelFile->trigger();
        // With room again, the next append adds one whole line.
        CheckWholeLines(path, 5 + 15, tabs);
        w.close();
    }

    void aNewFileWhoseHeaderIsRefusedIsNotKept()
    {
        frmMultiColorimeters w;
        Open(w, 0);
        const QString path = gstrBaseFilePath + "/new batch.xls";
        ScriptedFileDialog dialog;
        dialog.queuePath(path);
        {
            // 100 bytes is too small for the header of a new file.
            FileSizeLimit full(100);
            w.mnuSaveToNewExcelFile->trigger();
        }
        QCOMPARE(sink->count(), 1);
        // The refused new file is removed rather than left behind.
        QVERIFY(!QFile::exists(path));
        QVERIFY(!IsMarkedSaved(w.textMultiClmtr_L[5]));
        // With room the next save makes the file again, header first.
        sink->clear();
        dialog.queuePath(path);
        // Nothing was remembered, so the button again reports the missing file and asks for a
        // path.
        w.btnSave_xyY_ColorToExcel_Click();
        QCOMPARE(sink->texts(), QStringList{"File does not exist, need to create it."});
        const QStringList lines = Lines(path);
        QCOMPARE(lines.size(), 6);
        QVERIFY(lines[0].startsWith("xyY Color Data\t"));
        QVERIFY(lines[5].startsWith("3/5/24\t9:07\t"));
        w.close();
    }

    void aNewReadingTakesTheMarkAwayWhateverItsText()
    {
        frmMultiColorimeters w;
        Open(w, 0);
        // Y 100 shows as "100.00".
        w.PrintStringsToIndexed_xyY_Box(0.3, 0.4, 100, 5);
        ScriptedFileDialog dialog;
        dialog.queuePath(gstrBaseFilePath + "/marks.xls");
        w.mnuSaveToNewExcelFile->trigger();
        QVERIFY(IsMarkedSaved(w.textMultiClmtr_L[5]));
        // The same texts ("100.00") from a new reading.
        w.PrintStringsToIndexed_xyY_Box(0.3, 0.4, 100.001, 5);
        QCOMPARE(w.textMultiClmtr_L[5]->text(), QStringLiteral("100.00"));
        for (QLineEdit* t : {w.textMultiClmtr_x[5], w.textMultiClmtr_y[5], w.textMultiClmtr_L[5]})
            QVERIFY(!IsMarkedSaved(t));
        w.close();
    }

    void aHeadSerialWithLineBreaksStaysInItsField()
    {
        // Bytes 10-18 of a noisy start-up string.
        fx->head(1).setSerial(QStringLiteral("A1\t2\r\n345"));
        frmMultiColorimeters w;
        Open(w, 3);
        // The label shows the TAB, CR and LF of the serial as spaces.
        QCOMPARE(w.labelProbeCommMsg[1]->text(), QStringLiteral("SN#A1 2  345  comm 1"));
        ScriptedFileDialog dialog;
        const QString path = gstrBaseFilePath + "/serials.xls";
        dialog.queuePath(path);
        w.mnuSaveToNewExcelFile->trigger();
        const QStringList lines = Lines(path);
        QCOMPARE(lines.size(), 6);
        QVERIFY2(lines[0].startsWith("xyY Color Data" + T.repeated(5) + "Olvan SN#: A1 2  345" + T.repeated(3)),
                 qPrintable(lines[0]));
        for (int i = 0; i < 6; ++i)
            QCOMPARE(lines[i].count('\t'), i < 2 ? 5 + 27 : 5 + 15);
        w.close();
    }

    void theLineHoldsTheLastSetsVerdict_data()
    {
        QTest::addColumn<long>("choice");
        QTest::addColumn<long>("layout");
        QTest::addColumn<QList<int>>("heads");
        QTest::addColumn<QList<int>>("presses");
        QTest::newRow("colour, five heads") << 0L << 3L << QList<int>{1, 3, 5, 7, 9} << QList<int>{5};
        QTest::newRow("flicker, nine heads") << 1L << 6L << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9} << QList<int>{5};
        // The only head, on box 5, is measured by pressing each box of the five-box layout in
        // turn.
        QTest::newRow("colour, the moved head") << 0L << 1L << QList<int>{5} << QList<int>{1, 3, 5, 7, 9};
    }
    void theLineHoldsTheLastSetsVerdict()
    {
        QFETCH(long, choice);
        QFETCH(long, layout);
        QFETCH(QList<int>, heads);
        QFETCH(QList<int>, presses);
        geMultiColorimeterColorChoice = choice;
        // Sample size for the flicker runs.
        gintFlickerSampleSize = 256;
        SaveSetting("Settings", "gbooShow_xyY_MultiPassNoPass", "True");
        SaveSetting("Settings", "gbooMultiColorimterBU_DataAnd_NG_OK_Visible", "True");
        // Ports are stored for the heads of the layout.
        StoreStationPorts(int(layout), heads);
        for (int k : heads) {
            fx->head(k).setXYZ(50, 50, 50);   // x = y = .333, Y = 50: inside the first-start limits
            fx->head(k).setFlickerWaveform(40000, {{50.0, 0.05}});   // 5 %, under the first-start 10 %
        }
        frmMultiColorimeters w;
        w.Form_Load();
        QVERIFY(RunUntilIdle(w));
        for (int box : presses) {
            w.btnRunMeas_Click(box);
            // With several presses, each waits for its own reading before the next press.
            if (presses.size() > 1)
                QVERIFY(TickUntil(w, [&] { return !w.textMultiClmtr_L[box]->text().isEmpty(); }));
        }
        QVERIFY(TickUntil(w, [&] { return w.Label_xyY_PassNoPass->text() == "Pass"; }));
        // The hold on box 5 follows the passing set.
        w.btnHold_Click(5);
        // A second later the label is blanked; the save then asks for the new file.
        w.TimerToErase_OK_NG_AfterShowingItFor4Seconds_Timer();
        QCOMPARE(w.Label_xyY_PassNoPass->text(), QStringLiteral(".  .  ."));
        ScriptedFileDialog dialog;
        const QString path = gstrBaseFilePath + QString("/verdict %1.xls").arg(layout);
        dialog.queuePath(path);
        w.btnSave_xyY_ColorToExcel_Click();
        QCOMPARE(sink->texts().last(), QStringLiteral("File does not exist, need to create it."));
        const QStringList lines = Lines(path);
        QCOMPARE(lines.size(), 6);
        // The blanked label does not blank the verdict the file takes: it still reads "Pass".
        QCOMPARE(lines[5].split(T)[4], QStringLiteral("Pass"));
        // A save uses the verdict up.
        w.mnuAppendToExistingExcelFile->trigger();
        // The second save finds the verdict used up.
        QCOMPARE(Lines(path)[6].split(T)[4], QStringLiteral(". . ."));
        w.close();
    }

    // A head lost after its set passed: its values are kept out of the files, and so is the
    // set's verdict that rested on them.
    void aLostHeadTakesTheSetsVerdictOutOfTheFiles_data()
    {
        QTest::addColumn<long>("choice");
        QTest::newRow("colour") << 0L;
        QTest::newRow("flicker") << 1L;
    }
    void aLostHeadTakesTheSetsVerdictOutOfTheFiles()
    {
        QFETCH(long, choice);
        geMultiColorimeterColorChoice = choice;
        gintFlickerSampleSize = 256;
        SaveSetting("Settings", "gbooShow_xyY_MultiPassNoPass", "True");
        SaveSetting("Settings", "gbooMultiColorimterBU_DataAnd_NG_OK_Visible", "True");
        const QList<int> heads{1, 3, 5, 7, 9};
        StoreStationPorts(3, heads);
        for (int k : heads) {
            fx->head(k).setXYZ(50, 50, 50);
            fx->head(k).setFlickerWaveform(40000, {{50.0, 0.05}});
        }
        frmMultiColorimeters w;
        w.Form_Load();
        QVERIFY(RunUntilIdle(w));
        w.btnRunMeas_Click(5);
        QVERIFY(TickUntil(w, [&] { return w.Label_xyY_PassNoPass->text() == "Pass"; }));
        // The lost head's port closes, and after a tick its box counts as stale.
        fx->head(3).vanish();
        QVERIFY(HoldPollUntil(w, [&] { return !w.MSCommMultipleColorimeters[3]->portOpen(); }));
        Tick(w);
        QVERIFY(w.IsBoxStale(3));
        // The lost head takes the label off "Pass".
        QVERIFY(w.Label_xyY_PassNoPass->text() != QStringLiteral("Pass"));
        w.btnHold_Click(5);
        QVERIFY(RunUntilIdle(w));
        ScriptedFileDialog dialog;
        const QString path = gstrBaseFilePath + QString("/lost head %1.xls").arg(choice);
        dialog.queuePath(path);
        w.mnuSaveToNewExcelFile->trigger();
        const QStringList lines = Lines(path);
        QCOMPARE(lines.size(), 6);
        // The set's verdict stays out of the data line.
        QCOMPARE(lines[5].split(T)[4], QStringLiteral(". . ."));
        // The simulated head is started again before the window closes.
        fx->head(3).start();
        w.close();
    }

    void aFileThatCannotBeOpenedChangesNothing()
    {
        frmMultiColorimeters w;
        Open(w, 0);
        const QString path = ColourFolder() + "/taken.xls";
        // A folder at the file's path makes opening it for writing fail.
        QVERIFY(QDir().mkpath(path));   // a folder in the file's place
        // The remembered path is used directly, so the empty dialog script is never asked.
        SaveSetting("Settings", "PreviousMultiColorFile", path);
        ScriptedFileDialog dialog;
        w.btnSave_xyY_ColorToExcel_Click();
        QCOMPARE(sink->count(), 1);
        // The failure text is matched without its last character, with an empty reason given.
        QVERIFY(sink->texts()[0].startsWith("error in StoringTabDelimitedData\r" +
                                            FileFailureText(path, QString()).chopped(1)));
        // The failed save marks nothing and keeps the "Pass" verdict.
        QVERIFY(!IsMarkedSaved(w.textMultiClmtr_L[5]));
        QCOMPARE(w.Label_xyY_PassNoPass->text(), QStringLiteral("Pass"));
        w.close();
    }
};

// Runs every slot of the class in declaration order.
QTEST_MAIN(TestStationFiles)
#include "tst_stationfiles.moc"
