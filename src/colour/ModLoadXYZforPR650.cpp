/*
 * Builds the 4 nm colour-matching table by sampling the built-in 1 nm data every 4 nm. Wavelengths
 * past the data's end become zero rows. Each column's total builds up as its rows are stored, then
 * every entry is divided by its column's total. The totals and table are reset first, so a reload
 * starts from zero.
 */
#include "colour/ModLoadXYZforPR650.h"

#include "colour/ColourTables.h"
#include "link/FormMyMessageBox.h"

#include <QString>
#include <cmath>
#include <stdexcept>

void StoreCIE_XYZ_4nmRow(short nm, float xbar, float ybar, float zbar, float sum)
{
    const float s = xbar + ybar + zbar;
    // A mismatch is only reported; the row is still stored.
    if (std::fabs(s - sum) > float(1e-6))
        ShowText(QString::number(nm) + "nm does not sum correctly.");
    // An off-grid wavelength throws before anything is stored, so the totals stay as they were.
    if (nm < 380 || (nm - 380) % 4 != 0)
        throw std::out_of_range("4-nm table wavelength");
    const std::size_t row = std::size_t((nm - 380) / 4 + 1);
    const float v[4] = {0, xbar, ybar, zbar};
    for (int c = 1; c <= 3; ++c) {
        gsinCIE_XYZ_4nm[c].at(row) = v[c];
        gsinCIE_XYZ_4nmSum[c] += v[c];
    }
}

void LoadCIE_XYZ_4nmTable_ForPR650()
{
    gsinCIE_XYZ_4nmSum = {};
    for (auto& column : gsinCIE_XYZ_4nm)
        column.fill(0.0f);
    for (int nm = 380; nm <= 780; nm += 4) {
        if (nm <= kCieCmfLastNm) {
            const CieCmfRow& r = CieCmfRowAt(nm);
            StoreCIE_XYZ_4nmRow(short(nm), float(r.xbar), float(r.ybar), float(r.zbar), float(r.sum));
        } else {
            // The data end at 730 nm.
            StoreCIE_XYZ_4nmRow(short(nm), 0, 0, 0, 0);
        }
    }
    // Runs after all rows are stored, because it needs each column's full total.
    for (int c = 1; c <= 3; ++c)
        for (int row = 1; row <= 101; ++row)
            gsinCIE_XYZ_4nm[c][row] /= gsinCIE_XYZ_4nmSum[c];
}
