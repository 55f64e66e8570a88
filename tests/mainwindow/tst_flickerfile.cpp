// The entire flicker file with a fixed clock and locale: golden files for the dB and the
// amplitude path, the rows of every window length, the factor between whole Hz, the
// number forms, the range-change refusal and the error paths.
#include "flicker/modFFT_run.h"
#include "flicker/modFFT_run_graph.h"
#include "link/modParse_xyy.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_datafile.h"
#include "platform/Clock.h"
#include "platform/FileDialog.h"
#include "platform/MessageSink.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {
const QString kError2 =
    QStringLiteral("error in StoreEntireFlickerFile. If the data is correct, perhaps the excel file is already open.");
// Number of lines before the first data row. A save of n samples is expected to have kHeaderLines
// + n lines, so data row r (counting from 1) sits at index kHeaderLines + r - 1.
constexpr int kHeaderLines = 18;

// Reads the whole file. A file that cannot be opened yields the marker "<missing>", so comparing
// it with a golden file's bytes fails instead of matching an empty read.
QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Lines without their CR LF; the last, empty piece after the final CR LF dropped.
QList<QByteArray> Lines(const QByteArray& bytes)
{
    // Splitting "a\r\nb\r\n" on LF gives "a\r", "b\r" and a trailing empty piece, which the next
    // lines remove.
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray& l : lines) {
        // One line without a CR before its LF makes the whole result empty, so the size checks in
        // the tests fail for files with bare LF breaks.
        if (!l.endsWith('\r'))
            return {};
        l.chop(1);
    }
    return lines;
}

// The data the golden files were made from.
void FillFlickerData(int n, bool dB)
{
    // Sets the globals the save reads. cleanup puts the sample size and display mode back to 256
    // and dB.
    gintFlickerSampleSize = n;
    geFFT_DisplayMode = dB ? 1 : 0;
    // A non-zero divisor for the sample column: row 13 of a 32-sample save shows sample 13, (1000
    // + 130) / 1000 * 50 = 56.500. zeroDivisorWritesNoRows sets it to zero.
    gdouFlickerAverageCount = 1000;
    gdouRaw_Y = 50;
    // Samples rise by 10 per index, from 1000 at index 0. The loop includes index
    // kFlickerMaxSamples.
    for (int i = 0; i <= kFlickerMaxSamples; ++i)
        gdouFlickerSamples[0][i] = 1000.0 + 10.0 * i;
    // Factor m is 1 + m/64. The row for f Hz shows index f + 1, so 100 Hz gives 1 + 101/64 =
    // 2.578.
    for (int m = 0; m <= 128; ++m)
        gdouUndampingFactor[0][m] = 1.0 + m / 64.0;
    // In dB, bin 1 is 0. Multiples of 3 are -6, other even bins -20 and odd bins -40, so bin 6 is
    // -6, bin 4 is -20 and bin 5 is -40. In amplitude, bin 1 is 1000, bin 4 is 0 and the rest are
    // 5*i.
    for (int i = 0; i <= kFlickerMaxSamples / 2; ++i) {
        if (dB)
            gdouFlickerSpectrum[i] = i == 1 ? 0.0 : (i % 3 == 0 ? -6.0 : (i % 2 == 0 ? -20.0 : -40.0));
        else
            gdouFlickerSpectrum[i] = i == 1 ? 1000.0 : (i == 4 ? 0.0 : 5.0 * i);
    }
}
} // namespace

// Each test drives the save through the main form, with a scripted file dialog and message sink,
// inside a fresh temporary directory.
class TestFlickerFile : public QObject {
    Q_OBJECT
    afrmMain& f() { return MainForm(); }
    // Replaced in every init, so each test writes into an empty folder tree.
    std::unique_ptr<QTemporaryDir> root;
    std::unique_ptr<MemorySettings> settings;
    std::unique_ptr<ScriptedMessageSink> sink;
    std::unique_ptr<ScriptedFileDialog> dialog;

