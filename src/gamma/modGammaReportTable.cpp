/*
 * Fills a GammaDataArray cell by cell from the last run's globals: header facts, a block of steps
 * per colour from StepCells, the coverage of four standards, and in gamma runs the contrast and
 * normalised luminance. Each write goes through Table, whose range check throws.
 * LoadDataArrayWithGammaA_DataAndSaveToExcel catches that, shows it and stores nothing; otherwise
 * it hands the table to StoreToExcel. The build runs the gamma fit itself and leaves the four
 * coverage percentages in their globals.
 */
#include "gamma/modGammaReportTable.h"

#include "colour/modGammaCode.h"
#include "colour/modKelvin_calcs.h"
#include "gamma/frmMeasGamma.h"
#include "gamma/modGammaMath.h"
#include "gamma/modGammaSettings.h"
#include "gamma/modGammaStepData.h"
#include "link/FormMyMessageBox.h"
#include "link/modWhiteSpec.h"
#include "mainwindow/afrmMain.h"
#include "platform/CaughtReason.h"
#include "platform/Clock.h"
#include "platform/DesktopMark.h"

#include <QLocale>
#include <cmath>
#include <stdexcept>

namespace {
// Gamma runs list their steps from row 72, row 65 holds the one-step summary of every run, and
// column 37 starts the normalised block.
constexpr int kFirstDataRow = 72, kSingleDataRow = 65, kNormalisedColumn = 37;
const char* const kNames[5] = {"White", "Red", "Green", "Blue", "Black"};
const char* const kFields[5] = {"white field", "red field", "green field", "blue field", "black field"};
const char* const kHeaders[8] = {"video", "x", "y", "Y", "u'", "v'", "T", "duv"};

// Locale form with the decimals given; a value below 1 keeps its zero before the point.
QString Text(double v, int decimals) { return QLocale().toString(v, 'f', decimals); }
QString Coverage(double percent) { return Text(percent, 1) + "%"; }
// Non-negative values get a leading space and negatives keep their sign: 8 gives " 8", -1 gives
// "-1". sheetXml trims the space and writes the cell as a number.
QString Str(long v) { return v >= 0 ? ' ' + QString::number(v) : QString::number(v); }

// Cells written out of the table's range are a fault of the build, not of the sheet.
struct Table {
    GammaDataArray cells;
    void set(int row, int column, const QVariant& value)
    {
        if (!cells.contains(row, column))
            throw std::out_of_range("report cell out of range");
        cells.at(row, column) = value;
    }
    void setIdentifier(int row, int column, const QString& text)
    {
        set(row, column, text);
        // A marked cell stays text in sheetXml even when it reads as a number, so a serial made of
        // digits keeps its leading zeros.
        cells.setIdentifier(row, column, text);
    }
};

// The eight cells of one step of a colour: video, x, y, Y, u', v', T, duv.
std::array<QVariant, 8> StepCells(int colour, long step)
{
    double x, y, u, v;
    const double a = g_x_or_u_GammaVal[colour][step], b = g_y_or_v_GammaVal[colour][step];
    // Mode 1 stored u', v', so x, y are derived from them; any other mode stored x, y, and u', v'
    // are derived.
    if (geGammaDataxy_uv_mode == 1) {
        u = a;
        v = b;
        x = Convert_uv_to_x(u, v);
        y = Convert_uv_to_y(u, v);
    } else {
        x = a;
        y = b;
        u = Convert_xy_to_u(x, y);
        v = Convert_xy_to_v(x, y);
    }
    // gvarCCT_DegK and gdou_duv are read right after this call; a temperature of 0 leaves both
    // cells as dashes.
    Convert_xy_to_CCT_duv(x, y);
    QString T = " -----", duv = " -----";
    if (gvarCCT_DegK != 0) {
        // Rounds to the nearest 10 K with halves going up: 6504 gives floor(650.9) x 10 = 6500,
        // and 6505 gives 6510.
        T = RegionalUngrouped(std::floor((gvarCCT_DegK + 5) / 10) * 10, 0);   // temperatures are never grouped
        duv = Text(gdou_duv, 3);
    }
    return {QVariant(gGammaVidCnt[step]), Text(x, 4), Text(y, 4), Text(gYGammaVal[colour][step], 3),
            Text(u, 4), Text(v, 4), T, duv};
}
} // namespace

