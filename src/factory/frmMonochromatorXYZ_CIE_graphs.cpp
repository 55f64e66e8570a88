/*
 * Draws the three stored filter curves against wavelength from 350 to 746 nm in 4 nm points, each
 * point being the stored matrix applied to the head's X, Y and Z values. Factory mode adds CIE
 * curves scaled to the same sums, and the data can be saved as a tab-delimited file. Form_Load
 * loads the 1 nm CIE table, notes the window's starting geometry and draws; later resizes resize
 * the picture, move the buttons and label, and redraw. Drawing fills the douGraph arrays that the
 * saved file reads, so the file holds the values of the last draw. Drawing fails into a message
 * unless the decoded scan runs from 350 to 750 nm in 8 nm steps.
 */
#include "factory/frmMonochromatorXYZ_CIE_graphs.h"
#include "factory/frmMonochromatorScan.h"
#include "platform/CaughtReason.h"

#include "colour/modLoadCIE_XYZ_forMonochromator.h"
#include "link/FormMyMessageBox.h"
#include "mainwindow/afrmMain.h"
#include "platform/Clock.h"
#include "platform/DataRoot.h"
#include "platform/FileWrites.h"
#include "platform/FileDialog.h"
#include "platform/ModalWindow.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QResizeEvent>
#include <stdexcept>

namespace {

frmMonochromatorXYZ_CIE_graphs* g_instance = nullptr;

constexpr long kYellow = 0x00FFFF;  // Windows RGB: R + 256 G + 65536 B
constexpr long kRed = 0x0000FF;
constexpr long kGreen = 0x00FF00;
constexpr long kBlue = 0xFF0000;
constexpr long kBlack = 0;

// Truncates the wavelength to a whole nanometre and reads that entry of the given column of the 1
// nm CIE table. Outside 0 to 1000 it throws, and the drawing's catch turns that into a message.
double CieAt(int column, double nm)
{
    const long n = long(nm);
    if (n < 0 || n > 1000)
        throw std::out_of_range("wavelength");
    return gdouCIE_XYZ_1nm[size_t(column)][size_t(n)];
}

} // namespace

frmMonochromatorXYZ_CIE_graphs* frmMonochromatorXYZ_CIE_graphs::Instance() { return g_instance; }

void frmMonochromatorXYZ_CIE_graphs::ShowModal() { ShowNewModal(g_instance); }

frmMonochromatorXYZ_CIE_graphs::frmMonochromatorXYZ_CIE_graphs(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    connect(btnSaveCIE_data, &QPushButton::clicked, this,
            Trapped("btnSaveCIE_data_Click", [this] { SaveTheCIE_dataToExcel(); }));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
}

// True only when the stored setting, trimmed, equals True in any letter case; a missing setting
// reads as False.
bool frmMonochromatorXYZ_CIE_graphs::FactoryMode()
{
    return GetSetting("Settings", "menuItemSpecialTestFactoryCal_visible", "False")
               .trimmed()
               .compare("True", Qt::CaseInsensitive)
        == 0;
}

void frmMonochromatorXYZ_CIE_graphs::Form_Load()
{
    setWindowIcon(MainForm().windowIcon());
    LoadCIE_XYZ_1nmTable_ForMonochromator();
    // The load-time sizes fix the margins that Form_Resize keeps, so the picture grows by exactly
    // what the window grows.
    m_loadWidth = width();
    m_loadHeight = height();
    m_picLoadWidth = picFilterCIE->width();
    m_picLoadHeight = picFilterCIE->height();
    // The space between the picture's bottom and the buttons' top, kept the same on every resize.
    m_buttonGap = btnSaveCIE_data->y() - (picFilterCIE->y() + picFilterCIE->height());
    LabelGraphExplain->setText(
        "Graph showing optical transmission vs wavelength for each of the three filters in this  " + gstrProductName
        // A label breaks at line feeds only: two carriage returns would run the paragraphs together.
        + " \n\n" + "Close match to CIE, for accurate xyY and deg K measurements over a wide variety of display types."
        + "\n\n"
        + "Additional xyY and Tduv Y measurement accuracy can be achieved by creating a calibration file with a "
          "reference device, or "
        + "obtaining a display wavelength file from Olvan and combining it with the filter wavelength data shown.");
    // Set before the first draw; until then resizeEvent ignores resizes, while the saved sizes are
    // still zero.
    m_loaded = true;
    DrawTheXYZ_CIEgraph();
}

