// The report workbook: the save dialog and its three destinations, numbered names, the
// working copy, the report sheet read back by a spreadsheet reader (names, cells and their
// types, the serial tag), the charts' XML, and every failure leaving the target as it was.
#include "colour/modGammaCode.h"
#include "colour/modKelvin_calcs.h"
#include "gamma/frmMeasGamma.h"
#include "gamma/frmSaveDataToExcel.h"
#include "gamma/modGammaExcel.h"
#include "gamma/modGammaWorkbook.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/AppVersion.h"
#include "platform/FileDialog.h"
#include "platform/MessageSink.h"
#include "platform/OoxmlPackage.h"
#include "support/LayoutCheck.h"
#include "support/FileSizeLimit.h"
#include "support/TestSupport.h"
#include "WorkbookReadBack.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QXmlStreamReader>
#include <QtTest>
#include <cerrno>
#include <memory>

namespace {
// The progress label and every message text in these tests join their lines with a carriage
// return, so expected strings are built from this piece.
const QString CR = QStringLiteral("\r");
// Text a failed StoreToExcel shows; the path and write-failure tests expect it followed by "\r"
// and the reason, the corrupt-target tests expect it alone.
const QString kFailed = QStringLiteral("Error in subroutine StoreToExcel. Changes not saved.");

// Fixed-point text, e.g. Fixed(0.64, 4) gives "0.6400"; the report table holds chromaticities as
// such strings, yet the read-back test expects K65 as the number 0.64.
QString Fixed(double v, int decimals) { return QString::number(v, 'f', decimals); }

// The report table of a run as the report build lays it out: a gamma run of N + 1 steps,
// or the single-step layout of a gamut run.
GammaDataArray ReportTable(bool gamma, int N = 8)
{
    // Rows reach 72 + N, the last step row (80 for N = 8); the widest column used is 41 (AO).
    // Cells are addressed 1-based by row and column, so put(1, 1) lands in A1.
    GammaDataArray t(N + 73, 55);
    auto put = [&](int r, int c, const QVariant& v) { t.at(r, c) = v; };
    put(1, 1, "Data Begins on Line");
    // D1: the line the data begins on, 72 for a gamma run and 65 for a gamut run; the short comes
    // back from the reader as the number 72.
    put(1, 4, QVariant::fromValue<short>(gamma ? 72 : 65));
    if (gamma) {
        put(2, 1, "Number of Data Steps");
        // D2: the step count N + 1, read back as 9 for N = 8; a gamut run leaves row 2 empty.
        put(2, 4, QVariant::fromValue<qlonglong>(N + 1));
    }
    put(3, 1, "Sheet Data Format");
    put(3, 4, gamma ? "GammaA" : "GamutA");
    put(4, 1, "Panel Serial Number:");
    // Date and time stay text cells in the saved sheet (F51 and G51 read back as "s").
    put(51, 6, "13-Dec-26");
    put(51, 7, "5:41:46 AM");
    // Unlike the plain number-like strings, an identifier keeps its leading zeros: F52 reads back
    // as the text "00012345".
    t.setIdentifier(52, 6, "00012345");   // the head's serial, as the report build writes it
    // F54 is " 8" with a leading blank for N = 8, yet the read-back test expects the number 8.
    put(54, 6, " " + QString::number(N));
    // Rows 4 and 56 carry only labels here; the save itself puts the serial (or its numbered tag)
    // into D4 and F56.
    put(56, 1, "Panel Serial Number:");
    put(58, 1, "EUB Overlap Gamut:");
    put(58, 6, "97.2%");
    // CIE x, y of the white, red, green and blue fields, in the order of the names below.
    const double xy[4][2] = {{0.3127, 0.3290}, {0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}};
    const char* names[4] = {"White", "Red", "Green", "Blue"};
    for (int k = 0; k < 4; ++k) {
        // Each colour owns a block of columns starting at 1, 10, 19 and 28 (A, J, S, AB); the x
        // cells of red, green and blue are therefore K, T and AC, the columns the chromaticity
        // charts plot.
        const int c = 9 * k + 1;
        const double x = xy[k][0], y = xy[k][1];
        // Writes one measurement row of a colour block: video, x, y, Y, u', v', then two more
        // cells that hold values only for white and " -----" for the others (P65 reads back as
        // that text).
        auto block = [&](int row, double video, double Y) {
            put(row, c, video);
            put(row, c + 1, Fixed(x, 4));
            put(row, c + 2, Fixed(y, 4));
            put(row, c + 3, Fixed(Y, 3));
            put(row, c + 4, Fixed(Convert_xy_to_u(x, y), 4));
            put(row, c + 5, Fixed(Convert_xy_to_v(x, y), 4));
            put(row, c + 6, k == 0 ? "6500" : " -----");
            put(row, c + 7, k == 0 ? "0.003" : " -----");
        };
        // Row 65 is the single full-field row, video 255 and Y 100, written for gamma and gamut
        // runs alike.
        block(65, 255, 100);
        // A gamut run stops after row 65, so it has no step rows and no normalized table.
        if (!gamma)
            continue;
        put(69, c, QString(names[k]) + " Field Gamma: ");
        put(69, c + 2, "2.20");
        // Steps run from s = N down to 0 into rows 72 to 72 + N with video rising from 0 to 255;
        // for N = 8, row 76 (s = 4) gets 127.5. qMax keeps N = 0 from dividing by zero.
        for (int s = N; s >= 0; --s)
            block(72 + N - s, 255.0 * (N - s) / qMax(N, 1), 100.0 * (N - s) / qMax(N, 1));
    }
    if (gamma) {
        // Column AK (37) holds the video level of each step and is the x range shared by all four
        // curves of the luminance chart.
        put(71, 37, "Video");
        for (int j = 1; j <= 4; ++j) {
            // Rows 69 to 71 head columns AL to AO; the chart takes rows 70 and 71 as each series'
            // name, e.g. "White Y Gamma 2.20".
            put(69, 37 + j, "Normalized");
            put(70, 37 + j, QString(names[j - 1]) + " Y");
            put(71, 37 + j, "Gamma 2.20");
        }
        for (int s = N; s >= 0; --s) {
            const int r = 72 + N - s;
            put(r, 37, 255.0 * (N - s) / qMax(N, 1));
            // Red, green and white get normalized luminance from 0 to 1 (AL80 reads back as 1).
            for (int i = 0; i < 3; ++i)
                put(r, 38 + i, double(N - s) / qMax(N, 1));
            // Blue is written as a short 0 in every step, so AO80 reads back as 0.
            put(r, 41, QVariant::fromValue<short>(0));   // blue not measured
        }
    }
    return t;
}

// What a chart part says about its lines and fills: each series of a line chart, whether
// its c:spPr/a:ln has a solid fill and a width above 0; and whether the chart space has a
// solid fill of its own.
struct ChartLooks {
    // Count of c:ser elements directly inside any c:lineChart.
    int lineSeries = 0;
    // Count of those series whose line both has a width above 0 and a solid fill.
    int drawnLineSeries = 0;
    // Set only by a solid fill in the chart space's own c:spPr, not by fills deeper in the chart.
    bool opaqueChartSpace = false;
};
ChartLooks LooksOf(const QByteArray& xml)
{
    ChartLooks looks;
    QXmlStreamReader r(xml);
    // Stack of qualified element names from the root down to the current element, joined with "/"
    // for matching.
    QStringList path;
    bool lineWide = false, lineFilled = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            path << r.qualifiedName().toString();
            const QString p = path.join('/');
            // endsWith lets the line chart sit at any depth under c:chartSpace; each new series
            // clears the flags left by the previous one.
            if (p.endsWith("c:lineChart/c:ser")) {
                ++looks.lineSeries;
                lineWide = lineFilled = false;
            } else if (p.endsWith("c:lineChart/c:ser/c:spPr/a:ln")) {
                // A missing or non-numeric w attribute converts to 0 and so counts as no width.
                lineWide = r.attributes().value("w").toLong() > 0;
            } else if (p.endsWith("c:lineChart/c:ser/c:spPr/a:ln/a:solidFill")) {
                lineFilled = true;
            } else if (p == "c:chartSpace/c:spPr/a:solidFill") {
                looks.opaqueChartSpace = true;
            }
        } else if (r.isEndElement()) {
            // Judged at the series' end tag, after its c:spPr and line have been seen.
            if (path.join('/').endsWith("c:lineChart/c:ser") && lineWide && lineFilled)
                ++looks.drawnLineSeries;
            path.removeLast();
        }
    }
    // On malformed XML the counts gathered up to the error are returned, so the comparisons fail
    // instead of the test stopping.
    if (r.hasError())
        qWarning() << r.errorString();
    return looks;
}

