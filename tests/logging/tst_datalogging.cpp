// Logged readings end to end with the simulated head: the lines and headers of each kind
// of data, the running statistics, the user's log file and the daily log, the file choice
// and the list saved as a whole. The clock and the locale are fixed.
#include "link/FormMyMessageBox.h"
#include "colour/modKelvin_calcs.h"
#include "flicker/modFFT_run.h"
#include "flicker/modFFT_run_graph.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "link/modWhiteSpec.h"
#include "logging/frmSinglePointDataLogging.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_reading.h"
#include "mainwindow/afrmMain_settings.h"
#include "platform/Clock.h"
#include "platform/FileDialog.h"
#include "platform/MessageSink.h"
#include "sim/SimHead.h"
#include "support/NumberTables.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <cerrno>

namespace {
// Every test drives the one main window through this: its measuring, its boxes and its globals.
afrmMain& f() { return MainForm(); }
// The single logging window. It is valid only while Instance() is not null, between Open and the
// close in cleanup.
frmSinglePointDataLogging& w() { return *frmSinglePointDataLogging::Instance(); }
const QString T = "\t";
// The fixed day of every line. Lines show it as 3/20/17, and daily file names as 2017_03_20.
const QDate kDay(2017, 3, 20);

// A file that cannot be opened, or does not exist, reads as an empty array. Comparisons with the
// expected content then fail instead of throwing.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Picks the entry and emits activated as a user's choice would. setCurrentIndex alone emits only
// currentIndexChanged, not activated.
void Choose(QComboBox* combo, const QString& text)
{
    const int i = combo->findText(text);
    combo->setCurrentIndex(i);
    emit combo->activated(i);
}

// The list's lines, with tab-separated fields, in order from the column header line onward.
QStringList Lines(const DataLogList* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->line(i);
    return out;
}

// The list as shown against its first line, the column header line: each field of a later
// line that is not shown whole, from the same x as the header's field of the same place.
QStringList MisplacedFields()
{
    // Tests the view against the raw lines. The view may trim each field, so comparisons use
    // trimmed text.
    const QTableView* view = w().ListBoxDataLog;
    const QAbstractItemModel* shown = view->model();
    const DataLogList* list = w().LogLines();
    const QFontMetrics fm = view->fontMetrics();
    // The room an item view leaves on each side of a text.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    // A text is cut when its width plus the margin on both sides is more than the cell's visual
    // width.
    auto cut = [&](int row, int k, const QString& text) {
        return fm.horizontalAdvance(text) + 2 * margin > view->visualRect(shown->index(row, k)).width();
    };
    QStringList faults;
    // The first line is always taken as the column header line. Callers log at least one line
    // after it.
    const QStringList headings = list->line(0).split(T);
    for (int row = 1; row < list->count(); ++row) {
        const QStringList fields = list->line(row).split(T);
        // Runs to the longer of the two field lists, so a field with no heading and a heading with
        // no field are both reported.
        for (int k = 0; k < std::max(fields.size(), headings.size()); ++k) {
            const QString field = fields.value(k), heading = headings.value(k);
            const int x = view->visualRect(shown->index(row, k)).left();
            const int headingX = view->visualRect(shown->index(0, k)).left();
            // At most one fault per field: being in its own cell first, then lining up with its
            // heading, then fitting.
            if (shown->data(shown->index(row, k)).toString() != field.trimmed()
                || shown->data(shown->index(0, k)).toString() != heading.trimmed())
                faults << QStringLiteral("field %1 of line %2 is not shown in a column of its own").arg(k).arg(row);
            else if (x != headingX)
                faults << QStringLiteral("\"%1\" at x = %2 under \"%3\" at x = %4").arg(field).arg(x).arg(heading).arg(headingX);
            else if (cut(row, k, field) || cut(0, k, heading))
                faults << QStringLiteral("\"%1\" or \"%2\" cut by its column").arg(field, heading);
        }
    }
    return faults;
}

// The window as it is now, into the folder DATALOG_GRABS names, to be looked at.
void GrabIfAsked()
{
    // Does nothing unless the variable names a folder.
    const QString folder = qEnvironmentVariable("DATALOG_GRABS");
    if (!folder.isEmpty())
        w().grab().save(QStringLiteral("%1/%2 %3.png").arg(folder, QTest::currentTestFunction(),
                                                          QString(QTest::currentDataTag()).replace('/', '-')));
}

// The header list's item texts in order. colourLines checks that there are seven of them.
QStringList HeaderRows()
{
    QStringList out;
    for (int i = 0; i < w().ListBoxDataLogHeader->count(); ++i)
        out << w().ListBoxDataLogHeader->item(i)->text();
    return out;
}
} // namespace

