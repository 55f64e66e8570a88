/*
 * Builds the calibration matrices from the reference and measured XYZ of red, green, blue and
 * white targets held in gRef and gMeasured, at indices 1 to 3, 4 to 6, 7 to 9 and 10 to 12.
 * MakeCalMatrixFromMeasuredAndRef makes the temporary matrix gAA from the raw data, converts the
 * typed black through it, then makes gAA again from black-free copies and restores the originals
 * before making gBB. In four-colour mode both primary sets are white-adjusted and gAA is solved
 * from them by Cramer's rule; monochrome puts per-channel white ratios on the diagonal. Each step
 * returns false on failure, usually after showing a message, and MakeCalMatrixFromMeasuredAndRef
 * stops at the first one that fails.
 */
#include "link/modCalibCalculations.h"

#include "calmake/FormCalFileMakeGeneral.h"
#include "link/FormMyMessageBox.h"
#include "link/TypedBox.h"
#include "link/modQfloat.h"

#include <QLineEdit>
#include <cmath>

namespace {

// What SubtractBlackFromRefAndMeasured took away; AddBlackBackToRefAndMeasured restores
// these bit for bit, since (a - b) + b need not give a back.
CalTargetXYZSet savedRef{};
CalTargetXYZSet savedMeasured{};

// Checks elements 1 to 9 only; element 0 of a CalMatrix is never used here.
bool AllFinite(const CalMatrix& m)
{
    for (int i = 1; i <= 9; ++i)
        if (!std::isfinite(m[i]))
            return false;
    return true;
}

// Takes elements 1 to 3 as the first row, 4 to 6 as the second and 7 to 9 as the third.
double DetOf(const CalMatrix& m)
{
    return Determinant3x3(m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9]);
}

// |det| over the product of the row lengths: 1 for orthogonal rows, 0 for dependent ones,
// unchanged by scaling a row.
double NormalisedVolume(const CalMatrix& m)
{
    // Rows (1,0,0), (0,2,0), (0,0,3) give 6/6 = 1; rows (1,0,0), (1,0.001,0), (0,0,1) give about
    // 0.001/1.414, or 0.0007. A zero row makes norms 0 and the result 0.
    double norms = 1.0;
    for (int r = 1; r <= 3; ++r)
        norms *= std::sqrt(m[MatIdx(r, 1)] * m[MatIdx(r, 1)] + m[MatIdx(r, 2)] * m[MatIdx(r, 2)] +
                           m[MatIdx(r, 3)] * m[MatIdx(r, 3)]);
    if (!(norms > 0.0) || !std::isfinite(norms))
        return 0.0;
    const double v = std::fabs(DetOf(m)) / norms;
    return std::isfinite(v) ? v : 0.0;
}

}  // namespace

bool CheckCalValueLargeEnough(double X, double Y, double Z, const QString& name)
{
    // At least two of the three components must reach 0.02: (0.5, 0.01, 0.01) is refused and
    // (0.03, 0.03, 0) is accepted.
    const int large = (X >= 0.02) + (Y >= 0.02) + (Z >= 0.02);
    if (large >= 2)
        return true;
    ShowText(QStringLiteral("The ") + name + QStringLiteral(" value is too small. The file is not stored in the colorimeter."));
    return false;
}

bool VerifyCalValuesLargeEnoughToStore()
{
    // The checks are chained with short-circuit operators, so only the first value that is too
    // small is reported.
    const auto check = [](const CalTargetXYZSet& s, int first, const char* name) {
        return CheckCalValueLargeEnough(s[first], s[first + 1], s[first + 2], QString::fromLatin1(name));
    };
    // Display type 2 is monochrome, where only the white pair is checked.
    if (geColorOrMonoDisplayTypeForCal != 2) {
        if (!check(gRef, 1, "red reference") || !check(gMeasured, 1, "red measured") ||
            !check(gRef, 4, "green reference") || !check(gMeasured, 4, "green measured") ||
            !check(gRef, 7, "blue reference") || !check(gMeasured, 7, "blue measured"))
            return false;
    }
    return check(gRef, 10, "white reference") && check(gMeasured, 10, "white measured");
}

