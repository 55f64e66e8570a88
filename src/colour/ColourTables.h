#pragma once
// Built-in colorimetric data, generated from the reference tables by
// scripts/gen-colour-tables.py.
#include <array>

// One row of Robertson's isotemperature table.
struct RobertsonRow {
    double mired;  // reciprocal megakelvin
    double u, v;   // CIE 1960 UCS point on the Planckian locus
    double t;      // slope of the isotemperature line in the u,v plane
};
inline constexpr int kRobertsonRowCount = 31;
extern const std::array<RobertsonRow, kRobertsonRowCount> kRobertsonIsotemperatureLines;

// One nanometre of the CIE 1931 2-degree colour-matching functions, five decimals.
struct CieCmfRow {
    int nm;
    double xbar, ybar, zbar;
    double sum;  // the three values added as written
};
inline constexpr int kCieCmfFirstNm = 380;
inline constexpr int kCieCmfLastNm = 730;
inline constexpr int kCieCmfRowCount = kCieCmfLastNm - kCieCmfFirstNm + 1;
extern const std::array<CieCmfRow, kCieCmfRowCount> kCie1931Cmf1nm;

// The row of a whole wavelength from 380 to 730 nm.
inline const CieCmfRow& CieCmfRowAt(int nm) { return kCie1931Cmf1nm[nm - kCieCmfFirstNm]; }
