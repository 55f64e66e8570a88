// The QC database archived under a chosen name, with or without emptying it, and its
// tab-delimited exports: byte for byte, the names proposed, the statistics window's rows,
// progress and Cancel, and a copy or export that fails losing no row.
#include "colour/modKelvin_calcs.h"
#include "link/FormMyMessageBox.h"
#include "link/modPublicVariables.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/FileDialog.h"
#include "platform/FileWrites.h"
#include "platform/MessageSink.h"
#include "qc/QcDataBase.h"
#include "qc/QcExportText.h"
#include "qc/frmMultiPointMeasure.h"
#include "qc/frmStatisticalControl.h"
#include "qc/modMultiPoint.h"
#include "sim/SimHead.h"
#include "support/FileSizeLimit.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QtTest>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {
// The message shown when the save dialog is cancelled or the save fails, before anything is
// archived or erased.
const QString kNotSaved = "The Cancel Button was pressed, (or Error in File Save), so not Saving or Erasing DataBase";

// One row for Write: the point count stored in the row, the "x" or "u" flag, point 1 stored times
// 10000, and the work order.
struct Row {
    int points;
    QString xyuv;
    double xu1, yv1;   // stored point 1 (x10000)
    QString workOrder;
};

// Rows as the test window writes them; L of point p is 10 p plus the row's index.
void Write(const QString& path, const QList<Row>& rows)
{
    // The table must exist before attaching so that InsertRow has Table1 to write to.
    QVERIFY(QcDataBase::EnsureTable(path));
    QcDataBase db("test-writer");
    QVERIFY(db.Attach(path));
    for (int r = 0; r < rows.size(); ++r) {
        QVariantList v;
        // Sixteen fields come before the points, then three per point for nine points, then three
        // at the end: 16 + 27 + 3 = 46 values, the count the archive test inserts.
        v << "2017-03-0" + QString::number(r + 1) << "M" << "S" << "A1" << "+" << rows[r].xyuv << 0.3127 << 0.329
          << 0.01 << 100 << 10 << "Op1" << "Sh1" << "00012" << "ok" << rows[r].points;
        for (int p = 1; p <= 9; ++p)
            v << (p == 1 ? rows[r].xu1 : 0.0) << (p == 1 ? rows[r].yv1 : 0.0) << 10.0 * p + r + 0.5;
        v << 200 << 125 << rows[r].workOrder;
        QVERIFY(db.InsertRow(v));
    }
}

// Same reader as in the archive tests: Line_No ascending, and an empty list when the file cannot
// be attached.
QList<qint64> LineNumbers(const QString& path)
{
    QList<qint64> out;
    QcDataBase db("test-reader");
    if (!db.Attach(path))
        return out;
    QSqlQuery q(db.Db());
    q.exec("SELECT \"Line_No\" FROM \"Table1\" ORDER BY \"Line_No\"");
    while (q.next())
        out << q.value(0).toLongLong();
    return out;
}

