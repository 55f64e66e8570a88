#pragma once
// The 128-byte user calibration record kept in the head: packing for storage, unpacking
// into the calibration globals, the foreign "C" record kind, the recall reply, the
// checks of a loaded matrix and the built-in file 100.
#include <QByteArray>
#include <QString>

inline long geCalFileType = 0;            // 0 a "/" record, 1 a "C" record
inline long geCalFileToleranceMode = 0;   // tolerance bit of the loaded file: 0 xy box, 1 u'v' circle
inline QByteArray gstrCalMatrixBytes;     // bytes 102-131 of the last "/" download: gA's bytes and the closing

// Record of the packing inputs (gMeasured, gC_NewCalFile, gBB, gAA, ...), 128 bytes, or
// empty when the names or the multi-spec count cannot be stored.
QByteArray PackUserMatrix(const QString& name, const QString& multiSpecName);
// Fills the calibration globals from a file reply (at least its 128 record bytes) for
// the file number in gintCalFileNo.
void UnpackCalStringToGlobalMatrices(const QByteArray& reply);
void UnpackCalManFile_Load_gA_AndSpecs(const QByteArray& record);
// One coefficient of the "C" kind: 8 bytes, least significant first.
double DecodeCalManCoefficient(const QByteArray& eightBytes);
// Reply step 20: a file asked for by the recall window.
void HaveMatrixNowParseAndPrintIt();
void CheckDownloadedCalMatrix();
void Load_102Gamut_CalFile();

// Factory mode restricted to one display type.
bool IsFactoryModeForOneDisplayType();