bool MakeCalMatrixFromMeasuredAndRef()
{
    // This first gAA is made only so that the raw black can be converted through it.
    if (!Make_gAA_Temporary_matrix_from_gMeasured_gRef())
        return false;
    if (!MakeRawMeasBlackXYZintoTrueBlackXYZ())
        return false;
    SubtractBlackFromRefAndMeasured();
    const bool blackFreeOK = Make_gAA_Temporary_matrix_from_gMeasured_gRef();
    // The originals are restored even when the black-free matrix failed, so gRef and gMeasured
    // never stay black-subtracted.
    AddBlackBackToRefAndMeasured();
    if (!blackFreeOK)
        return false;
    if (!Make_gBB_CalMatrixForRGB_percent_from_gMeasured_gRef())
        return false;
    // The flag is cleared only after all four steps have succeeded.
    gbooMakeNewMatrixFromMeas = false;
    return true;
}

bool Make_gAA_Temporary_matrix_from_gMeasured_gRef()
{
    if (geColorOrMonoDisplayTypeForCal == 2)
        return Make_gAA_Temporary_matrix_from_gMeasured_gRef_Monochrome();
    return Make_gAA_Temporary_matrix_from_gMeasured_gRef_FourColor();
}

bool Make_gAA_Temporary_matrix_from_gMeasured_gRef_Monochrome()
{
    gAA.fill(0.0);
    for (int k = 0; k < 3; ++k) {
        // Reference white over measured white per channel: a reference Y of 100 over a measured 50
        // gives 2; a zero measured value gives NaN and is refused.
        const double r = gMeasured[10 + k] == 0.0 ? NAN : gRef[10 + k] / gMeasured[10 + k];
        if (!std::isfinite(r)) {
            ShowText(QStringLiteral("error in function Make_gAA_Temporary_matrix_from_gMeasured_gRef_Monochrome"));
            return false;
        }
        // 1 + 4k places the ratios at 1, 5 and 9, the diagonal.
        gAA[1 + 4 * k] = r;
    }
    return true;
}

bool Make_gAA_Temporary_matrix_from_gMeasured_gRef_FourColor()
{
    const auto fail = []() {
        ShowText(QStringLiteral("error in function Make_gAA_Temporary_matrix_from_gMeasured_gRef_FourColor"));
        return false;
    };
    // Reference primaries become gXC and measured primaries gX; the white at 10 to 12 is not
    // changed by the adjustment.
    gdouWhiteAdjustWork = gRef;
    if (!WhiteAdjustPrimaries())
        return fail();
    for (int i = 1; i <= 9; ++i)
        gXC[i] = gdouWhiteAdjustWork[i];

    gdouWhiteAdjustWork = gMeasured;
    if (!WhiteAdjustPrimaries())
        return fail();
    for (int i = 1; i <= 9; ++i)
        gX[i] = gdouWhiteAdjustWork[i];

    // A singular or nearly singular set of measured primaries would give a matrix of
    // huge coefficients that could still be stored in the head: refuse it here.
    if (NormalisedVolume(gX) < kMinMeasuredPrimariesVolume) {
        ShowText(QStringLiteral("The measured red, green and blue readings are too nearly alike to make a "
                                "calibration matrix. Measure them again."));
        return false;
    }
    return Create_gAA_Matrix_from_Invert_X_XC_Matrix_XYZ_format();
}

