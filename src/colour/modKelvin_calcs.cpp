/*
 * Converts between chromaticity spaces and derives colour temperature, dominant wavelength and hue
 * from a reading. InitColorimetryTables must run first, because it fills gRobertsonCCTTable and
 * the spectral locus table that the CCT and wavelength routines read. Most routines return nothing
 * and write their results into globals, zeroing them first so that a rejected input leaves zeros.
 * CCT comes from bracketing the point between isotemperature lines and interpolating in mired, and
 * the inverse interpolates the same table the other way. Dominant wavelength picks the nearest 10
 * nm locus row, then refines within one segment to 1 nm.
 */
#include "colour/modKelvin_calcs.h"

#include "colour/ColourTables.h"
#include "link/FormMyMessageBox.h"
#include "platform/DesktopMark.h"

#include <QString>
#include <cmath>

namespace {

// Locus rows are indexed by nm / 10, so 38..73 are the 380..730 nm rows that
// LoadSpectralLocusTable fills.
constexpr int kFirstLocus = 38, kLastLocus = 73;
constexpr double kPi = 3.14159265358979;

double Dist(double u, double v, double U, double V)
{
    return std::sqrt((u - U) * (u - U) + (v - V) * (v - V));
}

// Signed distance of (u, v) from isotemperature line i.
double LineDistance(const RobertsonCCTTable& T, int i, double u, double v)
{
    // Line i passes through (u[i], v[i]) with slope t[i]. Dividing by norm = sqrt(1 + t²) turns
    // the offset into a perpendicular distance, and its sign tells which side of the line the
    // point is on.
    return ((v - T.v[i]) - (u - T.u[i]) * T.t[i]) / T.norm[i];
}

// duv of P measured from line pair (a, b), with L the table point of row l: |P - C| - |L - C|
// where C is the lines' intersection. False when the lines are parallel.
bool DuvFromLines(const RobertsonCCTTable& T, int a, int b, int l, double u, double v, double& duv)
{
    // b1 and b2 are the lines' intercepts in v = t·u + b. Equating t[a]·u + b1 with t[b]·u + b2
    // gives uc = (b1 - b2) / dt, and vc follows by substitution.
    const double b1 = T.v[a] - T.u[a] * T.t[a];
    const double b2 = T.v[b] - T.u[b] * T.t[b];
    const double dt = T.t[b] - T.t[a];
    if (dt == 0.0)
        return false;
    const double uc = (b1 - b2) / dt;
    const double vc = (b1 * T.t[b] - b2 * T.t[a]) / dt;
    // Positive when P is farther from the intersection than the table point of row l, negative
    // when nearer.
    duv = Dist(u, v, uc, vc) - Dist(T.u[l], T.v[l], uc, vc);
    return true;
}

double RoundedKelvin(double mired)
{
    // Zero mired is an infinite temperature; the cap below takes it.
    if (!(mired > 0.0))
        return HUGE_VAL;
    // Rounds to the nearest kelvin: mired 153.8 gives 6501.95, which becomes 6502.
    return std::floor(1000000.0 / mired + 0.5);
}

}  // namespace

double Convert_xy_to_u(double x, double y)
{
    const double d = -2.0 * x + 12.0 * y + 3.0;
    // u' = 4x / (-2x + 12y + 3). For x 0.3127, y 0.3290 the denominator is 6.3226 and u' is
    // 0.1978. A zero denominator yields 0 instead of infinity.
    return d == 0.0 ? 0.0 : 4.0 * x / d;
}

double Convert_xy_to_v(double x, double y)
{
    const double d = -2.0 * x + 12.0 * y + 3.0;
    return d == 0.0 ? 0.0 : 9.0 * y / d;
}

double Convert_uv_to_x(double u, double v)
{
    const double d = 4.5 * u - 12.0 * v + 9.0;
    // The inverse x = 9u / (6u - 16v + 12) with numerator and denominator scaled by 0.75. The test
    // below then only catches NaN or infinite input, since a zero denominator already gives 0.
    const double x = d == 0.0 ? 0.0 : 6.75 * u / d;
    if (!std::isfinite(x)) {
        ShowText(QStringLiteral("error in function Convert_uv_to_x ") + GeneralText(u) + QStringLiteral("  ") + GeneralText(v));
        return 0.0;
    }
    return x;
}

