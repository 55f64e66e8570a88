// The program's own files with numbers, each written through its window's routine on the
// plain, American, German and French desktops: values of a thousand and more and user texts
// outside Latin-1 read back the same, and each line has the same fields on every desktop.
// The numbers are read as the file's layout holds them (the desktop's decimal mark, or "."
// where the layout says so), never with a group mark.
#include "calfiles/frmFactoryBlackAndRangeCal.h"
#include "calmake/FormCalFileMakeGeneral.h"
#include "calmake/modPR650Scan.h"
#include "colour/modKelvin_calcs.h"
#include "factory/ClockedInstruments.h"
#include "factory/FormCalHeaterControl.h"
#include "factory/LogRoutineARecords.h"
#include "flicker/modFFT_run.h"
#include "gamma/frmMeasGamma.h"
#include "gamma/modGammaSettings.h"
#include "gamma/modGammaStepData.h"
#include "link/FormMyMessageBox.h"
#include "link/modCommCode.h"
#include "link/modParse_xyy.h"
#include "link/modPublicVariables.h"
#include "logging/frmSinglePointDataLogging.h"
#include "logging/frmTestQ1.h"
#include "logging/frmTestQ2.h"
#include "logging/frmz_LongStability.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "patterns/frmMeasPanel.h"
#include "platform/Clock.h"
#include "platform/FileDialog.h"
#include "platform/MessageSink.h"
#include "platform/TimeSeam.h"
#include "sim/SimHead.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <memory>
#include <optional>

