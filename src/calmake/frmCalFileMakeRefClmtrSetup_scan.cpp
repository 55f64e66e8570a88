// The PR-650's spectral scans in the setup window: one colour or white, red, green and
// blue in turn, each drawn with its 1 nm spectrum, peaks and colour figures; the file.
#include "calmake/frmCalFileMakeRefClmtrSetup.h"

#include "calmake/FormCalFileMakeGeneral.h"
#include "calmake/modCommRefClmtr.h"
#include "calmake/modPR650Scan.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "mainwindow/afrmMain_settings.h"
#include "patterns/modVidPatGenComm.h"
#include "platform/DataRoot.h"
#include "platform/DesktopMark.h"
#include "platform/FileDialog.h"
#include "platform/FileWrites.h"
#include "platform/Shape.h"

#include <QDir>
#include <QTimer>
#include <algorithm>

namespace {

// Colours pack red in the low byte, green times 256 and blue times 65536, so kGrid is a light grey
// and kBack a mid grey.
constexpr long kBlack = 0;
constexpr long kGrid = 200 + 200 * 256 + 200 * 65536;
constexpr long kBack = 150 + 150 * 256 + 150 * 65536;   // the white curve shows on it
constexpr long kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF;

// Step 1 draws white, 3 green and 4 blue. Step 0 (one colour), step 2 and any other step draw red.
long CurveColour(long step)
{
    switch (step) {
    case 1: return kWhite;
    case 3: return kGreen;
    case 4: return kBlue;
    default: return kRed;
    }
}

// One point size serves both the peak lines and the colour figures, so their rows line up.
constexpr double kScanTextPoints = 7;

// The scan's text row: 1 white or one colour, 2 red, 3 green, 4 blue.
int ScanRow(long step) { return std::max(1, PR650ScanColumn(step) + 1); }

// A colour counts as held when any point after index 0 is non-zero. Index 0 is never plotted
// either.
bool ColumnHeld(size_t column)
{
    const auto& c = gsinPR650ScanByColour[column];
    return std::any_of(c.begin() + 1, c.end(), [](float v) { return v != 0; });
}

} // namespace

// Every held figure of a scan is reset, including the x, y and Y rows and the reply text, so a
// redraw shows nothing left from an earlier sequence.
void frmCalFileMakeRefClmtrSetup::ClearPR650ScanArrays()
{
    gsinPR650Scan = {};
    gsinPR650ScanByColour = {};
    gdouPR650Scan1nm = {};
    gdouPR650ScanPeakNm = {};
    glngPR650ScanPeakCount = 0;
    gbooPR650Scan1nmReady = false;
    gdouPR650Scan_x = gdouPR650Scan_y = gdouPR650Scan_Y = {};
    gstrRefClmtrReply.clear();
    gbooPR650ScanLoaded = false;
    // A scan of this sequence cut short is no scan to save.
    btnSavePR650ScanToTextFile->setEnabled(false);
}

// Step 0 measures whatever the video already shows. Step 1 starts a white, red, green, blue
// sequence.
void frmCalFileMakeRefClmtrSetup::BeginPR650Scan(long step, bool fourColours)
{
    // An instrument that is gone or not hooked up is said so, and nothing is started.
    if (!RefClmtrHookupIsComplete())
        return;
    ClearPR650ScanArrays();
    m_fourColourScan = fourColours;
    gePR650ScanStep = step;
    SendPR650_ScanCmd();
}

void frmCalFileMakeRefClmtrSetup::BtnPR650_1color_SpectralScan_Click() { BeginPR650Scan(0, false); }

void frmCalFileMakeRefClmtrSetup::BtnPR650_4color_SpectralScan_Click() { BeginPR650Scan(1, true); }

// Step 5 marks the end. At step 5, PauseOK_NowSendPR650_ScanCmd returns without sending.
void frmCalFileMakeRefClmtrSetup::EndPR650Scan()
{
    TimerPauseThenSendPR650ScanCmd->stop();
    gePR650ScanStep = 5;   // finished
    gbooPR650MeasPending = false;
}

// Returns false when no sequence is running or the window is closed, so the caller knows whether a
// scan was cut short.
bool frmCalFileMakeRefClmtrSetup::ScanEndedByTheLink(const QString& why)
{
    Q_UNUSED(why);   // the link's own message says it
    if (gePR650ScanStep == 5 || !gbooFrmCalFileMakeRefClmtrSetupIsOpen)
        return false;
    RefClmtrSetupInstance().EndPR650Scan();
    return true;
}

// No command is written here. This only starts the timer.
void frmCalFileMakeRefClmtrSetup::SendPR650_ScanCmd() { TimerPauseThenSendPR650ScanCmd->start(); }