OoxmlPackage Package(const QString& path)
{
    OoxmlPackage pkg;
    QString error;
    // A failed read only warns; the empty package makes the later part comparisons fail.
    if (!pkg.readFile(path, &error))
        qWarning() << path << error;
    return pkg;
}

// Every file under the folder with its bytes.
QMap<QString, QByteArray> Snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    // Hidden files and subfolders are included, so lock files, left working copies and anything in
    // Template or GamutData count; two snapshots compare equal only if every path and every byte
    // match.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        files[f] = ReadFileBytes(f);
    }
    return files;
}

// A zip package holding the given parts, for hostile workbooks.
QByteArray Zip(const QList<QPair<QString, QByteArray>>& parts)
{
    // Builds workbooks that are malformed on purpose; the error text of write is not checked.
    OoxmlPackage pkg;
    for (const auto& p : parts)
        pkg.setPart(p.first, p.second);
    QString error;
    return pkg.write(&error);
}
} // namespace

class TestGammaExcel : public QObject {
    Q_OBJECT
    MemorySettings* settings = nullptr;
    // Both the settings store and the message sink are made once for the whole run; init empties
    // them before every test, and the tests read settings->values and sink->texts to see what a
    // save remembered and showed.
    ScriptedMessageSink* sink = nullptr;
    std::unique_ptr<QTemporaryDir> root;
    std::unique_ptr<frmMeasGamma> gammaWindow;

    // gstrBaseFilePath moves to a fresh temporary folder in every init, so this path is valid only
    // within the current test.
    QString Gamma(const QString& name) const { return gstrBaseFilePath + "/GammaData/" + name; }
    QString Label() const { return gammaWindow->LabelSavingToExcel->text(); }

    // Runs a save answering its dialog with the choice (3: Cancel) and the serial number.
    void Save(long choice, const QString& serial = "SNxx", bool gamma = true)
    {
        // 0 selects the gamma report, 2 the gamut report; this also picks the sheet prefix
        // (GammaReportA_ or GamutReportA_) and the data folder.
        geGammaTestMode = gamma ? 0 : 2;
        // The handler answers only the save dialog; any other modal window that comes up first is
        // closed unanswered.
        OnNextModal([=](QWidget* w) {
            auto* d = qobject_cast<frmSaveDataToExcel*>(w);
            if (!d) {
                w->close();
                return;
            }
            d->txtUserProductSerialNumber->setText(serial);
            switch (choice) {
            case 0: d->btnAppendToRecentFile->click(); break;
            case 1: d->btnSelectReportTemplate->click(); break;
            case 2: d->btnSimpleDataFile->click(); break;
            default: d->btnCancel->click(); break;
            }
        });
        // A fresh table each save; first, norm and single below name its row 72, column 37 and row
        // 65, and norm 0 marks a gamut table without a normalized block.
        GammaDataArray table = ReportTable(gamma);
        long custom = 0;
        short first = 72, norm = gamma ? 37 : 0, single = 65;
        StoreToExcel(custom, table, first, norm, single);
    }
    // A new workbook saved by choice 2 under the name.
    void SaveNew(const QString& path, const QString& serial = "SNxx", bool gamma = true)
    {
        // The scripted dialog answers the name question with this path; it lives only for this
        // call, so a later save gets no scripted answer from it.
        ScriptedFileDialog files;
        files.queuePath(path);
        Save(2, serial, gamma);
    }

private slots:
    void initTestCase()
    {
        // Locale fixed to US English so the formatted numbers in cells, charts and messages match
        // the expected text.
        UseTemporaryEnvironment();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        settings = new MemorySettings;
        sink = new ScriptedMessageSink;
        geGammaTestMode = 0;
        // The window is shown once so that the isVisible checks on its saving frame test the frame
        // itself and not a hidden parent.
        gammaWindow = std::make_unique<frmMeasGamma>();
        gammaWindow->Form_Load();
        gammaWindow->show();
    }
    // The window goes first, while the sink and settings it may still use exist.
    void cleanupTestCase()
    {
        gammaWindow->close();
        gammaWindow.reset();
        delete sink;
        delete settings;
    }
    void init()
    {
        // Replacing the pointer destroys the previous QTemporaryDir and with it the last test's
        // files.
        root = std::make_unique<QTemporaryDir>();
        gstrBaseFilePath = root->path();
        // The template and gamut folders exist up front so that picking, proposing and saving
        // there need no folder creation.
        QDir(root->path()).mkpath("GammaData/Template");
        QDir(root->path()).mkpath("GamutData");
        // Puts the chart background pictures in place again; missingPictureGivesNoFill deletes
        // one, and later tests need both.
        ArrangeChartBackgroundPictures();
        settings->values.clear();
        sink->clear();
        geSaveToExcelChoice = kNoSave;
        geNTSC_EBU_GamutCompare = 1;
        // The overlap shows one decimal in the charts' titles ("EBU Gamut 97.2%").
        gdouEBU_OverlapGamutPercent = 97.24;
        gammaWindow->LabelSavingToExcel->clear();
    }