GammaDataArray BuildGammaReportTable(long customTestNumber, long testType)
{
    const long N = glngGammaStepsInData;
    // Steps 0..N must fit the 257 step slots, so N runs 0..256.
    if (N < 0 || N >= kGammaStepSlots)
        throw std::out_of_range("step count out of range");
    const long mode = geGammaTestMode;
    const bool gamma = mode == 0;
    Table t;
    // Row 72 + N is the last step row and column 54 the last coverage column, so N + 73 rows and
    // 55 columns hold every cell written.
    t.cells.resize(int(N) + 73, 55);

    // Header.
    const QString format = gamma ? "GammaA" : mode == 2 ? "GamutA" : QString();
    t.set(1, 1, "Data Begins on Line");
    t.set(1, 4, QVariant::fromValue<short>(gamma ? kFirstDataRow : kSingleDataRow));
    if (gamma) {
        t.set(2, 1, "Number of Data Steps");
        t.set(2, 4, QVariant::fromValue<long>(N + 1));
    }
    t.set(3, 1, "Sheet Data Format");
    t.set(4, 1, "Panel Serial Number:");
    t.set(51, 1, "DataSheet Format");
    if (customTestNumber == 0 && !format.isEmpty()) {
        t.set(3, 4, format);
        t.set(51, 4, format);
    }
    const QDateTime now = CurrentDateTime();
    t.set(51, 5, "Date");
    t.set(51, 6, MediumDate(now));
    t.set(51, 7, MediumTime(now));
    t.set(52, 1, "Olvan Colorimeter Model:");
    t.setIdentifier(52, 4, gstrStartupString.mid(0, 7));
    t.set(52, 5, "SN#:");
    t.setIdentifier(52, 6, gstrStartupString.mid(7, 9));
    t.set(53, 1, "Spec file and Matrix correction file: ");
    t.setIdentifier(53, 6, gstrGammaCalFileName);

    // Must run before rows 69 and 71 read gYGamma.
    CalculateGammaFromIntensityData(testType);
    if (gamma) {
        t.set(54, 1, "Number of Measurement Steps:");
        t.set(54, 6, Str(N));
        t.set(55, 1, "Threshold of Video for inclusion in Gamma Calcs:");
        t.set(55, 6, Str(glngGammaThresholdVidCnt));
    }
    t.set(56, 1, "Panel Serial Number:");

    // A block per colour, 9 columns apart.
    for (int k = 0; k <= 4; ++k) {
        // Blocks start at columns 1, 10, 19, 28 and 37. Black's block shares columns 37-44 with
        // the normalised block, which begins at row 69 below it.
        const int c = 9 * k + 1;
        if (k == 0)
            t.set(62, 1, "White Field Intensity and Color Balance");
        else if (gamma)
            t.set(62, c, QString(kNames[k]) + " Field Intensity");
        if (gamma && k <= 3) {
            t.set(69, c, QString(kNames[k]) + " Field Gamma: ");
            t.set(69, c + 2, Text(gYGamma[k], 2));
        }
        // Colour blocks always get headers in rows 63-64, and Black gets them only in gamma runs;
        // gamma runs repeat the headers in rows 70-71 above the step list.
        if (k <= 3 || gamma) {
            for (int j = 0; j < 8; ++j) {
                if (gamma && k <= 3) {
                    t.set(70, c + j, kFields[k]);
                    t.set(71, c + j, kHeaders[j]);
                }
                t.set(63, c + j, kFields[k]);
                t.set(64, c + j, kHeaders[j]);
            }
        }
        if (k == 4)
            break;   // Black has no step data
        int r = kFirstDataRow;
        // Steps run from N down to 0. With N = 8, step 8 fills row 72 and step 0 fills row 80, and
        // step 0 is also copied to row 65 in every mode.
        for (long s = N; s >= 0; --s, ++r) {
            const std::array<QVariant, 8> cells = StepCells(k, s);
            for (int j = 0; j < 8; ++j) {
                if (gamma)
                    t.set(r, c + j, cells[j]);
                if (s == 0)
                    t.set(kSingleDataRow, c + j, cells[j]);
            }
        }
    }
    if (gamma) {
        // Under Black's video and Y headers (columns 37 and 40), row 65 shows the video and white
        // Y of step N.
        t.set(65, 37, gGammaVidCnt[N]);
        t.set(65, 40, Text(gYGammaVal[0][N], 3));
    }

    // Coverage of the four standards by the primaries of the top level.
    static const struct {
        int column;
        const char* name;
        const char* kind;
    } heads[7] = {{46, "NTSC u'v'", "In Gamut"}, {47, "EUB u'v'", "In Gamut"}, {48, "xvYCC", "In Gamut"},
                  {49, "Rec 709", "In Gamut"}, {51, "NTSC u'v'", "Tot Gamut"}, {52, "EUB u'v'", "Tot Gamut"},
                  {54, "Rec 709", "Tot Gamut"}};
    for (const auto& h : heads) {
        t.set(63, h.column, h.name);
        t.set(64, h.column, h.kind);
    }
    // Slots 4..6 take the red, green and blue chromaticity of step 0, the primaries
    // CalcGamutOverlapPercent reads; the other slots stay 0.
    TrianglePairCoords X{}, Y{};
    for (int colour = 1; colour <= 3; ++colour) {
        X[3 + colour] = g_x_or_u_GammaVal[colour][0];
        Y[3 + colour] = g_y_or_v_GammaVal[colour][0];
    }
    double overlap[4] = {}, total[4] = {};
    for (long standard = 0; standard <= 3; ++standard) {
        overlap[standard] = CalcGamutOverlapPercent(standard, X, Y, geGammaDataxy_uv_mode) * 100;
        // gdouTotalGamutRatio is read after each standard's call, so each total matches its
        // standard; standard 2 gets none and has no total column.
        if (standard != 2)
            total[standard] = gdouTotalGamutRatio * 100;
    }
    gdouNTSC_OverlapGamutPercent = overlap[0];
    gdouEBU_OverlapGamutPercent = overlap[1];
    gdouXvYCC_GamutPercent = overlap[2];
    gdouRec709_OverlapGamutPercent = overlap[3];
    LoadGamutTriangleFor_geNTSC_EBU_GamutCompare(geNTSC_EBU_GamutCompare);
    const double row65[7] = {overlap[0], overlap[1], overlap[2], overlap[3], total[0], total[1], total[3]};
    for (int i = 0; i < 7; ++i)
        t.set(65, heads[i].column, Coverage(row65[i]));

    // Rows 58-59 summarise only the chosen standard. Values 3 and 4 both show Rec 709, xvYCC has
    // no total row, and any other value writes nothing.
    switch (geNTSC_EBU_GamutCompare) {
    case 0:
        t.set(58, 1, "NTSC Overlap Gamut:");
        t.set(58, 6, Coverage(overlap[0]));
        t.set(59, 1, "NTSC Total Gamut:");
        t.set(59, 6, Coverage(total[0]));
        break;
    case 1:
        t.set(58, 1, "EUB Overlap Gamut:");
        t.set(58, 6, Coverage(overlap[1]));
        t.set(59, 1, "EUB Total Gamut:");
        t.set(59, 6, Coverage(total[1]));
        break;
    case 2:
        t.set(58, 1, "xvYCC Gamut:");
        t.set(58, 6, Coverage(overlap[2]));
        break;
    case 3:
    case 4:
        t.set(58, 1, "Rec 709 Overlap Gamut:");
        t.set(58, 6, Coverage(overlap[3]));
        t.set(59, 1, "Rec 709 Total Gamut:");
        t.set(59, 6, Coverage(total[3]));
        break;
    default: break;
    }

    if (gamma) {
        // Black Y and the contrast take columns 51-52 of the totals: the report format binds.
        const double top = gYGammaVal[0][0], bottom = gYGammaVal[0][N];
        // White Y over black Y: 250 / 0.5 gives 500. A white at or below 0 gives 0, and a black at
        // or below 0 with a positive white gives 10000.
        const double ratio = top <= 0 ? 0 : bottom <= 0 ? 10000 : top / bottom;
        const struct {
            int column;
            const char* name;
            const char* unit;
            double value;
        } contrast[3] = {{50, "White", "Y", top}, {51, "Black", "Y", bottom}, {52, "Contrast", "Ratio", ratio}};
        for (const auto& e : contrast) {
            t.set(63, e.column, e.name);
            t.set(64, e.column, e.unit);
            t.set(65, e.column, Text(e.value, 2));
        }
        t.set(60, 1, "Contrast Ratio:");
        t.set(60, 6, Text(ratio, 2));

        // Luminance normalised between each colour's lowest and top level.
        static const char* const normalised[4] = {"White Y", "Red Y", "Green Y", "Blue Y"};
        t.set(71, kNormalisedColumn, "Video");
        for (int j = 1; j <= 4; ++j) {
            t.set(69, kNormalisedColumn + j, "Normalized");
            t.set(70, kNormalisedColumn + j, normalised[j - 1]);
            t.set(71, kNormalisedColumn + j, "Gamma " + Text(gYGamma[j - 1], 2));
        }
        int r = kFirstDataRow;
        for (long s = N; s >= 0; --s, ++r) {
            t.set(r, kNormalisedColumn, gGammaVidCnt[s]);
            for (int i = 0; i <= 3; ++i) {
                // Each colour is scaled between step N (low) and step 0 (high): low 0.5, high
                // 250.5 and Y 125.5 give 0.5. A negative span writes empty text, which sheetXml
                // leaves out; a zero span writes 0.
                const double low = gYGammaVal[i][N], high = gYGammaVal[i][0], span = high - low;
                QVariant cell;
                if (span < 0)
                    cell = QString("");
                else if (span == 0)
                    cell = QVariant::fromValue<short>(0);
                else
                    cell = (gYGammaVal[i][s] - low) / span;
                t.set(r, kNormalisedColumn + 1 + i, cell);
            }
        }
    }
    return t.cells;
}

