#pragma once
// Calibration matrix maths: the correction matrix gAA and the RGB-percent matrix gBB of a
// file being made, from the unit's and the reference's readings of red, green, blue and
// white; and gD, the loaded RGB matrix normalised to the white spec in use.
// Every procedure works on the globals of modPublicVariables and returns True on success;
// failures are reported through ShowText.
#include "link/modPublicVariables.h"

#include <QString>

// Working primaries: rows red, green, blue; columns X, Y, Z.
inline CalMatrix gX{};
inline CalMatrix gXC{};
inline CalTargetXYZSet gdouWhiteAdjustWork{};
// The unit's raw black reading and the same black on the reference scale.
inline double gdouRawMeasBlackX = 0, gdouRawMeasBlackY = 0, gdouRawMeasBlackZ = 0;
inline double gdouTrueBlackX = 0, gdouTrueBlackY = 0, gdouTrueBlackZ = 0;
inline bool gbooLast_gD_CalcOK = false;

// Measured primaries whose normalised volume |det| / (|R| |G| |B|) falls below this are
// too nearly alike to invert: their matrix would amplify noise without bound.
inline constexpr double kMinMeasuredPrimariesVolume = 1e-5;

bool VerifyCalValuesLargeEnoughToStore();
bool CheckCalValueLargeEnough(double X, double Y, double Z, const QString& name);

bool MakeCalMatrixFromMeasuredAndRef();
bool Make_gAA_Temporary_matrix_from_gMeasured_gRef();
bool Make_gAA_Temporary_matrix_from_gMeasured_gRef_Monochrome();
bool Make_gAA_Temporary_matrix_from_gMeasured_gRef_FourColor();
bool MakeRawMeasBlackXYZintoTrueBlackXYZ();
void SubtractBlackFromRefAndMeasured();
void AddBlackBackToRefAndMeasured();
bool WhiteAdjustPrimaries();
double Determinant3x3(double a1, double a2, double a3, double b1, double b2, double b3, double c1, double c2,
                      double c3);
bool Create_gAA_Matrix_from_Invert_X_XC_Matrix_XYZ_format();
bool Make_gBB_CalMatrixForRGB_percent_from_gMeasured_gRef();
bool ApplySpecMatrixToWhiteSpec();
bool Verify_gD_CanBeCreatedFrom_gBB_gCC();

// out = M x (x, y, z).
inline void ApplyCalMatrix(const CalMatrix& M, double x, double y, double z, double& ox, double& oy, double& oz)
{
    ox = M[1] * x + M[2] * y + M[3] * z;
    oy = M[4] * x + M[5] * y + M[6] * z;
    oz = M[7] * x + M[8] * y + M[9] * z;
}
