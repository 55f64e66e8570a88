// The test panel's Delta E display patch test: 46 fixed patches stepped on the readings
// (five dropped after each patch, the sixth recorded), and the tab-delimited file with
// X, Y, Z, x, y, Y, colour temperature and duv of each patch, for a spreadsheet.
#include "patterns/frmMeasPanel.h"

#include "colour/modKelvin_calcs.h"
#include "link/modHeadReadings.h"
#include "link/FormMyMessageBox.h"
#include "link/modQfloat.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_datafile.h"
#include "mainwindow/afrmMain_reading.h"
#include "mainwindow/afrmMain_settings.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/DataRoot.h"
#include "platform/DesktopMark.h"
#include "platform/FileDialog.h"
#include "platform/FileWrites.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <cmath>
#include <stdexcept>

namespace {
struct Patch {
    const char* name;
    int red, green, blue;
};
// Patches 12 to 14 repeat 5 to 7 and are copied from them, never measured.
constexpr Patch kPatches[frmMeasPanel::kDeltaE_Patches] = {
    {" S-1 ", 192, 80, 80},     {" S-2 ", 192, 192, 80},    {" S-3 ", 96, 192, 96},     {" S-4 ", 96, 192, 192},
    {" S-5 ", 128, 128, 192},   {" S-6 ", 192, 128, 192},   {" S-7 ", 255, 255, 255},   {" I-1 ", 192, 96, 96},
    {" I-2 ", 192, 192, 96},    {" I-3 ", 128, 192, 128},   {" I-4 ", 128, 192, 192},   {" I-5 ", 128, 128, 192},
    {" I-6 ", 192, 128, 192},   {" I-7 ", 255, 255, 255},   {"grey1", 32, 32, 32},      {"grey2", 64, 64, 64},
    {"grey3", 96, 96, 96},      {"grey4", 128, 128, 128},   {"grey5", 160, 160, 160},   {"grey6", 192, 192, 192},
    {"grey7", 224, 224, 224},   {"grey8", 255, 255, 255},   {"red1", 128, 0, 0},        {"red2", 192, 64, 64},
    {"red3", 255, 0, 0},        {"red4", 255, 128, 128},    {"green1", 0, 128, 0},      {"green2", 64, 192, 64},
    {"green3", 0, 255, 0},      {"green4", 128, 255, 128},  {"blue1", 0, 0, 128},       {"blue2", 64, 64, 192},
    {"blue3", 0, 0, 255},       {"blue4", 128, 128, 255},   {"yellow1", 128, 128, 0},   {"yellow2", 192, 192, 64},
    {"yellow3", 255, 255, 0},   {"yellow4", 255, 255, 128}, {"magenta1", 128, 0, 128},  {"magenta2", 192, 64, 192},
    {"magenta3", 255, 0, 255},  {"magenta4", 255, 128, 255}, {"cyan1", 0, 128, 128},    {"cyan2", 64, 192, 192},
    {"cyan3", 0, 255, 255},     {"cyan4", 128, 255, 255},
};
constexpr long kFirstCopied = 12, kCopiedFrom = 5, kCopies = 3;
constexpr long kDone = frmMeasPanel::kDeltaE_Patches + 1;

const QString kIdleCaption = QStringLiteral("Delta E Test");
const QString kFolder = QStringLiteral("/VozEzizo DeltaE Test");
const QString kFilter = QStringLiteral("Tab Delimited Excel Text Files (*.xls*)");
const QString kSaveFailure = QStringLiteral("Save_gdou_RGBxyY_ForDeltaE_test_ToTextFile");
const QString kStoreFailure = QStringLiteral("error in subroutine StoreDeltaE_Data");
const QString CRLF = QStringLiteral("\r\n");
constexpr QChar TAB = u'\t';


// The compact form: a blank before a value that is not negative, no zero before the
// point, "." as the point, no trailing zeros.
QString Compact(double v)
{
    if (v == 0)
        v = 0;   // no "-0"
    QString s = QString::number(v, 'g', 15);
    if (s.startsWith("0."))
        s.remove(0, 1);
    else if (s.startsWith("-0."))
        s.remove(1, 1);
    return v < 0 ? s : ' ' + s;
}
} // namespace