// The timer is stopped so it fires once per step. Step 0 leaves the video as it is, and steps
// outside 0 to 4 send nothing. The "M5" reply is awaited as 1734 bytes within 30 s, and step 5
// routes it back to GotPR650SpectrumNowParse.
void frmCalFileMakeRefClmtrSetup::PauseOK_NowSendPR650_ScanCmd()
{
    TimerPauseThenSendPR650ScanCmd->stop();
    switch (gePR650ScanStep) {
    case 0: break;
    case 1: SetVideoColor(255, 255, 255); break;
    case 2: SetVideoColor(255, 0, 0); break;
    case 3: SetVideoColor(0, 255, 0); break;
    case 4: SetVideoColor(0, 0, 255); break;
    default: return;
    }
    gbooPR650MeasPending = true;
    SendRefClmtrMsg("M5\r", 1734, 30, 5);
}

void frmCalFileMakeRefClmtrSetup::AdvancePR650ScanStep() { gePR650ScanStep = NextPR650ScanStep(gePR650ScanStep); }

void frmCalFileMakeRefClmtrSetup::GotPR650SpectrumNowParse()
{
    PR650ScanPoints points{};
    const QString error = ParsePR650ScanReply(gstrRefClmtrReply, points);
    if (!error.isEmpty()) {
        // A refused or unreadable scan ends the sequence as a lost instrument does; the
        // instrument answered, so it stays hooked up.
        EndRefClmtrRunWithFault(error);
        return;
    }
    gsinPR650Scan = points;
    gbooPR650ScanLoaded = true;
    // A step with no colour column keeps the scan as loaded but neither draws it nor moves the
    // sequence on.
    const int column = PR650ScanColumn(gePR650ScanStep);
    if (column < 0)
        return;
    gsinPR650ScanByColour[size_t(column)] = points;
    gdouPR650Scan1nm = MakePR650Scan1nm(points);
    gbooPR650Scan1nmReady = true;
    glngPR650ScanPeakCount = FindPR650ScanPeaks(gdouPR650Scan1nm, gdouPR650ScanPeakNm);
    GraphSpectralScan(true);
    // Saving becomes possible once the sequence has reached step 5 after the advance, or once the
    // blue column has been filled.
    if (gePR650ScanStep == 5 || column == 3)
        btnSavePR650ScanToTextFile->setEnabled(true);
}

void GotPR650SpectrumNowParse()
{
    if (gbooFormCalFileMakeGeneralIsOpen && gbooFrmCalFileMakeRefClmtrSetupIsOpen)
        RefClmtrSetupInstance().GotPR650SpectrumNowParse();
}

void frmCalFileMakeRefClmtrSetup::GraphSpectralScan(bool fromReply)
{
    // When the draw fails, the step is not advanced and no further scan command is sent.
    if (fromReply) {
        if (!DrawScanCurve(gePR650ScanStep, gsinPR650Scan))
            return;
        AdvancePR650ScanStep();
        SendPR650_ScanCmd();
        return;
    }
    // Drawing again: every colour held, the sequence left where it is.
    if (!DrawScanCurve(m_fourColourScan ? 1 : 0, gsinPR650ScanByColour[0]))
        return;
    for (size_t column = 1; m_fourColourScan && column <= 3; ++column)
        if (ColumnHeld(column))
            DrawScanCurve(long(column) + 1, gsinPR650ScanByColour[column]);
}