void frmMonochromatorXYZ_CIE_graphs::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    if (m_loaded)
        Trapped("Form_Resize", [this] { Form_Resize(); })();
}

void frmMonochromatorXYZ_CIE_graphs::Form_Resize()
{
    // Example: if the window loaded 800 wide with a 700 wide picture, a 1000 wide window gives a
    // 900 wide picture.
    const int w = width() - (m_loadWidth - m_picLoadWidth);
    const int h = height() - (m_loadHeight - m_picLoadHeight);
    // Smaller than the margins: nothing to draw in.
    if (w <= 0 || h <= 0)
        return;
    picFilterCIE->resize(w, h);
    const int top = picFilterCIE->y() + h + m_buttonGap;
    btnSaveCIE_data->move(btnSaveCIE_data->x(), top);
    btnClose->move(btnClose->x(), top);
    // The label sits two button heights below the buttons' top.
    LabelGraphExplain->move(LabelGraphExplain->x(), top + 2 * btnSaveCIE_data->height());
    DrawTheXYZ_CIEgraph();
}

void frmMonochromatorXYZ_CIE_graphs::DrawTheXYZ_CIEgraph()
{
    PictureImage& pic = picFilterCIE->Pic();
    try {
        pic.Cls();
        const double W = pic.ScaleWidth(), H = pic.ScaleHeight();
        const double xOff = W / 10, xLen = W - 2 * xOff;
        // yLen works out to −0.8 H: with H = 100 the base is at 90 and the largest value lands at
        // 10.
        const double yBase = H / 10 * 9, yLen = H - 2 * yBase;
        // Only a scan from 350 to 750 nm in 8 nm steps, the layout the decoder fills, is drawn;
        // anything else throws into the catch, which clears the picture.
        if (gdouScanStep_nm != 8 || gdouMinScan_nm != 350 || gdouMaxScan_nm != 750)
            throw std::domain_error("grid");
        douPointStep_nm = 4;
        const double xStep = xLen / kPoints;
        const auto& m = gdouUnscaledIllumA_Matrix;
        double largest = -999;
        double sX = 0, sY = 0, sZ = 0, sx = 0, sy = 0, sz = 0;
        for (int i = 1; i <= kPoints + 1; ++i) {
            // Point i sits at 350 + 4(i − 1): i = 1 is 350 nm, i = 100 is 746 nm and i = 101 is
            // 750 nm.
            const size_t nm = size_t(350 + douPointStep_nm * (i - 1));
            const double qx = gdouQ_X[nm], qy = gdouQ_Y[nm], qz = gdouQ_Z[nm];
            // Each point is the stored matrix times (qx, qy, qz): elements 1 to 3 give X, 4 to 6
            // give Y and 7 to 9 give Z.
            douGraphX[size_t(i)] = m[1] * qx + m[2] * qy + m[3] * qz;
            douGraphY[size_t(i)] = m[4] * qx + m[5] * qy + m[6] * qz;
            douGraphZ[size_t(i)] = m[7] * qx + m[8] * qy + m[9] * qz;
            // Point 101 is computed but kept out of the scale and the sums.
            if (i > kPoints)
                break;  // 750 nm is only for the file
            for (double v : {douGraphX[size_t(i)], douGraphY[size_t(i)], douGraphZ[size_t(i)]})
                if (v > largest)
                    largest = v;
            sX += douGraphX[size_t(i)];
            sY += douGraphY[size_t(i)];
            sZ += douGraphZ[size_t(i)];
            sx += CieAt(5, double(nm));
            sy += CieAt(3, double(nm));
            sz += CieAt(4, double(nm));
        }
        // The scale and the CIE ratios below divide by these values.
        if (largest == 0 || sx == 0 || sy == 0 || sz == 0)
            throw std::domain_error("empty");
        // Negative, like yLen, so the largest value reaches yBase + yLen.
        const double yScale = yLen / largest;
        for (int i = 1; i <= kPoints + 1; ++i) {
            const double nm = 350 + douPointStep_nm * (i - 1);
            // Each CIE curve is scaled to the same sum over points 1 to 100 as its filter curve;
            // for example, with sX = 50 and sx = 25, CIE X is doubled.
            douGraphCIEX[size_t(i)] = sX * CieAt(5, nm) / sx;
            douGraphCIEY[size_t(i)] = sY * CieAt(3, nm) / sy;
            douGraphCIEZ[size_t(i)] = sZ * CieAt(4, nm) / sz;
        }
        pic.DrawWidth = 1;
        for (int i = 1; i <= kPoints; ++i) {
            const double x = i * xStep + xOff;
            // Draws a yellow vertical line at each of the 100 points.
            pic.Line(x, yBase + yLen, x, yBase, kYellow);
        }
        const bool factory = FactoryMode();
        // Segment i joins point i − 1 to point i, so points 1 to 100 give 99 segments per curve.
        for (int i = 2; i <= kPoints; ++i) {
            const double x0 = (i - 1) * xStep + xOff, x1 = i * xStep + xOff;
            const auto seg = [&](const auto& v, long colour) {
                pic.Line(x0, yScale * v[size_t(i - 1)] + yBase, x1, yScale * v[size_t(i)] + yBase, colour);
            };
            seg(douGraphX, kRed);
            seg(douGraphY, kGreen);
            seg(douGraphZ, kBlue);
            if (factory) {
                seg(douGraphCIEX, kBlack);
                seg(douGraphCIEY, kBlack);
                seg(douGraphCIEZ, kBlack);
            }
        }
    } catch (const std::exception&) {
        // Clears whatever was drawn before the failure.
        pic.Cls();
        ShowText(WithCaughtReason("error in subroutine DrawTheXYZ_CIEgraph"));
    }
}