QString frmMeasPanel::DeltaE_PatchName(long patch)
{
    return patch >= 1 && patch <= kDeltaE_Patches ? QString::fromLatin1(kPatches[patch - 1].name) : QString();
}

bool frmMeasPanel::DeltaE_PatchLevels(long patch, std::array<int, 3>& levels)
{
    if (patch < 1 || patch > kDeltaE_Patches)
        return false;
    const Patch& p = kPatches[patch - 1];
    levels = {p.red, p.green, p.blue};
    return true;
}

void frmMeasPanel::StartDeltaE_Test()
{
    lngDeltaE_PatchNo = 1;
    lngDeltaE_ReadingsAtPatch = 0;
    SendDeltaE_PatchColor(1);
}

void frmMeasPanel::SendDeltaE_PatchColor(long patch)
{
    std::array<int, 3> levels{};
    lngDeltaE_StepMark = HeadStepMark();
    if (DeltaE_PatchLevels(patch, levels))
        SetVideoColor(levels[0], levels[1], levels[2]);
}

void frmMeasPanel::btnBeginDeltaE_test_Click()
{
    if (lngDeltaE_PatchNo != 0) {
        // Stopped, or reset after a finished run: nothing is saved.
        btnBeginDeltaE_test->setText(kIdleCaption);
        lngDeltaE_PatchNo = 0;
        return;
    }
    if (!IsHeadReadyForARunOrSay())
        return;
    btnBeginDeltaE_test->setText("Stop Test");
    StartDeltaE_Test();
}

bool frmMeasPanel::RunEndedByTheLink(const QString&)
{
    frmMeasPanel* w = Instance();
    if (!w || w->lngDeltaE_PatchNo < 1 || w->lngDeltaE_PatchNo > kDeltaE_Patches)
        return false;
    w->btnBeginDeltaE_test_Click();   // a run under way: its Stop
    return true;
}

void frmMeasPanel::DeltaE_Step()
{
    if (lngDeltaE_PatchNo < 1 || lngDeltaE_PatchNo > kDeltaE_Patches)
        return;
    // A reading asked for before the generator took the patch is of the last one: not counted.
    if (IsPatGenColourUnacknowledged()) {
        lngDeltaE_StepMark = HeadStepMark();
        return;
    }
    if (!IsReadingOfRequestAfter(lngDeltaE_StepMark))
        return;
    if (lngDeltaE_ReadingsAtPatch < kDeltaE_ReadingsDropped) {
        ++lngDeltaE_ReadingsAtPatch;
        return;
    }
    long p = lngDeltaE_PatchNo;
    // The levels the panel shows: a slider moved during the patch is what was measured.
    gdou_RGBxyY_ForDeltaE_test[p] = {double(m_shownLevels[0]), double(m_shownLevels[1]), double(m_shownLevels[2]),
                                     gsin_cor_x, gsin_cor_y, gsin_cor_L};
    lngDeltaE_ReadingsAtPatch = 0;
    ++p;
    if (p == kFirstCopied) {
        for (long k = 0; k < kCopies; ++k)
            gdou_RGBxyY_ForDeltaE_test[kFirstCopied + k] = gdou_RGBxyY_ForDeltaE_test[kCopiedFrom + k];
        p = kFirstCopied + kCopies;
    }
    lngDeltaE_PatchNo = std::min(p, kDone);
    if (p >= kDone) {
        btnBeginDeltaE_test->setText(kIdleCaption);
        Save_gdou_RGBxyY_ForDeltaE_test_ToTextFile();
        return;
    }
    btnBeginDeltaE_test->setText(QString::number(p) + " Stop Test");
    SendDeltaE_PatchColor(p);
}