double Convert_uv_to_y(double u, double v)
{
    const double d = 4.5 * u - 12.0 * v + 9.0;
    const double y = d == 0.0 ? 0.0 : 3.0 * v / d;
    if (!std::isfinite(y)) {
        ShowText(QStringLiteral("error in function Convert_uv_to_y ") + GeneralText(u) + QStringLiteral("  ") + GeneralText(v));
        return 0.0;
    }
    return y;
}

void InitColorimetryTables()
{
    RobertsonCCTTable& T = gRobertsonCCTTable;
    // Cleared first, so any slot past kRobertsonRowCount, and index 0, stays zero.
    T = RobertsonCCTTable{};
    for (int i = 1; i <= kRobertsonRowCount; ++i) {
        const RobertsonRow& r = kRobertsonIsotemperatureLines[i - 1];
        T.mired[i] = r.mired;
        T.u[i] = r.u;
        T.v[i] = r.v;
        T.t[i] = r.t;
        // Precomputed per line for LineDistance.
        T.norm[i] = std::sqrt(1.0 + r.t * r.t);
    }
    LoadSpectralLocusTable();
}

void Convert_xy_to_CCT_duv(double x, double y)
{
    // Zeroed first, so non-finite input and an unbracketed point both end with CCT 0 and duv 0.
    gvarCCT_DegK = 0;
    gdou_duv = 0;
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    const RobertsonCCTTable& T = gRobertsonCCTTable;
    constexpr int n = kRobertsonRowCount;

    const double d = -2.0 * x + 12.0 * y + 3.0;
    double u = 0.0, v = 0.0;
    if (d != 0.0) {
        u = 4.0 * x / d;
        // This is the 1960 v (6y), not the v' = 9y / d of Convert_xy_to_v. The isotemperature
        // lines are compared against these u, v.
        v = 6.0 * y / d;
    }

    // Walk the lines in order; the first sign change brackets the point. A point lying
    // exactly on a line belongs to that line (it would otherwise never be bracketed).
    double prev = LineDistance(T, 1, u, v);
    int onLine = prev == 0.0 ? 1 : 0;
    int j = 0;
    double cur = 0.0;
    if (!onLine) {
        for (int k = 2; k <= n; ++k) {
            cur = LineDistance(T, k, u, v);
            if (cur == 0.0) {
                onLine = k;
                break;
            }
            // Strict signs on both sides; a zero distance was already taken as lying on the line
            // above.
            if ((prev < 0.0 && cur > 0.0) || (prev > 0.0 && cur < 0.0)) {
                j = k;
                break;
            }
            prev = cur;
        }
    }

    double cct = 0.0;
    double duv = 0.0;
    if (onLine) {
        cct = RoundedKelvin(T.mired[onLine]);
        const int other = onLine > 1 ? onLine - 1 : 2;
        if (!DuvFromLines(T, other, onLine, onLine, u, v, duv)) {
            cct = 0.0;
            // 999 marks parallel lines and is kept out of the rounding below.
            duv = 999.0;
        }
    } else if (j) {
        // The mired is interpolated by the distance ratio. For example, prev 0.002 and cur -0.003
        // give a fraction of 0.4, so mired 150 and 160 give 154, which becomes 6494 K.
        const double m = T.mired[j - 1] + (T.mired[j] - T.mired[j - 1]) * prev / (prev - cur);
        cct = RoundedKelvin(m);
        if (!DuvFromLines(T, j - 1, j, j, u, v, duv)) {
            cct = 0.0;
            duv = 999.0;
        }
    }
    if (duv != 999.0)
        duv = std::floor(duv * 10000.0) / 10000.0;
    if (!std::isfinite(duv)) {
        cct = 0.0;
        duv = 0.0;
    }
    // Also caps the HUGE_VAL that RoundedKelvin returns for zero mired.
    if (cct > 99990.0)
        cct = 99990.0;
    gvarCCT_DegK = cct;
    gdou_duv = duv;
}

