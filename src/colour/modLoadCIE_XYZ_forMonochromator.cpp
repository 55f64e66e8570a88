/*
 * Builds a 1-nm table of the CIE colour-matching functions from the shared CIE rows and zeroes
 * every wavelength outside their range. It checks each row's sum and each column's total, and
 * reports any mismatch without stopping. LoadCIE_XYZ_1nmTable_ForMonochromator feeds rows 1..1000
 * through StoreCIE_XYZ_1nmRow_SplitX, then totals the columns.
 */
#include "colour/modLoadCIE_XYZ_forMonochromator.h"

#include "colour/ColourTables.h"
#include "link/FormMyMessageBox.h"

#include <QString>
#include <cmath>
#include <stdexcept>

void StoreCIE_XYZ_1nmRow_SplitX(long nm, double xbar, double ybar, double zbar, double sum)
{
    if (std::fabs(xbar + ybar + zbar - sum) > 1e-6)
        ShowText(QString::number(nm) + "nm does not sum correctly.");
    if (nm < 0 || nm > 1000)
        throw std::out_of_range("1-nm table wavelength");
    // 503.99 puts 503 nm and below in the short-wave column and 504 nm and up in the long-wave
    // one; column 5 keeps both.
    const bool shortWave = nm < 503.99;
    auto& t = gdouCIE_XYZ_1nm;
    t[1][nm] = shortWave ? 0.0 : xbar;
    t[2][nm] = shortWave ? xbar : 0.0;
    t[3][nm] = ybar;
    t[4][nm] = zbar;
    t[5][nm] = xbar;
}

void LoadCIE_XYZ_1nmTable_ForMonochromator()
{
    for (long nm = 1; nm <= 1000; ++nm) {
        if (nm >= kCieCmfFirstNm && nm <= kCieCmfLastNm) {
            const CieCmfRow& r = CieCmfRowAt(int(nm));
            StoreCIE_XYZ_1nmRow_SplitX(nm, r.xbar, r.ybar, r.zbar, r.sum);
        } else {
            StoreCIE_XYZ_1nmRow_SplitX(nm, 0, 0, 0, 0);
        }
    }

    // Columns 1 and 2 are added back together, so the split x-bar is checked as one total against
    // the fixed X sum.
    double sx = 0, sy = 0, sz = 0;
    for (int nm = 1; nm <= 1000; ++nm) {
        sx += gdouCIE_XYZ_1nm[1][nm] + gdouCIE_XYZ_1nm[2][nm];
        sy += gdouCIE_XYZ_1nm[3][nm];
        sz += gdouCIE_XYZ_1nm[4][nm];
    }
    if (std::fabs(sx - 106.83514) > 1e-6)
        ShowText("X sum error");
    if (std::fabs(sy - 106.84852) > 1e-6)
        ShowText("Y sum error");
    if (std::fabs(sz - 106.84504) > 1e-6)
        ShowText("Z sum error");

    // Marker rows, blanked after the check so that they raise no sum message.
    if (gbooMark400_500nmZero)
        for (int nm = 398; nm <= 710; nm += 104)
            for (int c = 1; c <= 5; ++c)
                gdouCIE_XYZ_1nm[c][nm] = 0.0;
}
