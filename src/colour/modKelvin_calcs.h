#pragma once
// Colorimetric conversions used program-wide: xy <-> u'v', CCT and duv by Robertson's
// method, the Planckian xy of a temperature, BT.709/D65 linear RGB <-> xyY, and the
// spectral locus with the nearest-locus "dominant wavelength".
// Several results come back through globals that the caller reads right after the call.
#include <array>

// Robertson's isotemperature lines; row 0 is never filled, rows 1..31 hold the table.
struct RobertsonCCTTable {
    std::array<double, 32> mired{};  // reciprocal megakelvin
    std::array<double, 32> u{};      // CIE 1960 u of the Planckian point
    std::array<double, 32> v{};      // CIE 1960 v
    std::array<double, 32> t{};      // slope of the isotemperature line
    std::array<double, 32> norm{};   // sqrt(1 + t^2), kept with the row
};
inline RobertsonCCTTable gRobertsonCCTTable;

// Spectral locus at 10 nm: index = wavelength / 10, only 38..73 (380..730 nm) filled.
struct SpectralLocusTable {
    double xy[74][2] = {};   // x, y
    double uvp[74][2] = {};  // u', v'
};
inline SpectralLocusTable gSpectralLocusTable;

// Results of Convert_xy_to_CCT_duv: whole kelvin (0 none, 99990 the cap) and duv floored
// to four decimals (999 when the bracketing lines are parallel).
inline double gvarCCT_DegK = 0;
inline double gdou_duv = 0;
// Result of Convert_CCT_to_xy.
inline double gvarPlanck_x = 0;
inline double gdouPlanck_y = 0;
// x, y, Y and R, G, B, indexed 1..3.
inline std::array<double, 4> gNTSC_D65_xyY{};
inline std::array<double, 4> gNTSC_D65_RGB{};
// CIE L*, a*, b* of the last conversion: the reading display's, or the Kelvin calculator's.
inline double gdouL_star = 0;
inline double gdou_a_star = 0;
inline double gdou_b_star = 0;
// The cube-root rule of L*a*b* for a ratio t to the white: the cube root above 0.008856,
// the straight line 7.787 t + 16/116 below.
double LabCubeRoot(double t);
// Hue H in degrees on the full circle (0 up to 360, 0 on the positive a* axis and for the
// white itself) and chroma c of an a*, b* pair; and back.
void Convert_ab_to_LHc(double a, double b, double& H, double& c);
void Convert_LHc_to_ab(double H, double c, double& a, double& b);

// Results of Calc_DominantWavelength_nm_duv.
inline short gintDominantWavelength_nm = 0;
inline double gdouDominantWavelength_duv = 0;

double Convert_xy_to_u(double x, double y);
double Convert_xy_to_v(double x, double y);
double Convert_uv_to_x(double u, double v);
double Convert_uv_to_y(double u, double v);

// Fills Robertson's table, then the spectral locus. Safe to call again.
void InitColorimetryTables();

void Convert_xy_to_CCT_duv(double x, double y);
// Valid for 1667..100000 K. Lower temperatures give the table's last point (600 mired);
// zero, negative or undefined temperatures give 0, 0.
void Convert_CCT_to_xy(double CCT);

void NTSC_D65_RGB_To_xyY(double R, double G, double B);
void Convert_xyY_To_gNTSC_D65_RGB(double x, double y, double Y);
void ConvertHelmholtzNM_Stub(double a, double b);

// Spectral locus and nearest-locus wavelength.
void LoadSpectralLocusTable();
void LoadTo_uvp(int nm, double xbar, double ybar, double zbar);
void Calc_DominantWavelength_nm_duv(double u, double v);
// u', v' on the locus at a wavelength of 380..730 nm, interpolated between 10-nm points.
void Get_uvp_OfSpectralLocus_nm(double nm, double& u, double& v);