void LoadDataArrayWithGammaA_DataAndSaveToExcel(long& customTestNumber)
{
    GammaDataArray table;
    try {
        const frmMeasGamma* w = frmMeasGamma::Instance();
        // The test type comes from the gamma window's field, or is 1 when there is no window.
        table = BuildGammaReportTable(customTestNumber, w ? w->geGammaRunAndGraph4ColorsOrWhiteAndRGBpct : 1);
    } catch (const std::exception&) {
        // Any std::exception, the table's range throws among them, ends here with its reason shown
        // and nothing stored.
        ShowText(WithCaughtReason("error in subroutine LoadDataArrayWithGammaA_DataAndSaveToExcel"), vbOKOnly);
        return;
    }
    short firstDataRow = kFirstDataRow;
    // Only gamma tables have a normalised block, so other runs pass column 0.
    short normalisedColumn = geGammaTestMode == 0 ? kNormalisedColumn : 0;
    short singleDataRow = kSingleDataRow;
    StoreToExcel(customTestNumber, table, firstDataRow, normalisedColumn, singleDataRow);
}

void GammaCustomTestB(long&) {}

void DoGammaCustomTest(long& customTestNumber)
{
    if (customTestNumber == 0)
        LoadDataArrayWithGammaA_DataAndSaveToExcel(customTestNumber);
    else if (customTestNumber == 1)
        GammaCustomTestB(customTestNumber);
}