bool frmCalFileMakeRefClmtrSetup::DrawScanCurve(long step, const PR650ScanPoints& points)
{
    PictureImage& pic = PictureSpectralScan->Pic();
    const double W = pic.ScaleWidth(), H = pic.ScaleHeight();
    // Only the first curve of a sequence clears the picture and paints the background, so the
    // colour curves overlay it.
    const bool first = step == 0 || step == 1;
    if (first) {
        pic.Cls();
        pic.Paint([W, H](QPainter& p) { p.fillRect(QRectF(0, 0, W, H), Shape::ToQColor(kBack)); });
    }
    if (!gbooPR650ScanLoaded) {
        ShowText("Not enough spectral data points to graph.");
        return false;
    }
    // The peak of points 1 to 101, with negative values counted as 0.
    const float m = std::max(0.0f, *std::max_element(points.begin() + 1, points.end()));
    if (m == 0) {
        ShowText("Not enough spectral data intensity to graph.");
        return false;
    }
    // The margins are 10% on each side, and dx divides the plot width into 100 gaps for 101
    // points. For example, W = 500 gives L = 50 and dx = 4.
    const double L = 0.1 * W, B = 0.1 * H, dx = (W - 2 * L) / 100, base = H - B;
    // The gain is set only by the first curve, so the red, green and blue curves are scaled to
    // white's peak. For example, H = 300, B = 30 and m = 2 give a gain of 120, so the peak touches
    // the top margin.
    if (first)
        m_graphGain = float((H - 2 * B) / m);
    if (m_graphGain == 0) {
        ShowText("Get white first to set gain of graph.");
        return false;
    }
    if (first) {
        pic.DrawWidth = 1;
        // A grid line falls on every fifth point. The label 380 + 4(i-1) runs from 380 at i = 1 to
        // 780 at i = 101, so the points are 4 nm apart. Each label starts 3 dx to the left of its
        // line.
        for (int i = 1; i <= 101; i += 5) {
            const double x = L + (i - 1) * dx;
            pic.Line(x, B, x, base, kGrid);
            pic.ForeColor = kBlack;
            pic.CurrentX = L + (i - 4) * dx;
            pic.CurrentY = H - 0.75 * B;
            pic.Print(QString::number(380 + 4 * (i - 1)));
        }
    }
    // Steps outside 0 to 4 get the grid only.
    if (step < 0 || step > 4)
        return true;
    const double gain = m_graphGain;
    pic.DrawWidth = 3;
    pic.ForeColor = CurveColour(step);
    // 100 segments join points 1 to 101.
    for (int i = 1; i < 101; ++i)
        pic.Line(L + (i - 1) * dx, base - gain * points[size_t(i)], L + i * dx, base - gain * points[size_t(i + 1)]);
    // The 1 nm spectrum in the scan's own colour, so each scan of a sequence stays told apart.
    const PR650Scan1nm s = MakePR650Scan1nm(points);
    // Each nanometre from 380 to 780 is dx/4 wide, because the points are 4 nm apart.
    for (int n = 380; n < 780; ++n)
        pic.Line(L + (n - 380) * dx / 4, base - gain * s[size_t(n - 380)], L + (n + 1 - 380) * dx / 4,
                 base - gain * s[size_t(n + 1 - 380)], CurveColour(step));
    std::array<double, 101> peaks{};
    const long count = FindPR650ScanPeaks(s, peaks);
    // Each scan's peak list on its own line, in the colour figures' font, in the order of
    // their rows.
    pic.SetFontSize(kScanTextPoints);
    pic.SetFontBold(true);
    pic.ForeColor = kBlack;
    pic.CurrentX = 0;
    // Each scan's row is one text height further down from the top margin.
    pic.CurrentY = 0.1 * H + (ScanRow(step) - 1) * pic.TextHeight();
    QString text = "nm of peaks:";
    for (long k = 0; k < count; ++k)
        text += QString::number(peaks[size_t(k)]) + "  ";
    pic.Print(text);
    pic.ForeColor = CurveColour(step);
    PrintPR650ScanColorCoordinates(step, points);
    return true;
}

void frmCalFileMakeRefClmtrSetup::PrintPR650ScanColorCoordinates(long step, const PR650ScanPoints& points)
{
    const int row = ScanRow(step);
    const ScanColour c = PR650ScanColourFigures(points);
    // The figures are stored at the scan's row (1 to 4), which is the row StorePR650Scan can find
    // them in. Row 0 is left unused.
    gdouPR650Scan_x[size_t(row)] = c.x;
    gdouPR650Scan_y[size_t(row)] = c.y;
    gdouPR650Scan_Y[size_t(row)] = c.Y;
    PictureImage& pic = PictureSpectralScan->Pic();
    const double W = pic.ScaleWidth(), H = pic.ScaleHeight();
    pic.SetFontSize(kScanTextPoints);
    pic.SetFontBold(true);
    // An "O" in the curve's colour at 60% of the width marks the row, and the black figures follow
    // at 65%. Rows are 4% of the height apart.
    pic.CurrentX = 0.6 * W;
    pic.CurrentY = 0.01 * H + 0.04 * H * row;
    pic.Print("O");
    pic.ForeColor = kBlack;
    pic.CurrentX = 0.65 * W;
    pic.CurrentY = 0.01 * H + 0.04 * H * row;
    pic.Print(RegionalUngrouped(c.x, 4) + "    " + RegionalUngrouped(c.y, 4) + "    " + RegionalUngrouped(c.Y, 2));
}

void frmCalFileMakeRefClmtrSetup::btnSavePR650ScanToTextFile_Click()
{
    const QString folder = gstrBaseFilePath + "/PR650_Scans";
    QString reason;
    if (!MakeFolders(folder, &reason)) {
        ShowText("Error in subroutine btnSavePR650ScanToTextFile_Click\r" + FolderFailureText(folder, reason));
        return;
    }
    QString path = AskSaveFileName(folder + "/DefaultPR650Scan", "Excel Text File (*.xls*)");
    if (path.isEmpty())
        return;
    // A name without a dot gets ".xls". An empty path means the dialog was cancelled.
    if (!QFileInfo(path).fileName().contains('.'))
        path += ".xls";
    if (!StorePR650Scan(path, &reason)) {
        ShowText("error in subroutine StorePR650Scan\r" + WriteFailureText(QStringLiteral("The scan"), path, reason));
        return;
    }
    // Disabled after a successful save, so the same scan is not written twice.
    btnSavePR650ScanToTextFile->setEnabled(false);
}
