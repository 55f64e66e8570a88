// The analysis of a head scan: each filter's mismatch f1' to the CIE 1931 functions, the
// best-fit matrix found by a search over its off-axis coefficients, the verdict, and the
// grid that carries it all.
#include "factory/frmMonochromatorScan.h"

#include "colour/modLoadCIE_XYZ_forMonochromator.h"
#include "link/FormMyMessageBox.h"
#include "platform/CaughtReason.h"
#include "platform/DesktopMark.h"
#include "platform/TextGrid.h"

#include <QColor>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// The best-fit grid has 101 points from 350 nm in 4-nm steps, so its last point is 350 + 4 × 100 =
// 750 nm.
constexpr int kBestRows = 101;           // 350, 354, .., 750 nm
constexpr int kBestFirstNm = 350;
constexpr int kBestStepNm = 4;
// The best-fit rows start at grid row 2, so the last one is row 102.
constexpr int kLastGridRow = 2 + kBestRows - 1;

// Accepts only 0 to 1000 nm; anything else throws, and the caller's catch shows the error instead
// of reading outside a curve.
size_t NmIndex(long nm)
{
    if (nm < 0 || nm > 1000)
        throw std::out_of_range("wavelength");
    return size_t(nm);
}

QString Four(double v) { return RegionalUngrouped(v, 4); }
// A mismatch is held as a fraction and shown as a percentage: for example, 0.0345 is scaled to
// 3.45 before formatting.
QString Percent(double f1) { return RegionalUngrouped(f1 * 100, 2); }

// Throws on a zero or non-finite divisor, so an empty curve or CIE area ends the analysis through
// the catch block.
double Divided(double a, double b)
{
    if (b == 0 || !std::isfinite(b))
        throw std::domain_error("zero sum");
    return a / b;
}

// Only the palette's Text role changes; the box's other colours stay as they were.
void SetTextColour(QLineEdit* box, const QColor& colour)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Text, colour);
    box->setPalette(p);
}

} // namespace