bool MakeRawMeasBlackXYZintoTrueBlackXYZ()
{
    FormCalFileMakeGeneral& form = FormCalFileMakeGeneralInstance();
    // A typed black that is no number is said, never taken as no black at all.
    if (!ReadTypedBoxOrZero(form.TextBlackX, "the black X", gdouRawMeasBlackX)
        || !ReadTypedBoxOrZero(form.TextBlackY, "the black Y", gdouRawMeasBlackY)
        || !ReadTypedBoxOrZero(form.TextBlackZ, "the black Z", gdouRawMeasBlackZ))
        return false;
    // The raw black passed through the first gAA gives the true black that is taken from the
    // reference values.
    ApplyCalMatrix(gAA, gdouRawMeasBlackX, gdouRawMeasBlackY, gdouRawMeasBlackZ, gdouTrueBlackX, gdouTrueBlackY,
                   gdouTrueBlackZ);
    if (!std::isfinite(gdouTrueBlackX) || !std::isfinite(gdouTrueBlackY) || !std::isfinite(gdouTrueBlackZ)) {
        ShowText(QStringLiteral("Error in subroutine MakeRawMeasBlackXYZintoTrueBlackXYZ"));
        return false;
    }
    return true;
}

void SubtractBlackFromRefAndMeasured()
{
    // The originals are copied before anything is subtracted, so AddBlackBackToRefAndMeasured can
    // restore them exactly.
    savedRef = gRef;
    savedMeasured = gMeasured;
    const double trueBlack[3] = {gdouTrueBlackX, gdouTrueBlackY, gdouTrueBlackZ};
    const double rawBlack[3] = {gdouRawMeasBlackX, gdouRawMeasBlackY, gdouRawMeasBlackZ};
    // All four targets lose a black, twelve values in each set: the reference loses the true
    // black, the measured set the raw one.
    for (int target = 0; target < 4; ++target) {
        for (int k = 0; k < 3; ++k) {
            gRef[1 + 3 * target + k] -= trueBlack[k];
            gMeasured[1 + 3 * target + k] -= rawBlack[k];
        }
    }
}

void AddBlackBackToRefAndMeasured()
{
    gRef = savedRef;
    gMeasured = savedMeasured;
}

double Determinant3x3(double a1, double a2, double a3, double b1, double b2, double b3, double c1, double c2,
                      double c3)
{
    // Expanded along the first row.
    return a1 * (b2 * c3 - b3 * c2) - a2 * (b1 * c3 - b3 * c1) + a3 * (b1 * c2 - b2 * c1);
}

bool WhiteAdjustPrimaries()
{
    CalTargetXYZSet& w = gdouWhiteAdjustWork;
    double s[3];
    double p[3][3];
    for (int c = 0; c < 3; ++c) {
        // s is the sum X+Y+Z of each primary and p its chromaticity, so each p row sums to 1; a
        // zero or non-finite sum returns false with no message of its own.
        s[c] = w[1 + 3 * c] + w[2 + 3 * c] + w[3 + 3 * c];
        if (s[c] == 0.0 || !std::isfinite(s[c]))
            return false;
        for (int k = 0; k < 3; ++k)
            p[c][k] = w[1 + 3 * c + k] / s[c];
    }
    const double d = Determinant3x3(p[0][0], p[0][1], p[0][2], p[1][0], p[1][1], p[1][2], p[2][0], p[2][1], p[2][2]);
    // With a zero determinant the work set is left as it was and the result still counts as a
    // success.
    if (d == 0.0) {
        ShowText(QStringLiteral("white adjust skipped.. becaues of a divide by zero"));
        return true;
    }
    const double W[3] = {w[10], w[11], w[12]};
    // Cramer's rule for k0·p0 + k1·p1 + k2·p2 = W: each k is the sum that colour would need for
    // the three primaries to add up to the white.
    const double k[3] = {
        Determinant3x3(W[0], W[1], W[2], p[1][0], p[1][1], p[1][2], p[2][0], p[2][1], p[2][2]) / d,
        Determinant3x3(p[0][0], p[0][1], p[0][2], W[0], W[1], W[2], p[2][0], p[2][1], p[2][2]) / d,
        Determinant3x3(p[0][0], p[0][1], p[0][2], p[1][0], p[1][1], p[1][2], W[0], W[1], W[2]) / d,
    };
    double adjusted[9];
    for (int c = 0; c < 3; ++c) {
        // Keep the chromaticity; move the sum two thirds of the way to the one at which
        // red + green + blue would equal the white.
        const double kk = (2.0 * k[c] + s[c]) / 3.0;
        for (int j = 0; j < 3; ++j) {
            adjusted[3 * c + j] = kk * p[c][j];
            if (!std::isfinite(adjusted[3 * c + j]))
                return false;
        }
    }
    for (int i = 0; i < 9; ++i)
        w[1 + i] = adjusted[i];
    return true;
}