void Convert_CCT_to_xy(double CCT)
{
    gvarPlanck_x = 0.0;
    gdouPlanck_y = 0.0;
    if (!(CCT > 0.0))
        return;
    const RobertsonCCTTable& T = gRobertsonCCTTable;
    constexpr int n = kRobertsonRowCount;
    // Mired = 1e6 / CCT, so 6500 K is about 153.8.
    const double m = (1.0 / CCT) * 1000000.0;

    double u, v;
    // The last row has the largest mired, which the comparison below relies on.
    if (m >= T.mired[n]) {
        // At or below the table's coolest line there is no row above to interpolate to.
        u = T.u[n];
        v = T.v[n];
    } else {
        // Rows more than 100 mired away are never chosen.
        double best = 100.0;
        int row = 0;
        for (int i = 1; i <= n; ++i) {
            if (std::fabs(m - T.mired[i]) < best) {
                best = std::fabs(m - T.mired[i]);
                row = i;
            }
        }
        // Steps back so that m lies between lo and hi. With m 154 and a nearest row at 160, lo
        // becomes the row below; with a nearest row at 150, lo stays.
        if (m < T.mired[row])
            --row;
        const int lo = row, hi = row + 1;
        const double f = (m - T.mired[lo]) / (T.mired[hi] - T.mired[lo]);
        u = T.u[lo] + (T.u[hi] - T.u[lo]) * f;
        v = T.v[lo] + (T.v[hi] - T.v[lo]) * f;
    }
    // Inverse of the 1960 u, v: x = 3u / (2u - 8v + 4), y = 2v / (2u - 8v + 4).
    const double den = 2.0 * u - 8.0 * v + 4.0;
    gvarPlanck_x = 3.0 * u / den;
    gdouPlanck_y = 2.0 * v / den;
}

void NTSC_D65_RGB_To_xyY(double R, double G, double B)
{
    // Cleared first, so any rejected input leaves 0 in all three.
    gNTSC_D65_xyY[1] = gNTSC_D65_xyY[2] = gNTSC_D65_xyY[3] = 0.0;
    const double X = 0.412453 * R + 0.35758 * G + 0.180423 * B;
    const double Y = 0.212671 * R + 0.71516 * G + 0.072169 * B;
    const double Z = 0.019334 * R + 0.119193 * G + 0.950227 * B;
    // Requiring Y > 0 with X, Z ≥ 0 keeps S positive before the divisions.
    if (X < 0.0 || Y <= 0.0 || Z < 0.0)
        return;
    const double S = X + Y + Z;
    const double x = X / S, y = Y / S;
    if (!std::isfinite(S) || !std::isfinite(x) || !std::isfinite(y)) {
        ShowText(QStringLiteral("error in sub NTSC_D65_RGB_To_xyY"));
        return;
    }
    gNTSC_D65_xyY[1] = x;
    gNTSC_D65_xyY[2] = y;
    gNTSC_D65_xyY[3] = Y;
}

void Convert_xyY_To_gNTSC_D65_RGB(double x, double y, double Y)
{
    gNTSC_D65_RGB[1] = gNTSC_D65_RGB[2] = gNTSC_D65_RGB[3] = 0.0;
    // Y is stored even when the inputs are then rejected.
    gNTSC_D65_xyY[3] = Y;
    // y must be positive because it divides in X and Z.
    if (!(x >= 0.0 && x <= 1.0 && y >= 0.0 && y <= 1.0 && Y > 0.0 && y > 0.0))
        return;
    const double X = (Y / y) * x;
    const double Z = (1.0 - x - y) * (Y / y);
    const double R = 3.240479 * X - 1.53715 * Y - 0.498535 * Z;
    const double G = -0.969256 * X + 1.875992 * Y + 0.041556 * Z;
    const double B = 0.055648 * X - 0.204043 * Y + 1.057311 * Z;
    if (!std::isfinite(R) || !std::isfinite(G) || !std::isfinite(B)) {
        ShowText(QStringLiteral("error in sub Convert_xyY_To_gNTSC_D65_RGB"));
        return;
    }
    gNTSC_D65_RGB[1] = R;
    gNTSC_D65_RGB[2] = G;
    gNTSC_D65_RGB[3] = B;
}

void ConvertHelmholtzNM_Stub(double, double) {}

void LoadSpectralLocusTable()
{
    // Fills 36 rows, 380 to 730 nm in 10 nm steps.
    for (int nm = 380; nm <= 730; nm += 10) {
        const CieCmfRow& r = CieCmfRowAt(nm);
        LoadTo_uvp(nm, r.xbar, r.ybar, r.zbar);
    }
}