// Rows of every kind a file may hold, from a fixed seed: numbers of many sizes and signs,
// nulls, texts, dates with and without a time, points stored as xy, as u'v' or never
// measured, colours far off the Planckian locus.
void WriteVaried(const QString& path, int count)
{
    QVERIFY(QcDataBase::EnsureTable(path));
    QcDataBase db("test-varied");
    QVERIFY(db.Attach(path));
    // A fixed seed, so each run writes the same rows and the golden files keep matching.
    quint64 seed = 12345;
    auto next = [&] {
        // A 64-bit linear congruential step whose arithmetic wraps modulo 2^64.
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // The top 53 bits divided by 2^53 give a double in [0, 1).
        return double(seed >> 11) / double(1ULL << 53);
    };
    // An integer from 0 to n - 1.
    auto pick = [&](int n) { return int(next() * n); };
    // Six kinds of value, one of them null. The others are whole numbers, values scaled by powers
    // of ten from 1e-12 up to 1e17, four-decimal fractions, reciprocals and values below 100.
    auto number = [&]() -> QVariant {
        switch (pick(6)) {
        case 0: return QVariant();
        case 1: return double(pick(2000) - 1000);
        case 2: return (next() - 0.3) * std::pow(10.0, pick(30) - 12);
        case 3: return std::round(next() * 1e6) / 1e4;
        case 4: return 1.0 / (1 + pick(99));
        default: return next() * 100;
        }
    };
    const QStringList texts{"", "M-1", "S\u00fcd", "a b", "0"};
    const QStringList dates{"2017-03-01", "2017-12-31T13:45:00", "2017-04-02T00:00:00", "not a date", "2016-02-29 08:05:09"};
    for (int r = 0; r < count; ++r) {
        QVariantList v;
        // About one row in eight has a null date.
        v << (pick(8) ? QVariant(dates[pick(dates.size())]) : QVariant());
        for (int c = 0; c < 4; ++c)
            v << (pick(6) ? QVariant(texts[pick(texts.size())]) : QVariant());
        v << QStringList{"x", "u", "", "X"}[pick(4)] << number() << number() << number() << number() << number();
        for (int c = 0; c < 4; ++c)
            v << texts[pick(texts.size())];
        // The first row always has 9 points, and later rows range from -1 to 10, past the usual
        // range on both sides.
        v << (r == 0 ? 9 : pick(12) - 1);
        for (int p = 1; p <= 9; ++p) {
            switch (pick(5)) {
            // A point of 0,0 is one never measured.
            case 0: v << 0.0 << 0.0 << number(); break;
            case 1: v << 1000 + next() * 6000 << 1000 + next() * 6000 << number(); break;   // any colour
            case 2: v << 1900 + next() * 400 << 4500 + next() * 400 << 100 * next(); break; // near white, u'v'
            case 3: v << 2800 + next() * 800 << 2900 + next() * 800 << 100 * next(); break; // near white, xy
            default: v << number() << number() << number(); break;
            }
        }
        v << number() << number() << texts[pick(texts.size())];
        QVERIFY(db.InsertRow(v));
    }
}

// Each field is followed by a tab, so every line ends in a tab before CR LF, as the export writes
// it.
QByteArray Line(const QStringList& fields) { return (fields.join('\t') + "\t\r\n").toUtf8(); }

} // namespace