namespace {
// Every writer and setup step reaches the main window through this, so the state one row leaves in
// it, such as the white spec or the display mode, is what the next row starts from unless init
// resets it.
afrmMain& f() { return MainForm(); }

// The reading the head gives: x 0.3127, y 0.3290, Y 1234.5 cd/m2.
constexpr double kx = 0.3127, ky = 0.329, kY = 1234.5;
// X and Z come from x, y and Y as X = x / y * Y and Z = (1 - x - y) / y * Y, so the writers that
// print XYZ can be checked against the same reading: X = 0.3127 / 0.329 * 1234.5 ≈ 1173.34 and Z =
// 0.3583 / 0.329 * 1234.5 ≈ 1344.44.
constexpr double kX = kx / ky * kY, kZ = (1 - kx - ky) / ky * kY;

// Texts a user types that Latin-1 cannot hold.
const QString kSerial = QString::fromUtf8("日本-7");
// These are compared character for character after Lines decodes the file as UTF-8, so a writer
// that stores them in any narrower encoding fails the comparison on every desktop.
const QString kCalName = QString::fromUtf8("校正 Ü-1");
const QString kNote = QString::fromUtf8("試験 ŒŸ");
const QString kPlace = QString::fromUtf8("東京");

// Desktop: the desktop's decimal mark, no group mark; Point: "."; Grouped: as the desktop
// writes numbers for people, its own group mark among the digits.
enum class Form { Desktop, Point, Grouped };

// Both line endings count as breaks, so files written with CRLF and with LF split alike. Only one
// trailing empty element is dropped: "a\r\nb\r\n" gives ["a", "b"], but "a\r\n\r\n" keeps ["a",
// ""], and that kept empty line counts as one field in Fields and CommaFields.
QStringList Lines(const QString& path)
{
    QStringList lines = QString::fromUtf8(ReadFileBytes(path)).split(QRegularExpression("\r\n|\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A number as the file holds it, with no group mark: in the desktop's form or with "."; a
// leading mark without its zero is read as after a zero.
std::optional<double> Number(QString text, Form form)
{
    // Desktop and Grouped read with the default locale, which filesReadBackOnEveryDesktop sets for
    // each row; Point always reads with the C locale.
    QLocale l = form == Form::Point ? QLocale::c() : QLocale();
    // With RejectGroupSeparator, "1,234.5" on en_US fails to parse, so a writer that groups digits
    // fails every Desktop and Point check. Grouped drops the option, so de_DE's "1.234,50" reads
    // as 1234.5.
    l.setNumberOptions(form == Form::Grouped ? QLocale::NumberOptions{} : QLocale::RejectGroupSeparator);
    text = text.trimmed();
    // ".5" becomes "0.5", and on de_DE ",5" becomes "0,5", using whichever mark the chosen locale
    // has.
    if (text.startsWith(l.decimalPoint()))
        text.prepend('0');
    bool ok = false;
    const double v = l.toDouble(text, &ok);
    // A field that does not parse gives no value, so Near fails instead of comparing against 0.
    return ok ? std::optional<double>(v) : std::nullopt;
}

// The field reads as the value, shown to the decimals given; a reading that came from the
// head may differ by what its number format holds.
bool Near(const QString& field, double value, int decimals, Form form, bool fromHead)
{
    const std::optional<double> v = Number(field, form);
    // The tolerance is one and a half units of the last decimal shown, plus 4e-5 of the value for
    // head readings. For kY to 2 decimals from the head this is 0.015 + 1234.5 * 4e-5 ≈ 0.064; for
    // kx to 4 decimals it is 0.00015 + 0.0000125.
    const double tolerance = 1.5 * std::pow(10.0, -decimals) + (fromHead ? std::fabs(value) * 4e-5 : 0);
    return v && std::fabs(*v - value) <= tolerance;
}

// QVERIFY2 returns from the enclosing function on failure, so these macros only compile inside
// void functions. That is why each writer, which returns its field counts, wraps its checks in a
// lambda it calls at once. The message shows the field as read and the expected value to six
// decimals.
#define EXPECT_NUMBER(field, value, decimals, form)                                                                    \
    QVERIFY2(Near(field, value, decimals, form, false), qPrintable(QString("\"%1\" for %2").arg(field).arg(double(value), 0, 'f', 6)))
// Always read in the desktop's form, with the extra relative tolerance that head readings get in
// Near.
#define EXPECT_READING(field, value, decimals)                                                                         \
    QVERIFY2(Near(field, value, decimals, Form::Desktop, true),                                                        \
             qPrintable(QString("\"%1\" for %2").arg(field).arg(double(value), 0, 'f', 6)))
} // namespace

// One object runs all 52 rows. The head, the message sink, the file dialog and the forms are made
// once in initTestCase and live across rows. Each row gets a fresh folder in init and, through its
// writer, one list of field counts.
class TestWritersOnDesktops : public QObject {
    Q_OBJECT
    HeadOnComm1* head = nullptr;
    // Collects what the program would have shown the user; after each writer the list must be
    // empty.
    ScriptedMessageSink* sink = nullptr;
    // Answers the program's file dialogs in order. A path must be queued before the click that
    // opens a dialog.
    ScriptedFileDialog* dialog = nullptr;
    // Replaced in each init. The QTemporaryDir it held removes its folder as it is destroyed, so
    // no row reads another row's files.
    std::unique_ptr<QTemporaryDir> root;
    // The forms are kept for the whole case and reset in cleanupTestCase before the head, sink and
    // dialog are deleted.
    std::unique_ptr<frmTestQ1> q1;
    std::unique_ptr<frmTestQ2> q2;
    std::unique_ptr<frmMeasGamma> gamma;
    std::unique_ptr<frmMeasPanel> panel;
    // The field counts of each writer's lines on the first desktop it ran on.
    QMap<QString, QList<int>> fieldsOfWriter;

    // Valid only after init has made root.
    QString Root() const { return root->path(); }
    // Counts tab-separated fields. A line with no tab, even an empty one, counts as 1.
    static int Fields(const QString& line) { return int(line.split('\t').size()); }
    // The same count for logs whose fields are separated by commas.
    static QList<int> CommaFields(const QStringList& lines)
    {
        QList<int> counts;
        for (const QString& line : lines)
            counts << int(line.split(',').size());
        return counts;
    }

    // The head's reading, shown by the main window as a live one.
    void ShowReading()
    {
        // Sets the simulated head's reading, and triggers a single measurement only when the main
        // window is not already measuring continuously.
        head->sim().setXYZ(kX, kY, kZ);
        if (!gbooContinuousMeasure)
            f().RunMeasure();
        // Waits until the corrected Y is within 0.1 of the set value and the third value box shows
        // text.
        QTRY_VERIFY(std::fabs(gdou_cor_Y - kY) < 0.1 && !f().txbVal3->text().isEmpty());
        // Clearing the flag and waiting for it again means the writer that follows works from a
        // reading shown after the new values were in place.
        gbooNewReadingShown = false;
        QTRY_VERIFY(gbooNewReadingShown);
    }

    // ---- the writers: each writes its file on the desktop set and checks what it reads back ----

    QList<int> ColourDataFile()
    {
        // The queued path answers the save dialog opened by the menu handler, so it must come
        // first.
        ShowReading();
        const QString path = Root() + "/Main Form Color Data/run.xls";
        dialog->queuePath(path);
        f().mnuSaveMainFormData_Click();
        const QStringList lines = Lines(path);
        // A check failing inside the lambda only leaves the lambda. The writer still returns its
        // counts, and filesReadBackOnEveryDesktop stops on currentTestFailed.
        [&] {
            QCOMPARE(lines.size(), 2);
            const QStringList fields = lines[1].split('\t');
            QCOMPARE(fields.size(), 6);
            EXPECT_READING(fields[3], kx, 4);
            EXPECT_READING(fields[4], ky, 4);
            EXPECT_READING(fields[5], kY, 2);
        }();
        // value() gives an empty line for a missing index, so a short or missing file yields
        // counts of 1 instead of an out-of-range access.
        return {Fields(lines.value(0)), Fields(lines.value(1))};
    }

    QList<int> DataAndDailyLogs()
    {
        ShowReading();
        frmSinglePointDataLogging::Show();
        // Show creates the window, and Instance returns that same window; cleanup closes it and
        // waits for Instance to return null.
        frmSinglePointDataLogging& log = *frmSinglePointDataLogging::Instance();
        log.btnNoDoNotShowPass->click();
        log.btnShow_xy_and_Y->click();
        // The serial number is typed before the log click so that it ends the logged line, which
        // is what the wait below looks for.
        log.TextSN_ForLog->setText(kSerial);
        log.btnLogSingle_xyY_or_Flicker_Measurement->click();
        const QString user = log.UserLogFilePath();
        // The daily log's name depends on the date from CurrentDateTime, which is pinned by the
        // fixed clock set in initTestCase, so both runs of a row resolve the same file.
        const QString daily = frmSinglePointDataLogging::DailyLogFilePath(user, CurrentDateTime().date());
        QList<int> counts;
        for (const QString& path : {user, daily}) {
            // Each file gets up to ten seconds to gain a last line ending with the serial number.
            [&] { QTRY_VERIFY_WITH_TIMEOUT(!Lines(path).isEmpty() && Lines(path).last().endsWith(kSerial), 10000); }();
            const QStringList lines = Lines(path);
            const QStringList fields = lines.last().split('\t');
            [&] {
                QCOMPARE(fields.size(), 6);   // date, time, x, y, Y, serial number
                EXPECT_READING(fields[2], kx, 4);
                EXPECT_READING(fields[3], ky, 4);
                EXPECT_READING(fields[4], kY, 2);
                QCOMPARE(fields[5], kSerial);
            }();
            // The counts of the user log come first, then the daily log's, so the comparison
            // across desktops covers both files in that order.
            for (const QString& line : lines)
                counts << Fields(line);
        }
        return counts;
    }

    QList<int> DeltaEFile()
    {
        // Every row gets the same white patch, so the first patch line can be checked against the
        // reading whichever row the writer takes.
        for (auto& row : panel->gdou_RGBxyY_ForDeltaE_test)
            row = {255, 255, 255, kx, ky, kY};
        const QString path = Root() + "/deltaE.xls";
        [&] { QVERIFY(panel->StoreDeltaE_Data(path)); }();
        const QStringList lines = Lines(path);
        QList<int> counts;
        for (const QString& line : lines)
            counts << Fields(line);
        // The first line starting "1-" is the patch line. If none exists, value(0) is empty and
        // patch has one field, failing the size check.
        const QStringList patch = lines.filter(QRegularExpression("^1-")).value(0).split('\t');
        [&] {
            QCOMPARE(patch.size(), 10);
            EXPECT_NUMBER(patch[1], kX, 3, Form::Desktop);
            EXPECT_NUMBER(patch[2], kY, 3, Form::Desktop);
            EXPECT_NUMBER(patch[3], kZ, 3, Form::Desktop);
            EXPECT_NUMBER(patch[5], kx, 4, Form::Desktop);
            EXPECT_NUMBER(patch[6], ky, 4, Form::Desktop);
            EXPECT_NUMBER(patch[7], kY, 2, Form::Desktop);
        }();
        return counts;
    }

    QList<int> GammaLog()
    {
        // Globals set so the gamma list and file hold a single step at index 7 of an 8-step run,
        // with x and y given only for the first colour.
        geGammaTestMode = 0;
        glngGammaStepsInData = 8;
        gbooShowRGBpercentInGammaList = false;
        gbooPrintTc_duvInGammaData = false;
        geGammaDataxy_uv_mode = 0;
        gGammaVidCnt[7] = 255;
        for (auto& colour : gYGammaVal)
            colour[7] = kY;
        g_x_or_u_GammaVal[0][7] = kx;
        g_y_or_v_GammaVal[0][7] = ky;
        gamma->strUserGraphNotes = kNote;
        gstrGammaCalFileName = kCalName;
        gamma->lstGammaData->clear();
        // The list is cleared and refilled with a title line and the line StringTogetherPrintData
        // builds for colour 0, step 7.
        gamma->lstGammaData->addItem("Gamma data log");
        gamma->lstGammaData->addItem(gamma->StringTogetherPrintData(0, 7));
        const QString path = Root() + "/GammaData.txt";
        gamma->StoreGammaDataToTabDelimitedFile(path);
        const QStringList lines = Lines(path);
        // Split on runs of whitespace, so padded columns still count as four. On an empty file,
        // value(-1) gives an empty line and no columns.
        const QStringList columns = lines.value(lines.size() - 1).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        [&] {
            QCOMPARE(lines.size(), 5);
            QVERIFY2(lines[1].endsWith("Notes: " + kNote), qPrintable(lines[1]));
            QVERIFY2(lines[3].endsWith(kCalName), qPrintable(lines[3]));
            QCOMPARE(columns.size(), 4);   // level, x, y, Y
            QCOMPARE(columns[0], QString("255"));
            EXPECT_NUMBER(columns[1], kx, 3, Form::Desktop);
            EXPECT_NUMBER(columns[2], ky, 3, Form::Desktop);
            EXPECT_NUMBER(columns[3], kY, 2, Form::Desktop);
        }();
        // Only the last line's column count is compared across desktops.
        return {int(columns.size())};
    }

    QList<int> TemporaryWhite()
    {
        // Typed as a user types, so the window takes the boxes as edited.
        f().btnUnlockWhiteForEdit->click();
        // The texts use "." on every desktop, and the checks below read them back in the Point
        // form.
        for (const auto& [box, text] : {std::pair{f().TextWhiteSpec1, "0.3127"}, std::pair{f().TextWhiteSpec2, "0.329"},
                                        std::pair{f().TextWhiteSpec3, "1500"}}) {
            // Selecting all first makes the typing replace what the box held.
            box->selectAll();
            QTest::keyClicks(box, text);
        }
        QDir().mkpath(Root() + "/TempWhiteFiles");
        // The file name is made from kNote, so the path itself holds characters outside Latin-1.
        const QString path = Root() + "/TempWhiteFiles/" + kNote + ".txt";
        dialog->queuePath(path);
        f().btnSaveTempWhiteToFile->click();
        const QStringList lines = Lines(path);
        const QStringList fields = lines.value(0).split('\t');
        // Field k is trimmed and cut at its first space, dropping any text that follows the
        // number.
        const auto number = [&fields](int k) { return fields.value(k).trimmed().section(' ', 0, 0); };
        [&] {
            QCOMPARE(lines.size(), 1);
            QCOMPARE(fields.size(), 7);
            QCOMPARE(fields[0], kNote);
            EXPECT_NUMBER(number(1), 0.3127, 4, Form::Point);
            EXPECT_NUMBER(number(2), 0.329, 4, Form::Point);
            EXPECT_NUMBER(number(3), 1500, 4, Form::Point);
        }();
        return {int(fields.size())};
    }

    QList<int> StabilityExport()
    {
        // The instance shown in initTestCase.
        frmz_LongStability& s = *frmz_LongStability::Instance();
        s.txtSN->setText(kSerial);
        // A run of three readings at eight a second, the second 12.345 times the first.
        s.intSamplesPerSecond = 8;
        s.douTestSecondsLong = 80;
        s.douTestIntervalTime = 5;
        // The head is silenced while the run starts and stops, and given its voice back before the
        // file is written.
        head->sim().setSilent(true);
        s.StartLongStabilityTest();
        f().TurnOffMeasurementProcess();
        gbooLongStabilityTestRunning = true;   // only the readings given here are the run's
        // Each call takes the Y held in the global at that moment, so each reading must be set
        // just before its call.
        for (double Y : {100.0, 1234.5, 100.0}) {
            gdou_cor_Y = Y;
            gintErrByte = 48;
            frmz_LongStability::UpdateLongTimeDataView();
        }
        s.StopLongStabilityTest();
        head->sim().setSilent(false);
        const QString path = Root() + "/Stability.xls";
        s.WriteIntensityDataFile(path);
        const QStringList lines = Lines(path);
        [&] {
            QCOMPARE(lines.size(), 4);
            QVERIFY2(lines[0].endsWith("for   " + kSerial), qPrintable(lines[0]));
            // Grouped for people on the desktops that group; the mark is held, not a "?".
            QVERIFY2(!lines[2].contains('?'), qPrintable(lines[2]));
            // Grouped form: on en_US "1,234.50" reads as 1234.5, and on C, where there is no group
            // mark, the plain number reads.
            EXPECT_NUMBER(lines[1], 100, 2, Form::Grouped);
            EXPECT_NUMBER(lines[2], 1234.5, 2, Form::Grouped);
        }();
        QList<int> counts;
        for (const QString& line : lines)
            counts << Fields(line);
        return counts;
    }

    QList<int> TestQ1Store()
    {
        // Zeroing every row first keeps values from an earlier row out of the file.
        for (auto& row : q1->douMinTestArray)
            row.fill(0);
        const double values[] = {1234.5, kx, 0.3131, ky, 0.3288, kY, 1240.25};
        // Row 1, columns 1 to 7, come out as fields 0 to 6 of the second line: column c lands in
        // field c - 1.
        for (int c = 1; c <= 7; ++c)
            q1->douMinTestArray[1][size_t(c)] = values[c - 1];
        const QString path = Root() + "/MinTest.xls";
        q1->WriteMinTestFile(path);
        const QStringList lines = Lines(path);
        const QStringList fields = lines.value(1).split('\t');
        [&] {
            // The file has one line per row plus one more, and one field per column plus one more.
            QCOMPARE(lines.size(), frmTestQ1::kRows + 1);
            QCOMPARE(fields.size(), frmTestQ1::kColumns + 1);
            for (int c = 1; c <= 7; ++c)
                EXPECT_NUMBER(fields[c - 1], values[c - 1], 6, Form::Desktop);
        }();
        return {Fields(lines.value(0)), int(fields.size())};
    }

    QList<int> TestQ2Store()
    {
        // Resets the whole array to zeros before the first cycle is filled.
        q2->douCycleArray = {};
        for (int k = 0; k < frmTestQ2::kReadings; ++k)
            q2->douCycleArray[0][size_t(k)] = {100, 0, double(k), kx, 0.3131, ky, 0.3288, kY, 1240.25, 0};
        const QString path = Root() + "/MinTest2.xls";
        q2->WriteMinTest2File(path);
        const QStringList lines = Lines(path);
        // The third line is the first reading's line; its fields 3, 4, 7 and 8 hold the values
        // placed at the same positions in each reading.
        const QStringList base = lines.value(2).split('\t');
        [&] {
            QCOMPARE(lines.size(), 4 + frmTestQ2::kReadings);
            QCOMPARE(base.size(), 10);
            EXPECT_NUMBER(base[3], kx, 4, Form::Desktop);
            EXPECT_NUMBER(base[4], 0.3131, 4, Form::Desktop);
            EXPECT_NUMBER(base[7], kY, 4, Form::Desktop);
            EXPECT_NUMBER(base[8], 1240.25, 4, Form::Desktop);
        }();
        QList<int> counts;
        for (const QString& line : lines)
            counts << Fields(line);
        return counts;
    }

    QList<int> QcRecord()
    {
        // The shared instance, so its boxes and arrays keep what earlier rows set unless set here.
        FormCalFileMakeGeneral& w = FormCalFileMakeGeneralInstance();
        w.textSetupCalLocation->setText(kPlace);
        gstrCalFileName = kCalName;
        gRef = {0, 64, 33, 3, 30, 60, 10, 15, 6, 79, kX, kY, kZ};
        w.douMeas_xyY = {0, 0.6420, 0.3270, 33.66, 0.3000, 0.6021, 61.30, 0.1480, 0.0600, 5.88, 0.3137, 0.3280, 1240.25};
        // Cleared so that the record holds only the values given here.
        w.douStashMeas_xyY = {};
        w.douStashRefXYZ = {};
        const QString path = Root() + "/unit.xls";
        w.StoringTabDelimitedData(path);
        const QStringList lines = Lines(path);
        // indexOf returns -1 when no line starts "White", making the Y line index 1; the check
        // white > 0 then fails before the Y values are taken at face value.
        const qsizetype white = lines.indexOf(QRegularExpression("^White\t.*"));
        const QStringList Y = lines.value(white + 2).split('\t');
        [&] {
            QVERIFY(white > 0);
            // Matched as a substring of any line, with the tabs on both sides, so the text must
            // stand as a whole field.
            QVERIFY2(!lines.filter("\tCal Location\t" + kPlace + "\t").isEmpty(), qPrintable(lines.join('\n')));
            QVERIFY2(!lines.filter("\t" + kCalName + "\t").isEmpty(), qPrintable(lines.join('\n')));
            QCOMPARE(Y.value(1), QString("Y"));
            EXPECT_NUMBER(Y.value(2), kY, 2, Form::Point);
            EXPECT_NUMBER(Y.value(3), 1240.25, 2, Form::Point);
        }();
        QList<int> counts;
        for (const QString& line : lines)
            counts << Fields(line);
        return counts;
    }

    QList<int> PR650Scan()
    {
        // Index 0 is left at zero. Colours 1 to 4 follow, and colour k's Y lands in field 9 + k of
        // the Y line: kY in field 10 and 1012.75 in field 12.
        gdouPR650Scan_x = {0, kx, 0.64, 0.30, 0.15};
        gdouPR650Scan_y = {0, ky, 0.33, 0.60, 0.06};
        gdouPR650Scan_Y = {0, kY, 262.5, 1012.75, 81.25};
        const QString path = Root() + "/scan.xls";
        [&] { QVERIFY(StorePR650Scan(path)); }();
        const QStringList lines = Lines(path);
        const QStringList Y = lines.value(4).split('\t');
        [&] {
            QCOMPARE(Y.size(), 14);
            QCOMPARE(Y[9], QString("Y"));
            EXPECT_NUMBER(Y[10], kY, 6, Form::Point);
            EXPECT_NUMBER(Y[12], 1012.75, 6, Form::Point);
        }();
        QList<int> counts;
        for (const QString& line : lines)
            counts << Fields(line);
        return counts;
    }

    QList<int> CountLog()
    {
        // Ten readings of the same counts, each above a thousand, make one line of means.
        const long counts[7] = {1201, 1202, 1203, 1101, 1102, 1103, 1500};   // red, green, blue high; low; thermistor
        // Each count is sent as two bytes, high then low: 1201 is 4 * 256 + 177, so it becomes the
        // bytes 4 and 177.
        QByteArray reply;
        for (long c : counts)
            reply += char(c / 256) + QByteArray(1, char(c % 256));
        reply += char(100);   // th1
        reply += char(120);   // th2
        reply += char(0);     // range status
        reply += "<0>";
        frmFactoryBlackAndRangeCal w;
        w.booLogRawCounts = true;
        // The reply is set again before each parse so that every call sees the whole reply, and
        // ten equal readings give means equal to the counts.
        for (int i = 0; i < 10; ++i) {
            gstrAccumCommMsg[0] = reply;
            w.ParseAndDisplayMeasCountsToGlobalsAndPrintBlackCalForm();
        }
        const QStringList lines = Lines(frmFactoryBlackAndRangeCal::ThermalIntensityLogPath());
        // The fourth line holds the means. Its first field is not checked; the other nine must
        // match want in order.
        const QStringList fields = lines.value(3).split(',');
        const double want[] = {100, 120, 1500, 1101, 1201, 1102, 1202, 1103, 1203};
        [&] {
            QCOMPARE(lines.size(), 4);
            QCOMPARE(fields.size(), 10);
            for (int k = 0; k < 9; ++k)
                EXPECT_NUMBER(fields[k + 1], want[k], 9, Form::Point);
        }();
        return CommaFields(lines);
    }

    QList<int> ThermalProgram()
    {
        // Typed the desktop's way; the lines and the file hold ".", whatever the desktop.
        FormCalHeaterControl w;
        w.Form_Load();
        // On de_DE this types "1234,5"; the program's lines still hold "1234.5".
        const QString mark = QLocale().decimalPoint();
        w.TextOL462_fL_target->setText("1234" + mark + "5");
        w.btnOL462_Set_fL->click();
        w.TextSecondsToWait->setText("1" + mark + "5");
        w.btnWaitSec->click();
        w.TextMinutesToWait->setText("1" + mark + "5");
        w.btnWaitMin->click();
        w.TextThermalTestComment->setText(kNote);
        w.btnAddComment->click();
        // The lines the program list must show, each with "." as its decimal mark.
        const QStringList made{"OL462 Set fL:  1234.5", "Wait: 1.5 sec", "Wait: 1.5 min", "_**_ " + kNote};
        const auto shown = [&w] {
            QStringList lines;
            for (int i = 0; i < w.ListThermalTestControl->count(); ++i)
                lines << w.ListThermalTestControl->item(i)->text();
            return lines;
        };
        // The save dialog is answered with the path less its ".txt", while the file is then read
        // at the full path, so the save adds the extension itself.
        const QString path = FormCalHeaterControl::ThermalTestFolder() + "/typed.txt";
        QStringList lines;
        [&] {
            QCOMPARE(shown(), made);
            dialog->queuePath(path.chopped(4));
            w.btnSaveThermalTestToFile->click();
            // The exact bytes: the lines joined by CRLF, one CRLF after the last line and one more
            // empty line, in UTF-8.
            QCOMPARE(ReadFileBytes(path), (made.join("\r\n") + "\r\n\r\n").toUtf8());
            lines = Lines(path);
            // The list is erased and the same file loaded back; it must show the same lines.
            w.btnEraseAll->click();
            dialog->queuePath(path);
            w.btnGetTermalTestFile->click();
            QCOMPARE(shown(), made);
            // 1.5 s rounds to 2 (halves to even), 1.5 min is 90 s.
            QCOMPARE(FormCalHeaterControl::TellMeSecondsInThisWaitString(made[1]), 2L);
            QCOMPARE(FormCalHeaterControl::TellMeSecondsInThisWaitString(made[2]), 90L);
            // The last space-separated word of "OL462 Set fL:  1234.5".
            EXPECT_NUMBER(made[0].section(' ', -1), 1234.5, 1, Form::Point);
        }();
        // Loaded again, a line is read field by field at its commas.
        return CommaFields(lines);
    }

    QList<int> LogRoutineA()
    {
        // The light source on the virtual clock, the head answering the routine's records.
        SimLightSource source;
        // The guard below undoes the command handler and the virtual clock on every way out,
        // including a failed check inside a lambda.
        TimeSeam::UseVirtualClock(true);
        const auto back = qScopeGuard([this] {
            head->sim().setCommandHandler({});
            TimeSeam::UseVirtualClock(false);
        });
        [&] { QVERIFY(source.start()); }();
        // The head's settings point Comm5 at the simulated light source.
        head->settings().values["Ports/Comm5"] = source.devicePath();
        // From here the head's replies come from AnswerLogRoutineARecord.
        head->sim().setCommandHandler([this](const QByteArray& cmd) { return AnswerLogRoutineARecord(head->sim(), cmd); });
        gbooContinuousMeasure = false;
        source.setFL(1500);
        FormCalHeaterControl w;
        w.Form_Load();
        OpenLightSourcePort(w, source);
        w.btnOL465_DisableAperture_Acmd->click();
        // The virtual clock is moved on between clicks, so the light source sees time pass between
        // them.
        TimeSeam::Advance(300);
        w.btnToggleLamp->click();
        TimeSeam::Advance(300);
        // A heater reading of th2 = 100 against a step target of 101 counts; no heater board
        // here, so its poll ends with the step and the shown degrees stay.
        w.booSteppedThermalTestRunning = true;
        w.douStepTh2Target = 101;
        w.douTestLengthSec = 1e6;
        w.booTh2ControlRunning = true;
        w.booResetAve_th2 = true;
        w.strHeaterReply = QByteArray("A0") + char(90) + char(100) + "xxx";
        w.GotHeaterCmdReplyNowCheckToAdjustHeaterRelays();
        w.booSteppedThermalTestRunning = false;
        w.booTh2ControlRunning = false;
        w.TimerCalHeater->stop();
        w.btnEraseAll->click();
        // The program list holds only this line when the stepped test starts.
        w.AddItemToListThermalTestControl("Log Olvan Routine A");
        w.btnRunSteppedThermalTest->click();
        // The head's link runs on the wall clock, the light source on the virtual one.
        QElapsedTimer t;
        t.start();
        // Each pass moves the virtual clock 50 and waits 2 ms of real time, for at most 120 s of
        // wall time.
        while (w.booSteppedThermalTestRunning && t.elapsed() < 120000) {
            TimeSeam::Advance(50);
            QTest::qWait(2);
        }
        const QStringList lines = Lines(FormCalHeaterControl::LogRoutineAFilePath());
        // This list named f hides the function f() for the rest of the function.
        const QStringList f = lines.value(lines.size() - 1).split(',');
        [&] {
            QVERIFY(!w.booSteppedThermalTestRunning);
            // 104 fields, each followed by a comma; short of them, what the run said.
            QVERIFY2(f.size() == 105, qPrintable(QStringLiteral("%1 fields in \"%2\"; messages: %3")
                                                     .arg(f.size())
                                                     .arg(lines.value(lines.size() - 1), sink->texts().join(" | "))));
            // deg F = (124 - th2) * 0.62 + 77: 91.26 for the target 101, 91.88 for the reading 100.
            QCOMPARE(f[7], QString("91.26"));
            QCOMPARE(f[8], QString("91.88"));
            QCOMPARE(f[9], QString());   // the empty field before the averages stays in its place
            // 1500 * 171.313 / 50 ≈ 5139.39, read to one decimal, so within 0.15.
            EXPECT_NUMBER(f[2], 1500, 2, Form::Point);   // the source's fL
            EXPECT_NUMBER(f[4], 1500 * 171.313 / 50, 1, Form::Point);   // its nits
            // The head's "M6" averages, a thousand and more, without a group mark.
            for (const char* average : {"1000", "2000", "3000", "5000.00"})
                QVERIFY2(f.contains(average), qPrintable(lines.last()));
        }();
        return CommaFields(lines);
    }

private slots:
    void initTestCase()
    {
        // Set so that the setup below runs on the American desktop; cleanup sets it back after
        // each row.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        InitColorimetryTables();
        head = new HeadOnComm1;
        sink = new ScriptedMessageSink;
        dialog = new ScriptedFileDialog;
        gsinSizeFactor = 1;
        f().SetCIEPictureGeometry();
        gbooMainFormLoaded = true;
        // Pins the clock so dated names and fields come out the same in every row.
        SetFixedClock(QDateTime(QDate(2017, 3, 20), QTime(10, 11, 12)));
        gstrStartupString = "Q-10    A00012345v01.12aA";

        // The forms are made and loaded once here and kept until cleanupTestCase.
        frmz_LongStability::Show();
        QVERIFY(frmz_LongStability::Instance());
        q1 = std::make_unique<frmTestQ1>();
        q1->Form_Load();
        q2 = std::make_unique<frmTestQ2>();
        q2->Form_Load();
        gamma = std::make_unique<frmMeasGamma>();
        gamma->Form_Load();
        panel = std::make_unique<frmMeasPanel>();

        // A white spec the main window takes as typed.
        head->resetForColour(*sink);
        gbooStartupPauseOver = true;
        f().DeactivateTempWhiteSpecFeature();
        f().btnTemporaryWhite->click();
        f().opt_xyY->click();
        f().btnUnlockWhiteForEdit->click();
    }
    void cleanupTestCase()
    {
        // Measuring stops before the forms go, and the head, sink and dialog are deleted after
        // them.
        f().TurnOffMeasurementProcess();
        panel.reset();
        gamma.reset();
        q2.reset();
        q1.reset();
        delete dialog;
        delete sink;
        delete head;
        SetFixedClock({});
    }
    void init()
    {
        // A fresh folder for each row; the environment variable and gstrBaseFilePath send the
        // writers' files into it.
        root = std::make_unique<QTemporaryDir>();
        qputenv("OLVAN_DATA_ROOT", root->path().toUtf8());
        gstrBaseFilePath = root->path();
        // Each row starts from the same head state and x, y, Y display.
        head->resetForColour(*sink);
        gstrStartupString = "Q-10    A00012345v01.12aA";
        gbooFFT_WindowShowing = false;
        gintDispPrecisionVal = 2;   // x and y to four decimals, Y to two
        geGraphMode = 0;
        f().opt_xyY->click();
    }
    void cleanup()
    {
        // Runs after a failed row too, so one row's desktop never reaches the next row.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Waiting until Instance returns null means the next row's Show makes a new logging
        // window.
        if (frmSinglePointDataLogging* log = frmSinglePointDataLogging::Instance()) {
            log->close();
            QTRY_VERIFY(!frmSinglePointDataLogging::Instance());
        }
        f().TurnOffMeasurementProcess();
        RunFor(20);
    }

    // 13 writers times 4 desktops make 52 rows, named "writer desktop", with the C desktop first
    // for each writer.
    void filesReadBackOnEveryDesktop_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("locale");
        for (const char* writer : {"colour data file", "data and daily logs", "Delta E file", "gamma log",
                                   "temporary white", "stability export", "Test Q1 store", "Test Q2 store",
                                   "QC record", "PR-650 scan", "count log", "thermal program",
                                   "Log Routine A"})
            for (const char* locale : {"C", "en_US", "de_DE", "fr_FR"})
                QTest::addRow("%s %s", writer, locale) << QString(writer) << QString(locale);
    }
    void filesReadBackOnEveryDesktop()
    {
        QFETCH(QString, writer);
        QFETCH(QString, locale);
        // The desktop is set before the writer runs, so Number's Desktop and Grouped forms read
        // with it.
        QLocale::setDefault(QLocale(locale));
        // Maps each row's writer name to the member that writes and checks its file.
        const QMap<QString, QList<int> (TestWritersOnDesktops::*)()> writers{
            {"colour data file", &TestWritersOnDesktops::ColourDataFile},
            {"data and daily logs", &TestWritersOnDesktops::DataAndDailyLogs},
            {"Delta E file", &TestWritersOnDesktops::DeltaEFile},
            {"gamma log", &TestWritersOnDesktops::GammaLog},
            {"temporary white", &TestWritersOnDesktops::TemporaryWhite},
            {"stability export", &TestWritersOnDesktops::StabilityExport},
            {"Test Q1 store", &TestWritersOnDesktops::TestQ1Store},
            {"Test Q2 store", &TestWritersOnDesktops::TestQ2Store},
            {"QC record", &TestWritersOnDesktops::QcRecord},
            {"PR-650 scan", &TestWritersOnDesktops::PR650Scan},
            {"count log", &TestWritersOnDesktops::CountLog},
            {"thermal program", &TestWritersOnDesktops::ThermalProgram},
            {"Log Routine A", &TestWritersOnDesktops::LogRoutineA},
        };
        // A name in the data with no writer here fails the row.
        QVERIFY(writers.contains(writer));
        const QList<int> fields = (this->*writers[writer])();
        // A writer's failed check has already been recorded, so nothing further is compared.
        if (QTest::currentTestFailed())
            return;
        // Any message the program would have shown the user fails the row, and the messages are
        // listed.
        QVERIFY2(sink->texts().isEmpty(), qPrintable(sink->texts().join(" | ")));
        QVERIFY(!fields.isEmpty());
        // The first row of a writer to get this far, normally its C row, sets the counts every
        // later desktop must match, e.g. 6 fields per log line.
        if (!fieldsOfWriter.contains(writer))
            fieldsOfWriter.insert(writer, fields);
        QCOMPARE(fields, fieldsOfWriter.value(writer));
    }
};

// QTEST_MAIN makes the application and runs every slot in turn.
QTEST_MAIN(TestWritersOnDesktops)
#include "tst_writersondesktops.moc"