    // Path inside the flicker folder under root. The dialog is expected to propose paths there,
    // and saved files are read back from there.
    QString FlickerFile(const QString& name) { return root->path() + "/Main Form Flicker Files/" + name; }
    // The path must be queued before the click, because the click is expected to ask the dialog
    // once and write to the answer.
    QByteArray Save(const QString& name)
    {
        dialog->queuePath(FlickerFile(name));
        f().btnExit2->click();
        return Read(FlickerFile(name));
    }

private slots:
    void initTestCase()
    {
        UseTemporaryEnvironment();
        // US English gives a comma for grouping and a dot for decimals, as in the golden files.
        // regionalMarks changes it, and cleanup sets it back.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void init()
    {
        root = std::make_unique<QTemporaryDir>();
        gstrBaseFilePath = root->path();
        settings = std::make_unique<MemorySettings>();
        sink = std::make_unique<ScriptedMessageSink>();
        dialog = std::make_unique<ScriptedFileDialog>();
        // The dialog's proposed name is built from this name plus ".xls". goldenFiles checks that
        // the save leaves it unchanged.
        gStrMainDataExcelFileName = "Olvan";
        gintFlickerAmplitudeFactor = 2;
        // All countdowns are zero here. A non-zero entry makes the save refuse (see
        // rangeChangeRefuses).
        gintFlickerRangeChangeCountdown = {};
        // A fixed clock keeps the header's date and time line equal to the golden files.
        SetFixedClock(QDateTime(QDate(2026, 4, 3), QTime(17, 34, 7)));
    }
    void cleanup()
    {
        dialog.reset();
        sink.reset();
        settings.reset();
        // An empty QDateTime ends the fixed clock.
        SetFixedClock({});
        gintFlickerSampleSize = 256;
        geFFT_DisplayMode = 1;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void goldenFiles_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("dB");
        QTest::addColumn<QString>("golden");
        QTest::newRow("32 in dB") << 32 << true << "entire_flicker_32_db.xls";
        QTest::newRow("64 in percent") << 64 << false << "entire_flicker_64_amplitude.xls";
    }
    void goldenFiles()
    {
        QFETCH(int, n);
        QFETCH(bool, dB);
        QFETCH(QString, golden);
        FillFlickerData(n, dB);
        const QString goldenPath = QFINDTESTDATA("golden/" + golden);
        // QFINDTESTDATA returns an empty path when the file is not found, so a missing golden file
        // fails here with a clear message.
        QVERIFY(!goldenPath.isEmpty());
        QCOMPARE(Save("golden.xls"), Read(goldenPath));
        QCOMPARE(dialog->asked().size(), 1);
        // The proposal comes from the colour data file name, not from the path chosen in the
        // dialog.
        QCOMPARE(dialog->asked()[0].proposedPath, FlickerFile("Olvan.xls"));
        QCOMPARE(sink->count(), 0);
        // The colour data file's name and its setting stay as they were.
        QCOMPARE(gStrMainDataExcelFileName, QString("Olvan"));
        QVERIFY(settings->writes.isEmpty());
    }

    // Every window length: rows, rows with spectrum columns, the last of those, the
    // trailing TABs above 100 Hz.
    void rowsPerWindowLength_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("dB");
        QTest::addColumn<int>("spectrumRows");
        QTest::addColumn<QByteArray>("lastSpectrumRow");
        // One spectrum row per 256/n Hz, up to 100 Hz. For n=32 the step is 8 Hz, giving rows
        // 0..96 Hz, which is 13 rows. For 512 the step is half a Hz, giving 201 rows. The time
        // column is the row number / 256 s, for example 13/256 = 0.051. dB rows end with a TAB;
        // amplitude rows do not.
        QTest::newRow("32") << 32 << false << 13 << QByteArray("0.051\t56.500\t\t96.0\t2.516\t26.00\t-17.72");
        QTest::newRow("64") << 64 << true << 26 << QByteArray("0.102\t63.000\t\t100.0\t2.578\t20.00\t-20.000\t");
        QTest::newRow("128") << 128 << false << 51 << QByteArray("0.199\t75.500\t\t100.0\t2.578\t102.00\t-5.85");
        QTest::newRow("256") << 256 << true << 101 << QByteArray("0.395\t100.500\t\t100.0\t2.578\t2.00\t-40.000\t");
        QTest::newRow("512") << 512 << false << 201 << QByteArray("0.785\t150.500\t\t100.0\t2.578\t402.00\t6.06");
    }
    void rowsPerWindowLength()
    {
        QFETCH(int, n);
        QFETCH(bool, dB);
        QFETCH(int, spectrumRows);
        QFETCH(QByteArray, lastSpectrumRow);
        FillFlickerData(n, dB);
        const QList<QByteArray> lines = Lines(Save("rows.xls"));
        QCOMPARE(lines.size(), kHeaderLines + n);
        QCOMPARE(lines[kHeaderLines + spectrumRows - 1], lastSpectrumRow);
        // Rows past the spectrum keep their first two fields and end in exactly six TABs, seven in
        // all.
        for (int i = spectrumRows + 1; i <= n; ++i) {
            const QByteArray& row = lines[kHeaderLines + i - 1];
            QCOMPARE(row.count('\t'), 7);
            QVERIFY(row.endsWith("\t\t\t\t\t\t"));
            QVERIFY(!row.endsWith("\t\t\t\t\t\t\t"));
        }
        // The last row's time is N / 256 s.
        QVERIFY(lines.last().startsWith(FlickerFileNumber(float(n) / 256.0f, 3, true).toLatin1() + '\t'));
    }