QByteArray frmMonochromatorXYZ_CIE_graphs::CIEFilterGraphFileText() const
{
    // Reads the arrays last filled by DrawTheXYZ_CIEgraph and adds the CIE columns only in factory
    // mode.
    const bool factory = FactoryMode();
    const QString note =
        "To properly calc f1', use CIE values in 8 nm steps, and spread CIE XYZ 8nm thru triangular filter.";
    QString text = "\t\tOlvan SN# " + gstrUUT_SN + " Filters\tX\tY\tZ\t";
    if (factory)
        text += "CIE X\tCIE Y\tCIE Z\t\t";
    text += note + "\r\n";
    const QString titles[] = {"Graph of ", "Olvan Colorimeter ", "Filters for", "SN # " + gstrUUT_SN};
    const auto four = [](double v) { return QString::number(v, 'f', 4); };
    // Rows 2 to 102 use points 1 to 101, which is 350 to 750 nm. The wavelength column counts from
    // gdouMinScan_nm, which drawing requires to be 350.
    for (int r = 2; r <= 102; ++r) {
        const size_t i = size_t(r - 1);
        // Rows 2 to 5 start with the four title words; the other rows start with an empty cell.
        text += (r <= 5 ? titles[r - 2] : QString()) + '\t';
        text += QString::number((r - 2) * 4 + gdouMinScan_nm, 'f', 1) + "\t\t";
        text += four(douGraphX[i]) + '\t' + four(douGraphY[i]) + '\t' + four(douGraphZ[i]) + '\t';
        if (factory)
            text += four(douGraphCIEX[i]) + '\t' + four(douGraphCIEY[i]) + '\t' + four(douGraphCIEZ[i]) + '\t';
        text += "\r\n";
    }
    return FileBytes(text);
}

QString frmMonochromatorXYZ_CIE_graphs::ProposedFileName() const
{
    // The same stem as the grid file, without the mismatch figures.
    return frmMonochromatorScan::DatedUUTFileStem();
}

void frmMonochromatorXYZ_CIE_graphs::SaveTheCIE_dataToExcel()
{
    // The system's reason first; the guess only where there is none.
    const auto failure = [](const QString& reason) {
        return ReasonFirst(reason, QStringLiteral("error in subroutine SaveTheCIE_dataToExcel."),
                           QStringLiteral(" Probably attempting to write to a file open for viewing."));
    };
    const QString folder = DataPath("Olvan CIE filter");
    QString reason;
    if (!MakeFolders(folder, &reason)) {
        ShowText(failure(FolderFailureText(folder, reason)));
        return;
    }
    QString path = AskSaveFileName(QDir(folder).filePath(ProposedFileName()),
                                   QStringLiteral("Tab Delimited Text Files (*.xls*)"));
    if (path.isEmpty())
        return;
    // Any dot in the whole path, folder included, counts as an extension here.
    if (!path.contains(QLatin1Char('.')))
        path += ".xls";
    if (QFileInfo::exists(path) && ShowText("That file already exists. Overwrite it?", vbYesNoCancel) != vbYes)
        return;
    const QByteArray text = CIEFilterGraphFileText();
    if (!WriteWholeFile(path, text, &reason))
        ShowText(failure(WriteFailureText(QStringLiteral("The filter data"), path, reason)));
}