void frmMonochromatorScan::ScaleCIE_to_XYZ_and_PrintToMSFlexGrid()
{
    try {
        SetTextColour(TextDone, QColor(255, 0, 0));
        TextDone->setText("Scan done, Calculating");

        // Working copies: values only at the analysed wavelengths.
        enum { X, X2, Y, Z, QX, QY, QZ, kCurves };
        // Must list the curves in the enum's order, since the enum values index both source and w.
        const std::array<const NmCurve*, kCurves> source = {&douFilterX, &douFilterX2, &douFilterY, &douFilterZ,
                                                           &gdouQ_X,   &gdouQ_Y,     &gdouQ_Z};
        std::array<NmCurve, kCurves> w{};
        CieColumns cie{};
        std::array<double, kCurves> sum{};
        std::array<double, 5> cieSum{};

        QList<long> analysed;
        // Whole nanometres: a step under half a nanometre (typed, or from a head's record)
        // still moves on by one, where rounding alone would stay at the same wavelength.
        for (double nm = gdouMinScan_nm; nm < gdouMaxScan_nm + 0.01;
             nm = std::max(std::floor(nm + gdouScanStep_nm + 0.5), nm + 1)) {
            // The loop variable is rounded to a whole index. With a step of 0.3 from 350,
            // floor(350.8) is 350, so max() moves on to 351.
            const long at = long(std::nearbyint(nm));
            const size_t i = NmIndex(at);
            // q is whole only on the 8-nm grid from 350. At 358, q = -1 and the measured value
            // stays. At 354, q = -0.5, so unless the half-step rule keeps it, the value becomes
            // the mean of 350 and 358.
            const double q = (350 - nm) / 8;
            if (q != std::floor(q) && !IsScanWaveHalfStep(nm)) {
                // Off the 8-nm grid: the mean of the neighbours 4 nm away.
                const size_t lo = NmIndex(at - 4), hi = NmIndex(at + 4);
                for (int c = 0; c < kCurves; ++c)
                    w[c][i] = ((*source[c])[lo] + (*source[c])[hi]) / 2;
                for (int c = 1; c <= 4; ++c)
                    cie[c][i] = (gdouCIE_XYZ_1nm[c][lo] + gdouCIE_XYZ_1nm[c][hi]) / 2;
            } else {
                for (int c = 0; c < kCurves; ++c)
                    w[c][i] = (*source[c])[i];
                for (int c = 1; c <= 4; ++c)
                    cie[c][i] = gdouCIE_XYZ_1nm[c][i];
            }
            // Column 5 is CIE X plus X2. It is the reference for the factory X curve here and in
            // the best-fit search.
            cie[5][i] = cie[1][i] + cie[2][i];
            for (int c = 0; c < kCurves; ++c)
                sum[c] += w[c][i];
            for (int c = 1; c <= 4; ++c)
                cieSum[c] += cie[c][i];
            analysed << at;
        }
        // Any zero CIE area would make f1' a division by zero, so the analysis stops before
        // printing anything.
        if (cieSum[1] == 0 || cieSum[2] == 0 || cieSum[3] == 0 || cieSum[4] == 0) {
            ShowText("The CIE X, X2, Y, or Z for this nm range is zero, and cannot determine f1' ");
            return;
        }

        // Each curve against its CIE column scaled to the curve's area.
        struct Pair {
            int curve;
            int cieColumn;   // 6: columns 1 and 2 together
            int gridCol, refGridCol;
            const char* title;
        };
        // The factory X curve uses cieColumn 6, meaning columns 1 and 2 summed. Each pair writes
        // the measured value in gridCol and the area-matched CIE value in refGridCol.
        static constexpr Pair kPairs[] = {
            {X, 1, 5, 9, "X filter "},    {X2, 2, 6, 10, "X2 filter "}, {Y, 3, 7, 11, "Y filter "},
            {Z, 4, 8, 12, "Z filter "},   {QX, 6, 16, 19, "X factory  "}, {QY, 3, 17, 20, "Y factory "},
            {QZ, 4, 18, 21, "Z factory "}};
        // diff sums |scaled CIE − measured| per curve. f1' is diff divided by the curve's area: a
        // sum of 100 with diff 3.45 gives 3.45%.
        std::array<double, kCurves> diff{};
        int row = 2;
        for (long at : analysed) {
            const size_t i = size_t(at);
            for (const Pair& p : kPairs) {
                const double ref = p.cieColumn == 6 ? cie[1][i] + cie[2][i] : cie[p.cieColumn][i];
                const double refSum = p.cieColumn == 6 ? cieSum[1] + cieSum[2] : cieSum[p.cieColumn];
                // Multiplying by the ratio of areas makes the reference enclose the same area as
                // the measured curve, so only shape differs.
                const double scaled = ref * Divided(sum[p.curve], refSum);
                diff[p.curve] += std::fabs(scaled - w[p.curve][i]);
                PutTextIntoGridCell(row, p.gridCol, Four(w[p.curve][i]));
                PutTextIntoGridCell(row, p.refGridCol, Four(scaled));
            }
            // The wavelength is written to both columns 3 and 14 of each row.
            PutTextIntoGridCell(row, 3, QString::number(at));
            PutTextIntoGridCell(row, 14, QString::number(at));
            ++row;
        }
        for (const Pair& p : kPairs)
            PutTextIntoGridCell(0, p.gridCol, p.title + Percent(Divided(diff[p.curve], sum[p.curve])) + "%");

        auto& m = douBestMatrix;
        // The best-matrixed rows reach row 102 whatever the scan's length.
        if (MSFlexGrid->Rows() <= kLastGridRow)
            MSFlexGrid->SetRows(kLastGridRow + 1);
        // A failed search leaves no coefficients: an earlier analysis' must not stand in.
        bool found = DetermineBestFitCalMatrixUsingReportedValues(w[QX], w[QY], w[QZ], cie, 5, 1);
        m[1] = 1.0, m[2] = douBestFitCoeff[1], m[3] = douBestFitCoeff[2];
        // The call is placed before && so that every search still runs and reports even after an
        // earlier one failed.
        found = DetermineBestFitCalMatrixUsingReportedValues(w[QY], w[QX], w[QZ], cie, 3, 2) && found;
        m[4] = douBestFitCoeff[1], m[5] = 1.0, m[6] = douBestFitCoeff[2];
        found = DetermineBestFitCalMatrixUsingReportedValues(w[QZ], w[QX], w[QY], cie, 4, 3) && found;
        m[7] = douBestFitCoeff[1], m[8] = douBestFitCoeff[2], m[9] = 1.0;
        if (!found) {
            ForgetBestMatrix();
            TextDone->setText("No best matrix found");
            return;
        }
        // Clearing the flag allows storing into the head again.
        booBestMatrixMissing = false;
        // The label goes in row 19 and the nine coefficients in rows 20 to 28 of column 0, which
        // is the range ForgetBestMatrix clears.
        PutTextIntoGridCell(19, 0, "Best Matrix:");
        for (int k = 1; k <= 9; ++k)
            PutTextIntoGridCell(19 + k, 0, RegionalUngrouped(m[k], 6));

        std::array<double, 3> bestSum{}, refSum{}, bestDiff{};
        const std::array<NmCurve*, 3> best = {&douBestX, &douBestY, &douBestZ};
        const std::array<int, 3> refCol = {5, 3, 4};
        // The best curves apply the matrix to the factory curves at each of the 101 grid points,
        // whatever wavelengths the scan covered.
        for (int k = 0; k < kBestRows; ++k) {
            const size_t l = size_t(kBestFirstNm + kBestStepNm * k);
            const double qx = w[QX][l], qy = w[QY][l], qz = w[QZ][l];
            douBestX[l] = qx + m[2] * qy + m[3] * qz;
            douBestY[l] = m[4] * qx + qy + m[6] * qz;
            douBestZ[l] = m[7] * qx + m[8] * qy + qz;
            for (int c = 0; c < 3; ++c) {
                bestSum[c] += (*best[c])[l];
                refSum[c] += cie[refCol[c]][l];
            }
        }
        // A second pass is needed because scaling each point needs the full areas from the first
        // pass.
        for (int k = 0; k < kBestRows; ++k) {
            const size_t l = size_t(kBestFirstNm + kBestStepNm * k);
            const int r = 2 + k;
            // Column 23 holds the wavelength, columns 25 to 27 the best curves, and columns 28 to
            // 30 their area-matched CIE curves.
            PutTextIntoGridCell(r, 23, " " + QString::number(l));
            for (int c = 0; c < 3; ++c) {
                const double scaled = cie[refCol[c]][l] * Divided(bestSum[c], refSum[c]);
                bestDiff[c] += std::fabs(scaled - (*best[c])[l]);
                PutTextIntoGridCell(r, 25 + c, Four((*best[c])[l]));
                PutTextIntoGridCell(r, 28 + c, Four(scaled));
            }
        }
        // Each best mismatch uses the same f1' measure as above, applied to the matrixed curve.
        douBestMismatchX = Divided(bestDiff[0], bestSum[0]);
        douBestMismatchY = Divided(bestDiff[1], bestSum[1]);
        douBestMismatchZ = Divided(bestDiff[2], bestSum[2]);
        PutTextIntoGridCell(0, 25, "X best " + Percent(douBestMismatchX) + "%");
        PutTextIntoGridCell(0, 26, "Y best " + Percent(douBestMismatchY) + "%");
        PutTextIntoGridCell(0, 27, "Z best " + Percent(douBestMismatchZ) + "%");

        // Passing needs all three mismatches under 10%.
        const bool pass = douBestMismatchX < 0.10 && douBestMismatchY < 0.10 && douBestMismatchZ < 0.10;
        SetTextColour(TextDone, pass ? QColor(0, 255, 0) : QColor(255, 0, 0));
        FinishScanAndReturnToStart("Best Matrixed Filter:  " + Percent(douBestMismatchX) + "%,  "
                                   + Percent(douBestMismatchY) + "%,  " + Percent(douBestMismatchZ) + "%"
                                   + (pass ? " Pass" : " No Pass") + " ..saving");
        // Saving and storing come after the message; storing reads the best matrix found above.
        SaveGridToExcel();
        StoreFactoryXYZfiltersInHead();
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("error in subroutine ScaleCIE_to_XYZ_and_PrintToMSFlexGrid"));
    }
}