// Each test starts from an emptied root folder. cleanup closes the windows before destroying them,
// statistics window first.
class TestQcExport : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    QTemporaryDir root;
    std::unique_ptr<frmMultiPointMeasure> win;
    std::unique_ptr<frmStatisticalControl> stats;
    frmMultiPointMeasure& w() { return *win; }
    QString Live() { return QcLiveDataBasePath(); }
    // Ends in a slash, so file names are appended directly.
    QString Folder() { return root.path() + "/DataBase/"; }

    void Open()
    {
        win = std::make_unique<frmMultiPointMeasure>();
        w().Form_Load();
        w().show();
    }
    void OpenStatistics()
    {
        stats = std::make_unique<frmStatisticalControl>();
        stats->Form_Load();
        stats->show();
    }
    // The scripted dialog answers the one save dialog with path. Kind 0 exports every parameter
    // and kind 1 luminance only. The result is the file's bytes, or "failed" when ok comes back
    // false.
    QByteArray Export(int kind, const QString& path)
    {
        ScriptedFileDialog files;
        files.queuePath(path);
        bool ok = false;
        w().ExportDataChosenToTabDelimitedFile(kind, ok);
        return ok ? ReadFileBytes(path) : QByteArray("failed");
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        InitColorimetryTables();
        head = new HeadOnComm1;
    }
    void cleanupTestCase()
    {
        stats.reset();
        win.reset();
        delete head;
    }
    void init()
    {
        head->reset();
        gstrBaseFilePath = root.path();
        QDir(root.path()).removeRecursively();
        QDir().mkpath(root.path() + "/DataBase/Template");
    }
    void cleanup()
    {
        // Closed first, as the program closes them, then destroyed.
        if (stats)
            stats->close();
        stats.reset();
        if (win)
            win->close();
        win.reset();
    }

    void luminanceColumnsFollowTheFirstRow_data()
    {
        // The luminance columns each point count gives: five gives 1, 3, 5, 7, 9, four leaves out
        // 5, and nine gives every one.
        QTest::addColumn<int>("points");
        QTest::addColumn<QList<int>>("columns");
        QTest::newRow("five") << 5 << QList<int>{1, 3, 5, 7, 9};
        QTest::newRow("one") << 1 << QList<int>{1};
        QTest::newRow("four") << 4 << QList<int>{1, 3, 7, 9};
        QTest::newRow("nine") << 9 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9};
    }
    void luminanceColumnsFollowTheFirstRow()
    {
        QFETCH(int, points);
        QFETCH(QList<int>, columns);
        // A nine-point row further down still gets the first row's columns.
        Write(Live(), {{points, "x", 3127, 3290, "W1"}, {9, "x", 3127, 3290, "W2"}});
        ScriptedMessageSink sink;
        Open();
        sink.clear();
        QStringList header{"Line_No", "Date", "Model", "SN", "Q_SN"};
        QStringList rows[2];
        for (int r = 0; r < 2; ++r)
            rows[r] << QString::number(r + 1) << QString("3/%1/17").arg(r + 1) << "M" << "S" << "00012";
        for (int p : columns) {
            header << QString("L%1").arg(p);
            for (int r = 0; r < 2; ++r)
                rows[r] << QString::number(10 * p + r + 0.5);
        }
        header << "Work_Order";
        rows[0] << "W1";
        rows[1] << "W2";
        QCOMPARE(Export(1, Folder() + "y.xls"), Line(header) + Line(rows[0]) + Line(rows[1]));
        // Only the base name is kept, without folder or extension.
        QCOMPARE(w().strLastExportFileName, QString("y"));
        // A good export shows no message at all.
        QCOMPARE(sink.count(), 0);
    }

    void everyParameterWithTcAndDuv()
    {
        // The same point stored as xy and as u'v'; a point never measured.
        Write(Live(), {{5, "x", 3127, 3290, "W1"}, {5, "u", 1978, 4683, "W1"}, {5, "x", 0, 0, "W1"}});
        ScriptedMessageSink sink;
        Open();
        sink.clear();
        // No dot in the name chosen: ".xls" is added.
        QCOMPARE(Export(0, Folder() + "all"), QByteArray());
        const QList<QByteArray> lines = ReadFileBytes(Folder() + "all.xls").split('\n');
        // Four lines that each end in \n split into five parts, the last one empty.
        QCOMPARE(lines.size(), 5);   // header, three rows, nothing after the last line end
        const QList<QByteArray> header = lines[0].split('\t');
        QCOMPARE(header.size(), 66);   // 65 titles, each followed by a tab
        // Point p takes five columns starting at 17 + 5(p - 1), so point 9 starts at 57.
        // Y_unif_spec, xyuv_unif_spec and Work_Order follow at 62 to 64, and the final "\r" is at
        // 65.
        QCOMPARE(header.mid(15, 7), QList<QByteArray>({"Deletion_Note", "No_Meas", "xu1", "yv1", "L1", "Tc1", "duv1"}));
        QCOMPARE(header.mid(57, 9),
                 QList<QByteArray>({"xu9", "yv9", "L9", "Tc9", "duv9", "Y_unif_spec", "xyuv_unif_spec", "Work_Order", "\r"}));
        auto fields = [&](int r) { return lines[r].split('\t'); };
        // Stored 3127 and 3290 are divided by 10000.
        QCOMPARE(fields(1).mid(17, 2), QList<QByteArray>({"0.3127", "0.329"}));
        Convert_xy_to_CCT_duv(0.3127, 0.329);
        // Tc is expected as QByteArray::number writes it, while duv follows the locale with 15
        // significant digits.
        const QByteArray tc = QByteArray::number(gvarCCT_DegK), duv = QLocale().toString(gdou_duv, 'g', 15).toUtf8();
        QVERIFY(gvarCCT_DegK > 6000 && gvarCCT_DegK < 7000);
        QCOMPARE(fields(1).mid(20, 2), QList<QByteArray>({tc, duv}));
        // u'v' of D65 converted to xy lands on the same colour temperature.
        QCOMPARE(fields(2).mid(17, 2), QList<QByteArray>({"0.1978", "0.4683"}));
        QVERIFY(qAbs(fields(2).value(20).toDouble() - gvarCCT_DegK) < 10);
        // The standard u'v' to xy conversion, x = 6.75u'/d and y = 3v'/d. Redoing it here lets Tc
        // be compared exactly, not just within 10 K.
        const double d = 4.5 * 0.1978 - 12 * 0.4683 + 9;
        Convert_xy_to_CCT_duv(6.75 * 0.1978 / d, 3 * 0.4683 / d);
        QCOMPARE(fields(2).value(20), QByteArray::number(gvarCCT_DegK));
        // An unmeasured point gives 0 for Tc and duv, and L of row index 2 point 1 is 10 + 2 + 0.5
        // = 12.5.
        QCOMPARE(fields(3).mid(17, 5), QList<QByteArray>({"0", "0", "12.5", "0", "0"}));
        // Point 2 of the first row was stored as 0,0, so only its L of 20.5 is nonzero.
        QCOMPARE(fields(1).mid(22, 5), QList<QByteArray>({"0", "0", "20.5", "0", "0"}));
        // Y_unif_spec, xyuv_unif_spec and the work order, in the order Write stored them.
        QCOMPARE(fields(1).mid(62, 4), QList<QByteArray>({"200", "125", "W1", "\r"}));
        QCOMPARE(sink.count(), 0);
    }

    void numbersAsTheLocaleWritesThem_data()
    {
        QTest::addColumn<QString>("locale");
        for (const char* name : {"C", "en_US", "de_DE", "fr_FR", "sv_SE", "ar_EG"})
            QTest::newRow(name) << QString(name);
    }
    // AppendNumber must give the same bytes as QLocale's 'g' format with 15 digits for every
    // value. Up to five differences are logged, and the count must be zero.
    void numbersAsTheLocaleWritesThem()
    {
        QFETCH(QString, locale);
        QLocale l(locale);
        // With no group separators, large values such as 1e15 - 1 are written as plain digits.
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        const QcExportText text(l);
        QList<double> values{0.0, -0.0, qInf(), -qInf(), qQNaN(), 1e15, 1e15 - 1, 999999999999999.9, 1e-4,
                             9.99999999999999e-5, 0.00012345, 1e-5, 12345678901234.25, 1234567890123.125, 0.5,
                             std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::denorm_min(), 9007199254740993.0, 0.1 + 0.2, 1.0 / 3};
        quint64 seed = 99;
        auto next = [&] {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            return seed >> 11;
        };
        for (int i = 0; i < 20000; ++i) {
            const double sign = next() & 1 ? -1 : 1;
            // A whole number below a random power of two up to 2^53, divided by a power of ten,
            // gives decimals of every length.
            const double k = double(next() % (quint64(1) << (next() % 54)));
            values << sign * k / std::pow(10.0, double(next() % 21));                      // decimals of every length
            values << sign * double(next()) / double(1ULL << 53) * std::pow(10.0, double(next() % 30) - 10);
            // next() gives 53 bits. Shifted left by 11 and filled with 11 more, they make a full
            // 64-bit pattern, so infinities, NaNs and subnormals appear.
            quint64 bits = next() << 11 | next() % 2048;
            double any;
            memcpy(&any, &bits, sizeof any);
            values << any;   // any bit pattern at all
            values << sign * std::floor(double(next() % 2000000) - 1000000) / 10000;   // stored / 10000, duv
        }
        // Colour temperatures and duv as the export writes them.
        for (double x = 0.05; x < 0.75; x += 0.0137)
            for (double y = 0.05; y < 0.85; y += 0.0111) {
                // The xy grid covers points far off the locus, where Tc and duv take unusual
                // sizes.
                Convert_xy_to_CCT_duv(x, y);
                values << gvarCCT_DegK << gdou_duv;
            }
        int differ = 0;
        for (double v : values) {
            std::string out;
            text.AppendNumber(out, v);
            const QByteArray expected = l.toString(v, 'g', 15).toUtf8();
            if (QByteArray::fromStdString(out) != expected && ++differ <= 5)
                qWarning("%.17g: %s, not %s", v, out.c_str(), expected.constData());
        }
        QCOMPARE(differ, 0);
        // The extreme integers check the sign and the full width of the digits.
        QList<qint64> whole{0, 1, -1, 10, 1000000, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
        for (int i = 0; i < 2000; ++i)
            whole << qint64(next() << 11) / qint64(1 + next() % 1000000);
        for (qint64 v : whole) {
            std::string out;
            text.AppendNumber(out, v);
            QCOMPARE(QByteArray::fromStdString(out), l.toString(v).toUtf8());
        }
    }

    void bothLayoutsByteForByte_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("golden");
        QTest::newRow("all, en_US") << "en_US" << 0 << "qc_export_all_en.xls";
        QTest::newRow("all, de_DE") << "de_DE" << 0 << "qc_export_all_de.xls";
        QTest::newRow("luminance, en_US") << "en_US" << 1 << "qc_export_y_en.xls";
        QTest::newRow("luminance, de_DE") << "de_DE" << 1 << "qc_export_y_de.xls";
    }
    void bothLayoutsByteForByte()
    {
        QFETCH(QString, locale);
        QFETCH(int, kind);
        QFETCH(QString, golden);
        // The fixed seed makes the 300 rows the same each run, so the bytes can be compared with a
        // stored golden file.
        WriteVaried(Live(), 300);
        ScriptedMessageSink sink;
        Open();
        sink.clear();
        const QLocale before;
        // The default locale changes only for the export and is restored before any comparison.
        QLocale::setDefault(QLocale(locale));
        const QByteArray written = Export(kind, Folder() + "v.xls");
        QLocale::setDefault(before);
        QCOMPARE(sink.count(), 0);
        QCOMPARE(written, ReadFileBytes(QFINDTESTDATA("golden/" + golden)));
    }

    void anEmptyTable()
    {
        QVERIFY(QcDataBase::EnsureTable(Live()));
        ScriptedMessageSink sink;
        Open();
        sink.clear();
        // An empty table still gives the 65-title header of every-parameter export, one tab after
        // each title.
        QCOMPARE(Export(0, Folder() + "all.xls").count('\t'), 65);
        // The luminance export takes its columns from the first row, so with no rows it fails and
        // writes no file.
        QCOMPARE(Export(1, Folder() + "y.xls"), QByteArray("failed"));
        QCOMPARE(sink.texts(), QStringList{"error in StoreTabDelimitedIntensityOnly\rthere are no rows to export"});
        QVERIFY(!QFile::exists(Folder() + "y.xls"));
    }

    void theProposedNameAndTheOverwriteQuestion()
    {
        // Work order "0" gives the proposed name WO_0. Since WO_0.xls already exists, the proposal
        // becomes WO_0_1.xls.
        Write(Live(), {{5, "x", 3127, 3290, "0"}});
        ScriptedMessageSink sink;
        Open();
        sink.clear();
        QVERIFY(WriteFileBytes(Folder() + "WO_0.xls", "kept"));
        ScriptedFileDialog files;
        files.queueCancel();
        bool ok = true;
        w().ExportDataChosenToTabDelimitedFile(1, ok);
        QVERIFY(!ok);
        QCOMPARE(files.asked().value(0).proposedPath, Folder() + "WO_0_1.xls");
        QCOMPARE(files.asked().value(0).filter, QString("Tab Delimited Excel Text Files (*.xls*)"));
        // Anything but Yes keeps the file.
        for (int answer : {int(vbNo), int(vbCancel)}) {
            sink.clear();
            // Each answer other than Yes must leave the existing file's bytes in place.
            sink.queue(answer);
            QCOMPARE(Export(1, Folder() + "WO_0.xls"), QByteArray("failed"));
            QCOMPARE(sink.texts(), QStringList{"That file already exists. Overwrite it?"});
            QCOMPARE(ReadFileBytes(Folder() + "WO_0.xls"), QByteArray("kept"));
        }
        sink.queue(vbYes);
        QVERIFY(Export(1, Folder() + "WO_0.xls").startsWith("Line_No\t"));
    }

    void aTypedWorkOrderCannotLeaveTheFolder()
    {
        // Slashes, the backslash and the tab must not carry into the proposed name. The expected
        // name shows them turned into underscores, directly inside the DataBase folder.
        Write(Live(), {{5, "x", 3127, 3290, "../a\\b\tc"}});
        ScriptedMessageSink sink;
        Open();
        sink.clear();
        ScriptedFileDialog files;
        files.queueCancel();
        bool ok = true;
        w().ExportDataChosenToTabDelimitedFile(0, ok);
        QCOMPARE(files.asked().value(0).proposedPath, Folder() + "WO__._a_b_c.xls");
    }

    void theStatisticsWindowsRowsWithProgressAndCancel()
    {
        QList<Row> rows;
        // Odd-numbered indices hold "odd", so those rows are Line_No 2, 4 and so on up to 200.
        for (int i = 0; i < 200; ++i)
            rows << Row{5, "x", 3127, 3290, i % 2 ? "odd" : "even"};
        Write(Live(), rows);
        ScriptedMessageSink sink;
        Open();
        sink.clear();
        OpenStatistics();
        sink.clear();
        const int i = stats->cmbWorkOrderNo->findText("odd");
        QVERIFY(i >= 0);
        stats->cmbWorkOrderNo->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, so the signal is sent by hand to make the
        // window filter its rows.
        emit stats->cmbWorkOrderNo->activated(i);
        QCOMPARE(stats->RecordCount(), 100);
        QList<int> progress;
        bool frameShown = false;
        auto c = connect(stats->ProgressBarFileWrite, &QProgressBar::valueChanged, [&](int v) {
            progress << v;
            frameShown = frameShown || stats->frmWritingTextFile->isVisible();
        });
        const QList<QByteArray> lines = Export(1, Folder() + "odd.xls").split('\n');
        // 100 rows, the header and the empty part after the last line end make 102.
        QCOMPARE(lines.size(), 102);
        QVERIFY(lines[1].startsWith("2\t") && lines[100].startsWith("200\t"));
        // One progress change per row written, ending at 100. The writing frame was shown during
        // the export and is hidden after it.
        QCOMPARE(progress.size(), 100);
        QCOMPARE(progress.last(), 100);
        QVERIFY(frameShown && !stats->frmWritingTextFile->isVisible());
        QCOMPARE(stats->Text1->text(), Folder() + "odd.xls");
        // Cancel pressed while the rows are written: a partial file is a failure.
        disconnect(c);
        connect(stats->ProgressBarFileWrite, &QProgressBar::valueChanged, [&](int v) {
            // Cancel is clicked once progress reaches 30.
            if (v == 30)
                stats->btnCancelFileWrite->click();
        });
        sink.clear();
        QCOMPARE(Export(0, Folder() + "cut.xls"), QByteArray("failed"));
        QCOMPARE(sink.texts(), QStringList{"The file is partially written."});
        // The header and 30 rows were written before the cancel took effect.
        QCOMPARE(ReadFileBytes(Folder() + "cut.xls").count('\n'), 31);
        // The cancel flag is cleared afterwards, so the next export is not stopped.
        QVERIFY(!gbooCancelFileWrite);
        // The export then archive road, cancelled while writing, archives and clears nothing.
        sink.clear();
        ScriptedFileDialog files;
        files.queuePath(Folder() + "cut2.xls");
        // This path first asks for the export file. Once that write is cancelled, the archive
        // dialog never opens, so only one dialog was asked.
        w().ArchiveClearSaveExcelY_DB();
        QCOMPARE(sink.texts(), QStringList({"The file is partially written.", kNotSaved}));
        QCOMPARE(files.asked().size(), 1);
        QCOMPARE(LineNumbers(Live()).size(), 200);
        QCOMPARE(stats->RecordCount(), 200);   // every row shown first
    }

    void saveYThenArchiveAndClear()
    {
        Write(Live(), {{5, "x", 3127, 3290, "W1"}, {5, "x", 3127, 3290, "W1"}});
        ScriptedMessageSink sink;
        Open();
        sink.clear();
        OpenStatistics();
        sink.clear();
        ScriptedFileDialog files;
        files.queueCancel();
        // Cancelling the first dialog stops everything with the not-saved message.
        w().ArchiveClearSaveExcelY_DB();
        QCOMPARE(sink.texts(), QStringList{kNotSaved});
        // The luminance export gets ".xls" and the archive gets ".db" added to the names chosen.
        files.queuePath(Folder() + "luminance");
        files.queuePath(Folder() + "Archive/kept");
        sink.clear();
        w().ArchiveClearSaveExcelY_DB();
        QCOMPARE(sink.count(), 0);
        // The third dialog overall proposes the archive under the export's base name.
        QCOMPARE(files.asked().value(2).proposedPath, Folder() + "Archive/luminance.db");
        // Header and two rows.
        QCOMPARE(ReadFileBytes(Folder() + "luminance.xls").count('\n'), 3);
        QCOMPARE(LineNumbers(Folder() + "Archive/kept.db"), QList<qint64>({1, 2}));
        QCOMPARE(LineNumbers(Live()), QList<qint64>{});
        // The last export name is cleared once the archive is done.
        QVERIFY(w().strLastExportFileName.isEmpty());
        // Both windows are back on the live file, now empty.
        QCOMPARE(w().Data1().Path(), Live());
        QVERIFY(stats->Data2().IsAttached());
        // After the clear, the statistics window is attached again and shows no rows.
        QCOMPARE(stats->RecordCount(), 0);
    }

    void archiveUnderAChosenName_data()
    {
        QTest::addColumn<bool>("clear");
        QTest::addColumn<QList<qint64>>("liveAfter");
        QTest::newRow("save") << false << QList<qint64>{1, 2};
        QTest::newRow("save and clear") << true << QList<qint64>{};
    }
    void archiveUnderAChosenName()
    {
        QFETCH(bool, clear);
        QFETCH(QList<qint64>, liveAfter);
        Write(Live(), {{5, "x", 3127, 3290, "W1"}, {5, "x", 3127, 3290, "W1"}});
        ScriptedMessageSink sink;
        Open();
        sink.clear();
        QDir().mkpath(Folder() + "Archive");
        QVERIFY(WriteFileBytes(Folder() + "Archive/taken.db", "taken"));
        ScriptedFileDialog files;
        // The first choice names an existing file. The user is told, and a second dialog is asked.
        files.queuePath(Folder() + "Archive/taken.db");
        files.queuePath(Folder() + "Archive/new");
        w().GetFileNameThenArchiveAndClearDatabase(clear);
        QCOMPARE(sink.texts(), QStringList{"That file already exists.  Please choose another name."});
        QCOMPARE(files.asked().size(), 2);
        QCOMPARE(files.asked()[0].proposedPath, Folder() + "Archive/Olvan_DataBase_File.db");
        QCOMPARE(files.asked()[0].filter, QString("DataBase Files (*.db*)"));
        // The existing file is never overwritten.
        QCOMPARE(ReadFileBytes(Folder() + "Archive/taken.db"), QByteArray("taken"));
        QCOMPARE(LineNumbers(Folder() + "Archive/new.db"), QList<qint64>({1, 2}));
        QCOMPARE(LineNumbers(Live()), liveAfter);
        // A row recorded next starts at 1 after a clear, and goes to the live file.
        QCOMPARE(w().Data1().Path(), Live());
        // 46 null values, the full field count of a row. has_value shows the insert went through.
        QVERIFY(w().Data1().InsertRow(QVariantList(46, QVariant())).has_value());
        // After a clear, numbering starts again at 1. Without a clear, the new row follows as 3.
        QCOMPARE(LineNumbers(Live()).last(), clear ? 1 : 3);
        sink.clear();
        files.queueCancel();
        // Cancelling with clearing asked for changes nothing.
        w().GetFileNameThenArchiveAndClearDatabase(true);
        QCOMPARE(sink.texts(), QStringList{kNotSaved});
        QCOMPARE(LineNumbers(Live()).size(), clear ? 1 : 3);
    }

    void aFailedCopyLosesNothing()
    {
        Write(Live(), {{5, "x", 3127, 3290, "W1"}, {5, "x", 3127, 3290, "W1"}});
        ScriptedMessageSink sink;
        Open();
        sink.clear();
        OpenStatistics();
        sink.clear();
        // The folder chosen does not exist: nothing can be written there.
        ScriptedFileDialog files;
        // The parent folder does not exist, and the copy must not create it.
        files.queuePath(root.path() + "/nowhere/a.db");
        w().GetFileNameThenArchiveAndClearDatabase(true);
        // The message keeps its text and says why on a line of its own.
        QCOMPARE(sink.count(), 1);
        const QStringList message = sink.texts().first().split('\r');
        QCOMPARE(message.size(), 2);
        // The first line keeps its fixed text and the second gives the system's reason.
        QCOMPARE(message[0], QString("error in ArchiveAndClearDataBase"));
        QVERIFY2(!message[1].trimmed().isEmpty(), qPrintable(message[1]));
        QCOMPARE(LineNumbers(Live()), QList<qint64>({1, 2}));
        QCOMPARE(w().Data1().Path(), Live());
        QVERIFY(stats->Data2().IsAttached());
        QCOMPARE(stats->RecordCount(), 2);
        QVERIFY(!QFile::exists(root.path() + "/nowhere"));
    }

    // Writing stops part way (a file size limit stands in for a full disk): neither export
    // leaves part of a file under the chosen name, a file chosen for overwriting stays as
    // it was, and the message says why.
    void aFailedExportLeavesNoPartFile_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("start");
        QTest::newRow("every parameter") << 0 << false << "There was an error in StoreTabDelimitedDatabase module. Error#10";
        QTest::newRow("every parameter, overwriting") << 0 << true
                                                      << "There was an error in StoreTabDelimitedDatabase module. Error#10";
        QTest::newRow("luminance") << 1 << false << "error in StoreTabDelimitedIntensityOnly";
        QTest::newRow("luminance, overwriting") << 1 << true << "error in StoreTabDelimitedIntensityOnly";
    }
    void aFailedExportLeavesNoPartFile()
    {
        QFETCH(int, kind);
        QFETCH(bool, existing);
        QFETCH(QString, start);
        QList<Row> rows;
        // 400 nine-point rows make far more than 4096 of output, so the limit stops the write part
        // way.
        for (int i = 0; i < 400; ++i)
            rows << Row{9, "x", 3127, 3290, "W1"};
        Write(Live(), rows);
        ScriptedMessageSink sink;
        Open();
        sink.clear();
        const QString path = Folder() + "out.xls";
        if (existing) {
            QVERIFY(WriteFileBytes(path, "kept as it was"));
            // The overwrite question comes first, so the error message is second.
            sink.queue(vbYes);
        }
        bool ok = true;
        {
            ScriptedFileDialog files;
            files.queuePath(path);
            // The limit and the scripted dialog last only for this one export call.
            FileSizeLimit limit(4096);
            w().ExportDataChosenToTabDelimitedFile(kind, ok);
        }
        QVERIFY(!ok);
        const QString text = sink.texts().value(existing ? 1 : 0);
        QVERIFY2(text.contains(start + "\r"), qPrintable(text));
        // The reason is the system's, with the file it is about.
        QVERIFY2(text.endsWith(WriteFailureText("The export", path, FileSizeLimit::Reason())), qPrintable(text));
        if (existing)
            QCOMPARE(ReadFileBytes(path), QByteArray("kept as it was"));
        else
            QVERIFY(!QFile::exists(path));
        // No file with "out" in its name is left behind, hidden ones included, apart from the kept
        // original.
        QCOMPARE(QDir(Folder()).entryList({"*out*"}, QDir::Files | QDir::Hidden), existing ? QStringList{"out.xls"}
                                                                                            : QStringList{});
    }

    // The sorted-data export of a view without Table1 says it failed; Cancel in the save
    // dialog stays silent.
    void aFailedSortedExportSaysSo()
    {
        Write(Live(), {{5, "x", 3127, 3290, "W1"}});
        // A database holding only a table named Other, with no Table1.
        const QString other = root.path() + "/other.db";
        {
            QcDataBase db("test-other");
            QVERIFY(db.Attach(other));
            QVERIFY(QSqlQuery(db.Db()).exec("CREATE TABLE \"Other\" (\"a\")"));
        }
        ScriptedMessageSink sink;
        Open();
        OpenStatistics();
        ScriptedFileDialog files;
        files.queuePath(other);
        // The alternate database is picked through the dialog, and the window shows its path.
        stats->btnOpenAlternateDataBase->click();
        QCOMPARE(stats->Text1->text(), other);
        sink.clear();
        // The sorted export of a file without Table1 fails with Error#10 and gives exactly one
        // message.
        stats->mnuExportSortedToExcelDoNotClear->trigger();
        QCOMPARE(sink.count(), 1);
        QVERIFY2(sink.texts().first().contains("There was an error in StoreTabDelimitedDatabase module. Error#10\r"),
                 qPrintable(sink.texts().join("|")));
        // Back on the live file, Cancel says nothing.
        files.queuePath(Live());
        // Back on the live file, a cancelled save dialog must add no message.
        stats->btnOpenAlternateDataBase->click();
        sink.clear();
        files.queueCancel();
        stats->mnuExportSortedToExcelDoNotClear->trigger();
        QCOMPARE(sink.texts(), QStringList{});
    }
};

// QTEST_MAIN creates the application object that the windows and dialogs need.
QTEST_MAIN(TestQcExport)
#include "tst_qcexport.moc"
