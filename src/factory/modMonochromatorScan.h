#pragma once
// What a filter scan leaves for the analysis, the flash records and their graphs: the
// head's X, Y, Z by whole nm (0..1000) and the scan's range, filled by a head scan or by
// decoding the four filter records read back from the head (locations 93 to 96).
#include <QByteArray>
#include <QString>
#include <array>

using NmCurve = std::array<double, 1001>;

inline NmCurve gdouQ_X{};
inline NmCurve gdouQ_Y{};
inline NmCurve gdouQ_Z{};
// Serial number of the head under test, as its "P1" record gives it.
inline QString gstrUUT_SN;
// Scan range of the move sequence and the scan.
inline double gdouMinScan_nm = 200;
inline double gdouMaxScan_nm = 1000;
inline double gdouScanStep_nm = 0;
// The correction matrix of the "Unscaled Illum A" record (elements 1..9, row by row).
inline std::array<double, 10> gdouUnscaledIllumA_Matrix{};
// The read-back replies, element i for location 93 + i.
inline std::array<QByteArray, 4> gstrBinaryMatrixString;

// A filter record holds 51 values, 350 to 750 nm by 8 nm; its first three places carry
// the filter's three half-step samples, at these wavelengths.
inline constexpr int kFilterHalfStepsX[3] = {586, 594, 602};
inline constexpr int kFilterHalfStepsY[3] = {546, 554, 562};
inline constexpr int kFilterHalfStepsZ[3] = {434, 442, 450};
// Bytes 1-20 of a filter record.
inline constexpr char kFilterRecordNameField[] = "    -               ";

// Bytes 21-128 of a filter record: "qq", the exponent byte, 51 values, the trailer
// bytes; shorter when packing failed (after its message).
QByteArray Pack_gdouQ_XYZ_ToStringForFlashWrite(const NmCurve& curve, long byte126, long byte127, long byte128);
// A fraction in [0, 1) as a high and a low byte; "abc" after its message otherwise.
QByteArray ConvertToQfloatString(double value);
// Decodes three packed records into gdouQ_X, gdouQ_Y, gdouQ_Z and the scan range.
void UnpackCIEflashTextStringsTo_gqXYZ_ReportedVal(const QByteArray& recX, const QByteArray& recY,
                                                   const QByteArray& recZ);
// Decodes gstrBinaryMatrixString; true when the four replies were good.
bool UnpackGlobalValuesFromBinaryMatrixStrings();

// The read chain: "D1" and a location byte for 93, 94, 95, 96, then the graphs.
void AskHeadForCIEFilterData_D1();
void GotD1_NowAskFlashLocation93();
void StoredLocation93_NowSendD1();
void GotD1_NowAskFlashLocation94();
void StoredLocation94_NowSendD1();
void GotD1_NowAskFlashLocation95();
void StoredLocation95_NowSendD1();
void GotD1_NowAskFlashLocation96();
void HaveZCIE_matrixParseItDrawGraph();
