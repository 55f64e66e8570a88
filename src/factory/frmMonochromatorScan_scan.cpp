// The scan's side of the window: the reference diode's calibration and the entry points
// the links and the hook-up call.
#include "factory/frmMonochromatorScan.h"

#include "link/FormMyMessageBox.h"

#include <QColor>
#include <QPalette>
#include <array>

namespace {

// The reference diode's calibration, 300 to 1100 nm by 10 nm.
constexpr std::array<double, 81> kRefDiodeCalTable = {
    0.06029, 0.07634, 0.06897, 0.06617, 0.06816, 0.06798, 0.06645, 0.06585, 0.07079,  // 300
    0.0767,  0.08069, 0.08469, 0.08869, 0.0916,  0.09397, 0.09708, 0.1,     0.1028,   // 390
    0.1055,  0.1079,  0.1112,  0.1131,  0.1157,  0.1181,  0.1205,  0.1226,  0.1251,   // 480
    0.1276,  0.1301,  0.1323,  0.1343,  0.1369,  0.1393,  0.1416,  0.1437,  0.1465,   // 570
    0.1487,  0.1514,  0.1535,  0.1564,  0.1593,  0.1615,  0.1643,  0.1671,  0.1693,   // 660
    0.1722,  0.1749,  0.1775,  0.1802,  0.1832,  0.1856,  0.1884,  0.1913,  0.1942,   // 750
    0.197,   0.1999,  0.2028,  0.2061,  0.2094,  0.2131,  0.2168,  0.2216,  0.2254,   // 840
    0.2298,  0.2347,  0.2399,  0.2447,  0.2478,  0.2518,  0.2527,  0.2519,  0.2471,   // 930
    0.2351,  0.2193,  0.1974,  0.1715,  0.1424,  0.1186,  0.1001,  0.0839,  0.06874,  // 1020
};

} // namespace

double RefDiodeCalAt(int nm)
{
    if (nm < 300 || nm > 1100)
        return 0;
    const int i = (nm - 300) / 10;
    const int k = (nm - 300) % 10;
    if (k == 0)
        return kRefDiodeCalTable[size_t(i)];
    const double a = kRefDiodeCalTable[size_t(i)];
    const double b = kRefDiodeCalTable[size_t(i + 1)];
    return a + (b - a) * k / 10;
}

void frmMonochromatorScan::LoadRefDiodeCalTable()
{
    for (int nm = 0; nm <= 1100; ++nm)
        douRefDiodeCal[size_t(nm)] = RefDiodeCalAt(nm);
}

void frmMonochromatorScan::BeginScan()
{
    // The scan itself is not part of this version yet: the window only shows it would start.
    QFont f = TextDone->font();
    f.setBold(true);
    f.setItalic(true);
    TextDone->setFont(f);
    QPalette p = TextDone->palette();
    p.setColor(QPalette::Text, QColor(255, 0, 0));
    TextDone->setPalette(p);
    TextDone->setText("Working");
}

void frmMonochromatorScan::WaveCmdReplyIsDone()
{
    if (MonochromatorScanMode == 3)
        ShowText("wavelength is ready, so get measurement");
}

void frmMonochromatorScan::OPM_ReadingGotSoProcessIt() {}

void frmMonochromatorScan::ScaleCIE_to_XYZ_and_PrintToMSFlexGrid() {}

void frmMonochromatorScan::StoreFactoryXYZfiltersInHead() {}