bool Create_gAA_Matrix_from_Invert_X_XC_Matrix_XYZ_format()
{
    const CalMatrix& X = gX;
    const CalMatrix& C = gXC;
    double D = DetOf(X);
    if (D == 0.0)
        D = 0.00001;
    CalMatrix out{};
    // Replacing column i of X with column j of C and dividing by det X gives element i of X^-1
    // C_j.
    for (int j = 1; j <= 3; ++j) {
        // Column j of G = X^-1 C by Cramer's rule; gAA is G transposed.
        for (int i = 1; i <= 3; ++i) {
            CalMatrix m = X;
            for (int r = 1; r <= 3; ++r)
                m[MatIdx(r, i)] = C[MatIdx(r, j)];
            out[MatIdx(j, i)] = DetOf(m) / D;
        }
    }
    // gAA is left as it was when any coefficient is not finite.
    if (!AllFinite(out)) {
        ShowText(QStringLiteral("error in sub Create_gAA_Matrix_from_Invert_X_XC_Matrix_XYZ_format"));
        return false;
    }
    gAA = out;
    return true;
}

bool Make_gBB_CalMatrixForRGB_percent_from_gMeasured_gRef()
{
    // gAA is kept and put back, so only gBB takes the new matrix; gX and gXC keep the reference
    // primaries and 100 times the identity afterwards.
    const CalMatrix keep = gAA;
    for (int i = 1; i <= 9; ++i)
        gX[i] = gRef[i];
    gXC.fill(0.0);
    // Maps each reference primary to 100 on its own channel, which is the RGB percent style.
    gXC[1] = gXC[5] = gXC[9] = 100.0;
    const bool ok = Create_gAA_Matrix_from_Invert_X_XC_Matrix_XYZ_format();
    if (ok)
        gBB = gAA;
    gAA = keep;
    return ok;
}

bool ApplySpecMatrixToWhiteSpec()
{
    const WhiteSpecRecord& W = gdouCurrentlyUsedWhiteSpec;
    CalMatrix d{};
    for (int r = 1; r <= 3; ++r) {
        // ri is row r applied to the white spec; scaling the row by 100/ri makes that white read
        // 100 on every row, so an ri of 50 doubles the row.
        double ri = gB[MatIdx(r, 1)] * W[1] + gB[MatIdx(r, 2)] * W[2] + gB[MatIdx(r, 3)] * W[3];
        if (ri == 0.0)
            ri = 0.0001;
        for (int c = 1; c <= 3; ++c)
            d[MatIdx(r, c)] = gB[MatIdx(r, c)] * 100.0 / ri;
    }
    // On failure gD keeps its previous value and gbooLast_gD_CalcOK records the failure.
    if (!AllFinite(d)) {
        gbooLast_gD_CalcOK = false;
        return false;
    }
    gD = d;
    gbooLast_gD_CalcOK = true;
    return true;
}

bool Verify_gD_CanBeCreatedFrom_gBB_gCC()
{
    // Shows a message on failure, which ApplySpecMatrixToWhiteSpec does not do itself.
    if (!ApplySpecMatrixToWhiteSpec()) {
        ShowText(QStringLiteral("error in function Verify_gD_CanBeCreatedFrom_gBB_gCC"));
        return false;
    }
    return true;
}