    // 512 samples give half-Hz rows. Row 121 is 60.0 Hz and shows factor index 61 (2.000). Row 122
    // is 60.5 Hz and shows the mean of indexes 61 and 62, (2.0 + 3.5) / 2 = 2.750.
    void halfHzStepsTakeTheMeanFactor()
    {
        FillFlickerData(512, true);
        gdouUndampingFactor[0][61] = 2.0;
        gdouUndampingFactor[0][62] = 3.5;
        const QList<QByteArray> lines = Lines(Save("half.xls"));
        QVERIFY(lines[kHeaderLines + 0].contains("\t.0\t"));
        QVERIFY(lines[kHeaderLines + 1].contains("\t.5\t"));
        QVERIFY(lines[kHeaderLines + 2].contains("\t1.0\t"));
        QVERIFY(lines[kHeaderLines + 121].contains("\t60.5\t2.750\t"));  // row 122: 60.5 Hz
        QVERIFY(lines[kHeaderLines + 120].contains("\t60.0\t2.000\t"));
        // 512 / 256 = 2.000 s.
        QVERIFY(lines.last().startsWith("2.000\t"));
    }

    void numberForms_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("leadingZero");
        QTest::addColumn<QString>("text");
        // Halves round away from zero on both sides of zero.
        QTest::newRow("half up") << 0.125f << 2 << true << "0.13";
        QTest::newRow("half away below zero") << -0.125f << 2 << true << "-0.13";
        // As a single, 2.675f is slightly below 2.675, yet the expected result is 2.68, the
        // rounding of the digits the single prints as.
        QTest::newRow("single's own digits") << 2.675f << 2 << true << "2.68";
        QTest::newRow("grouping") << 1234.5678f << 3 << true << "1,234.568";
        QTest::newRow("no leading zero") << 0.5f << 1 << false << ".5";
        QTest::newRow("zero without leading zero") << 0.0f << 1 << false << ".0";
        QTest::newRow("whole") << 100.0f << 1 << false << "100.0";
        // A value that rounds to zero is printed without a minus sign.
        QTest::newRow("tiny negative is zero") << -0.0001f << 2 << true << "0.00";
    }
    void numberForms()
    {
        QFETCH(float, value);
        QFETCH(int, decimals);
        QFETCH(bool, leadingZero);
        QFETCH(QString, text);
        QCOMPARE(FlickerFileNumber(value, decimals, leadingZero), text);
    }

    void regionalMarks()
    {
        // German marks swap the roles: a dot groups thousands and a comma marks decimals.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(FlickerFileNumber(1234.5678f, 3, true), QString("1.234,568"));
        QCOMPARE(FlickerFileNumber(0.5f, 1, false), QString(",5"));
    }

    void rangeChangeRefuses()
    {
        FillFlickerData(256, true);
        // A non-zero countdown in slot 0 makes the menu handler show the message and return before
        // asking for a path. The queued path then stays for the trigger below.
        gintFlickerRangeChangeCountdown[0] = 3;
        dialog->queuePath(FlickerFile("refused.xls"));
        f().mnuSaveEntireFlickerFile_Click();
        QCOMPARE(sink->texts(), QStringList{"Range Change occured during data acquisition. Please try again."});
        QCOMPARE(dialog->asked().size(), 0);
        gintFlickerRangeChangeCountdown[0] = 0;
        // Triggering the QAction reaches the same handler through the menu, and this time the save
        // is not refused.
        f().mnuSaveEntireFlickerFile->trigger();
        QCOMPARE(Lines(Read(FlickerFile("refused.xls"))).size(), kHeaderLines + 256);
    }

    void existingFileGetsTheWholeBlockAgain()
    {
        FillFlickerData(32, true);
        const QByteArray once = Save("twice.xls");
        // A different clock makes the second header's date line distinguishable from the first.
        SetFixedClock(QDateTime(QDate(2026, 4, 4), QTime(8, 0, 0)));
        QCOMPARE(sink->count(), 0);
        const QByteArray both = Save("twice.xls");
        QCOMPARE(sink->texts(), QStringList{"That file already exists. We will Append to it."});
        // The second save appends: the old bytes stay first, and a full new header and all rows
        // follow them.
        QVERIFY(both.startsWith(once));
        const QList<QByteArray> second = Lines(both.mid(once.size()));
        QCOMPARE(second.size(), kHeaderLines + 32);
        QCOMPARE(second[13], QByteArray("Date: \t04-Apr-26\t08:00 AM"));
    }

    // No flicker data yet: the header, the second message, no rows.
    void zeroDivisorWritesNoRows_data()
    {
        QTest::addColumn<bool>("dB");
        QTest::addColumn<bool>("noMean");
        QTest::newRow("no mean, dB") << true << true;
        QTest::newRow("no mean, percent") << false << true;
        QTest::newRow("no DC bin, percent") << false << false;
    }
    void zeroDivisorWritesNoRows()
    {
        QFETCH(bool, dB);
        QFETCH(bool, noMean);
        FillFlickerData(64, dB);
        // Either zero divisor leads to the same path: the header is written, kError2 is shown
        // once, and no rows follow.
        if (noMean)
            gdouFlickerAverageCount = 0;
        else
            gdouFlickerSpectrum[1] = 0;
        const QList<QByteArray> lines = Lines(Save("empty.xls"));
        QCOMPARE(lines.size(), kHeaderLines);
        QCOMPARE(sink->texts(), QStringList{kError2});
    }

    void cancelWritesNothing()
    {
        FillFlickerData(64, true);
        // After a cancel, nothing is written and no message is shown. entryList is empty whether
        // or not the folder exists.
        dialog->queueCancel();
        f().btnExit2_Click();
        QCOMPARE(sink->count(), 0);
        QCOMPARE(QDir(root->path() + "/Main Form Flicker Files").entryList(QDir::Files), QStringList{});
    }
};

QTEST_MAIN(TestFlickerFile)
#include "tst_flickerfile.moc"