void LoadTo_uvp(int nm, double xbar, double ybar, double zbar)
{
    // The row index is nm / 10, so 550 nm goes to row 55.
    const int i = nm / 10;
    const double S = xbar + ybar + zbar;
    const double x = S == 0.0 ? 0.0 : xbar / S;
    const double y = S == 0.0 ? 0.0 : ybar / S;
    const double d = -2.0 * x + 12.0 * y + 3.0;
    if (i < 0 || i > kLastLocus || S == 0.0 || d == 0.0) {
        ShowText(QStringLiteral("error in sub LoadTo_uvp"));
        return;
    }
    gSpectralLocusTable.xy[i][0] = x;
    gSpectralLocusTable.xy[i][1] = y;
    gSpectralLocusTable.uvp[i][0] = 4.0 * x / d;
    // 9y / d gives v', the same form as Convert_xy_to_v.
    gSpectralLocusTable.uvp[i][1] = 9.0 * y / d;
}

void Calc_DominantWavelength_nm_duv(double u, double v)
{
    const auto& L = gSpectralLocusTable.uvp;
    const auto distTo = [&](int i) { return Dist(u, v, L[i][0], L[i][1]); };

    // Any locus point closer than 100 replaces the start value, so bi stays 0 only when none is.
    double best = 100.0;
    int bi = 0;
    for (int i = kFirstLocus; i <= kLastLocus; ++i) {
        const double dd = distTo(i);
        if (dd < best) {
            best = dd;
            bi = i;
        }
    }
    if (bi == 0) {  // nothing within reach (no number given): no wavelength
        gintDominantWavelength_nm = 0;
        gdouDominantWavelength_duv = 0.0;
        return;
    }

    int lo;
    // At either end only one segment exists. Elsewhere the segment goes toward the nearer
    // neighbour, and a tie picks the lower one.
    if (bi == kFirstLocus)
        lo = kFirstLocus;
    else if (bi == kLastLocus)
        lo = kLastLocus - 1;
    else
        lo = distTo(bi - 1) <= distTo(bi + 1) ? bi - 1 : bi;
    const int hi = lo + 1;

    // Rows are 10 nm apart, so each of the 10 steps is 1 nm along the straight segment.
    const double du = (L[hi][0] - L[lo][0]) / 10.0;
    const double dv = (L[hi][1] - L[lo][1]) / 10.0;
    best = 100.0;
    int bestStep = 0;
    for (int step = 0; step <= 10; ++step) {
        const double dd = Dist(u, v, L[lo][0] + step * du, L[lo][1] + step * dv);
        if (dd < best) {
            best = dd;
            bestStep = step;
        }
    }
    // With lo 52 and step 3 the result is 523 nm; duv is the distance to that sampled point.
    gintDominantWavelength_nm = static_cast<short>(10 * lo + bestStep);
    gdouDominantWavelength_duv = best;
}

void Get_uvp_OfSpectralLocus_nm(double nm, double& u, double& v)
{
    const auto& L = gSpectralLocusTable.uvp;
    if (nm < 380.0)
        nm = 380.0;
    if (nm > 730.0)
        nm = 730.0;
    // For example, 523.5 nm gives lo 52 and f 0.35.
    const int lo = static_cast<int>(std::floor(nm / 10.0));
    const double f = nm / 10.0 - lo;
    // At 730 nm there is no next row, and f 0 lands exactly on a row, so both read one row without
    // interpolation.
    if (lo >= kLastLocus || f == 0.0) {
        u = L[lo][0];
        v = L[lo][1];
        return;
    }
    u = L[lo][0] + f * (L[lo + 1][0] - L[lo][0]);
    v = L[lo][1] + f * (L[lo + 1][1] - L[lo][1]);
}

// Cube root above the threshold, linear segment below it.
double LabCubeRoot(double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; }

void Convert_ab_to_LHc(double a, double b, double& H, double& c)
{
    // The chroma is the length of (a, b), and the hue is its angle in degrees, moved into [0,
    // 360).
    c = std::hypot(a, b);
    H = std::atan2(b, a) * 180 / kPi;
    if (H < 0)
        H += 360;
    // A tiny negative angle plus 360 can round to exactly 360, which also maps to 0.
    if (H >= 360 || H == 0)
        H = 0;   // also turns -0 into 0
}

void Convert_LHc_to_ab(double H, double c, double& a, double& b)
{
    a = c * std::cos(H * kPi / 180);
    b = c * std::sin(H * kPi / 180);
}