    void newWorkbookIsNumberedAndReadsBack()
    {
        // Numbers 001 and 002 are taken, so the dialog should propose 003.
        WriteFileBytes(Gamma("GammaDataA_001.xlsx"), "x");
        WriteFileBytes(Gamma("GammaDataA_002.xlsx"), "x");
        ScriptedFileDialog files;
        files.queuePath(Gamma("GammaDataA_003.xlsx"));
        Save(2);
        QCOMPARE(files.asked().size(), 1);
        QCOMPARE(files.asked()[0].proposedPath, Gamma("GammaDataA_003.xlsx"));
        QCOMPARE(sink->count(), 0);
        const QJsonObject book = ReadBack(Gamma("GammaDataA_003.xlsx"));
        QCOMPARE(SheetsOf(book), QStringList{"GammaReportA_SNxx"});
        const QString s = "GammaReportA_SNxx";
        // Expected cells as reference, cell type and value; a null value means the cell must be
        // absent.
        struct {
            const char* ref;
            const char* type;
            QVariant value;
        } cells[] = {
            {"A1", "s", "Data Begins on Line"}, {"D1", "n", 72},       {"D2", "n", 9},         {"D3", "s", "GammaA"},
            {"D4", "s", "SNxx"},                {"F56", "s", "SNxx"},  {"F54", "n", 8},        {"F52", "s", "00012345"},
            {"F51", "s", "13-Dec-26"},          {"G51", "s", "5:41:46 AM"}, {"F58", "s", "97.2%"},
            {"K65", "n", 0.64},                 {"L65", "n", 0.33},    {"G65", "n", 6500},   {"P65", "s", " -----"},
            {"A72", "n", 0},                    {"A80", "n", 255},     {"D80", "n", 100},      {"AL71", "s", "Gamma 2.20"},
            {"AL80", "n", 1},                   {"AO80", "n", 0},      {"AK76", "n", 127.5},   {"I69", "s", QVariant()},
        };
        for (const auto& c : cells) {
            const QJsonArray cell = CellOf(book, s, c.ref);
            if (c.value.isNull()) {
                QVERIFY2(cell.isEmpty(), c.ref);
                continue;
            }
            QVERIFY2(!cell.isEmpty(), c.ref);
            QCOMPARE(cell[0].toString(), QString(c.type));
            if (QString(c.type) == "n")
                QCOMPARE(cell[1].toDouble(), c.value.toDouble());
            else
                QCOMPARE(cell[1].toString(), c.value.toString());
        }
        // A new workbook becomes the remembered file for later appends.
        QCOMPARE(settings->values.value("Settings/strRecentGammaDataA_FileToAppendToPath"), Gamma("GammaDataA_003.xlsx"));
        QCOMPARE(gammaWindow->labelExternalVidSelected->text(), QString("Saved to Excel"));
        QVERIFY(!gammaWindow->frameSavingToExcelMessage->isVisible());
    }

    void progressLinesInOrder()
    {
        SaveNew(Gamma("Run.xlsx"));
        // Every progress step of a new gamma save, each on its own line; an empty line follows
        // "Please Wait.".
        const QString expected = "Saving to Excel" + CR + "This takes perhaps 30 seconds." + CR + "Putting Data into Array"
            + CR + "Please Wait." + CR + CR + "Opening Excel." + CR + "Worksheet Added, Creating Sheet Name." + CR
            + "Name: GammaReportA_SNxx" + CR + "Worksheet Named, Moved to Last Sheet." + CR
            + "CopyTo Area of Worksheet Sized." + CR + "Have Store Filename." + CR + "Saving File." + CR
            + "Begin Making Charts." + CR + "Labeling and Resizing." + CR + "Adding CIExy Chart." + CR
            + "Adding CIEu'v' Chart." + CR + "Saving Worksheet and Quiting Excel.";
        QCOMPARE(Label(), expected);
    }

    void appendedSheetsAreNumberedAndEarlierPartsKept()
    {
        SaveNew(Gamma("Report.xlsx"));
        const OoxmlPackage first = Package(Gamma("Report.xlsx"));
        // Both saves append to the remembered Report.xlsx, each adding one sheet.
        Save(0);
        Save(0);
        QCOMPARE(sink->count(), 0);
        const QJsonObject book = ReadBack(Gamma("Report.xlsx"));
        QCOMPARE(SheetsOf(book), (QStringList{"GammaReportA_SNxx", "GammaReportA_SNxx_1", "GammaReportA_SNxx_2"}));
        // An appended sheet's tag carries the same suffix as its name, so D4 of the second sheet
        // is "SNxx_1".
        QCOMPARE(CellOf(book, "GammaReportA_SNxx_1", "D4")[1].toString(), QString("SNxx_1"));
        QCOMPARE(CellOf(book, "GammaReportA_SNxx_2", "F56")[1].toString(), QString("SNxx_2"));
        QCOMPARE(CellOf(book, "GammaReportA_SNxx", "D4")[1].toString(), QString("SNxx"));
        // Every part of the first save is there unchanged, except the three lists patched.
        const OoxmlPackage last = Package(Gamma("Report.xlsx"));
        // Only the part lists and the workbook's sheet list may change; each earlier sheet, chart
        // and picture keeps its bytes.
        const QStringList patched{"[Content_Types].xml", "xl/workbook.xml", "xl/_rels/workbook.xml.rels"};
        for (const QString& part : first.partNames())
            if (!patched.contains(part))
                QVERIFY2(last.part(part) == first.part(part), qPrintable(part));
        // Each save adds three charts, so chart7 to chart9 belong to the third sheet and chart8 is
        // its CIE 1931 chart, which plots $K$65.
        QVERIFY(last.partNames().size() > first.partNames().size());
        // The new sheet's charts refer to it by its own name.
        QVERIFY(last.part("xl/charts/chart8.xml").contains("GammaReportA_SNxx_2!$K$65"));
    }