// Zeroes the matrix and mismatches and blanks rows 19 to 28 of column 0, the best-mismatch
// headers, and columns 23 to 30 of rows 2 to 102, so no stale result is shown or stored.
void frmMonochromatorScan::ForgetBestMatrix()
{
    booBestMatrixMissing = true;
    douBestMatrix.fill(0);
    douBestMismatchX = douBestMismatchY = douBestMismatchZ = 0;
    for (int r = 19; r <= 28; ++r)
        PutTextIntoGridCell(r, 0, QString());
    for (int c = 25; c <= 27; ++c)
        PutTextIntoGridCell(0, c, QString());
    for (int r = 2; r <= kLastGridRow; ++r)
        for (int c = 23; c <= 30; ++c)
            PutTextIntoGridCell(r, c, QString());
}

// Tries every pair of off-axis coefficients from −0.050 to +0.050 in steps of 0.001, which is 101
// × 101 candidates. For each, it fits base + a·other1 + c·other2 against the CIE column at the 101
// grid points.
bool frmMonochromatorScan::DetermineBestFitCalMatrixUsingReportedValues(const NmCurve& base, const NmCurve& other1,
                                                                        const NmCurve& other2, const CieColumns& cie,
                                                                        int refColumn, int /*matrixRow*/)
{
    try {
        std::array<double, kBestRows> b{}, o1{}, o2{}, ref{};
        double refSum = 0;
        for (int k = 0; k < kBestRows; ++k) {
            const size_t l = size_t(kBestFirstNm + kBestStepNm * k);
            b[k] = base[l];
            o1[k] = other1[l];
            o2[k] = other2[l];
            // refColumn indexes the CIE table directly; column 5 is the X + X2 sum.
            ref[k] = cie[size_t(refColumn)][l];
            refSum += ref[k];
        }
        if (refSum == 0)
            throw std::domain_error("zero CIE sum");
        double bestError = 50000;
        int bestI = -10, bestJ = -10;
        std::array<double, kBestRows> fit{};
        for (int i = -50; i <= 50; ++i) {
            // Counts down from 100 to 0, once per outer step, as progress.
            TextDone->setText("Working  " + QString::number(50 - i));
            const double a = i * 0.001;
            for (int j = -50; j <= 50; ++j) {
                const double c = j * 0.001;
                double fitSum = 0;
                for (int k = 0; k < kBestRows; ++k) {
                    fit[k] = b[k] + a * o1[k] + c * o2[k];
                    fitSum += fit[k];
                }
                // A zero fit area would make the scale below meaningless, so the search ends as
                // failed, with its message.
                if (fitSum == 0)
                    throw std::domain_error("zero fit sum");
                // As with f1', the reference is scaled to the candidate's area.
                const double scale = fitSum / refSum;
                double error = 0;
                for (int k = 0; k < kBestRows; ++k)
                    error += std::fabs(fit[k] - ref[k] * scale);
                // Dividing by the fit's own area makes errors of candidates with different areas
                // comparable.
                error /= fitSum;
                // Strictly less: of equal errors the first pair found stays.
                if (error < bestError) {
                    bestError = error;
                    bestI = i;
                    bestJ = j;
                }
            }
        }
        // A best value at ±0.050 lies on the edge of the search range. The warning is shown, but
        // the edge value is still returned as found.
        if (std::abs(bestI) >= 50 || std::abs(bestJ) >= 50)
            ShowText(WithDesktopMark("One or more off axis coeff of Best Matrix exceeds 0.05"));
        douBestFitCoeff[1] = bestI * 0.001;
        douBestFitCoeff[2] = bestJ * 0.001;
        return true;
    } catch (const std::exception&) {
        ShowText(WithCaughtReason("error in function DetermineBestFitCalMatrixUsingReportedValues"));
        return false;
    }
}