void frmMeasPanel::Save_gdou_RGBxyY_ForDeltaE_test_ToTextFile()
{
    const QString folder = gstrBaseFilePath + kFolder;
    QString reason = QStringLiteral("the data folder is not known");
    QString proposed;
    if (afrmMain::FileOrDirExists(folder) || (!gstrBaseFilePath.isEmpty() && MakeFolder(folder, &reason))) {
        for (int n = 0; n <= 9999; ++n) {
            proposed = folder + "/VozEzizo_DeltaE_Data" + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')) + ".xls";
            if (!afrmMain::FileOrDirExists(proposed))
                break;
        }
    } else {
        // Said with its path and reason; the results are offered for another place.
        ShowText(kSaveFailure + "\r" + FolderFailureText(folder, reason), vbOKOnly);
        proposed = QDir::homePath() + "/VozEzizo_DeltaE_Data0000.xls";
    }
    // The 46 patches' results are measured once: until they are written somewhere or the
    // user cancels, the dialog is offered again.
    for (;;) {
        const QString chosen = AskSaveFileName(proposed, kFilter);
        if (chosen.isEmpty())
            return;   // cancelled: nothing written
        // A dot in a folder's name (~/.local/...) says nothing about the file's own name.
        proposed = WithExtensionWhenNameHasNoDot(chosen, ".xls");
        if (StoreDeltaE_Data(proposed))
            return;
    }
}

QString frmMeasPanel::DeltaE_PatchLine(long p, const DeltaE_Row& row)
{
    const long k = p <= 7 ? p : p <= 14 ? p - 7 : p - 14;
    QString line = QString::number(k) + "-" + DeltaE_PatchName(p) + "(" + DoubleText(row[0]) + "," + DoubleText(row[1])
                   + "," + DoubleText(row[2]) + ")";
    const double x = row[3], y = row[4], Y = row[5];
    const double f = y > 0 ? Y / y : 0.0001;
    const double X = x * f, Z = (1 - x - y) * f;
    // Ungrouped: a grouped Y of 1000 or more would hold the desktop's group mark in the file.
    line += TAB + RegionalUngrouped(X, 3) + TAB + RegionalUngrouped(Y, 3) + TAB + RegionalUngrouped(Z, 3) + TAB + TAB
            + RegionalUngrouped(x, 4) + TAB + RegionalUngrouped(y, 4) + TAB + RegionalUngrouped(Y, 2) + TAB;
    Convert_xy_to_CCT_duv(x, y);
    const double T = gvarCCT_DegK, duv = gdou_duv;
    if (T > 500 && T < 50000 && duv > -1 && duv < 1) {
        const qint64 kelvin = qint64(std::floor(T / 10 + 0.5)) * 10;
        line += ' ' + QString::number(kelvin) + TAB + Compact(std::round(duv * 1000) / 1000);
    } else {
        line += QStringLiteral("---") + TAB + QStringLiteral("---");
    }
    return line;
}

QString frmMeasPanel::DeltaE_FileBlock() const
{
    QString block = TAB + QStringLiteral("Raw") + TAB + "Raw" + TAB + "Raw" + TAB
                    + "To calculate delta E, the XYZ Data can be inserted into a spreadsheet. See Q-Colorimeter Meas "
                      "Panel Menu for soruce."
                    + CRLF;
    block += QStringLiteral("Color") + TAB + "X" + TAB + "Y" + TAB + "Z" + TAB + TAB + "x" + TAB + "y" + TAB + "Y" + TAB
             + "deg K" + TAB + "duv" + CRLF;
    const struct {
        const char* title;
        long first, last;
    } groups[] = {{"Stand-Alone LCD Data", 1, 7}, {"Integrated LCD Data", 8, 14}, {"LCD Data", 15, kDeltaE_Patches}};
    for (const auto& g : groups) {
        if (g.first > 1)
            block += CRLF;
        block += QString::fromLatin1(g.title) + CRLF;
        for (long p = g.first; p <= g.last; ++p)
            block += DeltaE_PatchLine(p, gdou_RGBxyY_ForDeltaE_test[p]) + CRLF;
    }
    return block;
}

bool frmMeasPanel::StoreDeltaE_Data(const QString& path)
{
    // The block is built whole and goes in one write; a failed write is cut back off, so
    // the user's earlier data never ends in half a block.
    QString reason;
    if (AppendText(path, DeltaE_FileBlock(), &reason))
        return true;
    ShowText(kStoreFailure + "\r" + WriteFailureText(QStringLiteral("The Delta E data"), path, reason), vbOKOnly);
    return false;
}