    void sheetNamesAndReferences_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("reference");
        // Spaces become underlines before the name is built, so name, tag and reference all read
        // AB_12_3.
        QTest::newRow("blanks") << ReplaceSpacesWithUnderlinesInString("AB 12 3") << QStringList{}
                                << "GammaReportA_AB_12_3" << "AB_12_3" << "GammaReportA_AB_12_3";
        // The existing sheet differs only in case, yet it still counts as taken and the new name
        // gets _1.
        QTest::newRow("case") << "snxx" << QStringList{"Sheet1", "GammaReportA_SNxx"} << "GammaReportA_snxx_1"
                              << "snxx_1" << "GammaReportA_snxx_1";
        // A dash forces the reference into apostrophes while the name itself keeps the dash.
        QTest::newRow("dash") << "A-1" << QStringList{} << "GammaReportA_A-1" << "A-1" << "'GammaReportA_A-1'";
        QTest::newRow("dot") << "1.5" << QStringList{"GammaReportA_1.5"} << "GammaReportA_1.5_1" << "1.5_1"
                             << "'GammaReportA_1.5_1'";
        QTest::newRow("forbidden") << "[a]:*?/\\'" << QStringList{} << "GammaReportA__a_______" << "[a]:*?/\\'"
                                   << "GammaReportA__a_______";
        // The prefix takes 13 of the 31 characters; the existing sheet uses all 18 left, so the
        // numbered name cuts the serial to 16 letters to fit "_1" (13 + 16 + 2 = 31), while the
        // tag keeps all 26 letters.
        QTest::newRow("long") << "ABCDEFGHIJKLMNOPQRSTUVWXYZ" << QStringList{"GammaReportA_ABCDEFGHIJKLMNOPQR"}
                              << "GammaReportA_ABCDEFGHIJKLMNOP_1" << "ABCDEFGHIJKLMNOPQRSTUVWXYZ_1"
                              << "GammaReportA_ABCDEFGHIJKLMNOP_1";
    }
    void sheetNamesAndReferences()
    {
        QFETCH(QString, serial);
        QFETCH(QStringList, existing);
        QFETCH(QString, name);
        QFETCH(QString, tag);
        QFETCH(QString, reference);
        const ReportSheetName got = UniqueReportSheetName("GammaReportA_", serial, existing);
        QCOMPARE(got.name, name);
        QCOMPARE(got.serialTag, tag);
        // Whatever the serial, a name never exceeds 31 characters.
        QVERIFY(got.name.size() <= 31);
        QCOMPARE(SheetReference(got.name), reference);
    }

    void quotedReferenceInCharts()
    {
        SaveNew(Gamma("Dash.xlsx"), "A-1");
        const OoxmlPackage pkg = Package(Gamma("Dash.xlsx"));
        // Each cell of a quoted sheet's series is quoted on its own.
        QVERIFY(pkg.part("xl/charts/chart2.xml").contains("'GammaReportA_A-1'!$K$65,'GammaReportA_A-1'!$T$65"));
        QVERIFY(pkg.part("xl/charts/chart1.xml").contains("<c:f>'GammaReportA_A-1'!$AL$72:$AL$80</c:f>"));
    }

    void serialWithPlaceMarkersIsWrittenAsTyped()
    {
        // Text that looks like the workbook writer's own "%1" markers stays text.
        SaveNew(Gamma("Percent.xlsx"), "P%1%2");
        QCOMPARE(sink->count(), 0);
        const QJsonObject book = ReadBack(Gamma("Percent.xlsx"));
        QCOMPARE(SheetsOf(book), QStringList{"GammaReportA_P%1%2"});
        QCOMPARE(CellOf(book, "GammaReportA_P%1%2", "D4")[1].toString(), QString("P%1%2"));
    }

    void chartXmlOfGammaReport()
    {
        SaveNew(Gamma("Charts.xlsx"));
        const OoxmlPackage pkg = Package(Gamma("Charts.xlsx"));
        const QByteArray drawing = pkg.part("xl/drawings/drawing1.xml");
        // 12700 EMU make one point, so anchors are given in points and compared in EMU.
        const qint64 pt = 12700;
        auto anchor = [&](double left, double width, double height, const char* name) {
            // name[6] is the digit of "Chart N", so the shape id is N + 1, e.g. 2 for "Chart 1".
            return QString("<xdr:absoluteAnchor><xdr:pos x=\"%1\" y=\"0\"/><xdr:ext cx=\"%2\" cy=\"%3\"/>")
                       .arg(qint64(left * pt))
                       .arg(qint64(width * pt))
                       .arg(qint64(height * pt))
                       .toUtf8()
                + "<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"" + QByteArray::number(name[6] - '0' + 1)
                + "\" name=\"" + name + "\"/>";
        };
        // The luminance chart is 380 by 287 pt at the left; the two chromaticity charts of 190 by
        // 247 pt follow at 380 and 570 pt.
        QVERIFY(drawing.contains(anchor(0, 380, 287, "Chart 1")));
        QVERIFY(drawing.contains(anchor(380, 190, 247, "Chart 2")));
        QVERIFY(drawing.contains(anchor(570, 190, 247, "Chart 3")));
        QVERIFY(pkg.part("xl/worksheets/_rels/sheet1.xml.rels").contains("../drawings/drawing1.xml"));

        const QByteArray line = pkg.part("xl/charts/chart1.xml");
        QVERIFY(line.contains("<c:lineChart>"));
        QVERIFY(line.contains("<a:t>Normalized Luminence vs Video Level for SNxx</a:t>"));
        QVERIFY(line.contains("<a:t>Video Level</a:t>"));
        QVERIFY(line.contains("<a:t>Normalized Luminence</a:t>"));
        // One series for each of AL to AO, named from rows 70 and 71 and valued from rows 72 to
        // 80.
        for (const char* col : {"AL", "AM", "AN", "AO"}) {
            QVERIFY(line.contains(QString("<c:f>GammaReportA_SNxx!$%1$70:$%1$71</c:f>").arg(col).toUtf8()));
            QVERIFY(line.contains(QString("<c:f>GammaReportA_SNxx!$%1$72:$%1$80</c:f>").arg(col).toUtf8()));
        }
        // All four series take their x values from the same video column AK.
        QCOMPARE(line.count("<c:f>GammaReportA_SNxx!$AK$72:$AK$80</c:f>"), 4);
        QVERIFY(line.contains("<c:v>White Y Gamma 2.20</c:v>"));
        // The cached category at index 8, the last of the nine steps, is the full video level 255.
        QVERIFY(line.contains("<c:pt idx=\"8\"><c:v>255</c:v></c:pt>"));

        struct {
            const char* part;
            const char* x;
            const char* y;
            const char* title;
            const char* max;
            const char* xTitle;
        } scatter[] = {{"xl/charts/chart2.xml", "K,T,AC,K", "L,U,AD,L", "CIE 1931", "0.9", "x"},
                       {"xl/charts/chart3.xml", "N,W,AF,N", "O,X,AG,O", "CIE 1973", "0.7", "u'"}};
        for (const auto& c : scatter) {
            const QByteArray xml = pkg.part(c.part);
            auto ref = [](const char* cols) {
                QStringList parts;
                for (const QString& col : QString(cols).split(','))
                    parts << "GammaReportA_SNxx!$" + col + "$65";
                return ("<c:f>(" + parts.join(',') + ")</c:f>").toUtf8();
            };
            QVERIFY2(xml.contains("<c:scatterChart>"), c.part);
            QVERIFY2(xml.contains(ref(c.x)), c.part);
            QVERIFY2(xml.contains(ref(c.y)), c.part);
            QVERIFY2(xml.contains(QString("<a:p><a:r><a:t>%1</a:t></a:r></a:p><a:p><a:r><a:t>SN# SNxx</a:t></a:r></a:p>"
                                          "<a:p><a:r><a:t>EBU Gamut 97.2%</a:t></a:r></a:p>")
                                      .arg(c.title)
                                      .toUtf8()),
                     c.part);
            QVERIFY2(xml.contains(QString("<a:t>%1</a:t>").arg(XmlEscape(c.xTitle)).toUtf8()), c.part);
            // Both axes of a chart share the same range, so each maximum appears twice: 0.9 for x,
            // y and 0.7 for u', v'.
            QCOMPARE(xml.count(QString("<c:max val=\"%1\"/><c:min val=\"0\"/>").arg(c.max).toUtf8()), 2);
            QCOMPARE(xml.count("<c:majorUnit val=\"0.1\"/>"), 2);
            QCOMPARE(xml.count("<c:majorGridlines/>"), 2);
            QVERIFY(!xml.contains("minorGridlines"));
            QCOMPARE(xml.count("<a:defRPr sz=\"800\"/>"), 2);
            QVERIFY(xml.contains("<a:bodyPr rot=\"0\" vert=\"horz\"/>"));
            QVERIFY(xml.contains("<a:blipFill><a:blip r:embed=\"rId1\"/>"));
            QVERIFY(xml.contains("<a:ln w=\"9525\"><a:solidFill><a:srgbClr val=\"808080\"/>"));
            QVERIFY(xml.contains("<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:spPr><a:ln w=\"9525\"><a:solidFill><a:srgbClr val=\"000000\"/>"));
        }
        // Values cached as read: red x first and last.
        const QByteArray cie = pkg.part("xl/charts/chart2.xml");
        // The text "0.6400" and "0.3000" are cached as the numbers 0.64 and 0.3.
        QVERIFY(cie.contains("<c:ptCount val=\"4\"/><c:pt idx=\"0\"><c:v>0.64</c:v></c:pt><c:pt idx=\"1\"><c:v>0.3</c:v></c:pt>"
                             "<c:pt idx=\"2\"><c:v>0.15</c:v></c:pt><c:pt idx=\"3\"><c:v>0.64</c:v></c:pt>"));
        // The pictures are PNGs the chart's relationship names.
        QVERIFY(pkg.part("xl/charts/_rels/chart2.xml.rels").contains("../media/image1.png"));
        // The picture must begin with the PNG signature.
        QVERIFY(pkg.part("xl/media/image1.png").startsWith("\x89PNG"));
        QVERIFY(pkg.part("[Content_Types].xml").contains("<Default Extension=\"png\" ContentType=\"image/png\"/>"));
    }

    void chartsDrawTheirCurvesOnAnOpaqueGround()
    {
        // Every program draws a curve whose line is given; none shows the cells under a chart.
        SaveNew(Gamma("Looks.xlsx"));
        const OoxmlPackage pkg = Package(Gamma("Looks.xlsx"));
        const ChartLooks luminance = LooksOf(pkg.part("xl/charts/chart1.xml"));
        QCOMPARE(luminance.lineSeries, 4);
        QCOMPARE(luminance.drawnLineSeries, 4);
        for (const char* part : {"xl/charts/chart1.xml", "xl/charts/chart2.xml", "xl/charts/chart3.xml"})
            QVERIFY2(LooksOf(pkg.part(part)).opaqueChartSpace, part);
        // Each curve in a colour of its own.
        const QByteArray line = pkg.part("xl/charts/chart1.xml");
        QSet<QByteArray> colours;
        // The lazy match stops at each series' first line colour, so each of the four series
        // yields its own capture.
        QRegularExpression curve("<c:ser>.*?<c:spPr><a:ln w=\"\\d+\"><a:solidFill><a:srgbClr val=\"(\\w+)\"/>");
        for (auto it = curve.globalMatch(QString::fromUtf8(line)); it.hasNext();)
            colours << it.next().captured(1).toUtf8();
        QCOMPARE(colours.size(), 4);
    }

    void gamutReportHasTheTwoChromaticityChartsAlone()
    {
        ScriptedFileDialog files;
        // The scripted answer ignores the proposal; the proposal itself is checked below.
        files.queuePath(gstrBaseFilePath + "/GamutData/Gamut.xlsx");
        Save(2, "SNxx", false);
        // A gamut run proposes its own numbered name in GamutData.
        QCOMPARE(files.asked()[0].proposedPath, gstrBaseFilePath + "/GamutData/GamutDataA_001.xlsx");
        const OoxmlPackage pkg = Package(gstrBaseFilePath + "/GamutData/Gamut.xlsx");
        const QByteArray drawing = pkg.part("xl/drawings/drawing1.xml");
        QCOMPARE(drawing.count("<xdr:absoluteAnchor>"), 2);
        // 4826000 EMU is 380 pt; 2413000 by 3136900 EMU is 190 by 247 pt, the place and size Chart
        // 2 has in the gamma report.
        QVERIFY(drawing.contains("<xdr:pos x=\"4826000\" y=\"0\"/><xdr:ext cx=\"2413000\" cy=\"3136900\"/>"));
        QVERIFY(drawing.contains("name=\"Chart 1\""));
        QVERIFY(pkg.part("xl/charts/chart1.xml").contains("<a:t>CIE 1931</a:t>"));
        QVERIFY(pkg.part("xl/charts/chart2.xml").contains("<a:t>CIE 1973</a:t>"));
        // Without a luminance chart the gamut report has two charts, numbered from chart1.
        QVERIFY(!pkg.contains("xl/charts/chart3.xml"));
        QCOMPARE(SheetsOf(ReadBack(gstrBaseFilePath + "/GamutData/Gamut.xlsx")), QStringList{"GamutReportA_SNxx"});
        QCOMPARE(settings->values.value("Settings/strRecentGamutDataA_FileToAppendToPath"),
                 gstrBaseFilePath + "/GamutData/Gamut.xlsx");
    }

    void missingPictureGivesNoFill()
    {
        // Picture 1 belongs to the u'v' chart (chart3); the x, y chart keeps its picture.
        QFile::remove(ChartBackgroundPath(1));
        SaveNew(Gamma("NoPicture.xlsx"));
        const OoxmlPackage pkg = Package(Gamma("NoPicture.xlsx"));
        QVERIFY(pkg.part("xl/charts/chart2.xml").contains("<a:blipFill>"));
        QVERIFY(!pkg.part("xl/charts/chart3.xml").contains("<a:blipFill>"));
        QVERIFY(pkg.part("xl/charts/chart3.xml").contains("<c:spPr><a:noFill/>"));
        // A chart without a picture gets no relationship part at all.
        QVERIFY(!pkg.contains("xl/charts/_rels/chart3.xml.rels"));
        // The missing picture is reported on its own line right after that chart's progress line.
        QVERIFY(Label().contains(CR + "Adding CIEu'v' Chart." + CR + "CIE1973uvpBackground.olv missing." + CR));
        QVERIFY(!Label().contains("CIE1931xyBackground.olv missing."));
    }

    void backgroundPicturesSpanTheAxes()
    {
        for (long chart : {0L, 1L}) {
            QImage image(ChartBackgroundPath(chart));
            QVERIFY(!image.isNull());
            if (!qEnvironmentVariableIsEmpty("QCOLORIMETER_GRAB_DIR"))
                image.save(qEnvironmentVariable("QCOLORIMETER_GRAB_DIR") + QString("/background%1.png").arg(chart));
            QCOMPARE(image.width(), image.height());
            // The white point is coloured, the corner far from the locus is white.
            const double x = 0.3127, y = 0.3290;
            // A picture spans 0 to 0.9 for x, y (chart 0) and 0 to 0.7 for u', v' (chart 1).
            const double span = chart == 1 ? 0.7 : 0.9;
            const double u = chart == 1 ? Convert_xy_to_u(x, y) : x, v = chart == 1 ? Convert_xy_to_v(x, y) : y;
            // Image y grows downward, hence 1 - v / span; for x, y the white point 0.3127 lands
            // near 35% of the width.
            const QPoint white(int(u / span * image.width()), int((1 - v / span) * image.height()));
            bool coloured = false;
            // Any non-white pixel in the 7 by 7 square round the white point counts.
            for (int dx = -3; dx <= 3; ++dx)
                for (int dy = -3; dy <= 3; ++dy)
                    coloured = coloured || image.pixelColor(white + QPoint(dx, dy)) != QColor(Qt::white);
            QVERIFY(coloured);
            // The top-right corner, far from the locus, must stay plain white.
            QCOMPARE(image.pixelColor(image.width() - 3, 2), QColor(Qt::white));
        }
    }

    void numberedNames()
    {
        const QString base = Gamma("GammaDataA_");
        QCOMPARE(MakeNextNumberedXlsFileName(base), base + "001.xlsx");
        WriteFileBytes(base + "001.xlsx", "x");
        WriteFileBytes(base + "003.xlsx", "x");
        // The first free number is taken, so the gap at 002 wins over a number after 003.
        QCOMPARE(MakeNextNumberedXlsFileName(base), base + "002.xlsx");
        QCOMPARE(sink->count(), 0);
    }

    void allNumbersTakenSavesNothing()
    {
        // Every number from 001 to 999 is taken.
        for (int n = 1; n <= 999; ++n)
            WriteFileBytes(Gamma(QString("GammaDataA_%1.xlsx").arg(n, 3, 10, QChar('0'))), "x");
        const auto before = Snapshot(gstrBaseFilePath);
        ScriptedFileDialog files;
        Save(2);
        // No name can be proposed, so two messages follow, no name dialog opens and no file
        // changes.
        QCOMPARE(sink->texts(), (QStringList{"Too many files in the folder, please remove some from " + CR + Gamma("GammaDataA_"),
                                              "Cannot create proper Data File Name."}));
        QCOMPARE(files.asked().size(), 0);
        QCOMPARE(Snapshot(gstrBaseFilePath), before);
    }

    void nameWithoutExtensionGetsIt()
    {
        // The chosen name lacks an extension; the save writes and remembers it with .xlsx added.
        SaveNew(Gamma("Run1"));
        QVERIFY(QFileInfo::exists(Gamma("Run1.xlsx")));
        QVERIFY(!QFileInfo::exists(Gamma("Run1")));
        QCOMPARE(settings->values.value("Settings/strRecentGammaDataA_FileToAppendToPath"), Gamma("Run1.xlsx"));
    }

    void vanishedRecentFile()
    {
        settings->values["Settings/strRecentGammaDataA_FileToAppendToPath"] = Gamma("Gone.xlsx");
        const auto before = Snapshot(gstrBaseFilePath);
        Save(0);
        // The missing path is quoted between apostrophes on its own line.
        QCOMPARE(sink->texts(), QStringList{"The requested file" + CR + "'" + Gamma("Gone.xlsx") + "'" + CR
                                            + " does not exist. Choose a different file to append to."});
        QCOMPARE(Snapshot(gstrBaseFilePath), before);
        // A refused append leaves no report path behind.
        QCOMPARE(gstrExcelReportFilePath, QString());
        // Nothing remembered yet: an empty path between the apostrophes.
        settings->values.clear();
        // Cleared settings mean no remembered file; the message then quotes an empty path.
        sink->clear();
        Save(0);
        QCOMPARE(sink->texts(), QStringList{"The requested file" + CR + "''" + CR
                                            + " does not exist. Choose a different file to append to."});
    }

    void pickedWorkbookIsCopiedNeverChanged()
    {
        // First makes a real workbook under Template to pick; its serial TPL names its sheet.
        SaveNew(Gamma("Template/GammaReportA_Template.xlsx"), "TPL");
        const QByteArray templateBytes = ReadFileBytes(Gamma("Template/GammaReportA_Template.xlsx"));
        // With number 001 taken, the name dialog should propose 002.
        WriteFileBytes(Gamma("GammaReportA_001.xlsx"), "x");
        ScriptedFileDialog files;
        files.queuePath(Gamma("Template/GammaReportA_Template.xlsx"));
        files.queuePath(Gamma("Made.xlsx"));
        Save(1);
        QCOMPARE(sink->count(), 0);
        QCOMPARE(files.asked().size(), 2);
        // The first question opens an existing file; the second names the new workbook.
        QVERIFY(files.asked()[0].open);
        QCOMPARE(files.asked()[0].proposedPath, Gamma("Template/GammaReportA_Template.xlsx"));
        QCOMPARE(files.asked()[1].proposedPath, Gamma("GammaReportA_002.xlsx"));
        // The picked workbook keeps every byte; the new sheet goes into a working copy, which is
        // deleted afterwards.
        QCOMPARE(ReadFileBytes(Gamma("Template/GammaReportA_Template.xlsx")), templateBytes);
        QVERIFY(!QFileInfo::exists(TempExcelFilePath()));
        // The new workbook holds the picked sheet followed by the new one.
        QCOMPARE(SheetsOf(ReadBack(Gamma("Made.xlsx"))), (QStringList{"GammaReportA_TPL", "GammaReportA_SNxx"}));
        QVERIFY(Label().endsWith(CR + "Deleting TempFile - may trigger McAffee warning. Press 'Action OK'"));
    }

    void leftWorkingCopyIsDeletedFirst()
    {
        // A working copy left from before must go even when the save is cancelled.
        WriteFileBytes(TempExcelFilePath(), "left over");
        geSaveToExcelChoice = kSelectReportTemplate;
        Save(3);
        QVERIFY(!QFileInfo::exists(TempExcelFilePath()));
        // Cancelling resets the stored choice to no save.
        QCOMPARE(geSaveToExcelChoice, long(kNoSave));
    }

    void legacyWorkbookIsRefused()
    {
        // A file named .xls with binary content; it must be refused both when picked and when
        // remembered.
        WriteFileBytes(Gamma("Old.xls"), "\xD0\xCF\x11\xE0 binary");
        const auto before = Snapshot(gstrBaseFilePath);
        ScriptedFileDialog files;
        files.queuePath(Gamma("Old.xls"));
        Save(1);
        QCOMPARE(sink->texts(), QStringList{"'Old.xls' is an old .xls workbook. Please save it as .xlsx and choose it again."});
        QCOMPARE(Snapshot(gstrBaseFilePath), before);
        // The same for a remembered one.
        sink->clear();
        settings->values["Settings/strRecentGammaDataA_FileToAppendToPath"] = Gamma("Old.xls");
        Save(0);
        QCOMPARE(sink->texts(), QStringList{"'Old.xls' is an old .xls workbook. Please save it as .xlsx and choose it again."});
        QCOMPARE(Snapshot(gstrBaseFilePath), before);
    }

    void dialogCancelsAndOverwriteQuestion()
    {
        // Cancel in the dialog, then Cancel in the name dialog: nothing anywhere.
        const auto before = Snapshot(gstrBaseFilePath);
        // Cancel in the choice dialog asks nothing more.
        Save(3);
        {
            ScriptedFileDialog files;
            // Cancel in the name dialog after choice 2: one question, nothing written.
            files.queueCancel();
            Save(2);
            QCOMPARE(files.asked().size(), 1);
        }
        QCOMPARE(sink->count(), 0);
        QCOMPARE(Snapshot(gstrBaseFilePath), before);
        // An existing name: only Yes writes.
        WriteFileBytes(Gamma("Exists.xlsx"), "keep me");
        // The sink answers the overwrite question No, so the existing file keeps its bytes.
        sink->queue(vbNo);
        SaveNew(Gamma("Exists.xlsx"));
        QCOMPARE(sink->texts(), QStringList{"That file already exists. Overwrite it?"});
        QCOMPARE(sink->shown()[0].buttons, int(vbYesNo));
        QCOMPARE(ReadFileBytes(Gamma("Exists.xlsx")), QByteArray("keep me"));
        sink->queue(vbYes);
        SaveNew(Gamma("Exists.xlsx"));
        QCOMPARE(SheetsOf(ReadBack(Gamma("Exists.xlsx"))), QStringList{"GammaReportA_SNxx"});
    }

    void failuresLeaveTheTargetAsItWas_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        const QString stage1 = "Cannot save an Excel File while Excel is running." + CR + CR
            + "Please close any Excel sheets and quit Excel." + CR + CR
            + "Please ctl-alt-delete and examine running programs to be sure Excel is not running.";
        // A lock file beside the target, in the naming of either office program, stops the save at
        // the first stage.
        QTest::newRow("open in Excel") << "~$" << stage1;
        QTest::newRow("open in another office program") << ".~lock" << stage1;
        QTest::newRow("not a zip") << "garbage" << kFailed;
        QTest::newRow("zip without workbook") << "nowb" << kFailed;
        QTest::newRow("bad workbook XML") << "badxml" << kFailed;
        QTest::newRow("entity bomb") << "bomb" << kFailed;
        // The last five rows corrupt the target itself, and all of them give the same general
        // failure message.
        QTest::newRow("huge part") << "huge" << kFailed;
    }
    void failuresLeaveTheTargetAsItWas()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        const QString target = Gamma("Target.xlsx");
        SaveNew(target);
        const QByteArray types = Package(target).part("[Content_Types].xml");
        const QByteArray rels = Package(target).part("_rels/.rels");
        const QByteArray wbRels = Package(target).part("xl/_rels/workbook.xml.rels");
        QByteArray bytes = ReadFileBytes(target);
        // Each kind either places a lock file beside the target or replaces the target's bytes;
        // the entity bomb's entities expand from 10 characters to 80 and then 720, and the huge
        // part is 49 MiB of zeros.
        if (kind == "~$")
            WriteFileBytes(Gamma("~$Target.xlsx"), "lock");
        else if (kind == ".~lock")
            WriteFileBytes(Gamma(".~lock.Target.xlsx#"), "lock");
        else if (kind == "garbage")
            bytes = QByteArray(5000, 'x');
        else if (kind == "nowb")
            bytes = Zip({{"[Content_Types].xml", types}});
        else if (kind == "badxml")
            bytes = Zip({{"[Content_Types].xml", types}, {"_rels/.rels", rels}, {"xl/workbook.xml", "<workbook><sheets>"}});
        else if (kind == "bomb")
            bytes = Zip({{"[Content_Types].xml", types},
                         {"_rels/.rels", rels},
                         {"xl/_rels/workbook.xml.rels", wbRels},
                         {"xl/workbook.xml",
                          "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
                          "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
                          "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheets>&c;</sheets></workbook>"}});
        else if (kind == "huge")
            bytes = Zip({{"[Content_Types].xml", types}, {"xl/big.bin", QByteArray(49 << 20, '\0')}});
        WriteFileBytes(target, bytes);
        // Taken after the damage, so the comparison below proves the append changed nothing and
        // left no working copy.
        const auto before = Snapshot(gstrBaseFilePath);
        // The remembered file is Target.xlsx from SaveNew, so choice 0 appends to the damaged
        // file.
        Save(0);
        QCOMPARE(sink->count(), 1);
        QCOMPARE(sink->texts()[0], message);
        QCOMPARE(Snapshot(gstrBaseFilePath), before);
        QCOMPARE(gstrExcelReportFilePath, QString());
        QVERIFY(!gammaWindow->frameSavingToExcelMessage->isVisible());
    }

    void badTargetPathIsReported()
    {
        const auto before = Snapshot(gstrBaseFilePath);
        // A missing folder fails with its system reason, and nothing is remembered.
        SaveNew(gstrBaseFilePath + "/NoSuchFolder/Report.xlsx");
        QCOMPARE(sink->texts(), QStringList{kFailed + "\rThe file could not be written to " + gstrBaseFilePath
                                            + "/NoSuchFolder/Report.xlsx: " + qt_error_string(ENOENT)});
        // A folder named like a workbook: after Yes to overwrite, the write fails as a directory.
        QDir(gstrBaseFilePath).mkpath("AFolder.xlsx");
        sink->clear();
        sink->queue(vbYes);
        SaveNew(gstrBaseFilePath + "/AFolder.xlsx");
        QCOMPARE(sink->texts(), (QStringList{"That file already exists. Overwrite it?",
                                             kFailed + "\rThe file could not be written to " + gstrBaseFilePath
                                                 + "/AFolder.xlsx: " + qt_error_string(EISDIR)}));
        QCOMPARE(Snapshot(gstrBaseFilePath), before);
        // A failed write must not become the remembered file.
        QVERIFY(!settings->values.contains("Settings/strRecentGammaDataA_FileToAppendToPath"));
    }

    // A full disk cuts the workbook part way: the file chosen for overwriting keeps every
    // byte, no temporary file stays, and the message names the file and the reason.
    void fullDiskKeepsTheOldWorkbook()
    {
        const QString path = gstrBaseFilePath + "/Kept.xlsx";
        QVERIFY(WriteFileBytes(path, "an earlier workbook"));
        const auto before = Snapshot(gstrBaseFilePath);
        // Yes to the overwrite question, so the save actually starts writing.
        sink->queue(vbYes);
        {
            // The size limit holds only inside this block, so the save runs out of room part way.
            FileSizeLimit full(2000);
            SaveNew(path);
        }
        QCOMPARE(sink->texts(), (QStringList{"That file already exists. Overwrite it?",
                                             kFailed + "\rThe file could not be written to " + path + ": "
                                                 + FileSizeLimit::Reason()}));
        QCOMPARE(Snapshot(gstrBaseFilePath), before);
        // The earlier workbook must survive the aborted overwrite unchanged.
        QCOMPARE(ReadFileBytes(path), QByteArray("an earlier workbook"));
    }

    void dialogShowsItsChoices()
    {
        geGammaTestMode = 0;
        frmSaveDataToExcel d;
        d.Form_Load();
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.windowTitle(), "Save Data To Excel  v " + AppVersionText());
        // With nothing remembered, the button shows the default file name.
        QCOMPARE(d.btnAppendToRecentFile->text(), QString("Add Data to Current File: 'GammaReport_A001.xlsx'"));
        QCOMPARE(d.txtUserProductSerialNumber->text(), QString("SNxx"));
        QCOMPARE(geSaveToExcelChoice, long(kNoSave));
        QCOMPARE(d.font().family(), QString("Arial"));
        // The timer started on load must have stopped before the layout is checked.
        QTRY_VERIFY(!d.tmrRunAfterFormLoads->isActive());
        // No control may overlap another or have its caption cut.
        const QStringList problems = OverlapsAndCutCaptions(&d, {});
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        if (!qEnvironmentVariableIsEmpty("QCOLORIMETER_GRAB_DIR"))
            d.grab().save(qEnvironmentVariable("QCOLORIMETER_GRAB_DIR") + "/frmSaveDataToExcel.png");
        d.close();
        // A remembered path is shown by its file name alone, in apostrophes.
        settings->values["Settings/strRecentGammaDataA_FileToAppendToPath"] = Gamma("Mine.xlsx");
        frmSaveDataToExcel d2;
        d2.Form_Load();
        QCOMPARE(d2.btnAppendToRecentFile->text(), QString("Add Data to Current File: 'Mine.xlsx'"));
    }
};

QTEST_MAIN(TestGammaExcel)
#include "tst_gammaexcel.moc"