// Each test gets a new temporary data folder and an open logging window, with the clock fixed at
// 10:11:12 on kDay, the xyY view on, and the default white shown by the main window.
class TestDataLogging : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    // Catches the messages the program shows, and can answer them from a queue.
    ScriptedMessageSink* sink = nullptr;
    // Answers the file dialogs from a queue of paths or cancels, and records what each dialog
    // proposed.
    ScriptedFileDialog* dialog = nullptr;
    // Replaced in each init, so files written by one test are gone before the next.
    QTemporaryDir* data = nullptr;
    SimHead& sim() { return head->sim(); }

    QString root() const { return data->path(); }
    QString colourFolder() const { return root() + "/Data Log Color"; }
    // Where the daily file of a given day goes under a log folder: the DailyLog folder, then the
    // date as year_month_day.
    QString dailyFile(const QString& folder, const QDate& day = kDay) const
    {
        return folder + "/DailyLog/" + day.toString("yyyy_MM_dd") + "_DailyLog.xls";
    }
    // Every time and date the program takes comes from this fixed clock, so lines carry known
    // times.
    static void At(const QDate& day, const QTime& time) { SetFixedClock(QDateTime(day, time)); }

    void Open()
    {
        // Shows the window, creating its single instance if there is none.
        frmSinglePointDataLogging::Show();
        QVERIFY(frmSinglePointDataLogging::Instance());
    }
    // Waits until the main window shows a reading of Y (cd/m2).
    void Reading(double X, double Y, double Z)
    {
        sim().setXYZ(X, Y, Z);
        // Outside continuous measuring, one measurement must be asked for.
        if (!gbooContinuousMeasure)
            f().RunMeasure();
        // The chromaticity x the main window should show, compared along with Y.
        const double x = X / (X + Y + Z);
        // Waits until both Y and x are within 1e-3 and the Y box has text.
        QTRY_VERIFY(std::fabs(gdou_cor_Y - Y) < 1e-3 && std::fabs(gsin_cor_x - x) < 1e-3 && !f().txbVal3->text().isEmpty());
        // The next reading shows the same.
        gbooNewReadingShown = false;
        // The wait for a second reading means the window's values and verdicts are of this light,
        // not the one before.
        QTRY_VERIFY(gbooNewReadingShown);
    }
    // The head streams flicker of the components; the flicker view is up when its window is full.
    void StartFlickerFromTheHead(const QList<SimFlickerComponent>& components)
    {
        // Puts the head into flicker mode, with the cosine window on, no smoothing and no test
        // signal.
        head->resetForFlicker();
        gbooFFTcosineOn = true;
        gbooFlickerSmoothingOn = false;
        geFlickerTestSignal = 0;
        geFFT_DisplayMode = 0;
        sim().setFlickerWaveform(20000, components);
        f().btnFlicker->click();
        QTRY_VERIFY(sim().isStreamingFlicker());
        // Waits for the eleventh frame the head has sent. By then the flicker view is expected to
        // be showing.
        QTRY_VERIFY_WITH_TIMEOUT(sim().flickerFramesSent() >= 11, 5000);
        QVERIFY(gbooFFT_WindowShowing);
    }
    // One line for the reading the main window shows now.
    void LogOne() { w().btnLogSingle_xyY_or_Flicker_Measurement->click(); }
    // k from 0 to 2 picks the main window's first, second or third value box.
    QString Shown(int k) const
    {
        QLineEdit* box[] = {f().txbVal1, f().txbVal2, f().txbVal3};
        return box[k]->text();
    }
    // Sets the globals a finished flicker frame would leave. The sample-size and display-mode
    // globals turn bin1 into a frequency: bin 17 at 256 samples is (17 - 1) * 256 / 256 = 16 Hz.
    // The default second peak, bin 1 at -100, is logged as "x Hz" and "dim".
    void FlickerFrame(long bin1, double peak1, long bin2 = 1, double peak2 = -100)
    {
        gbooFFT_WindowShowing = true;
        gbooFlickerRunning = true;
        glngTopFlickerPeakBin = {0, bin1, bin2, 1};
        gdouTopFlickerPeak = {0, peak1, peak2, -100};
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The colorimetry tables are loaded once, before any reading is turned into a view.
        InitColorimetryTables();
        head = new HeadOnComm1;
        sink = new ScriptedMessageSink;
        dialog = new ScriptedFileDialog;
        // Marks the main window as loaded for the code that checks it.
        gbooMainFormLoaded = true;
    }
    void cleanupTestCase()
    {
        // Gives up the fixed clock before the test program ends.
        SetFixedClock(QDateTime());
        f().TurnOffMeasurementProcess();
        delete dialog;
        delete sink;
        delete head;
        delete data;
    }
    void init()
    {
        // A new folder each test, so files written by one test are gone before the next.
        delete data;
        data = new QTemporaryDir;
        gstrBaseFilePath = data->path();
        head->resetForColour(*sink);
        // The colorimeter's model and serial number in the header rows, and the calibration file
        // name, come from these two strings.
        gstrStartupString = "Q-10    A00012345v01.12aA";
        gstrCalFileName = "Panel A             ";
        gbooFFT_WindowShowing = false;
        gbooFlickerRunning = false;
        geFFT_DisplayMode = 1;
        giFlickerList = 0;
        giFlickerAveragingMode = 0;
        gintFlickerSampleSize = 256;
        gbooFFT_Rolloff_On = false;
        gbooFlickerPass = true;
        glngFlickerMaxCount = 0;
        // Range 3, shown in the window as "Range 3 (of 6)".
        gintClmtrRange[0] = SimHead::statusByteForRange(3);
        geGraphMode = 0;
        // Each test starts in the xyY view, and the window is open before the first reading.
        f().opt_xyY->click();
        At(kDay, QTime(10, 11, 12));
        Open();
        // The default white, which passes both the Y and xy checks.
        Reading(95.047, 100, 108.883);
    }
    void cleanup()
    {
        // The window deletes itself later, so the test waits until the instance is gone before the
        // next init opens a new one.
        if (frmSinglePointDataLogging::Instance()) {
            w().close();
            QTRY_VERIFY(!frmSinglePointDataLogging::Instance());
        }
        f().TurnOffMeasurementProcess();
        gbooFFT_WindowShowing = false;
        gbooFlickerRunning = false;
        RunFor(20);
    }

    // --- colour lines and headers ---

    void colourLines_data()
    {
        // Six views times three column choices times with or without the pass column: 36 rows.
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("passColumn");
        QTest::addColumn<QString>("title");
        const QList<QPair<QString, QString>> views{{"opt_xyY", "xy Color"}, {"opt_uvY", "u'v' Color"},
                                                   {"opt_KduvY", "deg Kelvin Color and Intensity Data"},
                                                   {"opt_RGB", "RGB% Color and Intensity Data"},
                                                   {"opt_nm", "nm Color and Intensity Data"},
                                                   {"opt_Lab", ""}};
        const QList<QPair<QString, QString>> columns{
            {"btnShow_xy_and_Y", "%1 Y Intensity Data"}, {"btnShowY_only", " Y Intensity Data"}, {"btnShow_xy_only", "%1 Data"}};
        for (const auto& [view, name] : views)
            for (const auto& [column, title] : columns)
                for (bool pass : {true, false}) {
                    // Views whose name already ends in "Data", or is empty, keep that name as the
                    // title. The others fill the column's pattern, so "xy Color" with xy and Y
                    // gives "xy Color Y Intensity Data".
                    const QString t = name.endsWith("Data") || name.isEmpty() ? name : QString(title).arg(name);
                    QTest::addRow("%s %s %s", qPrintable(view), qPrintable(column), pass ? "P/NP" : "no P/NP")
                        << view << column << pass << t;
                }
    }
    void colourLines()
    {
        QFETCH(QString, view);
        QFETCH(QString, column);
        QFETCH(bool, passColumn);
        QFETCH(QString, title);
        f().findChild<QRadioButton*>(view)->click();
        // Taken again after the view change, so the main window's boxes and labels are in the new
        // view when the line is logged.
        Reading(95.047, 100, 108.883);
        w().findChild<QRadioButton*>(column)->click();
        (passColumn ? w().btnYesShowPass : w().btnNoDoNotShowPass)->click();
        w().TextSN_ForLog->setText("SN-7");
        LogOne();
        const bool xy = column != "btnShowY_only", Y = column != "btnShow_xy_only";
        // The header's headings come from the main window's labels for the chosen columns, and the
        // line's values from the boxes under those labels.
        QString header = "  Date      " + T + "Time    " + T + (passColumn ? "P/NP   " + T : "");
        if (xy)
            header += "  " + f().lblVal1->text() + T + "  " + f().lblVal2->text() + T;
        if (Y)
            header += "  " + f().lblVal3->text() + T;
        header += "       SN#" + T;
        QString line = "3/20/17" + T + "10:11:12" + T + (passColumn ? "Pass" + T : "");
        if (xy)
            line += Shown(0) + T + Shown(1) + T;
        if (Y)
            line += Shown(2) + T;
        line += "SN-7";
        // Exactly two lines: the column header line and the one logged line.
        QCOMPARE(Lines(w().LogLines()), (QStringList{header, line}));
        const QStringList rows = HeaderRows();
        QCOMPARE(rows.size(), 7);
        QCOMPARE(rows[0], " Q Colorimeter : Q-10   " + T);
        QCOMPARE(rows[1], "SN: " + QString(" A0001234") + T + T + "CalFile: Panel A             " + T + T);
        QCOMPARE(rows[2], title.isEmpty() ? QString() : title + T);
        // The pass and no-pass counts row is filled only when the pass column is shown.
        QCOMPARE(rows[6], passColumn ? "Pass: " + T + "1" + T + "NoPass" + T + "0" : QString());
        // One sample logged, and the range box shows the range init gave the head.
        QCOMPARE(w().TextNumberOfSamples->text(), QString("1"));
        QCOMPARE(w().TextRangeIndicator->text(), QString("Range 3 (of 6)"));
        GrabIfAsked();
        // Every field of every line must sit under its heading and be shown whole.
        QCOMPARE(MisplacedFields(), QStringList{});
    }

    void xyY_LineAsShown()
    {
        w().TextSN_ForLog->setText("A1");
        LogOne();
        QCOMPARE(Lines(w().LogLines()),
                 (QStringList{"  Date      \tTime    \tP/NP   \t  x\t  y\t  Y\t       SN#\t",
                              "3/20/17\t10:11:12\tPass\t" + Shown(0) + "\t" + Shown(1) + "\t" + Shown(2) + "\tA1"}));
        // x of the default white: 95.047 / (95.047 + 100 + 108.883) = 0.3127, shown as 0.313 with
        // padding trimmed.
        QVERIFY(Shown(0).startsWith("0.313"));
    }

    void verdictOfTheChosenColumns_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("Y only") << "btnShowY_only" << "Pass";
        QTest::newRow("xy and Y") << "btnShow_xy_and_Y" << "No P";
        QTest::newRow("xy only") << "btnShow_xy_only" << "No P";
    }
    void verdictOfTheChosenColumns()
    {
        QFETCH(QString, column);
        QFETCH(QString, verdict);
        // A reddish light: the verdict depends on which columns are logged.
        Reading(120, 100, 80);   // Y passes, xy fails
        w().findChild<QRadioButton*>(column)->click();
        gbooNewReadingShown = false;   // the verdict of the chosen columns comes with the next reading
        QTRY_VERIFY(gbooNewReadingShown);
        LogOne();
        // The P/NP field is the line's third field. The line writes "No P" where the window's box
        // says "NoPass".
        QCOMPARE(w().LogLines()->line(1).split(T).at(2), verdict);
        QCOMPARE(w().TextPassNoPass->text(), verdict == "Pass" ? QString("Pass") : QString("NoPass"));
    }

    // --- statistics ---

    void colourStatistics()
    {
        // Three lines at Y 100, 50 and 100, all with the same chromaticity.
        LogOne();
        const QString x1 = Shown(0), y1 = Shown(1);
        At(kDay, QTime(10, 11, 20));
        Reading(95.047 / 2, 50, 108.883 / 2);
        LogOne();
        At(kDay, QTime(10, 11, 30));
        Reading(95.047, 100, 108.883);
        // 100 again ties the maximum, and the time kept is still the first line's, 10:11:12.
        LogOne();   // equal to the maximum: the earlier time stays
        QCOMPARE(w().gintSampleCount, 3L);
        const QStringList rows = HeaderRows();
        const double x = QLocale().toDouble(x1.trimmed()), y = QLocale().toDouble(y1.trimmed());
        // x and y are equal on every line, so their minimum time is the first line's. Only Y's
        // minimum, 50, is at 10:11:20.
        QCOMPARE(rows[3], "Min" + T + Regional(x, 3) + T + Regional(y, 3) + T + "50.00" + T + "10:11:12" + T + "10:11:12"
                              + T + "10:11:20");
        QCOMPARE(rows[4], "Max" + T + Regional(x, 3) + T + Regional(y, 3) + T + "100.00" + T + "10:11:12" + T + "10:11:12"
                              + T + "10:11:12");
        // (100 + 50 + 100) / 3 = 83.333.
        QCOMPARE(rows[5], "Ave" + T + Regional(x, 3) + T + Regional(y, 3) + T + "83.333");
        // The half-intensity line is the one counted as no pass.
        QCOMPARE(rows[6], "Pass: " + T + "2" + T + "NoPass" + T + "1");
    }

    // Readings of a thousand and more on every desktop: the statistics are of the values
    // logged, whatever group separators their texts carry.
    void statisticsOfAThousandAndMore_data()
    {
        // Rows of a locale and a Y of a thousand or more.
        AddLocaleAndValueRows("Y");
    }
    void statisticsOfAThousandAndMore()
    {
        QFETCH(QString, locale);
        QFETCH(double, Y);
        // Runs in the row's locale, and the guard sets US English back however the test ends.
        QLocale::setDefault(QLocale(locale));
        const auto back = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); });
        sim().setXYZ(0.95 * Y, Y, 1.08 * Y);
        // The head's numbers hold about 15 bits: the reading is Y to 1 part in 8192.
        QTRY_VERIFY(std::fabs(gdou_cor_Y - Y) <= Y / 8192 && !f().txbVal3->text().isEmpty());
        gbooNewReadingShown = false;
        QTRY_VERIFY(gbooNewReadingShown);
        const double read = gdouDisplayedY;   // cd/m2 here: the reading as shown
        LogOne();
        LogOne();
        // Two lines of the same reading: the minimum, maximum and average of Y all equal the value
        // shown.
        QCOMPARE(w().gdouLogMin[2], read);
        QCOMPARE(w().gdouLogMax[2], read);
        QCOMPARE(w().gdouLogAve[2], read);
        const QStringList rows = HeaderRows();
        // The maximum is shown with two decimals and the average with three, both in the row's
        // locale.
        QCOMPARE(rows[4].section(T, 3, 3), QLocale().toString(read, 'f', 2));
        QCOMPARE(rows[5].section(T, 3, 3), QLocale().toString(read, 'f', 3));
    }

    void tcDuvFirstColumnHasNoDecimals()
    {
        f().opt_KduvY->click();
        Reading(95.047, 100, 108.883);
        // Y only and then xy and Y, so the logged columns are the full set after a change of
        // choice.
        w().btnShowY_only->click();
        w().btnShow_xy_and_Y->click();
        LogOne();
        const QStringList rows = HeaderRows();
        const QString tc = rows[3].split(T).at(1);
        // The temperature as the main window shows it: whole kelvin, no group separator.
        QCOMPARE(tc, f().txbVal1->text().trimmed());
        QVERIFY2(!tc.contains('.') && !tc.contains(','), qPrintable(tc));
        // The average temperature is shown the same way as its minimum.
        QCOMPARE(rows[5].split(T).at(1), tc);
        // The average's third column, the intensity, is written with three decimals.
        QCOMPARE(rows[5].split(T).at(3).split('.').at(1).size(), 3);
    }

    void viewChangeStartsANewHeader()
    {
        LogOne();
        LogOne();
        QCOMPARE(w().gintSampleCount, 2L);
        f().opt_uvY->click();
        Reading(95.047, 100, 108.883);
        LogOne();
        const QStringList lines = Lines(w().LogLines());
        // Header and two lines in xy, then a new header line and one line in u'v'.
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[3], "  Date      \tTime    \tP/NP   \t  u'\t  v'\t  Y\t       SN#\t");
        // The count, and with it the statistics, start again under the new header.
        QCOMPARE(w().gintSampleCount, 1L);
        QCOMPARE(HeaderRows()[2], "u'v' Color Y Intensity Data" + T);
        // Both files hold the same lines, each under its own header block.
        const QByteArray expected = ("Model: \tQ-10   \tSN: \t A0001234\tCalFile: \tPanel A             \t\r\n"
                                     "xy Color Y Intensity Data\t\r\n" + lines.join("\r\n") + "\r\n").toUtf8();
        QCOMPARE(ReadAll(colourFolder() + "/MyData"), expected);
        QCOMPARE(ReadAll(dailyFile(colourFolder())), expected);
        // The status box names both files, with the user's file given by its full path.
        QCOMPARE(w().TextSaveDataToFileMsgBox->text(), "Data Logged to Daily file, and to file '" + colourFolder() + "/MyData'");
        w().grab().save(QDir::tempPath() + "/datalog_lines.png");
    }

    // --- flicker ---

    void flickerLines_data()
    {
        QTest::addColumn<long>("mode");
        QTest::addColumn<int>("sampleSize");
        QTest::addColumn<long>("bin");
        QTest::addColumn<double>("peak");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("peaks");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("value");
        // A bin holds half a sine's amplitude (the other half is at the negative frequency): a
        // bin of 1.63 % of the mean is a 3.26 % amplitude, 6.52 % from peak to peak, the way the
        // head's modulation is given (see flickerFromTheHead).
        QTest::newRow("percent 16 Hz") << 0L << 256 << 17L << 0.0163 << "freq\tpercent\tfreq\tpercent\tfreq\tpercent\tSN#"
                                       << "16Hz\t6.52%\tx Hz\tdim\tx Hz\tdim\t" << "Flicker percent Data" << "6.52";
        // (26 - 1) * 256 / 512 = 12.5 Hz. In dB mode the peak's value is written as it is, with "
        // dB".
        QTest::newRow("dB 12.5 Hz") << 1L << 512 << 26L << -20.5 << "freq\t   dB\tfreq\t   dB\tfreq\t   dB\tSN#"
                                    << "12.5Hz\t-20.50 dB\tx Hz\tdim\tx Hz\tdim\t" << "Flicker dB Data" << "-20.50";
        // Display mode 2 is logged with dB headings and values: bin 33 at 256 samples is 32 Hz.
        QTest::newRow("signal as dB") << 2L << 256 << 33L << -3.0 << "freq\t   dB\tfreq\t   dB\tfreq\t   dB\tSN#"
                                      << "32Hz\t-3.00 dB\tx Hz\tdim\tx Hz\tdim\t" << "Flicker dB Data" << "-3.00";
    }
    void flickerLines()
    {
        QFETCH(long, mode);
        QFETCH(int, sampleSize);
        QFETCH(long, bin);
        QFETCH(double, peak);
        QFETCH(QString, header);
        QFETCH(QString, peaks);
        QFETCH(QString, title);
        QFETCH(QString, value);
        geFFT_DisplayMode = mode;
        gintFlickerSampleSize = sampleSize;
        // With rolloff on, the header names the rolloff type, in the rows and in the file's first
        // line.
        gbooFFT_Rolloff_On = true;
        FlickerFrame(bin, peak);
        // Range 4, shown as "Range 4 (of 6)".
        gintClmtrRange[0] = 4;
        // This count makes both saturation boxes read 100%.
        glngFlickerMaxCount = 62500;
        w().TextSN_ForLog->setText("U9");
        LogOne();
        QCOMPARE(Lines(w().LogLines()),
                 (QStringList{"  Date      \tTime    \tP/NP   \t" + header, "3/20/17\t10:11:12\tPass\t" + peaks + "  U9"}));
        const QStringList rows = HeaderRows();
        QCOMPARE(rows[1], "SN:  A0001234\t\tCalFile: Panel A             \t\tRolloff: " + TellMeCurrentFFT_Rolloff_Type());
        QCOMPARE(rows[2], title + T);
        QCOMPARE(w().TextRangeIndicator->text(), QString("Range 4 (of 6)"));
        QCOMPARE(w().TextPeakRangeSaturation->text(), QString("100%"));
        QCOMPARE(w().TextHistoricalRangeSaturation->text(), QString("100%"));
        const QString unit = mode == 0 ? "% " : mode == 1 ? "dB" : "signal";
        // Worked out the way the window does: (bin - 1) * 256 / sample size, so 26 at 512 gives
        // 12.5.
        const QString freq = QLocale().toString(float((bin - 1) * 256.0 / sampleSize), 'g', 7);
        QCOMPARE(rows[3], "Min" + T + freq + "Hz" + T + value + unit + T + "3/20/17" + T + T + "10:11:12");
        QCOMPARE(rows[4], "Max" + T + freq + "Hz" + T + value + unit + T + "3/20/17" + T + T + "10:11:12");
        // The average row has no frequency, only the value.
        QCOMPARE(rows[5], "Ave" + T + T + value);
        const QByteArray file = ("Model: \tQ-10   \tSN: \t A0001234\tCalFile: \tPanel A             \tRolloff: \t"
                                 + TellMeCurrentFFT_Rolloff_Type() + "\t\r\n" + title + "\t\r\n"
                                 + Lines(w().LogLines()).join("\r\n") + "\r\n").toUtf8();
        // The flicker lines go to the flicker folder's own user file and daily file, with the same
        // content in both.
        QCOMPARE(ReadAll(root() + "/Data Log Flicker/MyData"), file);
        QCOMPARE(ReadAll(dailyFile(root() + "/Data Log Flicker")), file);
        GrabIfAsked();
        QCOMPARE(MisplacedFields(), QStringList{});
    }

    void chosenFileBeforeAnyLineIsTheColourFile()
    {
        // The window has a flicker frame, but the list is empty after the clear.
        FlickerFrame(17, 0.0163);
        w().btnClearData->click();
        dialog->queuePath(root() + "/chosen");
        w().btnSetLogFile->click();
        // The dialog proposes the flicker file with .xls added, yet the chosen path becomes the
        // colour file while the list holds no flicker lines.
        QCOMPARE(dialog->asked().last().proposedPath, root() + "/Data Log Flicker/MyData.xls");
        // ".xls" is added to a name chosen without an extension.
        QCOMPARE(w().gUserDefaultColorExportFile, root() + "/chosen.xls");
        QCOMPARE(w().gUserDefaultFlickerExportFile, root() + "/Data Log Flicker/MyData");
        // Once the list holds a flicker line, the next choice sets the flicker file.
        LogOne();   // now flicker is in the list
        dialog->queuePath(root() + "/flicker.xls");
        w().btnSetLogFile->click();
        QCOMPARE(w().gUserDefaultFlickerExportFile, root() + "/flicker.xls");
    }

    void flickerStatistics()
    {
        geFFT_DisplayMode = 0;
        FlickerFrame(17, 0.0163);
        LogOne();
        At(kDay, QTime(10, 12, 0));
        LogOne();   // equal: the earlier time stays
        At(kDay, QTime(10, 13, 0));
        // A negative percent counts as 0, so the minimum becomes 0 at 10:13:00.
        FlickerFrame(17, -0.01);   // a negative percent counts as 0
        LogOne();
        QCOMPARE(w().gdouLogMin[0], 0.0);
        QVERIFY(std::fabs(w().gdouLogMax[0] - 6.52) < 1e-9);
        const QStringList rows = HeaderRows();
        QCOMPARE(rows[3], "Min\t16Hz\t0.00% \t3/20/17\t\t10:13:00");
        QCOMPARE(rows[4], "Max\t16Hz\t6.52% \t3/20/17\t\t10:11:12");
        // (6.52 + 6.52 + 0) / 3 = 4.3467, shown as 4.35.
        QCOMPARE(rows[5], "Ave\t\t4.35");
    }

    void integratedFlicker_data()
    {
        QTest::addColumn<long>("type");
        QTest::addColumn<int>("averaging");
        QTest::addColumn<bool>("passColumn");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("title");
        // The lines carry the verdict after the time; the header names it there too, so the
        // values stay under their headings.
        const QString base = "Integrated Flicker Values\t\t";
        const QString values = "integrated %\tintegrated %^2\t";
        QTest::newRow("dB, mode 0") << 0L << 0 << true << base + "P/NP   \t" + values << "Integrated Flicker";
        QTest::newRow("dB, mode 0, no P/NP") << 0L << 0 << false << base + values << "Integrated Flicker";
        QTest::newRow("percent, mode 3") << 1L << 3 << true << base + "P/NP   \t" + values + "ave\t^2 ave\tAve Qty"
                                         << "Flicker percent Data";
        QTest::newRow("dB, mode 7, no P/NP") << 0L << 7 << false << base + values + "peak\t^2 peak\tAve Qty"
                                             << "Integrated Flicker";
    }
    void integratedFlicker()
    {
        QFETCH(long, type);
        QFETCH(int, averaging);
        QFETCH(bool, passColumn);
        QFETCH(QString, header);
        QFETCH(QString, title);
        // Type 1 is logged in percent (display mode 0) and type 0 in dB (mode 1). The title
        // follows the same choice.
        geFFT_DisplayMode = type == 1 ? 0 : 1;
        // The integrated list is chosen in place of the peak list.
        giFlickerList = 1;
        giFlickerAveragingMode = averaging;
        (passColumn ? w().btnYesShowPass : w().btnNoDoNotShowPass)->click();
        FlickerFrame(0, 0);   // no peak list: the integrated values are logged at once
        // With averaging on, three more values and a count follow the two integrated ones, and the
        // header gains the matching headings.
        gstrIntegratedFlickerData = averaging > 0 ? "1.25\t2.50\t1.10\t1.30\t4\t" : "1.25\t2.50\t";
        LogOne();
        // The integrated text is copied into the line as it is, then two spaces for the empty
        // serial number.
        const QString line = "3/20/17\t10:11:12\t" + QString(passColumn ? "Pass\t" : "") + gstrIntegratedFlickerData + "  ";
        QCOMPARE(Lines(w().LogLines()), (QStringList{header, line}));
        QCOMPARE(HeaderRows()[2], title + T);
        GrabIfAsked();
        QCOMPARE(MisplacedFields(), QStringList{});
    }

    // --- a full list ---

    void fullColourListStops()
    {
        // Begin logs the column header line and a first line straight away.
        w().btnBeginRecordingSamples->click();
        QCOMPARE(w().LogLines()->count(), 2);
        // Filler lines bring the list to its capacity without logging each one.
        while (w().LogLines()->count() < frmSinglePointDataLogging::kListCapacity)
            w().LogLines()->append("filler");
        const QByteArray before = ReadAll(colourFolder() + "/MyData");
        gbooNewReadingShown = false;
        QTRY_VERIFY(gbooNewReadingShown);   // a reading for the next line
        // The next logging step finds the list full.
        w().PrintMeasurementMaybeResetTimer();
        QCOMPARE(sink->texts(), QStringList{"The List is full. 32,760 items."});
        QCOMPARE(w().LogLines()->count(), frmSinglePointDataLogging::kListCapacity);
        // A full colour list stops the timer and the run, and writes nothing more to the user
        // file.
        QVERIFY(!w().tmrSinglePointDataLoggingTimer->isActive());
        QVERIFY(!w().gbooLoggingRunning);
        QCOMPARE(ReadAll(colourFolder() + "/MyData"), before);
    }

    void fullFlickerListStillWritesBothFiles()
    {
        geFFT_DisplayMode = 0;
        FlickerFrame(17, 0.0163);
        w().btnBeginRecordingSamples->click();
        while (w().LogLines()->count() < frmSinglePointDataLogging::kListCapacity)
            w().LogLines()->append("filler");
        const long samples = w().gintSampleCount;
        At(kDay, QTime(10, 30, 0));
        // A new peak result, so this step has a frame of its own to log.
        ++glngFlickerPeakReports;   // the peak search's next result
        w().PrintMeasurementMaybeResetTimer();
        // A full flicker list gives no message and leaves the run going.
        QVERIFY(sink->texts().isEmpty());
        QCOMPARE(w().LogLines()->count(), frmSinglePointDataLogging::kListCapacity);
        // The line is still counted and written to both files, though the list does not grow.
        QCOMPARE(w().gintSampleCount, samples + 1);
        QVERIFY(w().tmrSinglePointDataLoggingTimer->isActive());
        const QString flickerFolder = root() + "/Data Log Flicker";
        for (const QString& file : {flickerFolder + "/MyData", dailyFile(flickerFolder)})
            QVERIFY2(ReadAll(file).endsWith("3/20/17\t10:30:00\tPass\t16Hz\t6.52%\tx Hz\tdim\tx Hz\tdim\t  \r\n"),
                     qPrintable(file));
    }

    // --- files ---

    void firstLineAfterMidnightStartsANewDailyFile()
    {
        At(kDay, QTime(23, 59, 59));
        LogOne();
        // The first line after midnight is of the next day.
        At(kDay.addDays(1), QTime(0, 0, 1));
        LogOne();
        const QStringList lines = Lines(w().LogLines());
        const QByteArray block = "Model: \tQ-10   \tSN: \t A0001234\tCalFile: \tPanel A             \t\r\n"
                                 "xy Color Y Intensity Data\t\r\n";
        // The first day's file has the header block, the column header line and the first line.
        QCOMPARE(ReadAll(dailyFile(colourFolder())), block + (lines[0] + "\r\n" + lines[1] + "\r\n").toUtf8());
        // The new day's file begins with its own header block, followed by the first line of the
        // new day.
        QCOMPARE(ReadAll(dailyFile(colourFolder(), kDay.addDays(1))), block + (lines[2] + "\r\n").toUtf8());
        QVERIFY(lines[2].startsWith("3/21/17\t00:00:01\t"));
        // The user's file holds every line under one header block.
        QCOMPARE(ReadAll(colourFolder() + "/MyData"), block + (lines.join("\r\n") + "\r\n").toUtf8());
        QVERIFY(QFile::exists(colourFolder() + "/DailyLog/2017_03_21_DailyLog.xls"));
    }

    void unwritableDailyFileStillLogsToTheUserFile()
    {
        QVERIFY(QDir().mkpath(dailyFile(colourFolder())));   // a folder where the file belongs
        LogOne();
        // The message names the daily file and the system's error text for a folder in its place.
        QCOMPARE(sink->texts(), QStringList{"The Daily Log File is not available.\rThe file could not be written to "
                                            + dailyFile(colourFolder()) + ": " + qt_error_string(EISDIR)});
        const QStringList lines = Lines(w().LogLines());
        // The user's file is written all the same.
        QVERIFY(ReadAll(colourFolder() + "/MyData").endsWith((lines.join("\r\n") + "\r\n").toUtf8()));
        // The daily file still owes its column header; the user's file does not.
        QVERIFY(QDir(dailyFile(colourFolder())).removeRecursively());
        sink->clear();
        At(kDay, QTime(10, 20, 0));
        LogOne();
        QVERIFY(sink->texts().isEmpty());
        const QString last = w().LogLines()->last();
        // Once the daily file can be written, it gets the column header it owed before the new
        // line.
        QVERIFY(ReadAll(dailyFile(colourFolder())).endsWith((lines[0] + "\r\n" + last + "\r\n").toUtf8()));
        // The user's file goes on from its first line with no second column header.
        QVERIFY(ReadAll(colourFolder() + "/MyData").endsWith((lines[1] + "\r\n" + last + "\r\n").toUtf8()));
    }

    void unwritableUserFileStillLogsToTheDailyFile()
    {
        // A folder in the place of the user's file.
        QVERIFY(QDir().mkpath(colourFolder() + "/MyData"));
        LogOne();
        QCOMPARE(sink->texts(),
                 QStringList{"The Log File is not available.\rThe file could not be written to " + colourFolder()
                             + "/MyData: " + qt_error_string(EISDIR)});
        QVERIFY(ReadAll(dailyFile(colourFolder())).endsWith((Lines(w().LogLines()).join("\r\n") + "\r\n").toUtf8()));
        // The user's file still owes its column header and the daily file does not.
        QVERIFY(w().gbooNewHeaderForUserFile);
        QVERIFY(!w().gbooNewHeaderForDailyFile);
    }

    void userPaths_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("used");
        QTest::newRow("absolute, new folder") << "%1/elsewhere/deep/Log.xls" << "%1/elsewhere/deep/Log.xls";
        // A doubled separator is reduced to one in the path written to.
        QTest::newRow("doubled separator") << "%1/elsewhere//Log.xls" << "%1/elsewhere/Log.xls";
        // A relative or empty stored path is not used. The line goes to MyFile.xls in the colour
        // folder instead.
        QTest::newRow("relative") << "elsewhere/Log.xls" << "%1/Data Log Color/MyFile.xls";
        QTest::newRow("empty") << "" << "%1/Data Log Color/MyFile.xls";
    }
    void userPaths()
    {
        QFETCH(QString, stored);
        QFETCH(QString, used);
        w().gUserDefaultColorExportFile = stored.contains("%1") ? stored.arg(root()) : stored;
        LogOne();
        const QString file = used.arg(root());
        QVERIFY2(ReadAll(file).endsWith((w().LogLines()->last() + "\r\n").toUtf8()), qPrintable(file));
        // The daily log goes in a DailyLog folder beside the file written to.
        QVERIFY(QFile::exists(dailyFile(QFileInfo(file).absolutePath())));
        // The stored path is left as it was, even when another file was used.
        QCOMPARE(w().gUserDefaultColorExportFile, stored.contains("%1") ? stored.arg(root()) : stored);
    }

    void choosingTheLogFile()
    {
        dialog->queueCancel();
        w().btnSetLogFile->click();
        // Cancel leaves the default file, and the dialog proposes it with .xls added.
        QCOMPARE(dialog->asked().last().proposedPath, colourFolder() + "/MyData.xls");
        QCOMPARE(w().gUserDefaultColorExportFile, colourFolder() + "/MyData");
        dialog->queuePath(root() + "/logs/Run");
        w().btnSetLogFile->click();
        // A chosen name with no extension gets .xls, while .txt is kept as chosen.
        QCOMPARE(w().gUserDefaultColorExportFile, root() + "/logs/Run.xls");
        dialog->queuePath(root() + "/logs/Run.txt");
        w().btnSetLogFile->click();
        QCOMPARE(w().gUserDefaultColorExportFile, root() + "/logs/Run.txt");
        // An existing stored file is proposed as it is.
        QDir().mkpath(root() + "/logs");
        QFile touch(root() + "/logs/Run.txt");
        QVERIFY(touch.open(QIODevice::WriteOnly));
        touch.close();
        dialog->queueCancel();
        w().btnSetLogFile->click();
        // A stored file that exists is proposed under its own name, with nothing added.
        QCOMPARE(dialog->asked().last().proposedPath, root() + "/logs/Run.txt");
        // Choosing the colour file never touches the flicker file.
        QCOMPARE(w().gUserDefaultFlickerExportFile, root() + "/Data Log Flicker/MyData");
        QVERIFY(sink->texts().isEmpty());
    }

    void saveDataToExcel()
    {
        w().btnBeginRecordingSamples->click();
        w().btnStopRecordingSamples->click();
        f().opt_uvY->click();
        Reading(95.047, 100, 108.883);
        // Continue after a view change logs a new column header line, so there are four lines: two
        // headers and two lines.
        w().btnContinueRecordingSamples->click();
        w().btnStopRecordingSamples->click();
        const QStringList lines = Lines(w().LogLines());
        QCOMPARE(lines.size(), 4);
        const qsizetype asked = dialog->asked().size();
        dialog->queueCancel();
        w().mnuExportDataToExcel->trigger();
        QCOMPARE(dialog->asked().size(), asked + 1);
        // A cancelled save writes no list file.
        QVERIFY(QDir(colourFolder()).entryList({"DataLogList*"}).isEmpty());
        dialog->queuePath(root() + "/Saved");
        w().mnuExportDataToExcel->trigger();
        // Saving writes the list's lines alone, with .xls added to the name and no header block.
        QCOMPARE(ReadAll(root() + "/Saved.xls"), (lines.join("\r\n") + "\r\n").toUtf8());
        QVERIFY(sink->texts().isEmpty());
    }

    void exportAppendsTheLastLine()
    {
        LogOne();
        const QByteArray before = ReadAll(colourFolder() + "/MyData");
        w().ExportDataToTabDelimitedExcel();
        // The export appends only the last line to the user's file.
        QCOMPARE(ReadAll(colourFolder() + "/MyData"), before + (w().LogLines()->last() + "\r\n").toUtf8());
    }

    void clearDuringARunStartsANewHeader()
    {
        w().btnBeginRecordingSamples->click();
        LogOne();
        // Begin's header and first line, plus the single line.
        QCOMPARE(w().LogLines()->count(), 3);
        w().btnClearData->click();
        QCOMPARE(w().LogLines()->count(), 0);
        // Clear empties both the list and the header rows.
        QCOMPARE(w().ListBoxDataLogHeader->count(), 0);
        LogOne();
        // The next line starts a new column header and a count of one.
        QCOMPARE(w().LogLines()->count(), 2);
        QVERIFY(w().LogLines()->line(0).startsWith("  Date      "));
        QCOMPARE(w().gintSampleCount, 1L);
        QCOMPARE(HeaderRows()[6], "Pass: " + T + "1" + T + "NoPass" + T + "0");
    }

    void enterInTheSerialNumberLogsALine()
    {
        w().TextSN_ForLog->setText("K-77");
        // Return in the serial number box logs a line ending with that number.
        QTest::keyClick(w().TextSN_ForLog, Qt::Key_Return);
        QCOMPARE(w().LogLines()->count(), 2);
        QVERIFY(w().LogLines()->line(1).endsWith(T + "K-77"));
        QCOMPARE(w().TextSN_ForLog->selectedText(), QString("K-77"));   // typing replaces it
    }

    // --- single readings during a run ---

    void singleReadingDuringAFiveSecondRun()
    {
        // Ticks every 5 s. The test calls the tick by hand and counts each call as one second.
        Choose(w().ComboDataLoggingFrequency, "5 Sec");
        w().btnBeginRecordingSamples->click();
        QCOMPARE(w().LogLines()->count(), 2);
        // A single reading during a run is logged at once.
        w().btnLogSingle_xyY_or_Flicker_Measurement->click();
        QCOMPARE(w().LogLines()->count(), 3);
        // Four ticks pass with no line, and the fifth logs the run's next line.
        for (int tick = 1; tick <= 4; ++tick)
            w().tmrSinglePointDataLoggingTimer_Timer();
        QCOMPARE(w().LogLines()->count(), 3);
        w().tmrSinglePointDataLoggingTimer_Timer();
        QCOMPARE(w().LogLines()->count(), 4);
        // After that line the timer is stopped and the indicator shows stopped.
        QVERIFY(!w().tmrSinglePointDataLoggingTimer->isActive());
        QCOMPARE(w().shpMeasIndicator->fillColor(), frmSinglePointDataLogging::kIndicatorStopped);
    }

    void singleReadingWithFastPauseAndNoReadingLogsNothing()
    {
        Choose(w().ComboDataLoggingFrequency, "fast");
        // Measuring is stopped and the boxes emptied, so there is no reading to log.
        f().TurnOffMeasurementProcess();
        RunFor(50);
        f().txbVal1->clear();
        f().txbVal2->clear();
        f().txbVal3->clear();
        gstrShownFileTexts = {};   // no values beside the boxes either
        w().btnLogSingle_xyY_or_Flicker_Measurement->click();
        // The single reading waits with a 50 ms tick.
        QCOMPARE(w().tmrSinglePointDataLoggingTimer->interval(), 50);
        QVERIFY(w().tmrSinglePointDataLoggingTimer->isActive());
        RunFor(300);   // readings come back, the ticks pass
        // With no reading shown, nothing is logged and only the column header line remains.
        QCOMPARE(w().LogLines()->count(), 1);   // the column header alone
    }

    void fastRunFollowsTheReadings()
    {
        Choose(w().ComboDataLoggingFrequency, "fast");
        w().btnBeginRecordingSamples->click();
        QTRY_VERIFY(w().LogLines()->count() >= 5);
        // The samples box counts every line logged in the fast run.
        QCOMPARE(w().TextNumberOfSamples->text(), QString::number(w().gintSampleCount));
    }

    // --- each line from its own reading ---

    void firstLineCarriesTheReadingsVerdict_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Log Single Measurement") << "btnLogSingle_xyY_or_Flicker_Measurement";
        QTest::newRow("Begin Logging") << "btnBeginRecordingSamples";
    }
    void firstLineCarriesTheReadingsVerdict()
    {
        QFETCH(QString, button);
        // The window is closed while the reading is taken, so only the main window sees it.
        w().close();
        QTRY_VERIFY(!frmSinglePointDataLogging::Instance());
        Reading(95.047, 100, 108.883);   // the default white: Y and xy pass
        // The head stops answering, so no new reading arrives once the window is open again.
        sim().setSilent(true);   // the main window keeps showing it; no reading reaches the window
        RunFor(100);
        QVERIFY(gbooY_Pass && gboo_xy_Pass);
        Open();
        w().findChild<QPushButton*>(button)->click();
        w().btnStopRecordingSamples->click();
        // The line carries the verdict of the reading already shown, without waiting for a new
        // one.
        QVERIFY2(w().LogLines()->count() == 2, qPrintable(Lines(w().LogLines()).join("\n")));
        QCOMPARE(w().LogLines()->line(1).split(T).at(2), QString("Pass"));
        QCOMPARE(HeaderRows()[6], "Pass: " + T + "1" + T + "NoPass" + T + "0");
    }

    // After the link gave up on the head (its one message shown), neither a run nor a single
    // line starts: one message says the head is not hooked up, nothing is logged, the run is
    // not left marked as running.
    void noLineFromAHeadTheLinkGaveUpOn_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<QString>("button");
        for (const char* button : {"btnBeginRecordingSamples", "btnLogSingle_xyY_or_Flicker_Measurement"}) {
            QTest::newRow(qPrintable(QString("silent, ") + button)) << int(SimHead::FailAt::Silent) << QString(button);
            QTest::newRow(qPrintable(QString("error code, ") + button)) << int(SimHead::FailAt::Refuse) << QString(button);
            QTest::newRow(qPrintable(QString("vanished, ") + button)) << int(SimHead::FailAt::Vanish) << QString(button);
            QTest::newRow(qPrintable(QString("garbage, ") + button)) << int(SimHead::FailAt::Garbage) << QString(button);
        }
    }
    void noLineFromAHeadTheLinkGaveUpOn()
    {
        QFETCH(int, how);
        QFETCH(QString, button);
        // Two OKs: one for the link's message and one for the message the button brings.
        sink->queue(vbOK);   // each message taken as read (Cancel would ask for the details)
        sink->queue(vbOK);
        // The port setting names the simulated head, as the program stores it.
        head->settings().values["Ports/Comm1"] = sim().devicePath();   // as the program keeps it
        // The head fails at its first reading command, in the row's way.
        sim().failAtCommand("N5", 1, SimHead::FailAt(how));
        // Long enough for the link to try again and give up.
        QTRY_VERIFY_WITH_TIMEOUT(sink->count() >= 1, 40000);
        RunFor(500);
        // The link gives up with a single message.
        QVERIFY2(sink->count() == 1, qPrintable(sink->texts().join(" | ")));
        const int lines = w().LogLines()->count();
        w().findChild<QPushButton*>(button)->click();
        RunFor(1500);
        QVERIFY2(sink->count() == 2, qPrintable(sink->texts().join(" | ")));
        // A vanished head is told as not responding. The other three ways are told as not hooked
        // up.
        const QString told = how == int(SimHead::FailAt::Vanish) ? "not responding" : "not hooked up";
        QVERIFY2(sink->texts().last().contains(told), qPrintable(sink->texts().last()));
        QCOMPARE(w().LogLines()->count(), lines);
        QVERIFY(!w().gbooLoggingRunning);
        QVERIFY(!w().gbooLogSinglePending);
        QVERIFY(!w().tmrSinglePointDataLoggingTimer->isActive());
        // The indicator is not left showing a run.
        QVERIFY(w().shpMeasIndicator->fillColor() != frmSinglePointDataLogging::kIndicatorRunning);
    }

    void rangeLockWritesNoStaleColourLines()
    {
        QList<SimReading> script;
        // Every reading has its own Y, so a stale reading logged twice shows as a repeated Y.
        for (int i = 0; i < 2000; ++i) {
            const double Y = 10.0 + 0.1 * i;
            script.append({0.95047 * Y, Y, 1.08883 * Y});
        }
        sim().setReadingScript(script);
        Choose(w().ComboDataLoggingFrequency, "1 Sec");
        w().btnBeginRecordingSamples->click();
        QTRY_VERIFY_WITH_TIMEOUT(w().LogLines()->count() >= 4, 10000);
        w().btnAutoRangeOff->click();   // "Lock Present Range"
        // Locking the range sends two J7 commands.
        QTRY_COMPARE(CountOf(sim().commands(), "J7"), 2);
        const int atLock = w().LogLines()->count();
        const int readingsAtLock = sim().scriptReadingsTaken();
        const int autoRangesAtLock = CountOf(sim().commands(), "J8");
        // The range change stopped measuring; the run takes it up again and goes on logging.
        QTRY_VERIFY_WITH_TIMEOUT(sim().scriptReadingsTaken() > readingsAtLock, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(w().LogLines()->count() >= atLock + 2, 5000);
        QVERIFY(w().gbooLoggingRunning);
        // No J8 follows the lock: the range stays locked.
        QCOMPARE(CountOf(sim().commands(), "J8"), autoRangesAtLock);   // the locked range stays locked
        // No reading is logged twice.
        QStringList Ys;
        for (const QString& line : Lines(w().LogLines()).mid(1))
            Ys << line.split(T).at(5);
        QCOMPARE(QSet<QString>(Ys.begin(), Ys.end()).size(), Ys.size());
    }

    void rangeLockWritesNoStaleFlickerLines()
    {
        StartFlickerFromTheHead({{30, 0.25}});
        Choose(w().ComboDataLoggingFrequency, "1 Sec");
        w().btnBeginRecordingSamples->click();
        QTRY_VERIFY_WITH_TIMEOUT(w().LogLines()->count() >= 3, 10000);
        w().btnAutoRangeOff->click();   // "Lock Present Range"
        // The light changes to 5% after the lock, so any lines logged after measuring restarts
        // must show the new light.
        sim().setFlickerWaveform(20000, {{30, 0.05}});
        QTRY_VERIFY(!sim().isStreamingFlicker());
        const int atLock = w().LogLines()->count();
        // The run takes measuring up again: the lines after the lock are of the new light.
        QTRY_VERIFY_WITH_TIMEOUT(sim().isStreamingFlicker(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(w().LogLines()->count() >= atLock + 3, 8000);
        QVERIFY(w().gbooLoggingRunning);
        // Field 4 is the first peak's percent, with its % sign chopped.
        auto percentOf = [](const QString& line) { return QLocale().toDouble(line.split(T).at(4).chopped(1)); };
        QVERIFY2(std::fabs(percentOf(w().LogLines()->last()) - 5) < 0.1, qPrintable(w().LogLines()->last()));
    }

    // The "Signal" view lists no peaks: a run measures in dB again and logs the light of now,
    // never the peaks the view before it left behind.
    void signalViewRunLogsInDecibels()
    {
        StartFlickerFromTheHead({{30, 0.25}});
        f().btnSignal->click();
        // The signal view is display mode 2.
        QCOMPARE(geFFT_DisplayMode, 2L);
        sim().setFlickerWaveform(20000, {{50, 0.10}});
        const int frames = sim().flickerFramesSent();
        // Three more frames, drawn only as the signal.
        QTRY_VERIFY_WITH_TIMEOUT(sim().flickerFramesSent() >= frames + 3, 5000);   // drawn as the signal only
        Choose(w().ComboDataLoggingFrequency, "1 Sec");
        w().btnBeginRecordingSamples->click();
        QTRY_VERIFY_WITH_TIMEOUT(w().LogLines()->count() >= 4, 10000);
        QVERIFY(w().gbooLoggingRunning);
        QCOMPARE(sink->count(), 0);
        // The run switches measuring to dB, mode 1.
        QCOMPARE(geFFT_DisplayMode, 1L);
        const QStringList lines = Lines(w().LogLines());
        QVERIFY2(lines[0].contains("   dB"), qPrintable(lines[0]));
        for (const QString& line : lines.mid(1)) {
            const QStringList fields = line.split(T);
            // Each line's first peak is the new light's 50 Hz, in dB.
            QVERIFY2(fields[3] == "50Hz" && fields[4].endsWith(" dB"), qPrintable(lines.join("\n")));
        }
        w().btnStopRecordingSamples->click();
        QVERIFY(!w().gbooLoggingRunning);
    }

    void fastFlickerRunLogsEachResultOnce()
    {
        StartFlickerFromTheHead({{50, 0.10}, {30, 0.03}});
        Choose(w().ComboDataLoggingFrequency, "fast");
        // A 10 s run, after which the run ends by itself.
        Choose(w().ComboDataLoggingTime, "10 Sec");
        const int framesBefore = sim().flickerFramesSent();
        w().btnBeginRecordingSamples->click();
        QTRY_VERIFY_WITH_TIMEOUT(!w().gbooLoggingRunning, 20000);
        const int frames = sim().flickerFramesSent() - framesBefore;
        const QStringList lines = Lines(w().LogLines()).mid(1);
        // 10 s at an eighth of a second: about 80 lines, one for each frame the head sent.
        QVERIFY2(lines.size() >= 76 && lines.size() <= 80, qPrintable(QString::number(lines.size())));
        // (A frame or two may be on its way at either end.)
        QVERIFY2(std::abs(frames - int(lines.size())) <= 4, qPrintable(QString::number(frames)));
        for (const QString& line : lines) {
            const QStringList fields = line.split(T);
            QCOMPARE(fields[3], QString("50Hz"));
            QVERIFY2(std::fabs(QLocale().toDouble(fields[4].chopped(1)) - 10) < 0.1, qPrintable(line));
            QCOMPARE(fields[5], QString("30Hz"));
            QVERIFY2(std::fabs(QLocale().toDouble(fields[6].chopped(1)) - 3) < 0.1, qPrintable(line));
        }
    }

    void flickerVerdictWithTheDisplayOff()
    {
        // The flicker limit and modes are put back however the test ends.
        const auto restore = qScopeGuard([limit = gdouMaxFlickerValue, percent = gbooMaxFlickerPercentMode] {
            gdouMaxFlickerValue = limit;
            gbooMaxFlickerPercentMode = percent;
            gbooShowFlickerOKNoPass = true;
        });
        // A limit of 10 percent.
        gdouMaxFlickerValue = 10;
        gbooMaxFlickerPercentMode = true;
        gbooShowFlickerOKNoPass = true;
        StartFlickerFromTheHead({{30, 0.25}});
        Choose(w().ComboDataLoggingFrequency, "1 Sec");
        w().btnBeginRecordingSamples->click();
        QTRY_VERIFY_WITH_TIMEOUT(w().LogLines()->count() >= 2, 10000);
        // The verdict display is turned off during the run, and the light changes from 25% to 5%.
        gbooShowFlickerOKNoPass = false;
        sim().setFlickerWaveform(20000, {{30, 0.05}});
        auto percentOf = [](const QString& line) { return QLocale().toDouble(line.split(T).at(4).chopped(1)); };
        QTRY_VERIFY_WITH_TIMEOUT(std::fabs(percentOf(w().LogLines()->last()) - 5) < 0.1, 15000);
        w().btnStopRecordingSamples->click();
        const QStringList lines = Lines(w().LogLines()).mid(1);
        // The first line is of the 25% light.
        QVERIFY(std::fabs(percentOf(lines.first()) - 25) < 0.1);
        // Each line judged against the 10 % limit by its own percent.
        for (const QString& line : lines)
            QCOMPARE(line.split(T).at(2), percentOf(line) <= 10 ? QString("Pass") : QString("No P"));
    }

    // Flicker from the head's stream: 20 % at 50 Hz and 5 % at 30 Hz.
    void flickerFromTheHead()
    {
        StartFlickerFromTheHead({{50, 0.20}, {30, 0.05}});
        // Hold stops the head's stream, so the flicker view keeps its last frame.
        f().btnHold->click();
        QTRY_VERIFY(!sim().isStreamingFlicker());
        RunFor(200);
        QVERIFY(gbooFFT_WindowShowing);
        w().TextSN_ForLog->setText("F1");
        LogOne();
        const QStringList lines = Lines(w().LogLines());
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], "  Date      \tTime    \tP/NP   \tfreq\tpercent\tfreq\tpercent\tfreq\tpercent\tSN#");
        const QStringList fields = lines[1].split(T);
        // Ten fields: date, time, P/NP, three frequency and value pairs, and the serial number.
        QCOMPARE(fields.size(), 10);
        QCOMPARE(fields[3], QString("50Hz"));
        QCOMPARE(fields[5], QString("30Hz"));
        QVERIFY2(std::fabs(QLocale().toDouble(fields[4].chopped(1)) - 20) < 0.1 && fields[4].endsWith('%'), qPrintable(fields[4]));
        QVERIFY2(std::fabs(QLocale().toDouble(fields[6].chopped(1)) - 5) < 0.1, qPrintable(fields[6]));
        QCOMPARE(fields[7], QString("x Hz"));
        QCOMPARE(fields[8], QString("dim"));
        QCOMPARE(fields[9], QString("  F1"));
        QCOMPARE(HeaderRows()[2], "Flicker percent Data" + T);
        // The line also reaches the flicker folder's daily file.
        QVERIFY(ReadAll(dailyFile(root() + "/Data Log Flicker")).endsWith((lines[1] + "\r\n").toUtf8()));
        // Measuring is stopped and the test waits until the stream is off before the test ends.
        f().TurnOffMeasurementProcess();
        QTRY_VERIFY(!sim().isStreamingFlicker());
    }
};

QTEST_MAIN(TestDataLogging)
#include "tst_datalogging.moc"
